// Running a compiled script: readying the group, finding where to start, walking the
// nodes, driving the task a command leaves pending, and turning what ends a run into its
// result.
#include "script/script_run.h"

#include "lib/act.h"
#include "lib/error.h"
#include "script/frame_hook.h"
#include "script/script_error.h"
#include "script/script_exception.h"
#include "script/script_group.h"
#include "script/variables.h"

int CurrentPage = 0;
int SceneReplayActive = 0;

namespace TextScript {

namespace {

int WaitOneFrame() {
    IScriptFrameHook* hook = GetScriptFrameHook();
    return hook ? hook->WaitFrame() : 0;
}

uint32_t HeldInput() {
    IScriptFrameHook* hook = GetScriptFrameHook();
    return hook ? hook->HeldInput() : 0;
}

uint64_t FramesSoFar() {
    IScriptFrameHook* hook = GetScriptFrameHook();
    return hook ? hook->FrameCount() : 0;
}

// What a run watches between two nodes: a request to end the process, and a script that
// goes on node after node while no frame passes (a loop without a wait), which would
// otherwise hold the game for ever.
class NodeWatch {
public:
    explicit NodeWatch(int32_t limit) : m_nLimit(limit), m_nFrames(FramesSoFar()) {}

    void BeforeNode() {
        if (IScriptFrameHook* hook = GetScriptFrameHook()) hook->CheckQuit();
    }
    void AfterNode(const ScriptStateNode* node) {
        const uint64_t frames = FramesSoFar();
        if (frames != m_nFrames) {
            m_nFrames = frames;
            m_nNodes = 0;
        } else if (m_nLimit > 0 && ++m_nNodes >= m_nLimit) {
            ThrowScriptError(node->m_nLine, u"待ちのないまま%d個のコマンドが続きました（終わらないループ？）",
                             m_nLimit);
        }
    }

private:
    int32_t m_nLimit;
    int32_t m_nNodes = 0;
    uint64_t m_nFrames;
};

int ResultOfException(int code) {
    switch (code) {
    case SX_TITLE: SnapshotVariables(); return RUN_TITLE;
    case SX_LOAD: SnapshotVariables(); return RUN_LOAD;
    // No snapshot: it still holds the variables of the last page end, the place a step
    // back would start from.
    case SX_GOBACK: return RUN_GOBACK;
    default: return RUN_ENDED;
    }
}

}  // namespace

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

ScriptStateNode* ScriptStateGroup::FindResumePage(int page) const {
    for (ScriptStateNode* node = GetHead(); node; node = node->GetNext()) {
        if (node->m_nType == SN_PAGE && node->m_nPage == page) return node->GetNext() ? node : nullptr;
    }
    return nullptr;
}

ScriptStateNode* ScriptStateGroup::FindStartNode(int page) {
    if (page == -1) return GetHead();
    if (ScriptStateNode* found = FindResumePage(page)) {
        CurrentPage = page;
        return found->GetNext();
    }
    ScriptError2 error;
    MakeScriptError(&error, page, u"%s", u"再開できるページが見つかりません");
    throw error;
}

void ScriptStateGroup::RunPendingTask() {
    while (ACT* task = m_pPendingTask) {
        RunACT(task);
        WaitOneFrame();
        if (task->m_nFinish != ACT_FINISHED && (HeldInput() & kRunSkipHeldInput))
            SendACTMessage(task, ACTM_SKIP, nullptr, nullptr);
        if (task->m_nFinish == ACT_FINISHED) FreePendingTask();
    }
}

void ScriptStateGroup::FreePendingTask() {
    if (ACT* task = m_pPendingTask) {
        m_pPendingTask = nullptr;
        FreeACT(task);
    }
}

int ScriptStateGroup::Run(int page) {
    int result = RUN_ENDED;
    PrepareRun();
    try {
        NodeWatch watch(m_nNodeLimit);
        for (ScriptStateNode* node = FindStartNode(page); node;) {
            watch.BeforeNode();
            m_pCurrentNode = node;
            node = node->Execute();
            RunPendingTask();
            watch.AfterNode(m_pCurrentNode);
        }
    } catch (const ScriptError2& error) {
        // A task left by the failed command would hold its pool node for good.
        FreePendingTask();
        ReportScriptError(m_strFileName.c_str(), error, u"Runtime");
    } catch (const ExceptionHandle& e) {
        FreePendingTask();
        // The quit request ends the run; an error of a command (a picture that cannot be
        // had) ends the game, and whoever ends it tells the player.
        if (e.Type != kErrorTypeQuit) throw;
        result = RUN_ENDED;
    } catch (const ScriptException& exception) {
        FreePendingTask();
        result = ResultOfException(exception.code);
    }
    OnRunEnd();
    return result;
}

}  // namespace TextScript
