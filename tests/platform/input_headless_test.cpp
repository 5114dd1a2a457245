#include "platform/headless/input_headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/frames.h"
#include "platform/headless/window_headless.h"
#include "platform/wait_state.h"

namespace {

using platform::HeadlessInputSource;

// All that a reader can get from the source at one frame, with the keys as the codes held down in
// rising order.
struct Frame {
    std::vector<int> keys;
    uint8_t buttons[3];
    POINT cursor;
    int32_t dx, dy, wheel;
    std::u16string text;
};

// BeginFrame has to come first, as the readings belong to the frame it sets. Frames are played one
// after another by the caller, so mouse movement is measured from the frame played before.
Frame Play(HeadlessInputSource& source, uint64_t frame) {
    source.BeginFrame(frame);
    Frame f{};
    uint8_t state[platform::kKeyboardCodes];
    EXPECT_TRUE(source.ReadKeyboard(state));
    for (int code = 0; code < platform::kKeyboardCodes; ++code)
        if (state[code] & 0x80) f.keys.push_back(code);
    platform::MouseReading mouse{};
    EXPECT_TRUE(source.ReadMouse(&mouse));
    std::memcpy(f.buttons, mouse.buttons, 3);
    f.dx = mouse.dx;
    f.dy = mouse.dy;
    f.wheel = mouse.wheel;
    f.cursor = source.CursorPosition();
    f.text = source.TakeTypedText();
    return f;
}

TEST(HeadlessInput, PlaysTheScriptFrameByFrame) {
    HeadlessInputSource source;
    std::string error;
    ASSERT_TRUE(
        source.LoadScript("# a scenario\n"
                          "0: mouse=400,300\n"
                          "\n"
                          "2: key=Return,\"Left Shift\" buttons=L   # comment\n"
                          "3: wheel=-2 char=\"a b\"\n"
                          "5: key= buttons=r,M mouse=-5,610\n"
                          "5: key=\"keypad 8\"\n",
                          &error))
        << error;

    Frame f0 = Play(source, 0);
    EXPECT_TRUE(f0.keys.empty());
    EXPECT_EQ(f0.cursor.x, 400);
    EXPECT_EQ(f0.dx, 400);  // movement from the start position (0, 0)

    Play(source, 1);
    Frame f2 = Play(source, 2);
    EXPECT_EQ(f2.keys, (std::vector<int>{platform::kKeyReturn, platform::kKeyLeftShift}));
    EXPECT_EQ(f2.buttons[0], 0x80);
    EXPECT_EQ(f2.dx, 0);

    Frame f3 = Play(source, 3);
    EXPECT_EQ(f3.keys.size(), 2u);  // keys hold until changed
    EXPECT_EQ(f3.wheel, -2 * platform::kWheelDelta);
    EXPECT_EQ(f3.text, u"a b");

    Frame f4 = Play(source, 4);
    EXPECT_EQ(f4.wheel, 0);  // the wheel and the text belong to their frame only
    EXPECT_EQ(f4.text, u"");

    Frame f5 = Play(source, 5);
    EXPECT_EQ(f5.keys, (std::vector<int>{platform::kKeyPad8}));
    EXPECT_EQ(f5.buttons[0], 0);
    EXPECT_EQ(f5.buttons[1], 0x80);
    EXPECT_EQ(f5.buttons[2], 0x80);
    EXPECT_EQ(f5.cursor.x, -5);
    EXPECT_EQ(f5.cursor.y, 610);

    // A frame count that starts over plays the script from its beginning.
    Frame again = Play(source, 0);
    EXPECT_TRUE(again.keys.empty());
    EXPECT_EQ(again.buttons[1], 0);
}

TEST(HeadlessInput, InactiveSourceCannotBeRead) {
    HeadlessInputSource source;
    ASSERT_TRUE(source.LoadScript("0: key=F12 buttons=L\n", nullptr));
    source.BeginFrame(0);
    source.SetActive(false);
    uint8_t state[platform::kKeyboardCodes];
    platform::MouseReading mouse{};
    EXPECT_FALSE(source.ReadKeyboard(state));
    EXPECT_FALSE(source.ReadMouse(&mouse));
    source.SetActive(true);
    EXPECT_TRUE(source.ReadKeyboard(state));
    // No BeginFrame lies between the two reads: an inactive source refuses to be read but keeps
    // its state, so F12 is still down.
    EXPECT_EQ(state[platform::kKeyF12], 0x80);
}

TEST(HeadlessInput, BadScriptsNameTheirLine) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"0: key=Return\nx: key=Z\n", "line 2"},
        {"key=Z\n", "FRAME"},
        {"0: key=NoSuchKey\n", "unknown key 'NoSuchKey'"},
        {"0: mouse=1\n", "mouse"},
        {"0: mouse=1,2,3\n", "mouse"},
        {"0: buttons=L,X\n", "unknown button"},
        {"0: wheel=up\n", "wheel"},
        {"0: wheel=99999999999\n", "wheel"},
        {"0: jump=1\n", "unknown item 'jump'"},
        {"0: key\n", "no '='"},
        {"5: key=Z\n3: key=Z\n", "frame 3 comes after frame 5"},
        {"-1: key=Z\n", "FRAME"},
        {"0: menu=save\n", "menu wants an item identifier"},
        {"0: menu=0\n", "menu wants"},
        {"0: capture=1\n", "capture takes no value"},
        {"when: key=Z\n", "'when' wants a state"},
        {"when later: key=Z\n", "'when' wants a state"},
        {"when page: key=Z\n", "'when page' wants a number"},
        {"when choice two: key=Z\n", "'when choice' wants a number"},
        {"when box 3: key=Z\n", "does not know '3'"},
        {"when page 12 30: key=Z\n", "does not know '30'"},
        {"when page 12 +x: key=Z\n", "does not know '+x'"},
        {"when page 12 +1 +2: key=Z\n", "does not know '+2'"},
        {"when title: key=NoSuchKey\n", "unknown key"},
        {"+: key=Z\n", "FRAME"},
        {"++5: key=Z\n", "FRAME"},
        {"+-1: key=Z\n", "FRAME"},
        {"5 +1: key=Z\n", "FRAME"},
        // A frame cannot come before the earliest frame the line before it takes effect.
        {"0: key=Z\n+10: key=\n5: key=Z\n", "frame 5 comes after frame 10"},
        {"2: key=Z\nwhen title +5: key=\n6: key=Z\n", "frame 6 comes after frame 7"},
    };
    for (const Case& c : cases) {
        HeadlessInputSource source;
        ASSERT_TRUE(source.LoadScript("0: key=Escape\n", nullptr));
        std::string error;
        EXPECT_FALSE(source.LoadScript(c.script, &error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " gave " << error;
        EXPECT_EQ(source.Changes().size(), 1u);  // the old script stays
    }
    std::string error;
    HeadlessInputSource source;
    EXPECT_FALSE(source.LoadScriptFile("/nonexistent/input.txt", &error));
    EXPECT_NE(error.find("/nonexistent/input.txt"), std::string::npos);
}

// Menu choices belong to their frame; the window posts a choice as a click on the item
// would, and nothing for an item that is absent, grayed, under a grayed popup or a popup.
TEST(HeadlessInput, MenuChoicesReachTheWindowAsClicks) {
    auto owned = std::make_unique<HeadlessInputSource>();
    HeadlessInputSource* source = owned.get();
    ASSERT_TRUE(source->LoadScript("1: menu=40005 menu=40003\n2: menu=999 key=Z\n3: menu=40010\n4: menu=1\n", nullptr));
    platform::HeadlessWindow window(800, 600, std::move(owned));
    platform::Menu menu;
    platform::MenuItem save, title, skip, popup, gray;
    save.text = u"save";
    save.id = 40010;
    title.text = u"title";
    title.id = 40003;
    title.grayed = true;
    skip.text = u"skip";
    skip.id = 40005;
    gray.text = u"gray";
    gray.grayed = true;
    gray.items = {save};
    popup.text = u"system";
    popup.items = {skip, title};
    popup.id = 0;
    menu.popups = {popup, gray};
    window.SetMenu(&menu);
    static std::vector<int> commands;
    commands.clear();
    window.SetOwner(
        [](platform::IWindow*, uint32_t msg, uintptr_t wParam, intptr_t) -> intptr_t {
            if (msg == platform::WM_COMMAND) commands.push_back(static_cast<int>(wParam));
            return 0;
        },
        nullptr);
    std::vector<std::vector<int>> perFrame;
    for (uint64_t frame = 0; frame < 6; ++frame) {
        commands.clear();
        while (window.DispatchNext()) {}
        perFrame.push_back(commands);
        source->BeginFrame(frame);
    }
    // A choice made at frame n is carried out by the pump of frame n + 1, as a key is.
    EXPECT_EQ(perFrame, (std::vector<std::vector<int>>{{}, {}, {40005}, {}, {}, {}}));
    EXPECT_TRUE(source->TakeMenuChoices().empty());
    window.SetOwner(nullptr, nullptr);
    platform::UseVirtualClock(false);
}

TEST(HeadlessInput, ReadsTheHeadsOfLines) {
    using Start = HeadlessInputSource::Change::Start;
    using platform::WaitKind;
    struct Case {
        const char* line;
        Start start;
        uint64_t frame;
        WaitKind kind;
        int number;
    } cases[] = {
        {"12: key=Z", Start::AtFrame, 12, WaitKind::None, 0},
        {"+7: key=Z", Start::AfterLine, 7, WaitKind::None, 0},
        {"when title: key=Z", Start::WhenState, 0, WaitKind::Title, 0},
        {"WHEN Page 12 +30: key=Z", Start::WhenState, 30, WaitKind::Page, 12},
        {"when choice 2: buttons=L", Start::WhenState, 0, WaitKind::Choice, 2},
        {"when dialog 110 +0:", Start::WhenState, 0, WaitKind::Dialog, 110},
        {"  when  ending   +3 : key=Z", Start::WhenState, 3, WaitKind::Ending, 0},
        {"when none: buttons=", Start::WhenState, 0, WaitKind::None, 0},
        {"when page -1: key=Z", Start::WhenState, 0, WaitKind::Page, -1},
    };
    for (const Case& c : cases) {
        HeadlessInputSource source;
        std::string error;
        ASSERT_TRUE(source.LoadScript(c.line, &error)) << c.line << ": " << error;
        const HeadlessInputSource::Change& change = source.Changes().at(0);
        EXPECT_EQ(change.start, c.start) << c.line;
        EXPECT_EQ(change.frame, c.frame) << c.line;
        EXPECT_EQ(change.waitKind, c.kind) << c.line;
        EXPECT_EQ(change.waitNumber, c.number) << c.line;
    }
    HeadlessInputSource source;
    ASSERT_TRUE(source.LoadScript("0: CAPTURE key=Z\n1: key=\n", nullptr));
    EXPECT_TRUE(source.Changes()[0].capture);
    EXPECT_FALSE(source.Changes()[1].capture);
}

// The first frame each key of keys is held, as far as frame 40, the game publishing the
// given states in the given frames after it read that frame's input; -1 for never.
std::vector<int> FirstHeld(HeadlessInputSource& source,
                           const std::vector<std::pair<uint64_t, platform::WaitState>>& states,
                           const std::vector<int>& keys) {
    std::vector<int> first(keys.size(), -1);
    for (uint64_t frame = 0; frame <= 40; ++frame) {
        platform::BeginFrame(frame);
        Frame f = Play(source, frame);
        for (size_t i = 0; i < keys.size(); ++i)
            if (first[i] < 0 && std::count(f.keys.begin(), f.keys.end(), keys[i])) first[i] = static_cast<int>(frame);
        for (const auto& published : states)
            if (published.first == frame) platform::PublishWaitState(published.second);
    }
    platform::PublishWaitState(platform::WaitState{});
    platform::BeginFrame(0);
    return first;
}

// Lines take effect in order: "+N" counts from the line before, "when" from the frame after
// the state was published, and only states published after the line before took effect, or
// the game's state when the line is reached if it came after the last FRAME or when line.
TEST(HeadlessInput, LinesWaitForTheStatesThatMatch) {
    using platform::WaitKind;
    using platform::WaitState;
    const int A = platform::kKeyA, Z = platform::kKeyZ;
    const WaitState page1 = WaitState::Page(1), none = WaitState::Of(WaitKind::None);
    const WaitState box = WaitState::Of(WaitKind::Box);
    const std::vector<RECT> two = {{0, 0, 10, 10}, {0, 10, 10, 20}};
    const std::vector<RECT> three = {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 20, 10, 30}};
    struct Case {
        const char* script;
        std::vector<std::pair<uint64_t, WaitState>> states;
        int a, z;  // the first frame A and Z are held
    } cases[] = {
        {"+5: key=Z\n", {}, -1, 5},
        {"3: key=A\n+4: key=Z\n", {}, 3, 7},
        {"when page 1: key=A\n", {{4, page1}}, 5, -1},
        {"when page 1 +2: key=A\n+3: key=Z\n", {{4, page1}}, 7, 10},
        // A frame line waits for the line before it: both take effect in frame 9, in order.
        {"when page 1: key=A\n5: key=Z\n", {{8, page1}}, -1, 9},
        {"10: key=A\nwhen page 1: key=Z\n", {{4, page1}, {6, none}, {12, page1}}, 10, 13},
        {"when page 1: key=Z\n", {{2, WaitState::Page(2)}, {5, page1}}, -1, 6},
        {"when choice 3: key=Z\n", {{2, WaitState::Choice(two)}, {4, none}, {6, WaitState::Choice(three)}}, -1, 7},
        {"when dialog 112: key=Z\n", {{3, WaitState::Dialog(110)}, {5, WaitState::Dialog(112)}}, -1, 6},
        {"when title: key=A\nwhen none: key=Z\n", {{2, WaitState::Title(two)}, {6, none}}, 3, 7},
        // The same state published again is no change: the second line waits for a new one.
        {"when page 1: key=A\nwhen page 1: key=Z\n", {{2, page1}, {4, page1}, {6, none}, {8, page1}}, 3, 9},
        {"when ending: key=Z\n", {{3, WaitState::Of(WaitKind::Album)}}, -1, -1},
        // A press that opens a box at once, let go on a "+N" line: the box the game still
        // shows is the one the next line waits for; a box gone by then, or one from before
        // the press, is not.
        {"when title: key=A\n+2: key=\nwhen box: key=Z\n", {{2, WaitState::Title(two)}, {3, box}}, 3, 5},
        {"when title: key=A\n+2: key=\nwhen box: key=Z\n",
         {{2, WaitState::Title(two)}, {3, box}, {4, none}, {9, box}},
         3,
         10},
        {"when title +3: key=A\n+2: key=\nwhen box: key=Z\n",
         {{2, WaitState::Title(two)}, {4, box}, {10, none}, {12, box}},
         6,
         13},
    };
    for (const Case& c : cases) {
        HeadlessInputSource source;
        std::string error;
        ASSERT_TRUE(source.LoadScript(c.script, &error)) << error;
        EXPECT_EQ(FirstHeld(source, c.states, {A, Z}), (std::vector<int>{c.a, c.z})) << c.script;
    }
}

