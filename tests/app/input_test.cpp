/*
 * Drives the game's input step frame by frame and checks what it reports: held, pressed, released
 * and repeat flags, mouse position, wheel, typed characters and keys taken by accelerators. Tests
 * on the fixture put the wanted state into a fake source, call Frame, which moves a virtual clock
 * and has ReadInput poll that source, and then look at one state record that lives on between
 * frames. Edges come from comparing a frame with the one before, so the order of steps inside a
 * test matters. The last test runs a text script through the headless source instead of the fake.
 */
#include "app/input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "app/winapp.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "tests/test_files.h"

namespace {

// A source whose state the test sets before each frame.
class FakeSource : public platform::IInputSource {
public:
    // The map key is a key code and must stay below platform::kKeyboardCodes, because ReadKeyboard
    // uses it as the array index. An entry with false reads the same as no entry.
    std::map<int, bool> keys;
    uint8_t buttons[3] = {};
    POINT cursor{100, 100};
    // ReadMouse hands this out on every read and nothing sets it back, so a value lasts until the
    // test changes it.
    int wheel = 0;
    // While false, both reads fail and leave the caller's buffers untouched.
    bool active = true;
    std::u16string text;
    int reacquired = 0;

    void BeginFrame(uint64_t) override {}
    bool ReadKeyboard(uint8_t state[platform::kKeyboardCodes]) override {
        if (!active) return false;
        std::memset(state, 0, platform::kKeyboardCodes);
        for (auto& [code, down] : keys) state[code] = down ? 0x80 : 0;
        return true;
    }
    bool ReadMouse(platform::MouseReading* reading) override {
        if (!active) return false;
        std::memcpy(reading->buttons, buttons, 3);
        // The position reaches the input code through CursorPosition, so the relative movement can
        // stay at zero.
        reading->dx = reading->dy = 0;
        reading->wheel = wheel;
        return true;
    }
    POINT CursorPosition() override { return cursor; }
    std::u16string TakeTypedText() override {
        // The swap leaves text empty, so typed characters are handed over once and the next frame
        // finds none.
        std::u16string t;
        t.swap(text);
        return t;
    }
    void Reacquire() override { ++reacquired; }
};

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UseVirtualClock(true);
        InputConfig config;
        config.Init();
        // The config carries a pointer to the fixture's own source, so InputShutdown in TearDown
        // has to come before the fixture is destroyed.
        config.m_pSource = &source;
        ASSERT_EQ(InputInit(&config), 1);
        // The same record goes into ReadInput every frame and some fields outlast a frame, m_wChar
        // for one, so it has to start from zeros.
        std::memset(&state, 0, sizeof(state));
    }
    void TearDown() override {
        InputShutdown();
        platform::UseVirtualClock(false);
    }
    // One frame: the clock moves, then the frame step reads the input.
    void Frame(uint32_t ms = 17) {
        platform::AdvanceVirtualClock(ms);
        ReadInput(&state);
    }

    FakeSource source;
    InputStateRecord state;
};

TEST_F(Input, EdgesAndHeldFlagsThroughTheBindings) {
    source.keys[platform::kKeyReturn] = true;
    Frame();
    EXPECT_EQ(state.m_uHeld, IN_OK);
    EXPECT_EQ(state.m_uPressed, IN_OK);
    EXPECT_EQ(state.m_uReleased, 0u);
    EXPECT_TRUE(IsKeyPressed(platform::kKeyReturn));

    // A second key with the same flag: no new press of IN_OK, one flag held.
    source.keys[platform::kKeyPadEnter] = true;
    Frame();
    EXPECT_EQ(state.m_uHeld, IN_OK);
    EXPECT_EQ(state.m_uPressed, IN_OK);  // pressed is per key, folded: keypad Enter went down
    source.keys[platform::kKeyPadEnter] = false;
    Frame();
    EXPECT_EQ(state.m_uReleased, IN_OK);
    EXPECT_EQ(state.m_uHeld, IN_OK);  // Return still down

    source.keys.clear();
    // Return was the last key down with IN_OK, so held clears and the release shows, for this one
    // frame only.
    Frame();
    EXPECT_EQ(state.m_uHeld, 0u);
    EXPECT_EQ(state.m_uReleased, IN_OK);
    Frame();
    EXPECT_EQ(state.m_uReleased, 0u);
}

