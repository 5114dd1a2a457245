// The SDL window under a real X server: it opens at 800 x 600 below its menu bar, the
// picture shows where it was drawn, Alt+Enter switches to full screen and back, a close
// request asks first, and a dialog's template is drawn centred over the game. Keys are
// put into SDL's queue as the X server would deliver them; the screen and the close
// message come through a connection of the test's own, with and without a window manager.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/display_dialog.h"
#include "app/frame.h"
#include "app/input.h"
#include "app/winapp.h"
#include "dxdraw/display.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/sdl/event_injection.h"
#include "tests/xvfb/x11_peer.h"
#include "tests/xvfb/xvfb_window.h"

namespace {

// Alt+Enter as the X server delivers a quick one: Alt down, Enter down and up, Alt up, all
// between two frames.
void PressAltEnter() {
    platform::InjectKey("Left Alt", true);
    platform::InjectKey("Return", true, platform::kInjectAlt);
    platform::InjectKey("Return", false, platform::kInjectAlt);
    platform::InjectKey("Left Alt", false);
}

// n frames; every flag the game saw pressed in them.
uint32_t Frames(int n) {
    uint32_t pressed = 0;
    for (int i = 0; i < n; ++i) {
        WaitFrame();
        pressed |= InputState.m_uPressed;
    }
    return pressed;
}

// The game's SDL window with its display and the input read from it.
class SdlGameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = OpenSdlWindow(app, &error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_EQ(display.Init(window, 800, 600, 24, 0, nullptr, 0), 0);
        app.m_pDisplay = &display;
        InputConfig config;
        config.Init();
        config.m_pSource = window->Input();
        ASSERT_EQ(InputInit(&config), 1);
    }
    void TearDown() override {
        app.m_pDisplay = nullptr;
        InputShutdown();
    }

    WinApp app;
    Display display;
    platform::IWindow* window = nullptr;
};

TEST_F(SdlGameWindowTest, OpensDrawsAndTogglesFullScreen) {
    RECT picture = window->PictureRect();
    int menuHeight = picture.top;
    EXPECT_GT(menuHeight, 10);
    EXPECT_EQ(picture.left, 0);
    EXPECT_EQ(picture.right - picture.left, 800);
    EXPECT_EQ(picture.bottom - picture.top, 600);

    // A red square at (100, 50)-(200, 150) on black.
    std::vector<uint32_t> pattern(800 * 600, 0);
    for (int y = 50; y < 150; ++y)
        for (int x = 100; x < 200; ++x) pattern[y * 800 + x] = 0x00FF0000;
    window->CopyRect(reinterpret_cast<const uint8_t*>(pattern.data()), 800 * 4, 800, 600, RECT{0, 0, 800, 600});
    Frames(5);
    std::vector<uint32_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadWindowPixels(&shot, &w, &h));
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600 + menuHeight);
    auto at = [&](int x, int y) { return shot[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(150, menuHeight + 100), 0xFF0000u);
    EXPECT_EQ(at(100, menuHeight + 50), 0xFF0000u);
    EXPECT_EQ(at(99, menuHeight + 50), 0u);
    EXPECT_EQ(at(150, menuHeight + 150), 0u);
    EXPECT_NE(at(400, menuHeight / 2), 0u) << "the menu bar is drawn above the picture";

    PressAltEnter();
    Frames(10);
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(display.m_bWindowed, 0);
    EXPECT_EQ(window->GetMenu(), nullptr);
    ASSERT_TRUE(window->ReadWindowPixels(&shot, &w, &h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    picture = window->PictureRect();
    EXPECT_EQ(picture.right - picture.left, 1024);  // 4:3 fills the 4:3 screen
    EXPECT_EQ(at(150 * 1024 / 800, 100 * 768 / 600), 0xFF0000u);
    EXPECT_EQ(at(105 * 1024 / 800, 55 * 768 / 600), 0xFF0000u);  // inside the scaled edge
    EXPECT_EQ(at(20, 20), 0u);

    PressAltEnter();
    Frames(10);
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(display.m_bWindowed, 1);
    EXPECT_EQ(window->GetMenu(), &app.m_menu);
    ASSERT_TRUE(window->ReadWindowPixels(&shot, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600 + menuHeight);
}

// The same window with or without a window manager (openbox, started for the test).
class SdlWindowOnScreen : public SdlGameWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            manager = std::make_unique<OpenboxRun>();
            ASSERT_TRUE(manager->Running()) << "openbox did not come up";
        }
        ASSERT_TRUE(peer.Ok());
        SdlGameWindowTest::SetUp();
        Frames(3);
        xWindow = peer.OwnWindow();
        ASSERT_NE(xWindow, 0u);
    }
    X11Geometry Place() {
        X11Geometry g{0, 0, 0, 0};
        EXPECT_TRUE(peer.Geometry(xWindow, &g));
        return g;
    }

    std::unique_ptr<OpenboxRun> manager;
    X11Peer peer;
    unsigned long xWindow = 0;
};

