// The SDL window under a real X server: it opens at 800 x 600 below its menu bar, the
// picture shows where it was drawn, and Alt+Enter switches to full screen and back.
// SDL is used here only to press the keys as the X server would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/winapp.h"
#include "dxdraw/display.h"
#include "platform/headless/window_headless.h"

namespace {

void PressAltEnter() {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&e);
    }
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) WaitFrame();
}

TEST(SdlWindowTest, OpensDrawsAndTogglesFullScreen) {
    WinApp app;
    std::string error;
    ASSERT_TRUE(app.CreateMainWindow(false, &error)) << error;
    platform::IWindow* window = app.m_hWnd;
    ASSERT_EQ(dynamic_cast<platform::HeadlessWindow*>(window), nullptr) << "the SDL form is under test";
    Display display;
    ASSERT_EQ(display.Init(window, 800, 600, 24, 0, nullptr, 0), 0);
    app.m_pDisplay = &display;
    InputConfig config;
    config.Init();
    config.m_pSource = window->Input();
    ASSERT_EQ(InputInit(&config), 1);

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

    app.m_pDisplay = nullptr;
    InputShutdown();
}

}  // namespace
