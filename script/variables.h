// The script's named 32-bit integer variables: the live table the commands read and
// change, and the snapshot taken at page ends that save files store. Both are global
// to the process and outlive script runs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "script/script_pools.h"

// One variable. Lives in VariablePool(); its table owns it.
struct ScriptVariable {
    int32_t m_nKind;    // always 0 (integer)
    uint32_t m_nHash;   // HashVariableName of the upper-cased name: the table's key
    char16_t* m_pName;  // as first given; heap copy
    int32_t m_nValue;
};
static_assert(sizeof(ScriptVariable) <= kVariableBlockSize, "ScriptVariable must fit its pool's block");

// The hash over bytes up to the first zero byte: h = rotl(h, 1) + byte * 0x12345678.
// It decides the order of variables in save files.
uint32_t HashVariableName(const char* bytes);
// The same over the bytes of a UTF-16 name in memory order (low byte first), so a name
// whose first unit is below 256 hashes by that unit alone.
uint32_t HashVariableName(const char16_t* name);

// Records ordered by hash (unsigned), equal hashes in order of insertion. The hash puts
// every name that begins with the same letter under one key, so lookups go through an
// index by kind and upper-cased name beside the ordered map, which keeps the order alone.
class VariableTable {
public:
    using Map = std::multimap<uint32_t, ScriptVariable*>;

    VariableTable() = default;
    ~VariableTable();
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    // The first record of that kind whose name equals name ignoring case, or null.
    ScriptVariable* Find(int kind, const char16_t* name) const;
    // Sets the value of name, making the record (kind 0, the name as given) when there
    // is none. Returns the record.
    ScriptVariable* Set(const char16_t* name, int32_t value);
    // Returns every record to the pool.
    void Clear();
    // Appends a copy of every record of other, in its order.
    void CopyFrom(const VariableTable& other);

    Map::const_iterator begin() const { return m_Map.begin(); }
    Map::const_iterator end() const { return m_Map.end(); }
    size_t size() const { return m_Map.size(); }

private:
    ScriptVariable* Insert(int32_t kind, uint32_t hash, const char16_t* name, int32_t value);
    // The index key: the kind in two units, then the upper-cased name.
    static std::u16string IndexKey(int32_t kind, const char16_t* name);

    Map m_Map;
    std::unordered_map<std::u16string, ScriptVariable*> m_Index;  // the first record of each key
};

// The two tables of the process.
VariableTable& LiveVariables();
VariableTable& VariableSnapshot();

// A text beginning with a digit is its decimal value; otherwise the live variable's
// value, or defaultValue when there is none. Never creates a variable.
int32_t GetValue(const char16_t* text, int32_t defaultValue);
// Creates the live variable text with value unless text begins with a digit, is empty,
// or the variable exists. Returns 0.
int EnsureVariable(const char16_t* text, int32_t value);
// Replaces the snapshot with a copy of the live variables.
void SnapshotVariables();
void ClearVariableSnapshot();
