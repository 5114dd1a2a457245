// A compiled script's command node: its type, operator, page number, line and argument
// texts, kept in a chain of pool blocks. The interpreter walks these nodes; the game
// derives its own node class to carry out the presentation commands.
#pragma once

#include <cstdint>

#include "lib/list.h"
#include "script/script_pools.h"

// What a node does. The names are the keywords of the command lines that make them.
enum ScriptNodeType : uint8_t {
    SN_RETURN = 0,  // the end node: the run ends
    SN_MESSAGE = 1,
    SN_GRP = 2,
    SN_CHR = 3,
    SN_CHL = 4,
    SN_LAB = 5,
    SN_MENUEND = 6,   // no command line makes it
    SN_MAKEMENU = 7,  // no command line makes it
    SN_WAV = 8,
    SN_PST = 9,
    SN_SEL = 10,
    SN_RMS = 11,
    SN_CLM = 12,
    SN_LGR = 13,
    SN_VOI = 14,
    SN_JMP = 15,
    SN_RJP = 16,
    SN_PJP = 17,
    SN_RSP = 18,
    SN_RST = 19,
    SN_RSX = 20,
    SN_SFS = 21,
    SN_DON = 22,
    SN_DOF = 23,
    SN_TOF = 24,
    SN_IVG = 25,
    SN_SSL = 26,
    SN_END = 27,
    SN_END1 = 28,
    SN_END2 = 29,
    SN_SED = 30,
    SN_DGR = 31,
    // 32 and 33 have no names and no command line makes them.
    SN_PAGE = 34,
    SN_FLS = 35,
    SN_S1A = 36,
    SN_S1B = 37,
    SN_S1M = 38,
    SN_S2A = 39,
    SN_S2B = 40,
    SN_S2M = 41,
};

// The name of a node type ("RETURN", "MESSAGE", ...), or null for 32, 33 and values
// above 41.
const char* ScriptNodeTypeName(int type);

// An argument value: kind 1 (text) is the only kind scripts make. Lives in ValuePool().
struct ScriptValue {
    int32_t m_nKind;
    char16_t* m_pText;  // heap copy, freed with the value
};
static_assert(sizeof(ScriptValue) <= kValueBlockSize, "ScriptValue must fit its pool's block");

// One link of a node's argument chain. Lives in ArgLinkPool().
struct ScriptArgLink {
    ScriptArgLink* m_pNext;
    ScriptValue* m_pValue;
};
static_assert(sizeof(ScriptArgLink) <= kArgLinkBlockSize, "ScriptArgLink must fit its pool's block");

// A value of the given kind holding a copy of text (null text is kept as null).
ScriptValue* CreateScriptValue(int kind, const char16_t* text);
// Frees a value and its text; null is ignored.
void FreeScriptValue(ScriptValue* value);

namespace TextScript {

class ScriptStateGroup;

class ScriptStateNode : public CDoubleListNode<ScriptStateNode, ScriptStateGroup> {
public:
    ScriptStateNode() = default;
    // Frees the arguments; the list base then takes the node out of its group.
    ~ScriptStateNode() override;

    // Carries out the node and returns the node to run next (null ends the run). The
    // engine's version does the logic commands (variables, jumps, judge tables) and
    // passes every other type to the next node; the game overrides it for its
    // presentation commands and hands the rest to it. A ScriptError2 leaving it carries
    // this node's line.
    virtual ScriptStateNode* Execute();

    // Appends a value (owned by the node from now on) to the argument chain.
    void AddArgument(ScriptValue* value);
    // Returns every link and value to its pool.
    void ClearArguments();
    // The text of argument index (from 0), or null when the node has fewer arguments.
    const char16_t* GetArgument(int index) const;
    int CountArguments() const;

    uint16_t m_nLine = 0;     // the reader's line when the node was made (low 16 bits)
    uint8_t m_nType = 0;      // ScriptNodeType
    uint8_t m_nOperator = 0;  // PST, PJP: '=', '<', '>', '+' or '-'
    int32_t m_nPage = 0;      // PAGE: its number from 1; 0 for other nodes
    ScriptArgLink* m_pArguments = nullptr;
};

}  // namespace TextScript

// The game's node class adds no data and lives in NodePool().
static_assert(sizeof(TextScript::ScriptStateNode) <= kNodeBlockSize, "a command node must fit the node pool's block");
