// The display's mode search and fall-backs, and the frame window's menu bar, paint and
// activation, over the headless window.
#include "dxdraw/display.h"

#include <gtest/gtest.h>

#include "dxdraw/view.h"
#include "dxdraw/window.h"
#include "platform/headless/window_headless.h"
#include "platform/msgbox.h"

namespace {

using platform::DisplayMode;

// The message box host is shared and keeps its list across tests, so a test works on the part of
// the list after before. The window is a fixture member and therefore outlives the displays and
// frames a test creates on it.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.SetAnswers("");
        before = host.Shown().size();
    }
    // Returns the texts shown since before and checks their caption on the way. It does not move
    // before, so a second call returns the same notes again; a test that wants just the next notes
    // must set before itself. Errors carry another caption and would fail the check here.
    std::vector<std::u16string> Notes() {
        std::vector<std::u16string> texts;
        for (size_t i = before; i < host.Shown().size(); ++i) {
            EXPECT_EQ(host.Shown()[i].caption, u"DirectDraw 初期化");
            texts.push_back(host.Shown()[i].text);
        }
        return texts;
    }
    platform::HeadlessWindow window{800, 600, nullptr};
    platform::HeadlessMessageBoxHost& host = platform::GetHeadlessMessageBoxHost();
    size_t before = 0;
};

// The answers grade how far the search got: 0 for a full match, 1 when size and depth exist but
// not the rate, 2 when the size exists without the depth, 3 when the size is missing. Rate 0
// accepts any rate. Asking 800 x 600 at 24 bits gives 2 although 1024 x 768 lists 24 bits, so
// depth counts only within the asked size.
TEST(FindDisplayModeTest, Answers) {
    std::vector<DisplayMode> modes = {{800, 600, 16, 60}, {800, 600, 32, 75}, {1024, 768, 24, 60}};
    EXPECT_EQ(FindDisplayMode(modes, 800, 600, 32, 75), 0);
    EXPECT_EQ(FindDisplayMode(modes, 800, 600, 32, 60), 1);
    EXPECT_EQ(FindDisplayMode(modes, 800, 600, 24, 60), 2);
    EXPECT_EQ(FindDisplayMode(modes, 800, 600, 32, 0), 0);
    EXPECT_EQ(FindDisplayMode(modes, 800, 600, 24, 0), 2);
    EXPECT_EQ(FindDisplayMode(modes, 640, 480, 16, 0), 3);
    EXPECT_EQ(FindDisplayMode({}, 800, 600, 24, 0), 3);
}

// The table offers both 16 and 32 bits for the asked size, so this also fixes the choice: 24 goes
// up to 32, not down to 16, and the change of depth alone is silent.
TEST_F(DisplayTest, TwentyFourBitsFallsToThirtyTwoWithoutANote) {
    window.SetModes({{800, 600, 16, 60}, {800, 600, 32, 60}});
    Display display;
    ASSERT_EQ(display.Init(&window, 800, 600, 24, 1, nullptr, 0), 0);
    EXPECT_EQ(display.m_nBitsPerPixel, 32);
    EXPECT_EQ(display.m_bWindowed, 0);
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_TRUE(Notes().empty());
}

// Two fall-backs meet here: 24 bits becomes 32, then rate 85 is missing at 32 bits and becomes 0.
// The depth step must not add a note of its own, so exactly one text is expected.
TEST_F(DisplayTest, RefreshNotOfferedNotesOnceAndKeepsFullScreen) {
    window.SetModes({{800, 600, 32, 60}});
    Display display;
    ASSERT_EQ(display.Init(&window, 800, 600, 24, 1, nullptr, 85), 0);
    EXPECT_EQ(display.m_nRefreshRate, 0);
    EXPECT_EQ(display.m_bWindowed, 0);
    EXPECT_EQ(Notes(), std::vector<std::u16string>{u"リフレッシュレートをデフォルトに変更します。"});
}

