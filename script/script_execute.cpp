// The engine's own commands: setting and resetting variables, jumps to labels (plain,
// random, conditional and through the judge tables), and passing over the rest.
#include <cstdint>

#include "lib/misc.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/script_run.h"
#include "script/script_text.h"
#include "script/variables.h"

namespace TextScript {

namespace {

using Command = ScriptStateNode* (*)(ScriptStateNode* node);

// Argument texts; a node made by hand may lack one, which then reads as empty.
const char16_t* Arg(const ScriptStateNode* node, int index) {
    const char16_t* text = node->GetArgument(index);
    return text ? text : u"";
}

ScriptStateNode* JumpToLabel(ScriptStateNode* node, const char16_t* label) {
    if (ScriptStateNode* page = node->GetGroup()->FindLabel(label)) return page;
    ThrowScriptError(node->m_nLine, u"ラベルが見つかりません。[%s]", label);
}

// The live variable name, made with 0 when it is absent.
ScriptVariable* FindOrMakeVariable(const char16_t* name) {
    VariableTable& live = LiveVariables();
    ScriptVariable* variable = live.Find(0, name);
    return variable ? variable : live.Set(name, 0);
}

ScriptStateNode* ExecutePst(ScriptStateNode* node) {
    if (SceneReplayActive) return node->GetNext();
    ScriptVariable* variable = FindOrMakeVariable(Arg(node, 0));
    const char16_t* number = Arg(node, 1);
    if (!IsDigitUnit(number[0])) ThrowScriptError(node->m_nLine, u"数値を指定してください。");
    uint32_t value = static_cast<uint32_t>(ParseDecimalText(number));
    uint32_t current = static_cast<uint32_t>(variable->m_nValue);
    switch (node->m_nOperator) {
    case '+': current += value; break;
    case '-': current -= value; break;
    case '=': current = value; break;
    default: break;
    }
    variable->m_nValue = static_cast<int32_t>(current);
    return node->GetNext();
}

ScriptStateNode* ExecuteClm(ScriptStateNode* node) {
    while (node && node->m_nType == SN_CLM) node = node->GetNext();
    return node;
}

ScriptStateNode* ExecuteJmp(ScriptStateNode* node) { return JumpToLabel(node, Arg(node, 0)); }

ScriptStateNode* ExecuteRjp(ScriptStateNode* node) {
    constexpr int kTargets = 3;
    ScriptStateNode* targets[kTargets] = {};
    int count = 0;
    for (ScriptStateNode* n = node; n && n->m_nType == SN_RJP; n = n->GetNext()) {
        if (count < kTargets) targets[count] = n;
        ++count;
    }
    if (count != kTargets) ThrowScriptError(node->m_nLine, u"RJP: ジャンプ先を３つ指定してください。");
    return JumpToLabel(node, Arg(targets[SyncRand() % kTargets], 0));
}

ScriptStateNode* ExecutePjp(ScriptStateNode* node) {
    if (SceneReplayActive) return node->GetNext();
    int32_t a = GetValue(Arg(node, 0), 0);
    int32_t b = GetValue(Arg(node, 1), 0);
    bool holds = (node->m_nOperator == '<' && a < b) || (node->m_nOperator == '=' && a == b) ||
                 (node->m_nOperator == '>' && a > b);
    return holds ? JumpToLabel(node, Arg(node, 2)) : node->GetNext();
}

ScriptStateNode* ExecuteRsp(ScriptStateNode* node) {
    FindOrMakeVariable(Arg(node, 0))->m_nValue = 0;
    return node->GetNext();
}

// The runtime's single-character upper case, which moves only the letters a-z.
char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Zeroes every live variable whose name begins (RST) or does not begin (RSX) with the
// argument's first character, ignoring the case of a-z.
void ResetByInitial(const ScriptStateNode* node, bool matching) {
    char16_t initial = UpperAscii(Arg(node, 0)[0]);
    for (const auto& entry : LiveVariables()) {
        ScriptVariable* variable = entry.second;
        char16_t first = variable->m_pName ? UpperAscii(variable->m_pName[0]) : 0;
        if ((first == initial) == matching) variable->m_nValue = 0;
    }
}

ScriptStateNode* ExecuteRst(ScriptStateNode* node) {
    ResetByInitial(node, true);
    return node->GetNext();
}

ScriptStateNode* ExecuteRsx(ScriptStateNode* node) {
    ResetByInitial(node, false);
    return node->GetNext();
}

// A key written as a number must be one: a number past the int range would wrap round to
// some other key and jump there.
ScriptStateNode* ExecuteIvg(ScriptStateNode* node) {
    const char16_t* key = Arg(node, 0);
    int32_t number = 0;
    if (IsDigitUnit(key[0]) && !ParseDecimalFits(key, &number))
        ThrowScriptError(node->m_nLine, u"判定キーが範囲外です。[%s]", key);
    return node->GetGroup()->JumpByJudgeTable(GetValue(key, 0));
}

// The engine's commands by node type; every other type goes on to the next node (and
// the end node, the last in the list, has none, which ends the run).
struct CommandEntry {
    uint8_t type;
    Command run;
};

const CommandEntry kCommands[] = {
    {SN_PST, ExecutePst}, {SN_CLM, ExecuteClm}, {SN_JMP, ExecuteJmp}, {SN_RJP, ExecuteRjp}, {SN_PJP, ExecutePjp},
    {SN_RSP, ExecuteRsp}, {SN_RST, ExecuteRst}, {SN_RSX, ExecuteRsx}, {SN_IVG, ExecuteIvg},
};

Command FindCommand(uint8_t type) {
    for (const CommandEntry& entry : kCommands)
        if (entry.type == type) return entry.run;
    return nullptr;
}

}  // namespace

ScriptStateNode* ScriptStateNode::Execute() {
    Command command = FindCommand(m_nType);
    if (!command) return GetNext();
    try {
        return command(this);
    } catch (ScriptError2& error) {
        // Lookups (labels, judge tables) know no line; the record names the command's.
        error.line = m_nLine;
        throw;
    }
}

}  // namespace TextScript
