// The brand logo (see logo.h). Its sprite is added as the last child of the screen view
// and held by a ViewHolder, so that a ScriptException leaving a wait takes it off the screen.
#include "game/title/logo.h"

#include "app/frame.h"
#include "app/input.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/media/picture.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "game/title/title.h"
#include "lib/combase.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;

namespace {

constexpr int kFullLevel = 255;
constexpr int kLogoStep = 4;
constexpr uint32_t kLogoHoldMs = 5000;

// Levels from 0 up by the step, then 255; a left click jumps to 255.
void FadeLogoIn(DxSprite* logo) {
    for (int level = 0;;) {
        SetBlend(logo, kOpBlendPlain, level);
        WaitFrame();
        if (level == kFullLevel) return;
        if (Pressed(IN_MOUSE_L)) {
            SetBlend(logo, kOpBlendPlain, kFullLevel);
            return;
        }
        level = level + kLogoStep < kFullLevel ? level + kLogoStep : kFullLevel;
    }
}

// Levels from 255 down by the step to 0; a left click ends it at once.
void FadeLogoOut(DxSprite* logo) {
    for (int level = kFullLevel;; level = level > kLogoStep ? level - kLogoStep : 0) {
        SetBlend(logo, kOpBlendPlain, level);
        WaitFrame();
        if (level == 0 || Pressed(IN_MOUSE_L)) return;
    }
}

}  // namespace

void ShowBrandLogo() {
    ComPtr<DxSurface> picture = LoadScreenPicture(u"brand");
    // The title's sheet is large: it decodes while the logo plays, so that the title's
    // first frame comes in time.
    PrefetchScriptImage(Game().Session.ScriptArchive, kTitleSheetName);
    ViewHolder<DxSprite> logo(AddScreenSprite(picture.Get(), nullptr, kOpBlendPlain, 0, 0));
    FadeLogoIn(logo.Get());
    WaitTimeOrInput(kLogoHoldMs, 1);
    FadeLogoOut(logo.Get());
}
