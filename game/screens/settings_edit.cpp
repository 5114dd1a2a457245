// The settings dialogs' effects on the settings (see settings_edit.h).
#include "game/screens/settings_edit.h"

#include <algorithm>
#include <cstring>

#include "app/frame.h"
#include "app/settings.h"
#include "app/winapp.h"
#include "game/media/game_sound.h"
#include "game/state/game_state.h"
#include "game/window/text_background.h"
#include "platform/window.h"
#include "sound/sound.h"

namespace {

// One trackbar's rules: the step of a line and a page (signed: which way "up" moves the
// value), the values of top and bottom, and how the thumb's position maps to the value.
struct TrackbarRule {
    int low, high;
    int line, page;
    int top, bottom;
    bool inverted;  // value = high - position
};

constexpr TrackbarRule kColourRule = {0, 255, +1, +16, 255, 0, true};
constexpr TrackbarRule kVolumeRule = {0, 100, -1, -10, 0, 100, false};

// Works out the value only; moving the thumb is left to the caller. With the colour rule a page up
// from 250 gives 266, clamped to 255, and a thumb at 55 gives 255 - 55 = 200; with the volume rule
// a page up from 5 gives -5, clamped to 0.
int Scroll(const TrackbarRule& r, int value, int code, int position) {
    auto keep = [&](int v) { return std::clamp(v, r.low, r.high); };
    switch (code) {
    case platform::SB_LINEUP: return keep(value + r.line);
    case platform::SB_LINEDOWN: return keep(value - r.line);
    case platform::SB_PAGEUP: return keep(value + r.page);
    case platform::SB_PAGEDOWN: return keep(value - r.page);
    case platform::SB_TOP: return r.top;
    case platform::SB_BOTTOM: return r.bottom;
    case platform::SB_THUMBPOSITION:
    case platform::SB_THUMBTRACK: return keep(r.inverted ? r.high - position : position);
    default: return value;
    }
}

void SetChannelLevel(int channel, int level) { SetStreamVolume(GetChannelKey(channel), VolumeToAttenuation(level)); }

// Brings 0..100 to 0..255 before the conversion to attenuation: 50 gives 12750 / 100 = 127.
// Multiplying first matters, as 50 / 100 in integers would be 0.
void SetMasterLevel(int masterVolume) { SetMasterVolume(VolumeToAttenuation(masterVolume * 255 / 100)); }

void SetSeChannelsLevel(int level) {
    SetChannelLevel(kSe1Channel, level);
    SetChannelLevel(kSe2Channel, level);
}

void SendToWindow(int command) {
    if (FrameWindow) FrameWindow->SendMessage(platform::WM_COMMAND, static_cast<uintptr_t>(command), 0);
}

bool SameColour(const GameSettingsRecord& a, const GameSettingsRecord& b) {
    return a.m_byTextRed == b.m_byTextRed && a.m_byTextGreen == b.m_byTextGreen && a.m_byTextBlue == b.m_byTextBlue &&
           a.m_byTextAlpha == b.m_byTextAlpha;
}

}  // namespace

int ScrollColourByte(int value, int code, int position) { return Scroll(kColourRule, value, code, position); }

int ScrollVolume(int value, int code, int position) { return Scroll(kVolumeRule, value, code, position); }

std::vector<uint32_t> PreviewPixels(const GameSettingsRecord& s, int width, int height) {
    // Red goes highest: 32, 32, 240 gives 0x002020F0. A negative width or height counts as 0 and
    // gives an empty picture.
    const uint32_t colour =
        static_cast<uint32_t>(s.m_byTextRed) << 16 | static_cast<uint32_t>(s.m_byTextGreen) << 8 | s.m_byTextBlue;
    return std::vector<uint32_t>(static_cast<size_t>(std::max(0, width) * std::max(0, height)), colour);
}

GameSettingsRecord SystemSettingsCopy() {
    // This writes GameSettings itself, not just the copy. ApplySystemSettings then compares the
    // dialog's choice with the mode the window is really in; a stale byte would make it toggle
    // wrongly or not at all. Without a window the stored byte stands.
    if (FrameWindow) GameSettings.m_bFullScreen = FrameWindow->IsFullScreen() ? 1 : 0;
    return GameSettings;
}

