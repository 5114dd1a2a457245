// The ending roll (see ending_roll.h).
#include "game/screens/ending_roll.h"

#include "app/frame.h"
#include "app/settings.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "lib/combase.h"
#include "platform/format.h"
#include "platform/wait_state.h"
#include "sound/sound.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;

namespace {

// Plays numbered pictures on one sprite, moving its blend level a step per frame to fade each one
// in and out around a timed hold, then lowers the music stream in timed steps. PlayEndingRoll runs
// the stages in sequence, and each helper returns only when its own wait loop has finished. The
// sprite and the current picture sit in local holders, so leaving early from a wait still releases
// them.
constexpr int kFullLevel = 255;
constexpr int kRollFadeStep = 16;
constexpr uint32_t kRollHoldMs = 5000, kRollLastHoldMs = 20000;
constexpr int kMusicFadeSteps = 40;
constexpr uint32_t kMusicFadeStepMs = 100;

void SetLevel(DxSprite* sprite, int level) {
    sprite->m_Blend.level = static_cast<int16_t>(level);
    sprite->SetDirty(DxDraw::DIRTY_WHOLE);
}

// Levels 0, 16, ..., 240, then 255; one frame each.
void RollFadeIn(DxSprite* sprite) {
    // The loop ends at 240 because the next value, 256, passes 255; full level is therefore set
    // separately, making 17 frames in all.
    for (int level = 0; level < kFullLevel; level += kRollFadeStep) {
        SetLevel(sprite, level);
        WaitFrame();
    }
    SetLevel(sprite, kFullLevel);
    WaitFrame();
}

// Levels 255, 239, ..., 15, then 0.
void RollFadeOut(DxSprite* sprite) {
    for (int level = kFullLevel; level > 0; level -= kRollFadeStep) {
        SetLevel(sprite, level);
        WaitFrame();
    }
    SetLevel(sprite, 0);
    WaitFrame();
}

// The music falls to silence in forty steps a tenth of a second apart, from its level
// for the music volume (the switch is not asked), and stops.
void FadeOutMusic() {
    const int key = GetChannelKey(kBgmChannel);
    // Any stream state but 1 returns here, before the volume is touched or the channel is stopped.
    if (GetStreamState(key) != 1) return;
    const double start = MusicOrEffectLevel(GameSettings.m_byBgmVolume);
    const double step = start / kMusicFadeSteps;
    double level = start;
    uint32_t timer;
    TimerStart(&timer);
    for (int done = 0; done < kMusicFadeSteps;) {
        WaitFrame();
        if (!TimerElapsed(&timer, kMusicFadeStepMs)) continue;
        // Restarting from now means a late frame costs one step, not several at once, so the fade
        // may last longer than four seconds but does not jump.
        TimerStart(&timer);
        // The level stays fractional and is cut only for the call: from 100 the step is 2.5, so
        // 97.5 is passed as 97.
        level = level > step ? level - step : 0;
        SetStreamVolume(key, VolumeToAttenuation(static_cast<int>(level)));
        ++done;
    }
    StopStreamChannel(kBgmChannel);
}

}  // namespace

void PlayEndingRoll() {
    const int count = Game().Config.EndingPictureCount;
    // Declared before the sprite, so on the way out the sprite is closed before this reference to
    // its surface is dropped.
    ComPtr<DxSurface> picture;
    ViewHolder<DxSprite> sprite(new DxSprite(nullptr, nullptr, kOpBlendPlain));
    SetLevel(sprite.Get(), 0);
    AddToScreen(sprite.Get());
    // Names count from 1. A count of 0 skips the whole loop, the music fade included.
    for (int i = 1; i <= count; ++i) {
        // The sprite lets go of the old surface before the assignment below releases it.
        sprite->SetSurface(nullptr);
        picture = LoadScreenPicture(platform::FormatString(u"ed%02d", i).c_str());
        sprite->SetSurface(picture.Get());
        sprite->SetFrame(nullptr);
        RollFadeIn(sprite.Get());
        {
            platform::WaitStateScope hold(platform::WaitState::Of(platform::WaitKind::Ending));
            WaitTimeOrInput(i == count ? kRollLastHoldMs : kRollHoldMs, 1);
        }
        RollFadeOut(sprite.Get());
        if (i == count) FadeOutMusic();
    }
}
