// Reading "iv.txt" into the judge tables, and choosing a jump by them.
//
// The file: twenty fall-back lines ("NAME // comment", one per key 0-19), then blocks:
//   #KEY
//   LABEL
//   VARIABLE OP VALUE      (up to eight condition lines)
// with OP "==" or "= " (equal), ">>", ">=", "<<", "<=", "<>"; anything else never holds.
#include <memory>

#include "platform/text.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/script_text.h"
#include "script/variables.h"

namespace TextScript {

namespace {

constexpr int kJumpEntries = 20;

[[noreturn]] void ThrowFormatError(int line) { ThrowScriptError(line, u"書式が違います"); }

std::u16string ReadUpperName(ScriptReader& r) {
    std::string name = r.ReadName();
    UpperCaseAscii(&name);
    return platform::SjisToUtf16(name);
}

// The operator's one or two characters; the second is always consumed.
uint8_t ReadOperator(ScriptReader& r) {
    int c = r.ReadChar();
    if (c == '=') {
        r.ReadChar();
        return IV_OP_EQUAL;
    }
    if (c != '>' && c != '<') return IV_OP_NEVER;
    int d = r.ReadChar();
    if (c == '>') return d == '>' ? IV_OP_GREATER : d == '=' ? IV_OP_GREATER_EQUAL : IV_OP_NEVER;
    return d == '<' ? IV_OP_LESS : d == '=' ? IV_OP_LESS_EQUAL : d == '>' ? IV_OP_NOT_EQUAL : IV_OP_NEVER;
}

int PeekChar(ScriptReader& r) {
    int c = r.ReadChar();
    r.PushBack(c);
    return c;
}

void ReadJumpEntries(ScriptReader& r, IVJUMPTABLEGROUP& list) {
    for (int i = 0; i < kJumpEntries; ++i) {
        auto entry = std::make_unique<IVJUMPTABLENODE>();
        r.SkipBlanks();
        entry->m_strLabel = ReadUpperName(r);
        r.SkipLine();
        list.Insert(nullptr, entry.release());
    }
}

// One block after its "#": the key, the label line, then the condition lines up to the
// next "#" or the end of the text.
std::unique_ptr<IVJUDGETABLENODE> ReadJudgeBlock(ScriptReader& r) {
    auto block = std::make_unique<IVJUDGETABLENODE>();
    // No digits is key 0; a key past the int range would wrap round onto another key.
    const std::u16string digits = platform::SjisToUtf16(r.ReadDigits());
    if (!digits.empty() && !ParseDecimalFits(digits.c_str(), &block->m_nKey))
        ThrowScriptError(r.GetLine(), u"判定キーが範囲外です。[%s]", digits.c_str());
    r.SkipLine();
    r.SkipWhite();
    block->m_strLabel = ReadUpperName(r);
    r.SkipLine();
    for (;;) {
        r.SkipWhiteAndComments();
        int c = PeekChar(r);
        if (c == '#' || c == 0) return block;
        // A ninth condition has no room; refuse it rather than drop it.
        if (block->m_nConditions == IVJUDGETABLENODE::kMaxConditions) ThrowFormatError(r.GetLine());
        IVJUDGECONDITION& cond = block->m_Conditions[block->m_nConditions++];
        cond.m_strVariable = ReadUpperName(r);
        r.SkipWhite();
        cond.m_nOperator = ReadOperator(r);
        r.SkipWhite();
        cond.m_strValue = ReadUpperName(r);
        r.SkipLine();
    }
}

void ReadJudgeBlocks(ScriptReader& r, IVJUDGETABLEGROUP& list) {
    for (;;) {
        r.SkipWhiteAndComments();
        int c = r.ReadChar();
        if (c == 0) return;
        if (c != '#') ThrowFormatError(r.GetLine());
        list.Insert(nullptr, ReadJudgeBlock(r).release());
    }
}

bool BlockHolds(const IVJUDGETABLENODE& block) {
    for (int i = 0; i < block.m_nConditions; ++i) {
        const IVJUDGECONDITION& cond = block.m_Conditions[i];
        if (!JudgeConditionHolds(cond.m_nOperator, GetValue(cond.m_strVariable.c_str(), 0),
                                 GetValue(cond.m_strValue.c_str(), 0)))
            return false;
    }
    return true;
}

ScriptStateNode* FindLabelOrThrow(ScriptStateGroup& group, const std::u16string& label) {
    if (ScriptStateNode* node = group.FindLabel(label.c_str())) return node;
    ThrowScriptError(0, u"ラベルが見つかりません。[%s]", label.c_str());
}

}  // namespace

bool JudgeConditionHolds(uint8_t op, int32_t a, int32_t b) {
    switch (op) {
    case IV_OP_EQUAL: return a == b;
    case IV_OP_GREATER: return a > b;
    case IV_OP_GREATER_EQUAL: return a >= b;
    case IV_OP_LESS: return a < b;
    case IV_OP_LESS_EQUAL: return a <= b;
    case IV_OP_NOT_EQUAL: return a != b;
    default: return false;
    }
}

int ScriptStateGroup::LoadIvTables(const char* text, size_t size, const char16_t* fileName) {
    m_Reader.Start(text, size);
    try {
        ReadJumpEntries(m_Reader, m_JumpList);
        ReadJudgeBlocks(m_Reader, m_JudgeList);
    } catch (const ScriptError2& error) {
        ReportScriptError(fileName, error, u"Compile");
    }
    return 0;
}

ScriptStateNode* ScriptStateGroup::JumpByJudgeTable(int key) {
    for (IVJUDGETABLENODE* block = m_JudgeList.GetHead(); block; block = block->GetNext())
        if (block->m_nKey == key && BlockHolds(*block)) return FindLabelOrThrow(*this, block->m_strLabel);
    // Keys without a fall-back line (outside 0-19) have nowhere to go.
    IVJUMPTABLENODE* entry = key >= 0 && key < static_cast<int>(m_JumpList.m_nCount) ? m_JumpList.At(key) : nullptr;
    if (!entry) ThrowScriptError(0, u"判定キーが範囲外です。[%d]", key);
    return FindLabelOrThrow(*this, entry->m_strLabel);
}

}  // namespace TextScript
