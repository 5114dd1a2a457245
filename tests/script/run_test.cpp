// Running scripts: where a run starts, the engine's commands traced node by node, run-time
// errors with their lines, the pending task between nodes, what ends a run, and
// `velm-tool script run`.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/act.h"
#include "script/frame_hook.h"
#include "script/script_error.h"
#include "script/script_exception.h"
#include "script/script_run.h"
#include "script_fixture.h"
#include "tests/tool_run.h"

namespace {

using Sets = std::vector<std::pair<std::u16string, int>>;

// "2 PST,3 PAGE" as the trace lines "2\tPST\n3\tPAGE\n".
std::string Trace(const std::string& compact) {
    // A space or comma inside an item can't be expressed, since both are separators here: "2 PST,3
    // PAGE" holds two lines of two fields each.
    std::string out;
    for (char c : compact) out += c == ' ' ? '\t' : c == ',' ? '\n' : c;
    // Empty input stays empty, with no newline added, so a run that fails before its first node
    // can be expected as "".
    return compact.empty() ? out : out + '\n';
}

// "A=1 B=-2" as the variable dump "VAR\tA\t1\nVAR\tB\t-2\n".
std::string Vars(const std::string& compact) {
    std::string out, item;
    // The loop goes one step past the last character so that the final item, which has no space
    // after it, is written too.
    for (size_t i = 0; i <= compact.size(); ++i) {
        if (i < compact.size() && compact[i] != ' ') {
            item += compact[i];
            continue;
        }
        // Runs of spaces and an empty string leave no item, so "" expects a dump without
        // variables.
        if (item.empty()) continue;
        size_t eq = item.find('=');
        out += "VAR\t" + item.substr(0, eq) + '\t' + item.substr(eq + 1) + '\n';
        item.clear();
    }
    return out;
}

// Twenty fall-back lines FB0 .. FB19, then blocks.
std::string IvText(const std::string& blocks) {
    std::string text;
    // The twenty names come first because a key with no matching block jumps to the label on its
    // own line: key 4 goes to FB4, key 5 to FB5.
    for (int i = 0; i < 20; ++i) text += "FB" + std::to_string(i) + "\n";
    return text + blocks;
}

// What one run left behind. When an error record leaves Run, result keeps its -1, while page, vars
// and runEnds are still read afterwards.
struct Outcome {
    std::string trace;
    int result = -1;
    int page = -1;
    std::string vars;
    std::string error;  // "LINE: MESSAGE" of the error record that left Run, or empty
    int runEnds = 0;
};

// Appends one line per node to a string owned by the caller and counts the calls of OnRunEnd. The
// string must outlive the group, because the callback keeps only its pointer.
class TracedGroup : public TraceScriptGroup {
public:
    explicit TracedGroup(std::string* trace)
        : TraceScriptGroup([trace](const TextScript::ScriptStateNode& node) { *trace += TraceLine(node); }) {}
    void OnRunEnd() override { ++m_nRunEnds; }
    int m_nRunEnds = 0;
};

class RunTest : public ScriptTest {
protected:
    // RunScript leaves the replay flag as its last run set it. The flag is global, so it is put
    // back here or later tests would run as replays.
    void TearDown() override {
        SceneReplayActive = 0;
        ScriptTest::TearDown();
    }

