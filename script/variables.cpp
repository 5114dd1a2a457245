// The variable tables, their hash and the value lookups of script arguments.
#include "script/variables.h"

#include <new>

#include "script/script_text.h"

namespace {

uint32_t HashStep(uint32_t h, uint8_t byte) { return ((h << 1) | (h >> 31)) + byte * 0x12345678u; }

}  // namespace

uint32_t HashVariableName(const char* bytes) {
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); p && *p; ++p) h = HashStep(h, *p);
    return h;
}

uint32_t HashVariableName(const char16_t* name) {
    uint32_t h = 0;
    for (const char16_t* p = name; p; ++p) {
        uint8_t low = static_cast<uint8_t>(*p & 0xFF), high = static_cast<uint8_t>(*p >> 8);
        if (!low) break;
        h = HashStep(h, low);
        if (!high) break;
        h = HashStep(h, high);
    }
    return h;
}

VariableTable::~VariableTable() { Clear(); }

std::u16string VariableTable::IndexKey(int32_t kind, const char16_t* name) {
    uint32_t k = static_cast<uint32_t>(kind);
    return std::u16string{static_cast<char16_t>(k & 0xFFFF), static_cast<char16_t>(k >> 16)} + UpperCase(name);
}

// Names equal ignoring case are the names whose upper-cased forms are equal (and they
// share a hash), so the index finds what a walk of the equal hashes would find first.
ScriptVariable* VariableTable::Find(int kind, const char16_t* name) const {
    auto it = m_Index.find(IndexKey(kind, name));
    return it == m_Index.end() ? nullptr : it->second;
}

ScriptVariable* VariableTable::Set(const char16_t* name, int32_t value) {
    if (ScriptVariable* v = Find(0, name)) {
        v->m_nValue = value;
        return v;
    }
    return Insert(0, HashVariableName(UpperCase(name).c_str()), name, value);
}

ScriptVariable* VariableTable::Insert(int32_t kind, uint32_t hash, const char16_t* name, int32_t value) {
    void* block = VariablePool().Alloc(sizeof(ScriptVariable));
    ScriptVariable* v = new (block) ScriptVariable{kind, hash, DupWideString(name ? name : u"", -1), value};
    // A multimap puts a new record after those of an equal key; the index keeps the first.
    m_Map.emplace(hash, v);
    m_Index.emplace(IndexKey(kind, v->m_pName), v);
    return v;
}

void VariableTable::Clear() {
    for (auto& entry : m_Map) {
        delete[] entry.second->m_pName;
        VariablePool().Free(entry.second);
    }
    m_Map.clear();
    m_Index.clear();
}

void VariableTable::CopyFrom(const VariableTable& other) {
    for (const auto& entry : other.m_Map) {
        const ScriptVariable& v = *entry.second;
        Insert(v.m_nKind, v.m_nHash, v.m_pName, v.m_nValue);
    }
}

VariableTable& LiveVariables() {
    static VariableTable table;
    return table;
}

VariableTable& VariableSnapshot() {
    static VariableTable table;
    return table;
}

int32_t GetValue(const char16_t* text, int32_t defaultValue) {
    if (!text) return defaultValue;
    if (IsDigitUnit(text[0])) return ParseDecimalText(text);
    const ScriptVariable* v = LiveVariables().Find(0, text);
    return v ? v->m_nValue : defaultValue;
}

int EnsureVariable(const char16_t* text, int32_t value) {
    // An empty name would end the variable list of a save file early.
    if (!text || !text[0] || IsDigitUnit(text[0])) return 0;
    if (!LiveVariables().Find(0, text)) LiveVariables().Set(text, value);
    return 0;
}

void SnapshotVariables() {
    VariableTable& snapshot = VariableSnapshot();
    snapshot.Clear();
    snapshot.CopyFrom(LiveVariables());
}

void ClearVariableSnapshot() { VariableSnapshot().Clear(); }
