// The menu bar and the keyboard under a real pointer and keyboard (xdotool's, which the X
// server delivers as it delivers a player's): once a menu is open, moving over another title
// opens that one; Esc closes it and reaches the game no more than the Esc that cancels a
// dialog does.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/winapp.h"
#include "game/screens/settings_dialogs.h"
#include "platform/input.h"
#include "platform/sdl/event_injection.h"
#include "tests/xvfb/dialog_shot.h"
#include "tests/xvfb/xvfb_window.h"

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// This process's window as xdotool names it, "" when it is not found.
std::string WindowId() {
    std::string command = std::string(VELM_XDOTOOL) + " search --onlyvisible --pid " + std::to_string(getpid());
    FILE* out = popen(command.c_str(), "r");
    if (!out) return "";
    char line[64] = {};
    bool read = std::fgets(line, sizeof line, out) != nullptr;
    pclose(out);
    std::string id = read ? line : "";
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

// Runs xdotool with the arguments; %W stands for this process's window.
bool Xdo(std::string args) {
    for (size_t at; (at = args.find("%W")) != std::string::npos;) args.replace(at, 2, WindowId());
    return std::system((std::string(VELM_XDOTOOL) + " " + args + " >/dev/null 2>&1").c_str()) == 0;
}

class MenuBarXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = OpenRedSdlWindow(app, &error);
        ASSERT_NE(window, nullptr) << error;
        top = window->PictureRect().top;
        Frames(5);
    }
    // Frames of the game's loop as far as the window goes: its messages, then the frame shown.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            while (window->DispatchNext()) {}
            window->EndFrame();
        }
    }
    // Lets the X server's events arrive over a few frames, then takes the picture.
    WindowShot Settle() {
        Sleep(100);
        Frames(8);
        WindowShot s;
        window->ReadWindowPixels(&s.pixels, &s.width, &s.height);
        return s;
    }
    // The centres of the titles in the bar: runs of dark text along its middle.
    std::vector<int> Titles(const WindowShot& s) const {
        std::vector<int> centres;
        int start = -1, last = -100;
        for (int x = 0; x < s.width; ++x) {
            bool dark = false;
            for (int y = top / 4; y < top * 3 / 4; ++y) dark = dark || s.Lum(x, y) < 100;
            if (!dark) continue;
            if (x - last > 10) {
                if (start >= 0) centres.push_back((start + last) / 2);
                start = x;
            }
            last = x;
        }
        if (start >= 0) centres.push_back((start + last) / 2);
        return centres;
    }
    bool EscapeRead() {
        uint8_t keys[platform::kKeyboardCodes];
        return window->Input()->ReadKeyboard(keys) && keys[platform::kKeyEscape] != 0;
    }

    WinApp app;
    platform::IWindow* window = nullptr;
    int top = 0;
};

TEST_F(MenuBarXvfb, AnOpenMenuFollowsThePointerAcrossTheTitlesAndEscClosesIt) {
    std::vector<int> titles = Titles(Settle());
    ASSERT_GE(titles.size(), 2u) << "システム and シナリオ";
    // Just below a title, where its menu drops.
    auto dropped = [&](const WindowShot& s, int x) { return !s.Reddish(x, top + 12); };
    const int first = titles[0] - 20, second = titles[1];

    ASSERT_TRUE(Xdo("mousemove --window %W " + std::to_string(titles[0]) + " " + std::to_string(top / 2)));
    Settle();
    ASSERT_TRUE(Xdo("click 1"));
    WindowShot shot = Settle();
    ASSERT_TRUE(dropped(shot, first)) << "the first menu opens on a click";

    ASSERT_TRUE(Xdo("mousemove --window %W " + std::to_string(second) + " " + std::to_string(top / 2)));
    shot = Settle();
    EXPECT_TRUE(dropped(shot, second)) << "the second menu opens as the pointer comes over its title";
    EXPECT_FALSE(dropped(shot, first)) << "the first menu is closed";

    EscapeRead();  // what the game had of the keyboard until now
    ASSERT_TRUE(platform::InjectKey("Escape", true));
    shot = Settle();
    EXPECT_FALSE(dropped(shot, second)) << "Esc closed the menu";
    EXPECT_FALSE(EscapeRead()) << "the menu's Esc is not the game's";
    platform::InjectKey("Escape", false);
    Frames(2);
}

TEST_F(MenuBarXvfb, TheKeyThatEndsADialogIsNotTheGames) {
    ASSERT_TRUE(Xdo("mousemove --window %W 400 " + std::to_string(top + 300)));
    Settle();
    NameDialogProc dialog;
    std::thread player([] {
        Sleep(400);
        Xdo("keydown Escape");
    });
    EXPECT_EQ(window->RunDialog(dialog), -1);
    player.join();
    Settle();
    EXPECT_FALSE(EscapeRead()) << "still held, but it was the dialog's";
    ASSERT_TRUE(Xdo("keyup Escape"));
    Settle();
    EscapeRead();
    ASSERT_TRUE(Xdo("keydown Escape"));
    Settle();
    EXPECT_TRUE(EscapeRead()) << "a new press is the game's";
    Xdo("keyup Escape");
    Settle();
}

}  // namespace