    // Compiles the script (and the judge tables), empties the live variables as the game
    // does after compiling, sets the given ones and runs from page.
    Outcome RunScript(const char* script, const std::string& iv = "", int page = -1, bool replay = false,
                      const Sets& sets = {}) {
        Outcome out;
        // out is declared before the group so that the trace string is still there for as long as
        // the callback can write to it.
        TracedGroup group(&out.trace);
        if (!iv.empty()) group.LoadIvTables(iv.data(), iv.size(), u"iv.txt");
        // The dump is dropped. The call is used because it turns a compile error into a test
        // failure.
        CompileDump(group, Sjis(script));
        LiveVariables().Clear();
        // Values are set only after the Clear above, which would otherwise wipe them.
        for (const auto& set : sets) LiveVariables().Set(set.first.c_str(), set.second);
        SceneReplayActive = replay ? 1 : 0;
        // Only the run's own debug output may remain, since the handler below compares the whole
        // text with a single Runtime Error line.
        m_debug.clear();
        try {
            out.result = group.Run(page);
        } catch (const ExceptionHandle& e) {
            // For a page that can't be found, Line carries the requested page number instead of a
            // script line: asking for page 4 of kPages gives "4: ...".
            out.error = std::to_string(e.Line) + ": " + Utf8(e.Message);
            EXPECT_EQ(Utf8(e.Source), "test.txt");
            EXPECT_EQ(e.Type, kErrorTypeError);
            EXPECT_EQ(m_debug, "test.txt(" + std::to_string(e.Line) + "): Runtime Error: " + Utf8(e.Message) + "\n");
        }
        out.page = CurrentPage;
        // The dump follows the table's hash order, not the order of setting. Setting A and then Z
        // prints "Z=3 A=3", because the hash of Z (0x66666630) is below that of A (0xA5D2CF38).
        out.vars = DumpVariables(LiveVariables());
        out.runEnds = group.m_nRunEnds;
        return out;
    }
};

const char kPages[] = ".PST A + 1\n\n.PST A + 10\n\n.PST A + 100\n\n.PST A + 1000\n";
// R tells which way the judge went: 1 for J3A, 2 for J3B, 4 for the fall-back of key 4. The FB4
// part has no JMP and walks through the page break into DONE.
const char kJudge[] =
    ".IVG KEY\n\n.LAB J3A\n.PST R = 1\n.JMP DONE\n\n.LAB J3B\n.PST R = 2\n.JMP DONE\n\n.LAB FB4\n.PST R = 4\n\n.LAB DONE\n";
// Two blocks share key 3, and the first that holds wins, so the unconditional one must stand
// second. SCORE 6 passes the first block; a missing SCORE is made as 0, fails it and falls to J3B.
const char kJudgeBlocks[] = "#3\nJ3A\nSCORE >> 5\n#3\nJ3B\n";

// One row of the table. page -1 starts at the first node, and result counts only when error is
// empty.
struct RunCase {
    const char* name;
    const char* script;  // UTF-8, run as Shift-JIS
    std::string iv;
    int page;
    bool replay;
    Sets sets;
    const char* trace;  // compact, see Trace
    int result;
    int currentPage;
    const char* vars;   // compact, see Vars
    const char* error;  // "LINE: MESSAGE", or empty
};

TEST_F(RunTest, EngineCommands) {
    // clang-format off
    const RunCase cases[] = {
        {"from the first node, a command", kPages, "", -1, false, {},
         "2 PST,3 PAGE,4 PST,5 PAGE,6 PST,7 PAGE,8 PST,8 RETURN", 0, 0, "A=1111", ""},
        {"after the third page", kPages, "", 3, false, {}, "8 PST,8 RETURN", 0, 3, "A=1000", ""},
        {"page 0 does not exist", kPages, "", 0, false, {}, "", 0, 0, "", "0: 再開できるページが見つかりません"},
        {"past the last page", kPages, "", 4, false, {}, "", 0, 0, "", "4: 再開できるページが見つかりません"},
        {"game commands pass", ".GRP A\nあ\n.SEL L1 はい\n", "", -1, false, {}, "2 GRP,3 MESSAGE,4 SEL,4 RETURN", 0, 0,
         "", ""},
        {"PST refuses a variable as its value; the variable is made first", ".PST A + 1\n.PST C = B\n", "", -1, false, {},
         "2 PST,3 PST", 0, 0, "A=1 C=0", "3: 数値を指定してください。"},
        {"PST makes its variable: minus on a new one", ".PST X - 7\n", "", -1, false, {}, "2 PST,2 RETURN", 0, 0, "X=-7", ""},
        {"PST wraps at 32 bits", ".PST W = 4294967297\n.PST W + 2147483647\n", "", -1, false, {},
         "2 PST,3 PST,3 RETURN", 0, 0, "W=-2147483648", ""},
        {"PJP with an absent variable compares 0 and makes none", ".PJP A < 10 L1\n.PST B = 1\n\n.LAB L1\n.PST C = 1\n", "",
         -1, false, {}, "2 PJP,4 PAGE,5 LAB,6 PST,6 RETURN", 0, 0, "C=1", ""},
        {"PJP false goes on", ".PJP A < 10 L1\n.PST B = 1\n\n.LAB L1\n", "", -1, false, {{u"A", 10}},
         "2 PJP,3 PST,4 PAGE,5 LAB,5 RETURN", 0, 0, "A=10 B=1", ""},
        {"PJP compares signed", ".PJP 5 > A L1\n.PST B = 1\n\n.LAB L1\n", "", -1, false, {{u"A", -1}},
         "2 PJP,4 PAGE,5 LAB,5 RETURN", 0, 0, "A=-1", ""},
        {"PJP equal on two variables", ".PJP A = Z L1\n.PST B = 1\n\n.LAB L1\n", "", -1, false, {{u"A", 3}, {u"Z", 3}},
         "2 PJP,4 PAGE,5 LAB,5 RETURN", 0, 0, "Z=3 A=3", ""},
        {"PJP to an absent label", ".PJP 1 = 1 NOPE\n", "", -1, false, {}, "2 PJP", 0, 0, "", "2: ラベルが見つかりません。[NOPE]"},
        {"JMP to an absent label", "\n.JMP NOPE\n", "", -1, false, {}, "2 PAGE,3 JMP", 0, 0, "",
         "3: ラベルが見つかりません。[NOPE]"},
        {"label without a page break names the JMP's line", ".JMP L1\n.GRP X\n.LAB L1\n", "", -1, false, {}, "2 JMP", 0, 0,
         "", "2: ラベルの直前にページ区切りがありません"},
        {"two RJPs and a JMP", ".RJP L1\n.RJP L2\n.JMP L1\n\n.LAB L1\n", "", -1, false, {}, "2 RJP", 0, 0, "",
         "2: RJP: ジャンプ先を３つ指定してください。"},
        {"four RJPs", ".RJP L1\n.RJP L1\n.RJP L1\n.RJP L1\n\n.LAB L1\n", "", -1, false, {}, "2 RJP", 0, 0, "",
         "2: RJP: ジャンプ先を３つ指定してください。"},
        {"RJP target absent names the first RJP", ".RJP NO\n.RJP NO\n.RJP NO\n", "", -1, false, {}, "2 RJP", 0, 0, "",
         "2: ラベルが見つかりません。[NO]"},
        {"RSP makes and zeroes", ".RSP Q\n.RSP P\n", "", -1, false, {{u"P", 9}}, "2 RSP,3 RSP,3 RETURN", 0, 0, "P=0 Q=0", ""},
        {"RST a zeroes the names beginning with A in either case", ".RST a\n", "", -1, false,
         {{u"ALPHA", 1}, {u"apple", 2}, {u"BETA", 3}}, "2 RST,2 RETURN", 0, 0, "ALPHA=0 apple=0 BETA=3", ""},
        {"RSX a zeroes the others", ".RSX a\n", "", -1, false, {{u"ALPHA", 1}, {u"apple", 2}, {u"BETA", 3}},
         "2 RSX,2 RETURN", 0, 0, "ALPHA=1 apple=2 BETA=0", ""},
        {"replay mutes PST and PJP", ".PST A = 5\n.PJP 0 < 1 L1\n.RSP B\n.RST C\n\n.LAB L1\n", "", -1, true,
         {{u"B", 4}, {u"C1", 5}}, "2 PST,3 PJP,4 RSP,5 RST,6 PAGE,7 LAB,7 RETURN", 0, 0, "B=0 C1=0", ""},
        {"replay leaves RSX acting", ".RSX Z\n", "", -1, true, {{u"B", 4}, {u"Z", 6}}, "2 RSX,2 RETURN", 0, 0, "Z=6 B=0", ""},
        {"IVG: the first block whose conditions hold", kJudge, IvText(kJudgeBlocks), -1, false,
         {{u"KEY", 3}, {u"SCORE", 6}}, "2 IVG,3 PAGE,4 LAB,5 PST,6 JMP,14 PAGE,15 LAB,15 RETURN", 0, 0,
         "KEY=3 R=1 SCORE=6", ""},
        {"IVG: a later block without conditions; judge operands made", kJudge, IvText(kJudgeBlocks), -1, false,
         {{u"KEY", 3}}, "2 IVG,7 PAGE,8 LAB,9 PST,10 JMP,14 PAGE,15 LAB,15 RETURN", 0, 0, "KEY=3 R=2 SCORE=0", ""},
        {"IVG: the key's fall-back", kJudge, IvText(kJudgeBlocks), -1, false, {{u"KEY", 4}},
         "2 IVG,11 PAGE,12 LAB,13 PST,14 PAGE,15 LAB,15 RETURN", 0, 0, "KEY=4 R=4 SCORE=0", ""},
        {"IVG: a fall-back label missing names the IVG line", kJudge, IvText(kJudgeBlocks), -1, false, {{u"KEY", 5}},
         "2 IVG", 0, 0, "KEY=5 SCORE=0", "2: ラベルが見つかりません。[FB5]"},
        // 4294967300 would wrap round to key 4 and take its fall-back.
        {"IVG: a key past the int range is refused, not wrapped", ".IVG 4294967300\n\n.LAB FB4\n.PST R = 4\n",
         IvText(""), -1, false, {}, "2 IVG", 0, 0, "", "2: 判定キーが範囲外です。[4294967300]"},
        {"CLM passes over its run", ".CLM あ\n.CLM い\n.PST A = 1\n.CLM う\n", "", -1, false, {},
         "2 CLM,4 PST,5 CLM,5 RETURN", 0, 0, "A=1", ""},
    };
    // clang-format on
    for (const RunCase& c : cases) {
        Outcome out = RunScript(c.script, c.iv, c.page, c.replay, c.sets);
        EXPECT_EQ(out.trace, Trace(c.trace)) << c.name;
        EXPECT_EQ(out.error, c.error) << c.name;
        // After an error no result was returned and out.result is still -1, so it isn't compared.
        if (!*c.error) {
            EXPECT_EQ(out.result, c.result) << c.name;
        }
        EXPECT_EQ(out.page, c.currentPage) << c.name;
        EXPECT_EQ(out.vars, Vars(c.vars)) << c.name;
        // OnRunEnd belongs to a run that ends normally; one left by an error record must not call
        // it.
        EXPECT_EQ(out.runEnds, *c.error ? 0 : 1) << c.name;
    }
}

// The choice among three RJPs is random, so the test asks only that each label is reached at least
// once. With even, independent picks, thirty runs would miss a given label with a chance of
// (2/3)^30, about 5 in a million.
TEST_F(RunTest, ThreeRjpsLandOnOneOfTheirLabels) {
    const char script[] =
        ".RJP L1\n.RJP L2\n.RJP L3\n\n.LAB L1\n.PST A = 1\n.JMP E\n\n.LAB L2\n.PST A = 2\n.JMP E\n\n"
        ".LAB L3\n.PST A = 3\n\n.LAB E\n";
    // Indexed by the value of A, 1 to 3; slot 0 stays unused.
    bool landed[4] = {};
    for (int i = 0; i < 30; ++i) {
        Outcome out = RunScript(script);
        ASSERT_EQ(out.error, "");
        int a = GetValue(u"A", 0);
        // This has to stop the test, not just record a failure, because a is used as an index into
        // starts and landed below.
        ASSERT_TRUE(a >= 1 && a <= 3) << out.trace;
        // The first RJP jumps, to the page node before the label; the other two never run.
        const char* const starts[] = {"2 RJP,5 PAGE", "2 RJP,9 PAGE", "2 RJP,13 PAGE"};
        // Only the first two trace lines are compared. Trace ends its text with a newline, so the
        // page's line must match as a whole.
        EXPECT_EQ(out.trace.substr(0, Trace(starts[a - 1]).size()), Trace(starts[a - 1]));
        landed[a] = true;
    }
    EXPECT_TRUE(landed[1] && landed[2] && landed[3]);
}

// --- the pending task ---

// The application's side of a test run: GRP leaves a pending task that finishes after
// as many runs as its argument says, or at once when asked; CHR fails with an error record.
struct TaskState {
    // The group owns this state and the task reaches it through m_pData, so the task must be gone
    // before the group is.
    int runs = 0;
    int limit = 0;
    bool skipped = false;
};

int TaskCallback(ACT* node, unsigned message, ACT*, void*) {
    TaskState* state = static_cast<TaskState*>(node->m_pData);
    // The count goes up only on ACTM_RUN_END, as the test of the message comes first. A limit of 3
    // finishes on the third run; 0 and 1 both finish on the first.
    if (message == ACTM_RUN_END && ++state->runs >= state->limit) node->m_nFinish = ACT_FINISHED;
    if (message == ACTM_SKIP) {
        state->skipped = true;
        node->m_nFinish = ACT_FINISHED;
    }
    return 0;
}

// Execute is defined further down, after TaskGroup, because it needs that class's members.
class TaskNode : public TextScript::ScriptStateNode {
public:
    TextScript::ScriptStateNode* Execute() override;
};

// Makes TaskNodes in place of the engine's nodes and records how the task and the run ended, for
// the tests to look at.
class TaskGroup : public TextScript::ScriptStateGroup {
public:
    TextScript::ScriptStateNode* CreateNode() override {
        TaskNode* node = new TaskNode;
        // The line is taken from the reader while the node is being made; Execute later puts it
        // into the error record.
        node->m_nLine = static_cast<uint16_t>(m_Reader.GetLine());
        return node;
    }
    void OnRunEnd() override {
        ++m_nRunEnds;
        // Notes whether a task was still pending when the run reported its end. The engine is
        // expected to have dropped it by then.
        m_bTaskAtEnd = m_pPendingTask != nullptr;
    }