// The digit in the note tells which search gave up: 4 when the size itself is not offered,
// otherwise 1, 2 or 3 for an asked depth of 16, 32 or 24. For 24 bits the note comes after 32 bits
// is missing too. Init still returns 0, because a window is an acceptable result.
TEST_F(DisplayTest, FallBacksToAWindowWithTheirNotes) {
    struct Case {
        std::vector<DisplayMode> modes;
        int bpp;
        const char16_t* note;
    } cases[] = {
        {{{1024, 768, 32, 60}}, 24, u"ウィンドウモードに変更します(4)。"},
        {{{800, 600, 8, 60}}, 16, u"ウィンドウモードに変更します(1)。"},
        {{{800, 600, 8, 60}}, 32, u"ウィンドウモードに変更します(2)。"},
        {{{800, 600, 8, 60}}, 24, u"ウィンドウモードに変更します(3)。"},
    };
    for (const Case& c : cases) {
        // Moved for each case, or Notes would also return the notes of the cases before it.
        before = host.Shown().size();
        window.SetModes(c.modes);
        Display display;
        ASSERT_EQ(display.Init(&window, 800, 600, c.bpp, 1, nullptr, 0), 0);
        EXPECT_EQ(display.m_bWindowed, 1);
        EXPECT_FALSE(window.IsFullScreen());
        EXPECT_EQ(Notes(), std::vector<std::u16string>{c.note});
        // In a window no note is shown, whatever the table says.
        before = host.Shown().size();
        Display windowed;
        ASSERT_EQ(windowed.Init(&window, 800, 600, c.bpp, 0, nullptr, 60), 0);
        EXPECT_TRUE(Notes().empty());
    }
}

// The failure message has its own caption, so the host's list is read directly instead of through
// Notes. The same Display is then initialised again in a window, which shows that a failed Init
// leaves the object usable.
TEST_F(DisplayTest, FailedFullScreenReportsAndFailedSwitchStaysInAWindow) {
    Display display;
    window.FailNextFullScreen();
    EXPECT_NE(display.Init(&window, 800, 600, 24, 1, nullptr, 0), 0);
    ASSERT_EQ(host.Shown().size(), before + 1);
    EXPECT_EQ(host.Shown().back().caption, u"DirectDraw Initialize");
    EXPECT_EQ(host.Shown().back().text, u"フルスクリーンに設定できませんでした。");
    EXPECT_FALSE(display.HasPrimary());

    ASSERT_EQ(display.Init(&window, 800, 600, 24, 0, nullptr, 0), 0);
    // The first armed failure was used up by Init, so the switch needs its own. m_bWindowed must
    // still say 1 afterwards, since it has to agree with what the window really does.
    window.FailNextFullScreen();
    display.SwitchMode(1);
    EXPECT_EQ(display.m_bWindowed, 1);
    EXPECT_FALSE(window.IsFullScreen());
}

TEST_F(DisplayTest, ChooserSeesTheDevices) {
    // Static, so the lambda can write to it without a capture and still convert to a plain
    // function pointer.
    static int seen = 0;
    Display display;
    ASSERT_EQ(display.Init(
                  &window, 800, 600, 24, 0,
                  [](DisplayDeviceList* list) {
                      seen = list->nCount;
                      return -1;
                  },
                  0),
              0);
    EXPECT_EQ(seen, 1);
    // The chooser's answer is stored as given, and -1 does not make Init fail.
    EXPECT_EQ(display.m_nChosenDevice, -1);
    EXPECT_EQ(std::u16string(display.m_vDevices[0].szDescription), u"Headless display");
}

// A frame bound to the headless window, with a screen view that records paints.
struct PaintView : ssView {
    std::vector<RECT> paints;
    // For a paint, p1 carries the address of the sender's rectangle, so the rectangle is copied at
    // once rather than keeping the pointer.
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam /*p2*/) override {
        if (msg == VM_PAINT) paints.push_back(*reinterpret_cast<RECT*>(p1));
        return 1;
    }
};

