// The script group's node list: making and linking nodes, labels.
#include "script/script_group.h"

#include "script/script_error.h"
#include "script/script_text.h"

namespace TextScript {

ScriptStateGroup::~ScriptStateGroup() {
    // The nodes go first, while the derived parts they may lean on still exist.
    while (m_pHead) delete GetHead();
}

ScriptStateNode* ScriptStateGroup::CreateNode() {
    ScriptStateNode* node = new ScriptStateNode;
    node->m_nLine = static_cast<uint16_t>(m_Reader.GetLine());
    return node;
}

intptr_t ScriptStateGroup::OnEvent(int /*event*/, const char16_t* /*text*/, int /*value*/) { return 0; }

void ScriptStateGroup::AppendNode(ScriptStateNode* node) {
    node->m_pNext = nullptr;
    Insert(nullptr, node);
}

ScriptStateNode* ScriptStateGroup::FindLabel(const char16_t* name) {
    for (ScriptStateNode* node = GetHead(); node; node = node->GetNext()) {
        if (node->m_nType != SN_LAB || !EqualsIgnoreCase(node->GetArgument(0), name)) continue;
        ScriptStateNode* before = node->GetPrev();
        if (before && before->m_nType == SN_PAGE) return before;
        ThrowScriptError(node->m_nLine, u"ラベルの直前にページ区切りがありません");
    }
    return nullptr;
}

}  // namespace TextScript
