// The message window's painted frame (see text_background.h).
#include "game/window/text_background.h"

#include "app/settings.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/state/game_state.h"
#include "game/window/mess_window.h"
#include "game/window/scene_window.h"

namespace {

// 800 x 200, the size of the story window's frame; row 40 of the parts picture lands on row 0 of
// the frame.
constexpr RECT kFrameBand = {0, 40, 800, 240};

}  // namespace

void ApplyTextBackground(const GameSettingsRecord& settings) {
    if (ISceneWindow* window = Game().Scene.GameMessageWindow)
        PaintFrameBackground(window->FrameSprite(), Game().Session.PartsPicture, settings);
}

void PaintFrameBackground(DxDraw::DxSprite* frame, DxDraw::DxSurface* parts, const GameSettingsRecord& settings) {
    DxDraw::DxSurface* surface = frame ? frame->GetSurface() : nullptr;
    if (!surface) return;
    // Clears the previous tint, so a repaint starts from black; with null parts this is all that
    // gets painted.
    surface->Fill(nullptr, 0, 255);
    DxDraw::BlendRecord tint;
    tint.flags = DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource) | DxDraw::ModeColorKey;
    // Red 0x20, green 0x40, blue 0x80 give 0xFF204080; the top byte 0xFF leaves the source's alpha
    // bits unmasked.
    tint.mask = 0xFF000000u | uint32_t{settings.m_byTextRed} << 16 | uint32_t{settings.m_byTextGreen} << 8 |
                settings.m_byTextBlue;
    if (parts) surface->Blt(0, 0, parts, &kFrameBand, nullptr, &tint);
    frame->m_Blend.flags = DxDraw::MakeBlendOp(DxDraw::OpBlend, DxDraw::RuleSource) | DxDraw::ModeSrcTransparent;
    // Set this before an opening fade is made: CreateOpen takes the level as the fade's end, and
    // each fade step overwrites it.
    frame->m_Blend.level = settings.m_byTextAlpha;
    frame->SetDirty(DxDraw::DIRTY_WHOLE);
}

void PaintTextBackground(MessageWindow* window, const GameSettingsRecord& settings) {
    PaintFrameBackground(window->m_pFrame, window->GetPartsPicture(), settings);
}