TEST_F(DisplayTest, FrameMenuBarInFullScreenFollowsTheTopEdge) {
    DxDraw::DxFrame frame;
    frame.Attach(&window);
    EXPECT_EQ(frame.m_hWnd, &window);
    platform::Menu menu;
    frame.m_hMenu = &menu;
    window.SetMenu(&menu);
    Display display;
    ASSERT_EQ(display.Init(&window, 800, 600, 24, 0, nullptr, 0), 0);
    frame.m_pDisplay = &display;
    // The mouse position is packed as in the real message: y in the upper 16 bits, x (here 10) in
    // the lower ones.
    auto move = [&](int y) { window.SendMessage(platform::WM_MOUSEMOVE, 0, static_cast<intptr_t>(y) << 16 | 10); };
    move(0);
    EXPECT_EQ(window.GetMenu(), &menu) << "in a window mouse moves leave the bar alone";
    // The return value says that a display was there to toggle, not that the mode changed: it is 1
    // for the failed switch further down too, and 0 only once m_pDisplay is null.
    EXPECT_EQ(frame.ToggleFullScreen(), 1);
    EXPECT_EQ(window.GetMenu(), nullptr);
    move(1);
    EXPECT_EQ(window.GetMenu(), &menu);
    // Repeated at the edge on purpose: a second move must leave the bar shown rather than toggle
    // it.
    move(1);
    EXPECT_EQ(window.GetMenu(), &menu);
    move(300);
    EXPECT_EQ(window.GetMenu(), nullptr);
    EXPECT_EQ(frame.ToggleFullScreen(), 1);
    EXPECT_EQ(window.GetMenu(), &menu);
    EXPECT_EQ(display.m_bWindowed, 1);
    // A switch that fails leaves the game in its window, with its menu bar.
    window.FailNextFullScreen();
    EXPECT_EQ(frame.ToggleFullScreen(), 1);
    EXPECT_EQ(display.m_bWindowed, 1);
    EXPECT_EQ(window.GetMenu(), &menu);
    frame.m_pDisplay = nullptr;
    EXPECT_EQ(frame.ToggleFullScreen(), 0);
    // The window lives longer than the frame, so the tie is cut before the frame goes out of
    // scope.
    window.SetOwner(nullptr, nullptr);
}

TEST_F(DisplayTest, FramePaintsThroughTheScreenAndRepaintsALostPicture) {
    DxDraw::DxFrame frame;
    frame.Attach(&window);
    Display display;
    ASSERT_EQ(display.Init(&window, 800, 600, 24, 0, nullptr, 0), 0);
    PaintView screen;
    RECT dirty{10, 20, 30, 40};
    // The dirty rectangle travels as an address in the last parameter. Without a display and a
    // screen view the frame still answers 0 and forwards nothing.
    EXPECT_EQ(window.SendMessage(platform::WM_PAINT, 0, reinterpret_cast<intptr_t>(&dirty)), 0);
    EXPECT_TRUE(screen.paints.empty()) << "no screen yet";
    frame.m_pDisplay = &display;
    frame.m_pScreenView = &screen;
    window.SendMessage(platform::WM_PAINT, 0, reinterpret_cast<intptr_t>(&dirty));
    ASSERT_EQ(screen.paints.size(), 1u);
    EXPECT_EQ(screen.paints[0].left, 10);
    // Lost while inactive: activation restores it.
    window.MarkLost();
    // Deactivation must leave the picture lost; the restore belongs to the activation that
    // follows.
    window.SendMessage(platform::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(frame.m_bActive, 0);
    EXPECT_TRUE(display.IsLost());
    window.SendMessage(platform::WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(frame.m_bActive, 1);
    EXPECT_FALSE(display.IsLost());
    // The cursor: hidden over the picture while active when the screen draws its own.
    SystemCursor = 0;
    window.SendMessage(platform::WM_SETCURSOR, 0, platform::HTCLIENT);
    EXPECT_FALSE(window.CursorShown());
    window.SendMessage(platform::WM_ACTIVATEAPP, 0, 0);
    window.SendMessage(platform::WM_SETCURSOR, 0, platform::HTCLIENT);
    EXPECT_TRUE(window.CursorShown());
    // SystemCursor is a global that outlives the test, so it is set to 1 again for whatever runs
    // next.
    SystemCursor = 1;
    frame.m_pDisplay = nullptr;
    frame.m_pScreenView = nullptr;
    window.SetOwner(nullptr, nullptr);
}

// The inner scope makes the object's destructor run while the window still exists. Dropping the
// owner sets m_bDestroyed and clears m_hWnd, so the destructor has no handle left to destroy.
TEST(WindowObjectTest, DestroyedWindowIsNotDestroyedTwice) {
    platform::HeadlessWindow window{800, 600, nullptr};
    {
        TWindow object;
        object.Attach(&window);
        window.SetOwner(nullptr, nullptr);  // the system destroys the window first
        EXPECT_EQ(object.m_bDestroyed, 1);
        EXPECT_EQ(object.m_hWnd, nullptr);
    }
    // Messages without an object get the default answer.
    EXPECT_EQ(window.SendMessage(platform::WM_PAINT, 0, 0), 0);
}

}  // namespace