TEST_F(Input, EveryBindingAndTheMasks) {
    struct Case {
        int code;
        uint32_t flag;
    } cases[] = {
        // The game's key codes by number: a wrong constant anywhere on the way shows here.
        {256, IN_MOUSE_L},  {257, IN_MOUSE_R}, {258, IN_MOUSE_M},  {0xC8, IN_UP},      {0xD0, IN_DOWN},
        {0xCB, IN_LEFT},    {0xCD, IN_RIGHT},  {0x48, IN_UP},      {0x50, IN_DOWN},    {0x4B, IN_LEFT},
        {0x4D, IN_RIGHT},   {0x9C, IN_OK},     {0x1C, IN_OK},      {0x01, IN_CANCEL},  {0x52, IN_CANCEL},
        {0x4F, IN_NUM1},    {0x51, IN_NUM3},   {0x47, IN_SHIFT_L}, {0x2A, IN_SHIFT_L}, {0x49, IN_SHIFT_R},
        {0x36, IN_SHIFT_R}, {0x58, IN_QUIT},   {0x1D, IN_CTRL_L},  {0x9D, IN_CTRL_R},  {0x39, 0},
        {0x2C, 0},
    };
    for (const Case& c : cases) {
        // Both sources of codes are emptied first, or the key of the case before would still add
        // its flag to m_uHeld.
        source.keys.clear();
        std::memset(source.buttons, 0, 3);
        // Mouse buttons share the code range above the keyboard: 257 is button 257 - 256 = 1, the
        // right one.
        if (c.code >= kKeyMouseLeft) source.buttons[c.code - kKeyMouseLeft] = 0x80;
        else source.keys[c.code] = true;
        Frame();
        // The last two codes, 0x39 and 0x2C, have no binding: they give no flag, yet IsKeyDown
        // still sees them.
        EXPECT_EQ(state.m_uHeld, c.flag) << std::hex << c.code;
        EXPECT_TRUE(IsKeyDown(c.code));
    }
    EXPECT_EQ(IN_DECIDE_MASK, 0x3030u);
    EXPECT_EQ(IN_SKIP_MASK, 0x32000u);
    source.keys = {{platform::kKeyUp, true}, {platform::kKeyPad8, true}};
    std::memset(source.buttons, 0, 3);
    Frame();
    EXPECT_EQ(state.m_uHeld, IN_UP);
    EXPECT_FALSE(IsKeyDown(259));
    EXPECT_FALSE(IsKeyDown(-1));
    EXPECT_FALSE(IsKeyDown(264));
}

// Which of n frames, each ms long, carry the repeat flag of a held Enter.
std::vector<int> RepeatFrames(FakeSource& source, InputStateRecord& state, int n, uint32_t ms) {
    // Frame numbers count from 1, the frame in which Enter goes down.
    std::vector<int> frames;
    source.keys[platform::kKeyReturn] = true;
    for (int i = 1; i <= n; ++i) {
        platform::AdvanceVirtualClock(ms);
        ReadInput(&state);
        if (state.m_uRepeat & IN_OK) frames.push_back(i);
    }
    return frames;
}

TEST_F(Input, RepeatAtFirstTickThenAfterSixteenThenEveryFourth) {
    // 17 ms frames: one tick each (the interval is 1/60 s): ticks 1, 17, 21, 25, ...
    EXPECT_EQ(RepeatFrames(source, state, 30, 17), (std::vector<int>{1, 17, 21, 25, 29}));
    source.keys.clear();
    Frame();
    EXPECT_EQ(state.m_uRepeat, 0u);
}

// The repeat counts ticks, not frames. With 10 ms frames a 1/60 s tick falls on frames 2, 4, 6 and
// so on, so tick 1 is frame 2, tick 17 is frame 34 and tick 21 is frame 42; tick 25 would be frame
// 50, past the 44 run here.
TEST_F(Input, RepeatTicksAtMostOncePerInterval) {
    // 10 ms frames: a tick on every second frame; frames between have no repeat at all.
    EXPECT_EQ(RepeatFrames(source, state, 44, 10), (std::vector<int>{2, 34, 42}));
}

