// A script run on the game's frame step: the pending task ends early while left Shift is
// held in the scripted input, and a menu request ends the run through ScriptException.
#include "app/script_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "app/frame.h"
#include "app/input.h"
#include "app/shell.h"
#include "lib/act.h"
#include "platform/headless/input_headless.h"
#include "script/script_group.h"
#include "script/script_run.h"
#include "script/variables.h"

namespace {

// Counts the skip messages that reach EndlessTask; SetUp sets it back to 0.
int g_skips = 0;

// Never finishes by itself; finishes when asked to.
int EndlessTask(ACT* node, unsigned message, ACT*, void*) {
    if (message == ACTM_SKIP) {
        ++g_skips;
        node->m_nFinish = ACT_FINISHED;
    }
    return 0;
}

// GRP leaves the endless task pending.
class TaskNode : public TextScript::ScriptStateNode {
public:
    TextScript::ScriptStateNode* Execute() override {
        // The task has to be in place when the run next looks for a pending one, so it is set
        // before the base class step.
        if (m_nType == SN_GRP) GetGroup()->m_pPendingTask = MakeACT(EndlessTask, nullptr);
        return ScriptStateNode::Execute();
    }
};

class TaskGroup : public TextScript::ScriptStateGroup {
public:
    TextScript::ScriptStateNode* CreateNode() override { return new TaskNode; }
};

class ScriptFrame : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("VELM_MAX_FRAMES");
        ResetShellState();
        InitACT();
        InstallScriptFrameHook();
        g_skips = 0;
        // B is set only after the pending task, so its value shows whether the run got past .GRP.
        // The length leaves out the closing null.
        const char script[] = ".GRP A\n.PST B = 1\n";
        m_group.CompileScript(script, sizeof(script) - 1, u"test.txt");
        LiveVariables().Clear();
        VariableSnapshot().Clear();
    }
    void TearDown() override {
        InputShutdown();
        SetScriptFrameHook(nullptr);
        ReleaseAllACT();
        LiveVariables().Clear();
        VariableSnapshot().Clear();
    }
    // Each test calls this before Run; an empty text means no input at all.
    void Input(const std::string& text) {
        std::string error;
        ASSERT_TRUE(m_input.LoadScript(text, &error)) << error;
        InputConfig config;
        config.Init();
        config.m_pSource = &m_input;
        ASSERT_EQ(InputInit(&config), 1);
    }

    platform::HeadlessInputSource m_input;
    TaskGroup m_group;
};

TEST_F(ScriptFrame, HeldLeftShiftFinishesThePendingTask) {
    Input("4: key=\"Left Shift\"\n");
    // Script frames count from 0, so a key at 4 goes down in the fifth frame: five frames, one
    // skip, then B is set.
    EXPECT_EQ(m_group.Run(-1), RUN_ENDED);
    EXPECT_EQ(g_skips, 1);
    EXPECT_EQ(FrameCount(), 5u);
    EXPECT_EQ(GetValue(u"B", 0), 1);
}

TEST_F(ScriptFrame, MenuRequestEndsTheRun) {
    Input("");
    PendingMenuRequest = MR_TITLE;
    EXPECT_EQ(m_group.Run(-1), RUN_TITLE);
    EXPECT_EQ(g_skips, 0);
    // B was never set, so the default 7 comes back.
    EXPECT_EQ(GetValue(u"B", 7), 7);
}

TEST_F(ScriptFrame, FrameLimitEndsTheRunAsQuit) {
    Input("");
    setenv("VELM_MAX_FRAMES", "3", 1);
    ResetFrameCount();
    // The result is the same as for a script that ran to its end; only the unset B tells them
    // apart.
    EXPECT_EQ(m_group.Run(-1), RUN_ENDED);
    EXPECT_EQ(FrameCount(), 3u);
    EXPECT_EQ(GetValue(u"B", 7), 7);
    unsetenv("VELM_MAX_FRAMES");
}

}  // namespace