// A frame count that starts over plays the script from its start: a state heard before
// is heard again.
TEST(HeadlessInput, RestartWaitsForTheStateAgain) {
    HeadlessInputSource source;
    ASSERT_TRUE(source.LoadScript("when page 1: key=Z\n", nullptr));
    std::vector<std::pair<uint64_t, platform::WaitState>> states = {{3, platform::WaitState::Page(1)}};
    EXPECT_EQ(FirstHeld(source, states, {platform::kKeyZ}), std::vector<int>{4});
    EXPECT_EQ(FirstHeld(source, states, {platform::kKeyZ}), std::vector<int>{4});
}

// Frame-numbered lines do not hear the game's states at all.
TEST(HeadlessInput, FrameLinesPlayTheSameWhateverTheGamePublishes) {
    const char* script = "0: mouse=400,300\n2: key=Return buttons=L\n3: wheel=-2 char=x\n5: key= buttons=R\n";
    auto play = [&](bool publish) {
        HeadlessInputSource source;
        EXPECT_TRUE(source.LoadScript(script, nullptr));
        platform::AddWaitStateListener(&source);  // as if it waited: it hears every state
        std::vector<Frame> frames;
        for (uint64_t frame = 0; frame < 8; ++frame) {
            platform::BeginFrame(frame);
            frames.push_back(Play(source, frame));
            if (publish) platform::PublishWaitState(platform::WaitState::Page(static_cast<int>(frame)));
        }
        platform::PublishWaitState(platform::WaitState{});
        platform::RemoveWaitStateListener(&source);
        return frames;
    };
    std::vector<Frame> quiet = play(false), busy = play(true);
    ASSERT_EQ(quiet.size(), busy.size());
    for (size_t i = 0; i < quiet.size(); ++i) {
        EXPECT_EQ(quiet[i].keys, busy[i].keys) << i;
        EXPECT_EQ(std::memcmp(quiet[i].buttons, busy[i].buttons, 3), 0) << i;
        EXPECT_EQ(quiet[i].wheel, busy[i].wheel) << i;
        EXPECT_EQ(quiet[i].text, busy[i].text) << i;
    }
    EXPECT_EQ(busy[2].keys, std::vector<int>{platform::kKeyReturn});
    EXPECT_EQ(busy[5].buttons[1], 0x80);
}