    TaskState m_Task;
    // Kept after m_pPendingTask has been cleared, so that a test can still read m_nInUse of the
    // released task.
    ACT* m_pTask = nullptr;
    int m_nRunEnds = 0;
    bool m_bTaskAtEnd = false;
};

TextScript::ScriptStateNode* TaskNode::Execute() {
    // The cast holds because TaskNodes are made only by TaskGroup::CreateNode.
    TaskGroup* group = static_cast<TaskGroup*>(GetGroup());
    if (m_nType == SN_GRP) {
        group->m_Task.limit = GetValue(GetArgument(0), 0);
        // Setting m_pPendingTask is what makes the run wait: the next node is returned at once,
        // but it isn't executed until the task has finished.
        group->m_pTask = group->m_pPendingTask = MakeACT(TaskCallback, &group->m_Task);
        return GetNext();
    }
    if (m_nType == SN_CHR) ThrowScriptError(m_nLine, u"絵がありません。[%s]", GetArgument(0));
    // Commands other than GRP and CHR keep the engine's behaviour, so PST and JMP work as usual in
    // these scripts.
    return ScriptStateNode::Execute();
}

// The frame step of a test: counts frames, holds input from a given frame on, and
// throws from a given frame.
class FrameDouble : public IScriptFrameHook {
public:
    // Installs itself as the frame hook and remembers the one before. Doubles can therefore be
    // nested, a local one over the fixture's, as long as they are destroyed in reverse order.
    FrameDouble() { m_pPrevious = SetScriptFrameHook(this); }
    ~FrameDouble() override { SetScriptFrameHook(m_pPrevious); }

