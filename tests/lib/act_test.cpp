#include "lib/act.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/error.h"

namespace {

// Every callback writes "name:message" (and ">other" when there is one) to one log.
std::vector<std::string> g_log;
std::map<const ACT*, std::string> g_names;
// What a task does while it is run (on ACTM_RUN_BEGIN), by name.
std::map<std::string, std::function<void(ACT*)>> g_onRun;

std::string NameOf(const ACT* node) {
    auto it = g_names.find(node);
    return it == g_names.end() ? "?" : it->second;
}

int Recorder(ACT* node, unsigned message, ACT* other, void* /*parameter*/) {
    std::string entry = NameOf(node) + ":" + std::to_string(message);
    if (other) entry += ">" + NameOf(other);
    g_log.push_back(entry);
    if (message == ACTM_RUN_BEGIN) {
        auto it = g_onRun.find(NameOf(node));
        if (it != g_onRun.end()) it->second(node);
    }
    return message == ACTM_RUN_END ? 70 : 0;
}

class ActTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitACT();
        g_log.clear();
        g_names.clear();
        g_onRun.clear();
    }
    void TearDown() override { ReleaseAllACT(); }

    ACT* Make(const std::string& name) {
        ACT* node = MakeACT(Recorder, nullptr);
        g_names[node] = name;
        return node;
    }
    ACT* Root(int level, const std::string& name) {
        ACT* root = ACTLevelRoot(level);
        root->m_pfnCallback = Recorder;
        g_names[root] = name;
        return root;
    }
    // Makes one task per name and hangs them on the level in that order.
    std::vector<ACT*> Hang(int level, const std::vector<std::string>& names) {
        std::vector<ACT*> tasks;
        for (const std::string& name : names) {
            tasks.push_back(Make(name));
            AttachACT(level, tasks.back());
        }
        return tasks;
    }
    // The names of the tasks the log shows running, in order.
    static std::vector<std::string> Runs() {
        std::vector<std::string> runs;
        for (const std::string& e : g_log)
            if (e.size() > 2 && e.compare(e.size() - 2, 2, ":5") == 0) runs.push_back(e.substr(0, e.size() - 2));
        return runs;
    }
    // Hangs child under parent by hand: the tree has no call for nodes below a level.
    static void Adopt(ACT* parent, ACT* child) {
        ACT* last = parent->m_pLastChild;
        child->m_pNext = last ? last->m_pNext : child;
        if (last) last->m_pNext = child;
        parent->m_pLastChild = child;
        child->m_pParent = parent;
    }
};

TEST_F(ActTest, The113thTaskFindsThePoolEmpty) {
    for (int i = 0; i < ACT_NODE_COUNT - ACT_LEVEL_COUNT; ++i) ASSERT_NE(MakeACT(nullptr, nullptr), nullptr);
    try {
        MakeACT(nullptr, nullptr);
        FAIL() << "no error";
    } catch (const ExceptionHandle& e) {
        EXPECT_EQ(std::u16string(e.Source), u"act");
        EXPECT_EQ(e.Line, 224);
        EXPECT_EQ(e.Type, kErrorTypeError);
        EXPECT_EQ(e.Ptr, nullptr);
        EXPECT_EQ(std::u16string(e.Message), u"MakeACT: Empty Memory!!");
    }
}

TEST_F(ActTest, MakeAttachAndAFreedNodeComesBackReset) {
    int data = 5;
    ACT* a = MakeACT(Recorder, &data);
    g_names[a] = "a";
    EXPECT_EQ(a->m_nFlags, ACT_FLAG_RUN);
    EXPECT_EQ(a->m_pData, &data);
    AttachACT(4, a);
    EXPECT_EQ(a->m_pParent, ACTLevelRoot(4));
    EXPECT_EQ(ACTLevelRoot(4)->m_pLastChild, a);
    EXPECT_EQ(a->m_pNext, a);
    // The name is given after MakeACT returned, so message 1 went to a nameless node.
    EXPECT_EQ(g_log, (std::vector<std::string>{"?:1", "a:4"}));

    a->m_nUser = 99;
    a->m_nFinish = ACT_FINISHED;
    a->m_nFlags = 0;
    FreeACT(a);
    EXPECT_EQ(ACTLevelRoot(4)->m_pLastChild, nullptr);
    ACT* b = MakeACT(nullptr, nullptr);
    EXPECT_EQ(b, a);  // the most recently freed node is made next
    EXPECT_EQ(b->m_pParent, nullptr);
    EXPECT_EQ(b->m_pNext, nullptr);
    EXPECT_EQ(b->m_pLastChild, nullptr);
    EXPECT_EQ(b->m_pfnCallback, nullptr);
    EXPECT_EQ(b->m_pData, nullptr);
    EXPECT_EQ(b->m_nUser, 0);
    EXPECT_EQ(b->m_nFinish, 0);
    EXPECT_EQ(b->m_nFlags, ACT_FLAG_RUN);
    FreeACT(b);
    FreeACT(b);  // a second free changes nothing
    EXPECT_EQ(MakeACT(nullptr, nullptr), b);
    EXPECT_NE(MakeACT(nullptr, nullptr), b);
}