void ApplySystemSettings(const GameSettingsRecord& copy) {
    // A reference, not a copy: each comparison needs the old settings, so the assignment must stay
    // last. Moved up, it would make copy and now equal and nothing below would be applied.
    const GameSettingsRecord& now = GameSettings;
    if (copy.m_bFullScreen != now.m_bFullScreen) SendToWindow(ID_TOGGLE_SCREEN);
    if (copy.m_bStopSkipAtUnread != now.m_bStopSkipAtUnread) Game().Modes.RedrawFlags |= RF_STOP_SKIP;
    if (!SameColour(copy, now)) ApplyTextBackground(copy);
    // Making one side a string compares the characters, so faces differing only in case count as
    // changed.
    if (std::u16string(copy.m_szFontFace) != now.m_szFontFace) Game().Modes.RedrawFlags |= RF_RELAYOUT;
    GameSettings = copy;
}

void PreviewVolume(int group, const GameSettingsRecord& copy) {
    switch (group) {
    case kVolumeMaster: SetMasterLevel(copy.m_byMasterVolume); break;
    case kVolumeBgm: SetChannelLevel(kBgmChannel, MusicOrEffectLevel(copy.m_byBgmVolume)); break;
    case kVolumeVoice: SetChannelLevel(kVoiceChannel, VoiceVolumeLevel(copy.m_byVoiceVolume)); break;
    case kVolumeSe: SetSeChannelsLevel(MusicOrEffectLevel(copy.m_bySeVolume)); break;
    default: break;
    }
}

void PlayTestEffect(const GameSettingsRecord& copy) {
    // Only SE_LOOP moves the test to channel 2; with SE_ONCE it stays on channel 1 and cuts off
    // what plays there.
    const int channel = Game().SceneBlocks[SceneSe1].kind == SE_LOOP ? kSe2Channel : kSe1Channel;
    StopStreamChannel(channel);
    PlaySe(channel, u"INS02", 0);
    SetChannelLevel(channel, SeLevel(copy));
}

void RestoreSoundLevels() {
    SetMasterLevel(GameSettings.m_byMasterVolume);
    SetChannelLevel(kBgmChannel, BgmLevel(GameSettings));
    SetChannelLevel(kVoiceChannel, VoiceLevel(GameSettings));
    SetSeChannelsLevel(SeLevel(GameSettings));
}

void ApplySoundSettings(const GameSettingsRecord& copy) {
    GameSettingsRecord& now = GameSettings;
    struct Switch {
        uint8_t GameSettingsRecord::*member;
        void (*apply)(int on);
    };
    constexpr Switch kSwitches[] = {{&GameSettingsRecord::m_bVoiceOn, ApplyVoiceSwitch},
                                    {&GameSettingsRecord::m_bBgmOn, ApplyBgmSwitch},
                                    {&GameSettingsRecord::m_bSeOn, ApplySeSwitch}};
    for (const Switch& s : kSwitches) {
        if (copy.*s.member == now.*s.member) continue;
        // Stored before the call, so GameSettings already holds the new switch when its function
        // runs, while the volumes there are still the old ones.
        now.*s.member = copy.*s.member;
        s.apply(now.*s.member);
    }
    // The volumes follow the switches so that the copy has the last word: with voice switched on
    // and its volume moved from 50 to 80, the switch runs while GameSettings still says 50, and
    // the voice line below sets the level for 80.
    if (copy.m_byMasterVolume != now.m_byMasterVolume) SetMasterLevel(copy.m_byMasterVolume);
    if (copy.m_byBgmVolume != now.m_byBgmVolume) SetChannelLevel(kBgmChannel, BgmLevel(copy));
    if (copy.m_byVoiceVolume != now.m_byVoiceVolume) SetChannelLevel(kVoiceChannel, VoiceLevel(copy));
    if (copy.m_bySeVolume != now.m_bySeVolume) SetSeChannelsLevel(SeLevel(copy));
    now = copy;
}

bool StoreHeroNames(const std::u16string& family, const std::u16string& given) {
    // Both names are checked before either is stored, so a refusal never leaves one new name
    // beside an old one.
    if (family.empty() || given.empty()) return false;
    SetHeroName(Game().SystemData.HeroFamilyName, family.c_str());
    SetHeroName(Game().SystemData.HeroGivenName, given.c_str());
    return true;
}
