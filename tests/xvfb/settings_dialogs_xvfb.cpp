// The settings dialogs in the real window: each template is drawn over the game
// at about its size in dialog units, with its controls (light face, dark text), and the
// system dialog shows its colour preview pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "app/winapp.h"
#include "game/game_state.h"
#include "game/settings_dialogs.h"
#include "platform/msgbox.h"
#include "platform/sdl/event_injection.h"
#include "tests/xvfb/xvfb_window.h"

namespace {

// A dialog that takes the window's picture when Esc reaches it, while it is still drawn.
template <class Base>
class Shot : public Base {
public:
    template <class... Args>
    Shot(platform::IWindow* window, Args&&... args) : Base(std::forward<Args>(args)...), m_pWindow(window) {}
    void OnCommand(int id, int code) override {
        if (shot.empty() && id == platform::IDCANCEL) {
            m_pWindow->ReadWindowPixels(&shot, &width, &height);
            if (m_bReleaseEscape) platform::InjectKey("Escape", false);
        }
        Base::OnCommand(id, code);
    }
    std::vector<uint32_t> shot;
    int width = 0, height = 0;
    bool m_bReleaseEscape = true;  // Esc went down before the dialog: its release follows the shot

private:
    platform::IWindow* m_pWindow;
};

// Esc pressed and released twice from another thread once the dialog is up: the first may
// only leave the focused edit, as it does in a text field.
class LateEscape {
public:
    LateEscape()
        : m_thread([] {
              for (int i = 0; i < 2; ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(400));
                  platform::InjectKey("Escape", true);
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  platform::InjectKey("Escape", false);
              }
          }) {}
    ~LateEscape() { m_thread.join(); }

private:
    std::thread m_thread;
};

struct Box {
    int left, right, upper, lower;
};

// The dialog's box over the red game: the bounds of what is not red below the menu bar.
template <class D>
Box Measure(const D& d, int top) {
    Box b{d.width, -1, d.height, -1};
    for (int y = top; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            uint32_t p = d.shot[static_cast<size_t>(y) * d.width + x];
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            if (r > g + 40 && r > bl + 40) continue;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.upper = std::min(b.upper, y), b.lower = std::max(b.lower, y);
        }
    return b;
}

template <class D>
bool HasDarkText(const D& d, const Box& b) {
    for (int y = b.upper; y < b.lower; ++y)
        for (int x = b.left; x < b.right; ++x) {
            uint32_t p = d.shot[static_cast<size_t>(y) * d.width + x];
            if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) return true;
        }
    return false;
}

template <class D>
bool HasColour(const D& d, const Box& b, uint32_t rgb) {
    for (int y = b.upper; y < b.lower; ++y)
        for (int x = b.left; x < b.right; ++x)
            if ((d.shot[static_cast<size_t>(y) * d.width + x] & 0xFFFFFF) == rgb) return true;
    return false;
}

TEST(SettingsDialogsXvfb, EachDialogIsDrawnWithItsControls) {
    WinApp app;
    std::string error;
    platform::IWindow* window = OpenRedSdlWindow(app, &error);
    ASSERT_NE(window, nullptr) << error;
    const int top = window->PictureRect().top;

    ResetSettings();
    GameSettingsRecord copy = GameSettings;
    copy.m_byTextRed = 0, copy.m_byTextGreen = 255, copy.m_byTextBlue = 0;
    const std::vector<std::u16string> faces = {u"ＭＳ ゴシック", u"ＭＳ 明朝"};
    ASSERT_TRUE(platform::InjectKey("Escape", true));
    Shot<SystemSettingsDialogProc> system(window, &copy, &faces);
    EXPECT_EQ(window->RunDialog(system), -1);
    ASSERT_EQ(system.width, 800);
    Box b = Measure(system, top);
    // 260 x 217 dialog units in a 12-pixel font, with a title bar.
    EXPECT_GT(b.right - b.left, 330);
    EXPECT_LT(b.right - b.left, 520);
    EXPECT_GT(b.lower - b.upper, 280);
    EXPECT_TRUE(HasDarkText(system, b));
    EXPECT_TRUE(HasColour(system, b, 0x00FF00)) << "the colour preview";

    ASSERT_TRUE(platform::InjectKey("Escape", true));
    GameSettingsRecord soundCopy = GameSettings;
    Shot<SoundSettingsDialogProc> sound(window, &soundCopy);
    EXPECT_EQ(window->RunDialog(sound), -1);
    b = Measure(sound, top);
    EXPECT_GT(b.right - b.left, 330);
    EXPECT_GT(b.lower - b.upper, 230);
    EXPECT_LT(b.right - b.left, 520);
    EXPECT_TRUE(HasDarkText(sound, b));

    Shot<NameDialogProc> name(window);
    name.m_bReleaseEscape = false;
    {
        LateEscape escape;
        EXPECT_EQ(window->RunDialog(name), -1);
    }
    b = Measure(name, top);
    EXPECT_GT(b.right - b.left, 240);
    EXPECT_LT(b.right - b.left, 400);
    EXPECT_LT(b.lower - b.upper, 200);
    EXPECT_GT(b.lower - b.upper, 70);
    EXPECT_TRUE(HasDarkText(name, b));
    ResetGameState();
}

}  // namespace
