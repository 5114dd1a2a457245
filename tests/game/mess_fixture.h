// The message view and window tests' stage: a headless window with scripted input and its
// virtual clock (16 ms a frame), the screen view under a root group stepped by the real
// frame step, and a synthetic parts picture with the regions the window and the view cut.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/frame.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/speed.h"
#include "dxdraw/cpu.h"
#include "dxdraw/matrix.h"
#include "dxdraw/screen.h"
#include "dxdraw/surface.h"
#include "game/program/game_reset.h"
#include "game/state/game_state.h"
#include "lib/act.h"
#include "lib/combase.h"
#include "platform/headless/input_headless.h"
#include "platform/headless/window_headless.h"

namespace mess_fixture {

// Colours of the synthetic parts picture (0xRRGGBB, opaque).
constexpr uint32_t kFramePartLeft = 0xFFFFFF;   // (0, 40)-(400, 240)
constexpr uint32_t kFramePartRight = 0x808080;  // (400, 40)-(800, 240)
constexpr uint32_t kButtonColours[5] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};
constexpr uint32_t kPageCursorColour = 0xFF00FF;  // (752, 408)-(776, 432)
// The cursor frames of style 0 and 1 (x 0..128, y 16..32), one colour each.
inline uint32_t CursorColour(int style, int frame) {
    return 0x100000u * static_cast<uint32_t>(1 + style * 4 + frame) + 0x40;
}

inline uint32_t PixelAt(const DxDraw::DxSurface* s, int x, int y) {
    uint32_t v;
    std::memcpy(&v, s->PixelAddress(x, y), 4);
    return v;
}
inline uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }
inline uint32_t Byte(uint32_t pixel, int index) { return pixel >> (8 * index) & 0xFF; }

// Whether any pixel of r (surface pixels) is not fully transparent.
inline bool Inked(const DxDraw::DxSurface* s, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Byte(PixelAt(s, x, y), 3) != 255) return true;
    return false;
}

// The parts picture "SYSTEM" as far as the message window and view use it, 800 x 432.
inline ComPtr<DxDraw::DxSurface> MakeParts() {
    ComPtr<DxDraw::DxSurface> parts(DxDraw::CreateSurface(32));
    parts->Create(800, 432);
    parts->Fill(nullptr, 0, 0);
    RECT left{0, 40, 400, 240}, right{400, 40, 800, 240};
    parts->Fill(&left, kFramePartLeft, 255);
    parts->Fill(&right, kFramePartRight, 255);
    for (int i = 0; i < 5; ++i) {
        RECT b{752, 288 + 24 * i, 800, 312 + 24 * i};
        parts->Fill(&b, kButtonColours[i], 255);
    }
    RECT page{752, 408, 776, 432};
    parts->Fill(&page, kPageCursorColour, 255);
    for (int style = 0; style < 2; ++style)
        for (int f = 0; f < 4; ++f) {
            RECT c{(style * 4 + f) * 16, 16, (style * 4 + f) * 16 + 16, 32};
            parts->Fill(&c, CursorColour(style, f), 255);
        }
    return parts;
}

class HeadlessStage : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("VELM_MAX_FRAMES");
        // The pixels expected are those of the plain kernels, whichever set an earlier test
        // of this program (a game start detects the vector set) left in use.
        vectorBefore = DxDraw::IsMmxInUse();
        DxDraw::EnableMmx(0);
        ResetGameAndShell();
        InitACT();
        AllocMatrixStack(128);
        window =
            std::make_unique<platform::HeadlessWindow>(800, 600, std::make_unique<platform::HeadlessInputSource>());
        input = static_cast<platform::HeadlessInputSource*>(window->Input());
        InputConfig config;
        config.Init();
        config.m_pSource = input;
        ASSERT_EQ(InputInit(&config), 1);
        screen = new DxDraw::DxScreenSurface32;
        ASSERT_EQ(screen->CreateBackSurface(800, 600), 0);
        root.AddChild(screen);
        context.pWindow = window.get();
        FrameWindow = window.get();
        FrameRootGroup = &root;
        FrameDrawContext = &context;
        parts = MakeParts();
    }
    void TearDown() override {
        FrameWindow = nullptr;
        FrameRootGroup = nullptr;
        FrameDrawContext = nullptr;
        screen->Close();
        screen = nullptr;
        InputShutdown();
        ReleaseAllACT();
        FreeMatrixStack();
        ResetGameAndShell();
        DxDraw::EnableMmx(vectorBefore);
    }
    // Input changes from the next frame on (frame numbers count from the script's start).
    void Script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(input->LoadScript(text, &error)) << error;
    }
    uint32_t ScreenPixel(int x, int y) const { return PixelAt(screen->GetBackSurface(), x, y); }

    std::unique_ptr<platform::HeadlessWindow> window;
    platform::HeadlessInputSource* input = nullptr;
    bool vectorBefore = false;
    DrawGroup root;
    DxDraw::DxScreenSurface32* screen = nullptr;
    DrawContext context;
    ComPtr<DxDraw::DxSurface> parts;
};

}  // namespace mess_fixture