TEST_F(ActTest, DestroyGoesFromTheLastChildToTheFirstSubtreesFirst) {
    ACT* root = Root(2, "r");
    std::vector<ACT*> abc = Hang(2, {"A", "B", "C"});
    ACT *a = abc[0], *b = abc[1], *c = abc[2];
    ACT* b1 = Make("B1");
    Adopt(b, b1);
    g_log.clear();

    DestroyACT(root);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"r:3>C", "C:2", "B:3>B1", "B1:2", "r:3>B", "B:2", "r:3>A", "A:2", "r:2"}));
    EXPECT_EQ(root->m_pLastChild, nullptr);
    // All four went to the front of the free list, A last.
    EXPECT_EQ(MakeACT(nullptr, nullptr), a);
    EXPECT_EQ(MakeACT(nullptr, nullptr), b);
    EXPECT_EQ(MakeACT(nullptr, nullptr), b1);
    EXPECT_EQ(MakeACT(nullptr, nullptr), c);
}

TEST_F(ActTest, RunVisitsFlaggedChildrenDepthFirstAndAnswersWithRunEnd) {
    ACT* root = Root(0, "r");
    std::vector<ACT*> abc = Hang(0, {"A", "B", "C"});
    Adopt(abc[0], Make("A1"));
    abc[1]->m_nFlags = 0;
    g_log.clear();

    EXPECT_EQ(RunACT(root), 70);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r:5", "A:5", "A1:5", "A1:6", "A:6", "C:5", "C:6", "r:6"}));
    ACT* plain = MakeACT(nullptr, nullptr);
    EXPECT_EQ(RunACT(plain), 0);
}

TEST_F(ActTest, LevelsRunInOrder) {
    for (int level = 0; level < ACT_LEVEL_COUNT; ++level) {
        ACT* t = Make("L" + std::to_string(level));
        AttachACT(level, t);
    }
    struct Case {
        int first, last;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {5, -1, {"L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12", "L13", "L14", "L15"}},
        {0, 1, {"L0", "L1"}},
        {3, 3, {"L3"}},
    };
    for (const Case& k : cases) {
        g_log.clear();
        EXPECT_EQ(RunACTLevels(k.first, k.last), 0);  // the roots have no callback
        EXPECT_EQ(Runs(), k.runs) << k.first << ".." << k.last;
    }
}

TEST_F(ActTest, ChildrenThatFreeTheirNeighboursDuringTheWalk) {
    // Each case hangs A, B, C, D on level 1; one of them frees tasks while it runs.
    struct Case {
        const char* what;
        std::string runner;
        std::vector<std::string> freed;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"its next sibling", "B", {"C"}, {"A", "B", "D"}},
        {"the last child, where the walk stops", "B", {"D"}, {"A", "B", "C"}},
        {"itself and the last child", "C", {"C", "D"}, {"A", "B", "C"}},
        {"everything", "A", {"A", "B", "C", "D"}, {"A"}},
    };
    for (const Case& k : cases) {
        SetUp();
        std::map<std::string, ACT*> tasks;
        for (ACT* t : Hang(1, {"A", "B", "C", "D"})) tasks[NameOf(t)] = t;
        g_onRun[k.runner] = [&](ACT*) {
            for (const std::string& name : k.freed) FreeACT(tasks[name]);
            // A freed node made again at once is a new task: not run by this walk.
            ACT* fresh = Make("new");
            AttachACT(1, fresh);
        };
        g_log.clear();
        RunACTLevels(1, 1);
        EXPECT_EQ(Runs(), k.runs) << k.what;
        ReleaseAllACT();
    }
    SetUp();
}

TEST_F(ActTest, AStandAloneTaskRunsUntilItsFinishWord) {
    // The owner's loop: run once a frame, ask to skip, free when done.
    auto task = [](ACT* node, unsigned message, ACT*, void*) -> int {
        if (message == ACTM_RUN_BEGIN && ++node->m_nUser == 3) node->m_nFinish = ACT_FINISHED;
        if (message == ACTM_SKIP) node->m_nFinish = ACT_FINISHED;
        return 0;
    };
    ACT* t = MakeACT(task, nullptr);
    int frames = 0;
    while (t->m_nFinish != ACT_FINISHED) {
        RunACT(t);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    FreeACT(t);

    t = MakeACT(task, nullptr);
    RunACT(t);
    SendACTMessage(t, ACTM_SKIP, nullptr, nullptr);
    EXPECT_EQ(t->m_nFinish, ACT_FINISHED);
    EXPECT_EQ(t->m_nUser, 1);
    FreeACT(t);
}

TEST_F(ActTest, ReleaseAllGivesEveryNodeBack) {
    AttachACT(7, Make("x"));
    g_log.clear();
    ReleaseAllACT();
    EXPECT_EQ(g_log, (std::vector<std::string>{"x:2"}));
    EXPECT_EQ(ACTLevelRoot(0), nullptr);
    AttachACT(0, MakeACT(nullptr, nullptr));  // no level any more: ignored
    for (int i = 1; i < ACT_NODE_COUNT; ++i) ASSERT_NE(MakeACT(nullptr, nullptr), nullptr);
    EXPECT_THROW(MakeACT(nullptr, nullptr), ExceptionHandle);
}

}  // namespace
