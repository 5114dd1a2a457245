// The text dumps of scripts, variables and judge tables.
#include "script/script_dump.h"

#include "platform/text.h"

namespace {

// Each dump walks its list or table once and appends to a single string, tabs between fields and a
// newline after each record. Node arguments and variable names pass through here: they become
// UTF-8 first and are then escaped byte by byte, which works because no byte of a multi-byte UTF-8
// sequence equals a backslash or control character. Null text yields an empty field. Judge-table
// labels, names and values take the plain Utf8 route instead.
std::string Escaped(const char16_t* text) {
    std::string utf8 = text ? platform::Utf16ToUtf8(text, platform::U16Length(text)) : std::string();
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

}  // namespace

std::string DumpScriptNodes(const TextScript::ScriptStateGroup& group) {
    std::string out;
    for (const TextScript::ScriptStateNode* node = group.GetHead(); node; node = node->GetNext()) {
        const char* name = ScriptNodeTypeName(node->m_nType);
        out += std::to_string(node->m_nLine) + '\t';
        // Type 32 has a null entry in the name table, so its field reads "32".
        out += name ? name : std::to_string(node->m_nType);
        out += '\t';
        out += node->m_nOperator ? static_cast<char>(node->m_nOperator) : '-';
        out += '\t' + std::to_string(node->m_nPage);
        // A link without a value still writes its tab, so later arguments keep their columns.
        for (const ScriptArgLink* link = node->m_pArguments; link; link = link->m_pNext)
            out += '\t' + Escaped(link->m_pValue ? link->m_pValue->m_pText : nullptr);
        out += '\n';
    }
    return out;
}

std::string DumpVariables(const VariableTable& table) {
    std::string out;
    for (const auto& entry : table)
        out += "VAR\t" + Escaped(entry.second->m_pName) + '\t' + std::to_string(entry.second->m_nValue) + '\n';
    return out;
}

std::string DumpIvTables(const TextScript::ScriptStateGroup& group) {
    std::string out;
    // Jump entries are numbered by their place in the list, from 0; judge blocks print their
    // stored m_nKey.
    int key = 0;
    for (const TextScript::IVJUMPTABLENODE* e = group.m_JumpList.GetHead(); e; e = e->GetNext())
        out += "JUMP\t" + std::to_string(key++) + '\t' + Utf8(e->m_strLabel) + '\n';
    for (const TextScript::IVJUDGETABLENODE* b = group.m_JudgeList.GetHead(); b; b = b->GetNext()) {
        out += "JUDGE\t" + std::to_string(b->m_nKey) + '\t' + Utf8(b->m_strLabel);
        for (int i = 0; i < b->m_nConditions; ++i) {
            const TextScript::IVJUDGECONDITION& c = b->m_Conditions[i];
            // Printing a zero operator byte as it is would put a NUL character into the line.
            char op = c.m_nOperator ? static_cast<char>(c.m_nOperator) : '0';
            out += '\t' + Utf8(c.m_strVariable) + ' ' + op + ' ' + Utf8(c.m_strValue);
        }
        out += '\n';
    }
    return out;
}