// What the X server shows: the picture below the menu bar in the window; in full screen
// the window over the whole screen with the picture scaled into it (never a corner of it);
// the window again afterwards. Alt+Enter is the switch's alone, never also Enter.
TEST_P(SdlWindowOnScreen, FullScreenTakesTheScreenAndTheWindowComesBack) {
    std::vector<uint32_t> pattern(800 * 600, 0);  // a red square at (100, 50)-(200, 150) on black
    for (int y = 50; y < 150; ++y)
        for (int x = 100; x < 200; ++x) pattern[y * 800 + x] = 0x00FF0000;
    window->CopyRect(reinterpret_cast<const uint8_t*>(pattern.data()), 800 * 4, 800, 600, RECT{0, 0, 800, 600});
    Frames(5);
    const int menu = window->PictureRect().top;
    auto inWindow = [&](const char* when) {
        SCOPED_TRACE(when);
        X11Geometry g = Place();
        EXPECT_EQ(g.width, 800);
        EXPECT_EQ(g.height, 600 + menu);
        EXPECT_EQ(peer.ScreenPixel(g.x + 150, g.y + menu + 100), 0xFF0000u);
        EXPECT_EQ(peer.ScreenPixel(g.x + 99, g.y + menu + 50), 0u);
        EXPECT_EQ(peer.ScreenPixel(g.x + 600, g.y + menu + 400), 0u);
    };
    inWindow("at start");

    PressAltEnter();
    uint32_t pressed = Frames(10);
    ASSERT_TRUE(window->IsFullScreen());
    EXPECT_EQ(display.m_bWindowed, 0);
    X11Geometry g = Place();
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 1024);
    EXPECT_EQ(g.height, 768);
    // 4:3 fills the 4:3 screen: the square at 1.28 times its place and size.
    EXPECT_EQ(peer.ScreenPixel(150 * 1024 / 800, 100 * 768 / 600), 0xFF0000u);
    EXPECT_EQ(peer.ScreenPixel(105 * 1024 / 800, 55 * 768 / 600), 0xFF0000u);
    EXPECT_EQ(peer.ScreenPixel(95 * 1024 / 800, 100 * 768 / 600), 0u);
    EXPECT_EQ(peer.ScreenPixel(1010, 750), 0u);

    PressAltEnter();
    pressed |= Frames(10);
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(display.m_bWindowed, 1);
    EXPECT_EQ(window->GetMenu(), &app.m_menu);
    inWindow("back in the window");
    EXPECT_EQ(pressed & IN_OK, 0u) << "Alt+Enter also counted as Enter";
}

// A box shown by the window's own host, answered by a key the player presses once it is
// up (the key goes up after the answer); the questions are kept.
class AnsweringBoxHost : public platform::IMessageBoxHost {
public:
    explicit AnsweringBoxHost(const char* key) : m_pWindowHost(platform::GetMessageBoxHost()), m_key(key) {
        platform::SetMessageBoxHost(this);
    }
    ~AnsweringBoxHost() override { platform::SetMessageBoxHost(m_pWindowHost); }
    int Show(void* owner, const std::u16string& caption, const std::u16string& text, uint32_t style) override {
        asked.push_back(caption + u"|" + text);
        platform::InjectKey(m_key, true);
        int answer = m_pWindowHost ? m_pWindowHost->Show(owner, caption, text, style) : 0;
        platform::InjectKey(m_key, false);
        return answer;
    }
    std::vector<std::u16string> asked;

private:
    platform::IMessageBoxHost* m_pWindowHost;
    const char* m_key;
};

// WM_DELETE_WINDOW, as a window manager's close button or Alt+F4 sends it, asks whether to
// end; No (Esc, N) goes on, Yes (Y) ends as a confirmed close ends.
TEST_P(SdlWindowOnScreen, ACloseMessageAsksFirst) {
    struct Case {
        const char* key;
        bool ends;
    } cases[] = {{"Escape", false}, {"N", false}, {"Y", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QuitRequested = 0;
        AnsweringBoxHost host(c.key);
        ASSERT_TRUE(peer.SendDelete(xWindow));
        int quitLine = 0;
        try {
            for (int i = 0; i < 300 && host.asked.empty(); ++i) WaitFrame();
            Frames(3);
        } catch (const ExceptionHandle& e) {
            quitLine = IsQuietError(e) ? e.Line : -1;
        }
        EXPECT_EQ(host.asked, std::vector<std::u16string>{u"終了|終了してもよろしいですか？"});
        EXPECT_EQ(quitLine, c.ends ? kQuitLinePump : 0);
        EXPECT_EQ(QuitRequested, c.ends ? 1 : 0);
    }
    QuitRequested = 0;
}

INSTANTIATE_TEST_SUITE_P(WindowManager, SdlWindowOnScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Openbox" : "None");
                         });

