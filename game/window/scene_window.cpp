// The scene's message window seam and the window's background (see scene_window.h).
#include "game/window/scene_window.h"

#include "app/settings.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/state/game_state.h"

namespace {

SceneWindowFactory g_factory = nullptr;

constexpr RECT kFrameBand = {0, 40, 800, 240};

}  // namespace

SceneWindowFactory SetSceneWindowFactory(SceneWindowFactory factory) {
    SceneWindowFactory old = g_factory;
    g_factory = factory;
    return old;
}

ISceneWindow* CreateSceneWindow() { return g_factory ? g_factory() : nullptr; }

void ApplyTextBackground(const GameSettingsRecord& settings) {
    if (ISceneWindow* window = Game().GameMessageWindow)
        PaintFrameBackground(window->FrameSprite(), Game().PartsPicture, settings);
}

void PaintFrameBackground(DxDraw::DxSprite* frame, DxDraw::DxSurface* parts, const GameSettingsRecord& settings) {
    DxDraw::DxSurface* surface = frame ? frame->GetSurface() : nullptr;
    if (!surface) return;
    surface->Fill(nullptr, 0, 255);
    DxDraw::BlendRecord tint;
    tint.flags = DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource) | DxDraw::ModeColorKey;
    tint.mask = 0xFF000000u | uint32_t{settings.m_byTextRed} << 16 | uint32_t{settings.m_byTextGreen} << 8 |
                settings.m_byTextBlue;
    if (parts) surface->Blt(0, 0, parts, &kFrameBand, nullptr, &tint);
    frame->m_Blend.flags = DxDraw::MakeBlendOp(DxDraw::OpBlend, DxDraw::RuleSource) | DxDraw::ModeSrcTransparent;
    frame->m_Blend.level = settings.m_byTextAlpha;
    frame->SetDirty(DxDraw::DIRTY_WHOLE);
}
