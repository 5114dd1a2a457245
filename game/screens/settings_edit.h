// What the settings dialogs do to the settings, apart from their controls: the trackbar
// rules by scroll code, the colour preview's picture, what confirming the system or sound
// dialog applies (and in which order), the sound dialog's live preview, test sounds and
// the levels a cancel puts back, and the hero names the name dialog stores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

struct GameSettingsRecord;

// A colour byte after a scroll (platform::SB_* codes) of its vertical trackbar (range 0..255, page 16, the top
// meaning 255, so the position is 255 minus the byte): line up +1, line down -1, page up
// +16, page down -16 within 0..255; top 255, bottom 0; the thumb 255 minus position. The
// end of a track and unknown codes keep it.
int ScrollColourByte(int value, int code, int position);
// A volume after a scroll of its horizontal trackbar (0..100, page 10): line up -1, line
// down +1, page up -10, page down +10 within 0..100; top 0, bottom 100; the thumb its
// position. The end of a track and unknown codes keep it.
int ScrollVolume(int value, int code, int position);

// The colour the text window's background is given, as the "Default" button sets it.
constexpr uint8_t kDefaultTextRed = 32, kDefaultTextGreen = 32, kDefaultTextBlue = 240, kDefaultTextAlpha = 160;
// The face chosen when the current one is not in the list or nothing is selected.
inline constexpr char16_t kFallbackFontFace[] = u"ＭＳ 明朝";

// The colour preview: width x height pixels 0x00RRGGBB of the colour (opacity not shown).
std::vector<uint32_t> PreviewPixels(const GameSettingsRecord& settings, int width, int height);

// The system dialog's copy before it opens: GameSettings with the full-screen byte from
// the window's present mode.
GameSettingsRecord SystemSettingsCopy();
// The system dialog confirmed: the window switches mode when full screen changed,
// RF_STOP_SKIP when the stop-at-unread switch changed, the message window repainted when
// the colour changed, RF_RELAYOUT when the face changed (exactly); then the copy becomes
// GameSettings.
void ApplySystemSettings(const GameSettingsRecord& copy);

// Sound dialog. The live level of one trackbar's group from the copy, switches not asked:
// 0 master, 1 music, 2 voice, 3 effects.
enum : int { kVolumeMaster = 0, kVolumeBgm = 1, kVolumeVoice = 2, kVolumeSe = 3 };
void PreviewVolume(int group, const GameSettingsRecord& copy);
// The test effect "INS02" once on effect channel 2 when a looping effect holds channel 1,
// else on channel 1, at the copy's effect level.
void PlayTestEffect(const GameSettingsRecord& copy);
// Cancelled: every live level back to what GameSettings gives (the switches counted, so
// a group that was silent stays silent).
void RestoreSoundLevels();
// Confirmed: each changed switch into GameSettings and applied (voice, music, effects in
// that order), a changed master volume, then each changed volume at its new level (a
// group switched off stays silent); then the copy becomes GameSettings.
void ApplySoundSettings(const GameSettingsRecord& copy);

// The name dialog's edits take this many characters.
constexpr int kHeroNameEditChars = 8;
// Stores both names (each cut to the name field) and returns true; false and nothing
// stored when either is empty.
bool StoreHeroNames(const std::u16string& family, const std::u16string& given);
