// The SDL window under a real X server: it opens at 800 x 600 below its menu bar, the
// picture shows where it was drawn, Alt+Enter switches to full screen and back, and a
// dialog's template is drawn centred over the game. Keys are put into SDL's queue as the
// X server would deliver them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/display_dialog.h"
#include "app/frame.h"
#include "app/input.h"
#include "app/winapp.h"
#include "dxdraw/display.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/sdl/event_injection.h"
#include "tests/xvfb/xvfb_window.h"

namespace {

void PressAltEnter() {
    platform::InjectKey("Return", true, platform::kInjectAlt);
    platform::InjectKey("Return", false, platform::kInjectAlt);
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) WaitFrame();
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
        {"right button", [&](bool down) { return platform::InjectButton(3, down, 400, top + 300); },
         kKeyMouseLeft + 1},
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
