// Command nodes and their argument chains in the block pools.
#include "script/script_node.h"

#include <new>

#include "script/script_text.h"

namespace {

// Indexed by ScriptNodeType, so the order must follow the enum. The two nulls hold places 32 and
// 33; without them "PAGE" would not sit at 34.
const char* const kNodeTypeNames[] = {
    "RETURN", "MESSAGE", "GRP", "CHR", "CHL", "LAB", "MENUEND", "MAKEMENU", "WAV", "PST", "SEL",
    "RMS",    "CLM",     "LGR", "VOI", "JMP", "RJP", "PJP",     "RSP",      "RST", "RSX", "SFS",
    "DON",    "DOF",     "TOF", "IVG", "SSL", "END", "END1",    "END2",     "SED", "DGR", nullptr,
    nullptr,  "PAGE",    "FLS", "S1A", "S1B", "S1M", "S2A",     "S2B",      "S2M",
};

}  // namespace

const char* ScriptNodeTypeName(int type) {
    // The bound comes from the array itself: with 42 entries, 41 gives "S2M" and 42 gives null.
    if (type < 0 || type >= static_cast<int>(sizeof(kNodeTypeNames) / sizeof(kNodeTypeNames[0]))) return nullptr;
    return kNodeTypeNames[type];
}

ScriptValue* CreateScriptValue(int kind, const char16_t* text) {
    void* block = ValuePool().Alloc(sizeof(ScriptValue));
    // The pool hands out a raw block, so the value is constructed in place.
    ScriptValue* value = new (block) ScriptValue{kind, nullptr};
    value->m_pText = DupWideString(text, -1);
    return value;
}

void FreeScriptValue(ScriptValue* value) {
    if (!value) return;
    // The text and its value have different owners: the text goes back to the heap, the block to
    // the pool.
    delete[] value->m_pText;
    ValuePool().Free(value);
}

namespace TextScript {

ScriptStateNode::~ScriptStateNode() { ClearArguments(); }

void ScriptStateNode::AddArgument(ScriptValue* value) {
    void* block = ArgLinkPool().Alloc(sizeof(ScriptArgLink));
    // The result is stored back because the first append turns a null head into the new link.
    m_pArguments = AppendToChain(m_pArguments, new (block) ScriptArgLink{nullptr, value});
}

void ScriptStateNode::ClearArguments() {
    while (m_pArguments) {
        ScriptArgLink* link = m_pArguments;
        // The head moves on before the link is freed, since its next pointer can't be read
        // afterwards.
        m_pArguments = link->m_pNext;
        FreeScriptValue(link->m_pValue);
        ArgLinkPool().Free(link);
    }
}

const char16_t* ScriptStateNode::GetArgument(int index) const {
    const ScriptArgLink* link = ChainAt(static_cast<const ScriptArgLink*>(m_pArguments), index);
    // Null can also mean an argument whose own text is null, so callers can't take it as proof of
    // a short chain.
    return link && link->m_pValue ? link->m_pValue->m_pText : nullptr;
}

int ScriptStateNode::CountArguments() const {
    int n = 0;
    for (const ScriptArgLink* link = m_pArguments; link; link = link->m_pNext) ++n;
    return n;
}

}  // namespace TextScript