TEST_F(Input, MouseInsideAndOutsideTheClientArea) {
    // The steps build on each other. In the last two the button goes down outside, at y = 600, and
    // is still down when the cursor comes back to 0,0: it then counts as held, but no press is
    // reported for it.
    struct Step {
        POINT cursor;
        uint8_t left;
        int x, y;
        uint32_t held, pressed, released;
    } steps[] = {
        {{10, 20}, 0x80, 10, 20, IN_MOUSE_L, IN_MOUSE_L, 0},
        {{799, 599}, 0x80, 799, 599, IN_MOUSE_L, 0, 0},
        {{800, 300}, 0x80, 799, 599, 0, 0, 0},       // outside: position kept, button hidden
        {{-1, 300}, 0, 799, 599, 0, 0, IN_MOUSE_L},  // the release outside is still reported
        {{5, 600}, 0x80, 799, 599, 0, 0, 0},
        {{0, 0}, 0x80, 0, 0, IN_MOUSE_L, 0, 0},
    };
    for (const Step& s : steps) {
        source.cursor = s.cursor;
        source.buttons[0] = s.left;
        Frame();
        EXPECT_EQ(state.m_nMouseX, s.x);
        EXPECT_EQ(state.m_nMouseY, s.y);
        EXPECT_EQ(state.m_uHeld, s.held) << s.cursor.x << "," << s.cursor.y;
        EXPECT_EQ(state.m_uPressed, s.pressed) << s.cursor.x << "," << s.cursor.y;
        EXPECT_EQ(state.m_uReleased, s.released) << s.cursor.x << "," << s.cursor.y;
    }
}

TEST_F(Input, WheelTypedCharacterAndDeactivation) {
    source.wheel = 2 * platform::kWheelDelta;  // away from the player
    Frame();
    EXPECT_EQ(state.m_nWheel, 240);
    source.wheel = -platform::kWheelDelta;
    Frame();
    EXPECT_EQ(state.m_nWheel, -120);
    int move[3];
    GetMouseMove(move);
    EXPECT_EQ(move[2], -120);

    // Two characters arrive in one frame: the last one wins, and the parameter is 1 for text that
    // comes from the source.
    source.text = u"あい";
    Frame();
    EXPECT_TRUE(state.m_uHeld & IN_CHAR);
    EXPECT_EQ(state.m_wChar, u'い');
    EXPECT_EQ(state.m_uCharParam, 1u);
    Frame();
    EXPECT_FALSE(state.m_uHeld & IN_CHAR);  // one frame only
    EXPECT_EQ(state.m_wChar, u'い');
    PostTypedChar(u'x', 0x2D0001);
    Frame();
    EXPECT_TRUE(state.m_uHeld & IN_CHAR);
    EXPECT_EQ(state.m_wChar, u'x');
    EXPECT_EQ(state.m_uCharParam, 0x2D0001u);

    // Inactive: every key and button counts as released; the wheel stays as last read.
    source.keys = {{platform::kKeyLeftShift, true}, {platform::kKeyF12, true}};
    source.buttons[1] = 0x80;
    Frame();
    EXPECT_EQ(state.m_uHeld, IN_SHIFT_L | IN_QUIT | IN_MOUSE_R);
    source.active = false;
    InputReacquire();
    EXPECT_EQ(source.reacquired, 1);
    Frame();
    EXPECT_EQ(state.m_uHeld, 0u);
    EXPECT_EQ(state.m_uReleased, IN_SHIFT_L | IN_QUIT | IN_MOUSE_R);
    EXPECT_EQ(state.m_nWheel, -120);
    // The keys were never changed in the source, but they counted as released while it was
    // inactive, so its return reports them as new presses.
    source.active = true;
    Frame();
    EXPECT_EQ(state.m_uPressed, IN_SHIFT_L | IN_QUIT | IN_MOUSE_R);
}