// A game that waits as the real one does, stepped as the frame step steps it (the frame's
// number, the pump, the input, the game, the picture, the frame's end): the title from
// frame 2 until a left click, page 12 three frames later until Return, then a choice of
// two until a left click, then page 12 again. Each frame's picture is one colour that
// names the frame, so a saved picture tells which frame it is.
class WaitingGame {
public:
    explicit WaitingGame(platform::HeadlessWindow& window) : m_window(window) {}

    std::vector<Frame> Run(uint64_t frames) {
        std::vector<Frame> seen;
        for (uint64_t frame = 0; frame < frames; ++frame) {
            platform::BeginFrame(frame);
            while (m_window.DispatchNext()) {}
            seen.push_back(Play(*static_cast<HeadlessInputSource*>(m_window.Input()), frame));
            Step(frame, seen.back());
            std::vector<uint32_t> picture(8, 0x100000u + static_cast<uint32_t>(frame));
            m_window.CopyRect(reinterpret_cast<const uint8_t*>(picture.data()), 16, 4, 2, {0, 0, 4, 2});
            m_window.EndFrame();
        }
        return seen;
    }

private:
    void Step(uint64_t frame, const Frame& input) {
        using platform::WaitState;
        bool click = input.buttons[0] != 0;
        bool enter = std::count(input.keys.begin(), input.keys.end(), platform::kKeyReturn) > 0;
        const platform::WaitState now = platform::CurrentWaitState();
        if (frame == 2) platform::PublishWaitState(WaitState::Title({{520, 292, 768, 332}}));
        if ((now.kind == platform::WaitKind::Title && click) || (now.kind == platform::WaitKind::Page && enter) ||
            (now.kind == platform::WaitKind::Choice && click)) {
            platform::PublishWaitState(WaitState{});
            m_next = now.kind == platform::WaitKind::Page
                         ? WaitState::Choice({{108, 152, 692, 192}, {108, 194, 692, 234}})
                         : WaitState::Page(12);
            m_nextFrame = frame + 3;
        }
        if (frame == m_nextFrame) platform::PublishWaitState(m_next);
    }

