/*
 * Feeds scripts to the headless input source and checks what a reader sees at each frame. A script
 * is loaded first, then BeginFrame moves to a frame and the readings describe it: keys, buttons
 * and cursor hold from earlier lines, while wheel, text and menu choices last for one frame. One
 * test hands the source to a window and follows a menu choice on to the command message. The
 * others cover an inactive source, refused scripts and the key names.
 */
#include "platform/headless/input_headless.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/headless/window_headless.h"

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
    // Frame 5 has two lines and both count, in order: the empty "key=" lets go of Return and Left
    // Shift, then the second line presses keypad 8, so only that key is down. Button letters work
    // in either case.
    ASSERT_TRUE(source.LoadScript(
        "# a scenario\n"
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
    // Play lists the keys by code, so Return (0x1C) comes before Left Shift (0x2A) whatever order
    // the script names them in.
    EXPECT_EQ(f2.keys, (std::vector<int>{platform::kKeyReturn, platform::kKeyLeftShift}));
    EXPECT_EQ(f2.buttons[0], 0x80);
    // The cursor still stands at 400,300, and the movement seen at frame 0 is not reported again.
    EXPECT_EQ(f2.dx, 0);

    Frame f3 = Play(source, 3);
    EXPECT_EQ(f3.keys.size(), 2u);  // keys hold until changed
    // The script counts wheel notches and the reading gives them in units of kWheelDelta.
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
    // The right button was down at frame 5. Going back to frame 0 must drop held state and not
    // just the place in the script.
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
    };
    for (const Case& c : cases) {
        HeadlessInputSource source;
        // Each row begins with one good line loaded, so the count of 1 below shows that a refused
        // script replaced nothing.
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
    // The window takes ownership of the source, so a plain pointer is kept to drive it. It may be
    // used only while the window lives.
    auto owned = std::make_unique<HeadlessInputSource>();
    HeadlessInputSource* source = owned.get();
    ASSERT_TRUE(source->LoadScript("1: menu=40005 menu=40003\n2: menu=999 key=Z\n3: menu=40010\n4: menu=1\n", nullptr));
    platform::HeadlessWindow window(800, 600, std::move(owned));
    platform::Menu menu;
    platform::MenuItem save, title, skip, popup, gray;
    save.text = u"save"; save.id = 40010;
    title.text = u"title"; title.id = 40003; title.grayed = true;
    skip.text = u"skip"; skip.id = 40005;
    // Items are copied into their popup here, so this one has to be filled in before it is added.
    // "save" itself is not grayed; it is out of reach because its popup is.
    gray.text = u"gray"; gray.grayed = true; gray.items = {save};
    popup.text = u"system"; popup.items = {skip, title};
    popup.id = 0;
    menu.popups = {popup, gray};
    window.SetMenu(&menu);
    // Static so that the callback can reach it without a capture. It outlives the test body, hence
    // the clear that follows for a repeated run.
    static std::vector<int> commands;
    commands.clear();
    window.SetOwner([](platform::IWindow*, uint32_t msg, uintptr_t wParam, intptr_t) -> intptr_t {
        if (msg == platform::WM_COMMAND) commands.push_back(static_cast<int>(wParam));
        return 0;
    }, nullptr);
    std::vector<std::vector<int>> perFrame;
    // The messages are pumped before the source moves on. Frame 1 chooses 40005 and the grayed
    // 40003, and the pump at frame 2 delivers 40005 alone; the later choices reach no usable item
    // and give empty lists.
    for (uint64_t frame = 0; frame < 6; ++frame) {
        commands.clear();
        while (window.DispatchNext()) {
        }
        perFrame.push_back(commands);
        source->BeginFrame(frame);
    }
    // A choice made at frame n is carried out by the pump of frame n + 1, as a key is.
    EXPECT_EQ(perFrame, (std::vector<std::vector<int>>{{}, {}, {40005}, {}, {}, {}}));
    // The window has taken the choices over from the source, so none is left to be posted twice.
    EXPECT_TRUE(source->TakeMenuChoices().empty());
    window.SetOwner(nullptr, nullptr);
    platform::UseVirtualClock(false);
}

TEST(KeyMap, NamesAndScancodesGiveTheGameCodes) {
    // Arrow keys and keypad keys must stay apart: Up is 0xC8 and keypad 8 is 0x48, the same low
    // bits with 0x80 added. Names ignore case, and an unknown name gives -1.
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"Return", 0x1C},       {"Escape", 0x01},      {"F12", 0x58},       {"Left Shift", 0x2A},
        {"right shift", 0x36},  {"Left Ctrl", 0x1D},   {"Right Ctrl", 0x9D}, {"Up", 0xC8},
        {"Down", 0xD0},         {"Left", 0xCB},        {"Right", 0xCD},     {"Keypad 8", 0x48},
        {"Keypad 2", 0x50},     {"Keypad 4", 0x4B},    {"Keypad 6", 0x4D},  {"Keypad 0", 0x52},
        {"Keypad 1", 0x4F},     {"Keypad 3", 0x51},    {"Keypad 7", 0x47},  {"Keypad 9", 0x49},
        {"Keypad Enter", 0x9C}, {"Z", 0x2C},           {"A", 0x1E},         {"Q", 0x10},
        {"1", 0x02},            {"0", 0x0B},           {"Space", 0x39},     {"Nonsense", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::KeyCodeFromName(c.name), c.code) << c.name;
    // Scancodes below or far above the valid range give -1 too, so a caller needs to test for only
    // one value.
    EXPECT_EQ(platform::KeyCodeFromScancode(-1), -1);
    EXPECT_EQ(platform::KeyCodeFromScancode(100000), -1);
}

}  // namespace