    int WaitFrame() override {
        ++frames;
        // Throws at exactly one frame. The count is raised first, so the first frame is 1 and the
        // default -1 never matches. quit wins over error, and with neither set the control
        // exception with code is thrown.
        if (frames == throwAt) {
            if (quit) throw ExceptionHandle().SetSource(u"main", 295).Format(kErrorTypeQuit, nullptr, u"Quit");
            if (error) throw ExceptionHandle().SetSource(u"dxdraw", 9).Format(kErrorTypeError, nullptr, u"no picture");
            throw ScriptException{code};
        }
        return 0;
    }
    // Nothing is held before frame holdFrom; the default of 1 << 30 lies far beyond the frames of
    // these tests.
    uint32_t HeldInput() override { return frames >= holdFrom ? held : 0; }
    // The same counter that WaitFrame raises, so time stands still for the engine while a script
    // runs on without waiting.
    uint64_t FrameCount() override { return static_cast<uint64_t>(frames); }
    void CheckQuit() override {
        // Counted from 1, one check per node in the loop tests, which lets quitAtCheck choose the
        // place between two nodes.
        if (++checks == quitAtCheck)
            throw ExceptionHandle().SetSource(u"main", 295).Format(kErrorTypeQuit, nullptr, u"Quit");
    }

    int frames = 0;
    int checks = 0;
    int quitAtCheck = -1;
    int holdFrom = 1 << 30;
    uint32_t held = 0;
    int throwAt = -1;
    bool quit = false;
    bool error = false;
    int code = 0;

private:
    IScriptFrameHook* m_pPrevious;
};

// Runs scripts with TaskGroup and a counted frame step. m_frames is declared after m_group, so the
// hook is restored before the group is destroyed.
class PendingTask : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        InitACT();
    }
    void TearDown() override {
        // Frees tasks a test left over, while the group whose state they point to still exists.
        ReleaseAllACT();
        ScriptTest::TearDown();
    }

    // Unlike RunScript, this lets exceptions pass, so tests that expect one catch it themselves.
    int Run(const char* script) {
        CompileDump(m_group, Sjis(script));
        LiveVariables().Clear();
        return m_group.Run(-1);
    }
    // True only if a task was made at all, its slot has been given back and the group no longer
    // points to it.
    bool TaskFreed() const { return m_group.m_pTask && !m_group.m_pTask->m_nInUse && !m_group.m_pPendingTask; }

    TaskGroup m_group;
    FrameDouble m_frames;
};

