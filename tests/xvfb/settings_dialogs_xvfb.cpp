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
#include "game/screens/settings_dialogs.h"
#include "game/state/game_state.h"
#include "platform/msgbox.h"
#include "platform/sdl/event_injection.h"
#include "tests/xvfb/dialog_shot.h"
#include "tests/xvfb/xvfb_window.h"

namespace {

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

bool HasDarkText(const WindowShot& s, const Box& b) {
    for (int y = b.upper; y < b.lower; ++y)
        for (int x = b.left; x < b.right; ++x) {
            uint32_t p = s.At(x, y);
            if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) return true;
        }
    return false;
}

bool HasColour(const WindowShot& s, const Box& b, uint32_t rgb) {
    for (int y = b.upper; y < b.lower; ++y)
        for (int x = b.left; x < b.right; ++x)
            if (s.At(x, y) == rgb) return true;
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
    ASSERT_EQ(system.shot.width, 800);
    Box b = Measure(system.shot, top);
    // 260 x 217 dialog units in a 12-pixel font, with a title bar.
    EXPECT_GT(b.right - b.left, 330);
    EXPECT_LT(b.right - b.left, 520);
    EXPECT_GT(b.lower - b.upper, 280);
    EXPECT_TRUE(HasDarkText(system.shot, b));
    EXPECT_TRUE(HasColour(system.shot, b, 0x00FF00)) << "the colour preview";

    ASSERT_TRUE(platform::InjectKey("Escape", true));
    GameSettingsRecord soundCopy = GameSettings;
    Shot<SoundSettingsDialogProc> sound(window, &soundCopy);
    EXPECT_EQ(window->RunDialog(sound), -1);
    b = Measure(sound.shot, top);
    EXPECT_GT(b.right - b.left, 330);
    EXPECT_GT(b.lower - b.upper, 230);
    EXPECT_LT(b.right - b.left, 520);
    EXPECT_TRUE(HasDarkText(sound.shot, b));

    Shot<NameDialogProc> name(window);
    name.m_bReleaseEscape = false;
    {
        LateEscape escape;
        EXPECT_EQ(window->RunDialog(name), -1);
    }
    b = Measure(name.shot, top);
    EXPECT_GT(b.right - b.left, 240);
    EXPECT_LT(b.right - b.left, 400);
    EXPECT_LT(b.lower - b.upper, 200);
    EXPECT_GT(b.lower - b.upper, 70);
    EXPECT_TRUE(HasDarkText(name.shot, b));
    ResetGameState();
}

}  // namespace