    platform::HeadlessWindow& m_window;
    platform::WaitState m_next;
    uint64_t m_nextFrame = 0;
};

std::vector<int> FramesHolding(const std::vector<Frame>& frames, const std::function<bool(const Frame&)>& test) {
    std::vector<int> holding;
    for (size_t i = 0; i < frames.size(); ++i)
        if (test(frames[i])) holding.push_back(static_cast<int>(i));
    return holding;
}

TEST(HeadlessInput, WhenLinesAnswerTheGameAtItsWaits) {
    std::string log = ::testing::TempDir() + "input_state_log.txt", shots = ::testing::TempDir() + "when_captures";
    std::remove(log.c_str());
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    setenv("VELM_CAPTURE", shots.c_str(), 1);
    unsetenv("VELM_CAPTURE_FRAMES");
    platform::SetWaitStateLog(log);

    auto owned = std::make_unique<HeadlessInputSource>();
    std::string error;
    ASSERT_TRUE(
        owned->LoadScript("0: mouse=400,300\n"
                          "when title: buttons=L\n"
                          "when none: buttons=\n"
                          "when page 12 +10: key=Return\n"
                          "+1: key=\n"
                          "when choice 2: buttons=L capture\n"
                          "+1: buttons=\n"
                          "when page 12: key=Z\n",
                          &error))
        << error;
    platform::HeadlessWindow window(4, 2, std::move(owned));
    std::vector<Frame> frames = WaitingGame(window).Run(30);
    platform::SetWaitStateLog("");
    platform::PublishWaitState(platform::WaitState{});
    platform::BeginFrame(0);
    unsetenv("VELM_CAPTURE");
    platform::UseVirtualClock(false);

    EXPECT_EQ(FramesHolding(frames, [](const Frame& f) { return f.buttons[0] != 0; }), (std::vector<int>{3, 21}));
    EXPECT_EQ(FramesHolding(frames, [](const Frame& f) { return f.keys == std::vector<int>{platform::kKeyReturn}; }),
              std::vector<int>{17});
    EXPECT_EQ(FramesHolding(frames, [](const Frame& f) { return !f.keys.empty(); }).front(), 17);
    EXPECT_EQ(frames[25].keys, std::vector<int>{platform::kKeyZ});
    EXPECT_TRUE(frames[24].keys.empty());
    // Each line takes effect in the frame after the one the log names, plus its offset.
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"2\ttitle 520,292,768,332", "3\tnone", "6\tpage 12", "17\tnone",
                                        "20\tchoice 2 108,152,692,192 108,194,692,234", "21\tnone", "24\tpage 12"}));
    // The capture is the picture of the frame the line took effect in, and the only one.
    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(shots)) saved.push_back(entry.path().filename());
    ASSERT_EQ(saved, std::vector<std::string>{"frame_000021.bmp"});
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(platform::ReadFileBytes(shots + "/frame_000021.bmp", &bmp));
    ASSERT_EQ(bmp.size(), 54u + 4 * 2 * 4);
    for (size_t pixel = 0; pixel < 8; ++pixel) {
        EXPECT_EQ(bmp[54 + pixel * 4], 21) << pixel;  // blue: the frame's number
        EXPECT_EQ(bmp[54 + pixel * 4 + 2], 0x10) << pixel;
    }
}