// A is set before the task and B after it, so B tells whether the run got past the waiting GRP.
const char kTaskScript[] = ".PST A = 1\n.GRP 3\n.PST B = 2\n";

TEST_F(PendingTask, DrivenToItsEndBeforeTheNextNode) {
    EXPECT_EQ(Run(kTaskScript), RUN_ENDED);
    EXPECT_EQ(m_group.m_Task.runs, 3);
    // One frame passes for each run of the task: a limit of 3 takes three frames.
    EXPECT_EQ(m_frames.frames, 3);
    EXPECT_FALSE(m_group.m_Task.skipped);
    EXPECT_TRUE(TaskFreed());
    EXPECT_EQ(DumpVariables(LiveVariables()), Vars("A=1 B=2"));
}

// The task would need 9 frames and the input is held from frame 2. If the input counts, the task
// is skipped after 2 frames; if not, all 9 pass. The row 0x50000 is both accepted bits together.
TEST_F(PendingTask, HeldLeftShiftOrCtrlFinishesItEarly) {
    struct Case {
        uint32_t held;
        int frames;
        bool skipped;
    } cases[] = {
        {0x10000, 2, true},                        // left Shift
        {0x40000, 2, true},                        // left Ctrl
        {0x50000, 2, true},  {0x20000, 9, false},  // right Shift and right Ctrl do not count
        {0x80000, 9, false}, {0x2000, 9, false},   // nor the right button
    };
    for (const Case& c : cases) {
        TaskGroup group;
        // Replaces the fixture's double for this case only; its destructor puts m_frames back.
        FrameDouble frames;
        frames.holdFrom = 2;
        frames.held = c.held;
        std::string script = Sjis(".GRP 9\n.PST B = 2\n");
        group.CompileScript(script.data(), script.size(), u"test.txt");
        EXPECT_EQ(group.Run(-1), RUN_ENDED);
        EXPECT_EQ(frames.frames, c.frames) << std::hex << c.held;
        EXPECT_EQ(group.m_Task.skipped, c.skipped) << std::hex << c.held;
        EXPECT_FALSE(group.m_pTask->m_nInUse) << std::hex << c.held;
        EXPECT_EQ(GetValue(u"B", 0), 2);
        // Without this, B from one case would satisfy the check in the next.
        LiveVariables().Clear();
    }
}

