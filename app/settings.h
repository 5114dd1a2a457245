// The player's settings: the GameSettings record and the separate settings values, read
// from section "velm" of the ini file at start and written back, every key, at the end.
// The settings dialogs edit copies of GameSettings; the window, sound and frame step
// read the values.
#pragma once

#include <cstdint>
#include <string>

// One process-wide record; the dialogs copy it whole.
struct GameSettingsRecord {
    uint8_t m_bFullScreen;        // "FullScreen": start in full screen
    uint8_t m_bFastGraphics;      // "DisplaySpeed": picture transitions are instant
    uint8_t m_bStopSkipAtUnread;  // "TextSkip1": skipping stops at text not read before
    uint8_t m_bCancelAtChoice;    // "TextSkip2": skip and auto mode end at a choice
    // "BaseColor": colour and opacity of the message window's background.
    uint8_t m_byTextRed, m_byTextGreen, m_byTextBlue, m_byTextAlpha;
    char16_t m_szFontFace[32];              // "FontName": face of the message font, NUL-terminated
    uint8_t m_bVoiceOn, m_bBgmOn, m_bSeOn;  // "EnableVoice", "EnableBgm", "EnableSe"
    // "MainVolume", "BgmVolume", "VoiceVolume", "SeVolume": percent, 0..100.
    uint8_t m_byMasterVolume, m_byBgmVolume, m_byVoiceVolume, m_bySeVolume;
};

extern GameSettingsRecord GameSettings;

// The other settings, each named after its ini key.
extern int SkipFrame;      // draw every n-th frame (1, 2, 4, 8, 16), 0 = automatic
extern int RefreshRate;    // full-screen refresh rate asked for, 0 = any
extern int SoundFreq;      // 0: 44100 Hz, 1: 22050 Hz, 2: 11025 Hz (others: 44100)
extern int SoundPriority;  // above 0: the sound thread runs at high priority
extern int StreamSize;     // stream buffer segment in eighths of a second
extern int MessageWait;    // message speed index 0..3 as read (SetMessageSpeed)
extern int MessageSkip;    // auto wait index 0..4 as read (SetAutoWait)
// Not in the ini file: 0 after "-S" (sound is not started), else 1.
extern int SoundSwitch;
// 1 at start; the display's windowed flag at its end, written back as "FullScreen".
extern int EndedWindowed;

// The font face that fits the record: cut to 31 units, never inside a surrogate pair.
void SetFontFace(GameSettingsRecord* settings, const char16_t* face);

// Every setting at its default, as a missing ini file gives it; SoundSwitch and
// EndedWindowed 1.
void ResetSettings();

// Reads every key of section "velm" of the ini file (UTF-8 path): a missing file or key
// gives the default, out-of-range numbers are brought into range, and the message speed
// and auto wait tables are set from the indexes. Returns the "Options" value (at most
// 255 units), empty when there is none.
std::u16string ReadSettings(const std::string& iniPath);

// Writes every setting back in its fixed order ("Options" is never written), keeping
// whatever else the file holds; the file is replaced once, atomically. False when the
// file cannot be written (the old one stays, the reason goes to the debug output) or
// exists but cannot be read (it is then left alone).
bool WriteSettings(const std::string& iniPath);