TEST(KeyMap, NamesAndScancodesGiveTheGameCodes) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"Return", 0x1C},     {"Escape", 0x01},      {"F12", 0x58},
        {"Left Shift", 0x2A}, {"right shift", 0x36}, {"Left Ctrl", 0x1D},
        {"Right Ctrl", 0x9D}, {"Up", 0xC8},          {"Down", 0xD0},
        {"Left", 0xCB},       {"Right", 0xCD},       {"Keypad 8", 0x48},
        {"Keypad 2", 0x50},   {"Keypad 4", 0x4B},    {"Keypad 6", 0x4D},
        {"Keypad 0", 0x52},   {"Keypad 1", 0x4F},    {"Keypad 3", 0x51},
        {"Keypad 7", 0x47},   {"Keypad 9", 0x49},    {"Keypad Enter", 0x9C},
        {"Z", 0x2C},          {"A", 0x1E},           {"Q", 0x10},
        {"1", 0x02},          {"0", 0x0B},           {"Space", 0x39},
        {"Nonsense", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::KeyCodeFromName(c.name), c.code) << c.name;
    EXPECT_EQ(platform::KeyCodeFromScancode(-1), -1);
    EXPECT_EQ(platform::KeyCodeFromScancode(100000), -1);
}

}  // namespace