// The window's accelerators (Alt+Enter, F10, Ctrl+Z) take the key they go down with; the
// game sees it again only once it was let go. Modifiers stay the game's.
TEST_F(Input, AKeyAnAcceleratorTookIsNotTheGames) {
    InputSetAccelerators(MakeGameAccelerators());
    using namespace platform;
    // One run of frames, each step depending on the one before. After Alt+Enter, Enter stays
    // hidden even when Alt is let go first, and reaches the game again only after a frame without
    // it. The other way round, Alt pressed while a plain Enter is already held takes nothing away.
    struct Step {
        const char* what;
        std::vector<int> keys;
        uint32_t held, pressed, released;
        int code;  // a key without a binding: down or not
        bool codeDown;
    } steps[] = {
        {"Alt", {kKeyLeftAlt}, 0, 0, 0, -1, false},
        {"Alt+Enter", {kKeyLeftAlt, kKeyReturn}, 0, 0, 0, kKeyReturn, false},
        {"held on", {kKeyLeftAlt, kKeyReturn}, 0, 0, 0, kKeyReturn, false},
        {"Alt let go first", {kKeyReturn}, 0, 0, 0, kKeyReturn, false},
        {"Enter let go", {}, 0, 0, 0, -1, false},
        {"a plain Enter", {kKeyReturn}, IN_OK, IN_OK, 0, kKeyReturn, true},
        {"Alt after Enter", {kKeyReturn, kKeyRightAlt}, IN_OK, 0, 0, kKeyReturn, true},
        {"both let go", {}, 0, 0, IN_OK, -1, false},
        {"Alt+Shift+Enter is no accelerator",
         {kKeyLeftAlt, kKeyLeftShift, kKeyReturn},
         IN_OK | IN_SHIFT_L,
         IN_OK | IN_SHIFT_L,
         0,
         -1,
         false},
        {"all let go", {}, 0, 0, IN_OK | IN_SHIFT_L, -1, false},
        {"Ctrl skips", {kKeyLeftCtrl}, IN_CTRL_L, IN_CTRL_L, 0, -1, false},
        {"Ctrl+Z", {kKeyLeftCtrl, kKeyZ}, IN_CTRL_L, 0, 0, kKeyZ, false},
        {"Ctrl let go", {kKeyZ}, 0, 0, IN_CTRL_L, kKeyZ, false},
        {"Z let go", {}, 0, 0, 0, kKeyZ, false},
        {"Z alone", {kKeyZ}, 0, 0, 0, kKeyZ, true},
        {"F10", {kKeyF10}, 0, 0, 0, kKeyF10, false},
        {"Enter beside F10", {kKeyF10, kKeyReturn}, IN_OK, IN_OK, 0, kKeyF10, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        source.keys.clear();
        for (int k : s.keys) source.keys[k] = true;
        Frame();
        EXPECT_EQ(state.m_uHeld, s.held);
        EXPECT_EQ(state.m_uPressed, s.pressed);
        EXPECT_EQ(state.m_uReleased, s.released);
        // A code of -1 marks a step with no single key to look up.
        if (s.code >= 0) {
            EXPECT_EQ(IsKeyDown(s.code), s.codeDown);
        }
    }
    // Without accelerators (no window) every key is the game's.
    InputSetAccelerators({});
    // This frame lets go of the F10 and Enter left from the last step; without it Enter would
    // still be down and the next frame would show no new press.
    source.keys = {{kKeyLeftAlt, false}, {kKeyReturn, false}};
    Frame();
    source.keys = {{kKeyLeftAlt, true}, {kKeyReturn, true}};
    Frame();
    EXPECT_EQ(state.m_uPressed, IN_OK);
}

TEST(InputHeadless, ScriptDrivesReadInputFrameByFrame) {
    TempFolder folder("input_script");
    std::string script = folder / "input.txt";
    // The temporary stream closes at the end of the statement, so the whole script is on disk
    // before InputInit reads it.
    std::ofstream(script) << "0: mouse=400,300\n2: key=Return buttons=L\n3: key= buttons=\n4: wheel=1 key=F12\n";
    setenv("VELM_HEADLESS", "1", 1);
    setenv("VELM_INPUT", script.c_str(), 1);
    platform::UseVirtualClock(true);
    InputConfig config;
    config.Init();
    // No source is set in the config here, so InputInit picks the headless one from the
    // environment and loads the script named by VELM_INPUT.
    ASSERT_EQ(InputInit(&config), 1);
    InputStateRecord s{};
    uint32_t pressed[5], released[5];
    for (int frame = 0; frame < 5; ++frame) {
        platform::AdvanceVirtualClock(16);
        ReadInput(&s);
        pressed[frame] = s.m_uPressed;
        released[frame] = s.m_uReleased;
    }
    EXPECT_EQ(s.m_nMouseX, 400);
    EXPECT_EQ(pressed[2], IN_OK | IN_MOUSE_L);
    EXPECT_EQ(released[3], IN_OK | IN_MOUSE_L);
    EXPECT_EQ(pressed[4], IN_QUIT);
    EXPECT_EQ(s.m_nWheel, platform::kWheelDelta);
    InputShutdown();

    // A bad script stops the input set-up with a box.
    std::ofstream(script) << "0: key=Nope\n";
    // The headless host records boxes instead of showing them, so the test can read the caption
    // and the name of the unknown key.
    platform::SetMessageBoxHost(&platform::GetHeadlessMessageBoxHost());
    EXPECT_EQ(InputInit(&config), 0);
    ASSERT_FALSE(platform::GetHeadlessMessageBoxHost().Shown().empty());
    EXPECT_EQ(platform::GetHeadlessMessageBoxHost().Shown().back().caption, u"DirectInput Initialize");
    EXPECT_NE(platform::GetHeadlessMessageBoxHost().Shown().back().text.find(u"Nope"), std::u16string::npos);
    platform::SetMessageBoxHost(nullptr);
    platform::UseVirtualClock(false);
    unsetenv("VELM_INPUT");
}

}  // namespace