// The exception comes at frame 2 while the task needs 3, so it always strikes a pending task. Each
// code gives its own result, and only SX_TITLE and SX_LOAD copy the live variables to the
// snapshot.
TEST_F(PendingTask, ControlExceptionsEndTheRun) {
    struct Case {
        int code;
        int result;
        bool snapshot;
    } cases[] = {
        {SX_TITLE, RUN_TITLE, true},
        {SX_LOAD, RUN_LOAD, true},
        {SX_GOBACK, RUN_GOBACK, false},
        {SX_ABORT, RUN_ENDED, false},
    };
    for (const Case& c : cases) {
        TaskGroup group;
        FrameDouble frames;
        frames.throwAt = 2;
        frames.code = c.code;
        // Emptied per case, or the copy made for SX_LOAD would still be there when SX_GOBACK
        // expects none.
        VariableSnapshot().Clear();
        std::string script = Sjis(kTaskScript);
        group.CompileScript(script.data(), script.size(), u"test.txt");
        LiveVariables().Clear();
        EXPECT_EQ(group.Run(-1), c.result) << c.code;
        EXPECT_EQ(group.m_nRunEnds, 1) << c.code;
        // The order matters here: the task is released before OnRunEnd is called, not after.
        EXPECT_FALSE(group.m_bTaskAtEnd) << c.code;
        EXPECT_FALSE(group.m_pTask->m_nInUse) << c.code;
        EXPECT_EQ(DumpVariables(VariableSnapshot()), c.snapshot ? Vars("A=1") : "") << c.code;
        // Live variables survive the end of the run, and B is missing because the node after the
        // task never ran.
        EXPECT_EQ(DumpVariables(LiveVariables()), Vars("A=1")) << c.code;
    }
}

// A quit gives the same result as a script that ran out. It takes no snapshot and writes no
// Runtime Error line, unlike an error raised by a command.
TEST_F(PendingTask, QuitRequestEndsTheRunWithZeroAfterOnRunEnd) {
    m_frames.throwAt = 2;
    m_frames.quit = true;
    EXPECT_EQ(Run(kTaskScript), RUN_ENDED);
    EXPECT_EQ(m_group.m_nRunEnds, 1);
    EXPECT_TRUE(TaskFreed());
    EXPECT_EQ(DumpVariables(VariableSnapshot()), "");
    EXPECT_EQ(m_debug, "");
}