// A key or button that goes down and up again between two frames (a quick tap, a touchpad's
// tap-click) reads as pressed in the next frame and as released in the one after.
TEST_F(SdlGameWindowTest, ATapBetweenTwoFramesIsSeen) {
    Frames(3);
    const int top = window->PictureRect().top;
    struct Case {
        const char* label;
        std::function<bool(bool down)> inject;
        int code;
    } cases[] = {
        {"space", [](bool down) { return platform::InjectKey("Space", down); }, platform::kKeySpace},
        {"left button", [&](bool down) { return platform::InjectButton(1, down, 400, top + 300); }, kKeyMouseLeft},
        {"right button", [&](bool down) { return platform::InjectButton(3, down, 400, top + 300); }, kKeyMouseLeft + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.inject(true));
        ASSERT_TRUE(c.inject(false));
        Frames(1);
        EXPECT_TRUE(IsKeyPressed(c.code));
        Frames(1);
        EXPECT_TRUE(IsKeyReleased(c.code));
        EXPECT_FALSE(IsKeyDown(c.code));
    }
}

// Dialog 102 as the player sees it: the shot is taken when Enter (or Esc) reaches the model,
// while the dialog is still drawn; the key goes up after it.
class ShotDriverDialog : public DriverSelectDialogProc {
public:
    ShotDriverDialog(const DisplayDeviceList* devices, platform::IWindow* window, const char* key)
        : DriverSelectDialogProc(devices), m_pWindow(window), m_key(key) {}
    void OnCommand(int id, int code) override {
        if (shot.empty()) {
            m_pWindow->ReadWindowPixels(&shot, &width, &height);
            platform::InjectKey(m_key, false);
        }
        DriverSelectDialogProc::OnCommand(id, code);
    }
    std::vector<uint32_t> shot;
    int width = 0, height = 0;

private:
    platform::IWindow* m_pWindow;
    const char* m_key;
};

TEST(SdlWindowTest, DrawsDialog102FromItsTemplate) {
    WinApp app;
    std::string error;
    platform::IWindow* window = OpenRedSdlWindow(app, &error);
    ASSERT_NE(window, nullptr) << error;
    DisplayDevice devices[2] = {};
    std::char_traits<char16_t>::copy(devices[0].szDescription, u"Display one", 12);
    std::char_traits<char16_t>::copy(devices[1].szDescription, u"Display two", 12);
    DisplayDeviceList list{2, devices};

    ASSERT_TRUE(platform::InjectKey("Return", true));
    ShotDriverDialog dialog(&list, window, "Return");
    EXPECT_EQ(window->RunDialog(dialog), 0);  // Enter is OK, entry 0 is selected
    ASSERT_EQ(dialog.width, 800);
    int top = window->PictureRect().top;
    ASSERT_EQ(dialog.height, 600 + top);
    auto at = [&](int x, int y) { return dialog.shot[static_cast<size_t>(y) * dialog.width + x]; };
    // The game behind the dialog (dimmed, as it fades, but still red).
    auto reddish = [&](int x, int y) {
        uint32_t p = at(x, y);
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r > g + 40 && r > b + 40;
    };
    EXPECT_TRUE(reddish(10, top + 10));
    // The dialog covers the centre; measure it along the centre lines.
    int cx = 400, cy = dialog.height / 2;
    ASSERT_FALSE(reddish(cx, cy));
    int left = cx, right = cx, upper = cy, lower = cy;
    while (left > 0 && !reddish(left - 1, cy)) --left;
    while (right < 799 && !reddish(right + 1, cy)) ++right;
    while (upper > top && !reddish(cx, upper - 1)) --upper;
    while (lower < dialog.height - 1 && !reddish(cx, lower + 1)) ++lower;
    int w = right - left + 1, h = lower - upper + 1;
    // 199 x 87 dialog units in a 12-pixel font, with a title bar.
    EXPECT_GT(w, 240);
    EXPECT_LT(w, 420);
    EXPECT_GT(h, 130);
    EXPECT_LT(h, 240);
    EXPECT_LE(std::abs(left + right - 800), 4) << "centred across";
    EXPECT_LE(std::abs(upper + lower - dialog.height), 4) << "centred over the window";
    // The dialog's face is light, its text dark somewhere inside.
    uint32_t face = at(left + 4, lower - 4) & 0xFFFFFF;
    EXPECT_GT(face & 0xFF, 200u);  // blue: the face hides the red game
    bool dark = false;
    for (int y = upper; y < lower && !dark; ++y)
        for (int x = left; x < right && !dark; ++x) dark = ((at(x, y) >> 8) & 0xFF) < 80 && !reddish(x, y);
    EXPECT_TRUE(dark) << "text is drawn";

    ASSERT_TRUE(platform::InjectKey("Escape", true));
    ShotDriverDialog cancelled(&list, window, "Escape");
    EXPECT_EQ(window->RunDialog(cancelled), -1);
}

}  // namespace
