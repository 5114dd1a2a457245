// Running a compiled script: readying the group and walking its nodes.
#include "script/script_run.h"

#include "script/script_group.h"
#include "script/variables.h"

int CurrentPage = 0;
int SceneReplayActive = 0;

namespace TextScript {

void ScriptStateGroup::PrepareRun() {
    CurrentPage = 0;
    for (IVJUDGETABLENODE* block = m_JudgeList.GetHead(); block; block = block->GetNext()) {
        for (int i = 0; i < block->m_nConditions; ++i) {
            EnsureVariable(block->m_Conditions[i].m_strVariable.c_str(), 0);
            EnsureVariable(block->m_Conditions[i].m_strValue.c_str(), 0);
        }
    }
    m_pPendingTask = nullptr;
}

void ScriptStateGroup::OnRunEnd() {}

// The plain walk from the first node; resuming after a page, the pending task and the
// mapping of errors and control exceptions to the result belong to the interpreter.
int ScriptStateGroup::Run(int page) {
    PrepareRun();
    for (ScriptStateNode* node = GetHead(); node;) {
        m_pCurrentNode = node;
        node = node->Execute();
    }
    OnRunEnd();
    return 0;
}

}  // namespace TextScript
