// Transitions of the scene (see transition.h).
#include "game/story/transition.h"

#include "app/frame.h"
#include "app/settings.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/state/game_state.h"

using DxDraw::BlendRecord;
using DxDraw::DxSprite;

namespace {

// Moves pictures from the staging surface ScenePicture to the shown surface of BackgroundSprite. A
// fade raises an overlay sprite over the shown picture or lowers the background itself, one
// WaitFrame per level, and ShowScenePicture then makes the staging picture the shown one.
// PendingTransition links the calls: solid cuts and fades add PT_FROM_SOLID, which
// ApplyPendingTransition reads for its step and clears when done.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr int kFullLevel = 255;
const uint32_t kOpCopy = DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource);
const uint32_t kOpBlend = DxDraw::MakeBlendOp(DxDraw::OpBlend, DxDraw::RuleSource);

void MarkDirty(DxSprite* sprite) { sprite->SetDirty(DxDraw::DIRTY_WHOLE); }

// The staging picture copied into the shown one, which draws as a plain copy again.
void ShowScenePicture(bool show) {
    GameState& game = Game();
    DxSprite* background = game.Scene.BackgroundSprite;
    background->GetSurface()->Blt(0, 0, game.Scene.ScenePicture, nullptr, nullptr, nullptr);
    // FadeToBlack leaves the sprite blending at level 0; without the return to plain copy the new
    // picture would stay invisible.
    background->m_Blend.flags = kOpCopy;
    if (show) background->Show();
    MarkDirty(background);
}

// A sprite over the staging picture above the shown one in layer 0, closed on every way out.
ViewHolder<DxSprite> AddOverlaySprite() {
    ViewHolder<DxSprite> sprite(new DxSprite(Game().Scene.ScenePicture, nullptr, 0));
    Game().Scene.SceneLayers[0]->AddChild(sprite.Get());
    sprite->m_Blend.flags = kOpBlend;
    return sprite;
}

// Levels 0, step, 2 step, ... below 255, then 255; one frame each.
void FadeIn(DxSprite* sprite, int step) {
    for (int level = 0;; level += step) {
        sprite->m_Blend.level = static_cast<int16_t>(level < kFullLevel ? level : kFullLevel);
        MarkDirty(sprite);
        WaitFrame();
        if (level >= kFullLevel) return;
        // Makes the last step land on 255. With step 16, 240 + 16 would pass it, so level becomes
        // 239 and the loop's increment gives 255.
        if (level + step > kFullLevel) level = kFullLevel - step;
    }
}

}  // namespace

bool InstantTransitions() { return GameSettings.m_bFastGraphics == 1 || Game().Modes.SkipMode != SKIP_OFF; }

void CutToSolid(uint32_t colour) {
    GameState& game = Game();
    game.Scene.ScenePicture->Fill(nullptr, colour, kFullLevel);
    ShowScenePicture(false);
    WaitFrame();
    game.Modes.PendingTransition |= PT_FROM_SOLID;
}

void ApplyPendingTransition() {
    GameState& game = Game();
    // PT_FROM_SOLID without a new picture stays set for a later call.
    if (!(game.Modes.PendingTransition & PT_NEW_PICTURE)) return;
    if (InstantTransitions()) {
        ShowScenePicture(true);
        WaitFrame();
        game.Modes.PendingTransition = 0;
        return;
    }
    const int step = (game.Modes.PendingTransition & PT_FROM_SOLID) ? kFadeStepFromSolid : kFadeStepPicture;
    bool interrupted = false;
    ScriptException remembered{};
    {
        ViewHolder<DxSprite> overlay = AddOverlaySprite();
        try {
            FadeIn(overlay.Get(), step);
        } catch (const ScriptException& e) {
            interrupted = true;
            remembered = e;
        }
        ShowScenePicture(true);
    }
    // Thrown only after the picture is copied and the overlay closed, and before the flags are
    // cleared, so they stay as they were.
    if (interrupted) throw remembered;
    WaitFrame();
    game.Modes.PendingTransition = 0;
}

void FadeToBlack() {
    GameState& game = Game();
    game.Modes.PendingTransition |= PT_FROM_SOLID;
    DxSprite* background = game.Scene.BackgroundSprite;
    background->m_Blend.flags = kOpBlend;
    // Runs 255, 253, ..., 3, 1, 0: 128 odd levels and the final 0 make 129 frames. The test
    // against 2 keeps the level from going below 0.
    for (int level = kFullLevel;; level = level > 2 ? level - 2 : 0) {
        background->m_Blend.level = static_cast<int16_t>(level);
        MarkDirty(background);
        WaitFrame();
        if (level == 0) break;
    }
    // The staging picture must be black before ShowScenePicture, which would otherwise bring the
    // old picture back at full strength.
    game.Scene.ScenePicture->Fill(nullptr, kBlack, kFullLevel);
    ShowScenePicture(false);
    WaitFrame();
}

void FadeToWhite() {
    GameState& game = Game();
    game.Modes.PendingTransition |= PT_FROM_SOLID;
    game.Scene.ScenePicture->Fill(nullptr, kWhite, kFullLevel);
    {
        ViewHolder<DxSprite> overlay = AddOverlaySprite();
        FadeIn(overlay.Get(), kFadeStepFromSolid);
    }
    ShowScenePicture(false);
    WaitFrame();
}