TEST_F(PendingTask, ErrorOfADerivedCommandLeavesWithItsLine) {
    try {
        Run(".GRP 5\n\n.CHR c01\n");
        ADD_FAILURE() << "no error";
    } catch (const ExceptionHandle& e) {
        EXPECT_EQ(e.Line, 4);
        // The script says c01, but the argument arrives in upper case.
        EXPECT_EQ(Utf8(e.Message), "絵がありません。[C01]");
        EXPECT_EQ(e.Type, kErrorTypeError);
    }
    EXPECT_EQ(m_debug, "test.txt(4): Runtime Error: 絵がありません。[C01]\n");
    EXPECT_EQ(m_group.m_nRunEnds, 0);
    // After an error the group still points to the node that failed.
    EXPECT_EQ(m_group.m_pCurrentNode->m_nType, SN_CHR);
}

// A script that goes on node after node while no frame passes ends at the node limit,
// naming a line of its loop; one that lets a frame pass on every round runs on; a quit
// request ends either between two nodes.
TEST_F(PendingTask, LoopsEndAtTheNodeLimitOrByAQuitBetweenNodes) {
    const char kBusyLoop[] = "\n.LAB L\n.PST A + 1\n.JMP L\n";  // PAGE, LAB, PST, JMP, PAGE, ...
    // In the last row GRP 1 lets one frame pass per round. Between two frames run JMP, PAGE, LAB,
    // PST and GRP, five nodes, which just fits the limit of 5; the run goes on until frame 50 ends
    // it with A at 50. A quit at check 40001 comes after 40000 nodes, so A is 10000.
    struct Case {
        const char* name;
        const char* script;
        int limit;
        int quitAtCheck;
        int throwAt;        // the frame at which the frame step throws SX_TITLE
        int result;         // when no error leaves
        const char* error;  // "LINE: MESSAGE" of the error that leaves, or empty
        int a;              // A at the end: the rounds that ran
    } cases[] = {
        {"a loop without a wait", kBusyLoop, 1000, -1, -1, 0,
         "5: 待ちのないまま1000個のコマンドが続きました（終わらないループ？）", 250},
        {"no limit: a quit ends it", kBusyLoop, 0, 40001, -1, RUN_ENDED, "", 10000},
        {"a quit before the limit", kBusyLoop, 1000, 6, -1, RUN_ENDED, "", 1},
        {"a loop with a frame each round", "\n.LAB L\n.PST A + 1\n.GRP 1\n.JMP L\n", 5, -1, 50, RUN_TITLE, "", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskGroup group;
        FrameDouble frames;
        frames.quitAtCheck = c.quitAtCheck;
        frames.throwAt = c.throwAt;
        frames.code = SX_TITLE;
        // A limit of 0 switches the check off, as the second row relies on.
        group.m_nNodeLimit = c.limit;
        std::string script = Sjis(c.script);
        group.CompileScript(script.data(), script.size(), u"test.txt");
        LiveVariables().Clear();
        m_debug.clear();
        std::string error;
        int result = -1;
        try {
            result = group.Run(-1);
        } catch (const ExceptionHandle& e) {
            error = std::to_string(e.Line) + ": " + Utf8(e.Message);
            EXPECT_EQ(m_debug, "test.txt(" + std::to_string(e.Line) + "): Runtime Error: " + Utf8(e.Message) + "\n");
        }
        EXPECT_EQ(error, c.error);
        if (!*c.error) {
            EXPECT_EQ(result, c.result);
        }
        // Ending by a quit or by SX_TITLE calls OnRunEnd; stopping at the node limit is an error
        // and doesn't.
        EXPECT_EQ(group.m_nRunEnds, *c.error ? 0 : 1);
        EXPECT_EQ(GetValue(u"A", 0), c.a);
        LiveVariables().Clear();
    }
}

// An error record (a picture that cannot be had, in the game) ends the run and leaves it
// as it is, for the game to report; only the quit request ends a run quietly.
TEST_F(PendingTask, AnErrorRecordLeavesTheRun) {
    m_frames.throwAt = 2;
    m_frames.error = true;
    try {
        Run(kTaskScript);
        ADD_FAILURE() << "the error record did not leave the run";
    } catch (const ExceptionHandle& e) {
        // Source is still the one given where the record was thrown; the run doesn't replace it
        // with the script's name.
        EXPECT_EQ(Utf8(e.Source), "dxdraw");
        EXPECT_EQ(e.Type, kErrorTypeError);
    }
    EXPECT_EQ(m_group.m_nRunEnds, 0);
    // The task is released on this way out too, although OnRunEnd is not called.
    EXPECT_TRUE(TaskFreed());
    EXPECT_EQ(GetValue(u"B", 0), 0);
    // No Runtime Error line is written for a record that comes from the frame step, in contrast to
    // one raised by a script command.
    EXPECT_EQ(m_debug, "");
}

TEST_F(PendingTask, ARunStartsWithoutALeftoverTask) {
    // Another run of the same group: the pending word is cleared before the first node.
    m_group.m_pPendingTask = MakeACT(nullptr, nullptr);
    EXPECT_EQ(Run(".PST A = 1\n"), RUN_ENDED);
    // Had the leftover task been driven, frames would have passed; it has no callback to finish
    // it.
    EXPECT_EQ(m_frames.frames, 0);
}

// --- velm-tool script run ---

TEST(ScriptRunTool, PrintsTraceResultPageAndVariables) {
    ASSERT_TOOL_BUILT();
    // The process id keeps test processes running side by side from sharing files.
    std::string dir = ::testing::TempDir() + "script_run_" + std::to_string(getpid());
    std::string script = dir + "_s.txt", iv = dir + "_iv.txt";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the tool reads it.
    std::ofstream(script, std::ios::binary) << Sjis(
        ".RJP L1\n.RJP L2\n.RJP L3\n\n.LAB L1\n.JMP E\n\n.LAB L2\n.JMP E\n\n.LAB L3\n.PST N + 1\n.IVG 0\n\n"
        ".LAB E\n.CHR x\n");
    std::ofstream(iv, std::ios::binary) << IvText("#0\nE\nN == 6\n");
    // One call of the tool: stdout must match in full, stderr only at its end. A failed run keeps
    // the trace printed so far but has no RESULT line. In the --page 4 row N is listed as 0
    // although no node that ran sets it.
    struct Case {
        std::string args;
        int status;
        std::string out;
        std::string errTail;  // the end of stderr
    } cases[] = {
        // A fresh generator gives 41 first: 41 mod 3 = 2 picks the third RJP's label.
        {"script run " + script + " --iv " + iv + " --set N=5", 0,
         "2\tRJP\n11\tPAGE\n12\tLAB\n13\tPST\n14\tIVG\n15\tPAGE\n16\tLAB\n17\tCHR\n17\tRETURN\n"
         "RESULT\t0\nPAGE\t0\nVAR\tN\t6\n",
         ""},
        {"script run " + script + " --page 4 --replay", 0,
         "16\tLAB\n17\tCHR\n17\tRETURN\nRESULT\t0\nPAGE\t4\nVAR\tN\t0\n", ""},
        {"script run " + script + " --iv " + iv + " --page 3 --set N=1", 1, "12\tLAB\n13\tPST\n14\tIVG\n",
         script + "(14): Runtime Error: ラベルが見つかりません。[FB0]\nerror: " + script +
             ":14: ラベルが見つかりません。[FB0]\n"},
        {"script run " + script + " --page 9", 1, "", "error: " + script + ":9: 再開できるページが見つかりません\n"},
        {"script run " + script + " --set N", 1, "", "expected NAME=VALUE\n"},
        {"script run", 1, "", "[--set NAME=VALUE]... [--max-nodes N]\n"},
        // A script that loops for ever ends at the node limit, with what it printed.
        {"script run " + script + " --page 4 --max-nodes 2", 1, "16\tLAB\n17\tCHR\n",
         "stopped after 2 nodes (a loop that never ends?); --max-nodes N allows more\n"},
        {"script run " + script + " --max-nodes 0", 1, "", "--max-nodes takes a number above 0, not '0'\n"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunTool(c.args, &out, &err), c.status) << c.args;
        EXPECT_EQ(out, c.out) << c.args;
        EXPECT_GE(err.size(), c.errTail.size()) << c.args;
        // The sizes are unsigned, so without this guard a shorter err would wrap the start
        // position and make substr throw. The expectation above only records the failure and goes
        // on.
        if (err.size() >= c.errTail.size()) {
            EXPECT_EQ(err.substr(err.size() - c.errTail.size()), c.errTail) << c.args;
        }
    }
    // Always reached once the files exist, as the loop uses only EXPECT checks, which don't leave
    // the test.
    std::remove(script.c_str());
    std::remove(iv.c_str());
}

}  // namespace
