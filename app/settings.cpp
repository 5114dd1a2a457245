// Reading follows the old private-profile habits of the game: a key that is missing or
// empty gives its default text, and numbers are the leading decimal digits of the value
// (blanks and a sign allowed first, anything after ignored), so "50%" reads as 50.
#include "app/settings.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/speed.h"
#include "lib/misc.h"
#include "platform/format.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

const char16_t kSection[] = u"velm";
const char16_t kDefaultFace[] = u"ＭＳ 明朝";
// The text a key yields is what fits a 256-unit read buffer.
constexpr size_t kValueUnits = 255;
constexpr uint8_t kDefaultColor[4] = {64, 64, 240, 160};

// Cuts text to at most units, never between the two halves of a surrogate pair.
std::u16string CutAtCharacter(const std::u16string& text, size_t units) {
    return text.substr(0, platform::CutAtCharacter(text.data(), text.size(), units));
}

// The value of key as the game sees it: the default when missing or empty, cut at a NUL
// and to the read buffer.
std::u16string ReadValue(const platform::IniFile& ini, const char16_t* key, const char16_t* fallback) {
    std::u16string value;
    if (!ini.Get(kSection, key, &value)) return fallback;
    value = CutAtCharacter(value.substr(0, value.find(u'\0')), kValueUnits);
    return value.empty() ? std::u16string(fallback) : value;
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Reads an optionally signed decimal number at text[*pos], moving *pos past it; values
// beyond int are held at its limits. False (pos unchanged) when no digit follows.
bool ScanInt(const std::u16string& text, size_t* pos, int* out) {
    size_t i = *pos;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return false;
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value <= INT_MAX) value = value * 10 + (text[i] - u'0');
    value = negative ? -value : value;
    *out = static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
    *pos = i;
    return true;
}

int LeadingInt(const std::u16string& text) {
    size_t pos = 0;
    int value = 0;
    return ScanInt(text, &pos, &value) ? value : 0;
}

// Byte members: the number stored as a byte; a negative value becomes `negative` when
// that is not -1, and values above max become max.
struct ByteKey {
    const char16_t* key;
    const char16_t* fallback;
    uint8_t GameSettingsRecord::*member;
    int negative;
    int max;
};

const ByteKey kFlagKeys[] = {
    {u"DisplaySpeed", u"0", &GameSettingsRecord::m_bFastGraphics, -1, INT_MAX},
    {u"TextSkip1", u"1", &GameSettingsRecord::m_bStopSkipAtUnread, -1, INT_MAX},
    {u"TextSkip2", u"1", &GameSettingsRecord::m_bCancelAtChoice, -1, INT_MAX},
};

const ByteKey kSoundKeys[] = {
    {u"EnableVoice", u"1", &GameSettingsRecord::m_bVoiceOn, 0, INT_MAX},
    {u"EnableBgm", u"1", &GameSettingsRecord::m_bBgmOn, 0, INT_MAX},
    {u"EnableSe", u"1", &GameSettingsRecord::m_bSeOn, 0, INT_MAX},
    {u"MainVolume", u"50", &GameSettingsRecord::m_byMasterVolume, 0, 100},
    {u"BgmVolume", u"50", &GameSettingsRecord::m_byBgmVolume, 0, 100},
    {u"VoiceVolume", u"50", &GameSettingsRecord::m_byVoiceVolume, 0, 100},
    {u"SeVolume", u"50", &GameSettingsRecord::m_bySeVolume, 0, 100},
};

// Int settings: a negative value gives the default, values above max become max.
struct IntKey {
    const char16_t* key;
    int fallback;
    int* target;
    int max;
};

const IntKey kIntKeys[] = {
    {u"SkipFrame", 1, &SkipFrame, INT_MAX},   {u"RefreshRate", 0, &RefreshRate, INT_MAX},
    {u"SoundFreq", 0, &SoundFreq, INT_MAX},   {u"SoundPriority", 0, &SoundPriority, INT_MAX},
    {u"StreamSize", 4, &StreamSize, INT_MAX}, {u"MessageWait", 2, &MessageWait, 3},
    {u"MessageSkip", 3, &MessageSkip, 4},
};

void ReadByte(const platform::IniFile& ini, const ByteKey& k) {
    int n = LeadingInt(ReadValue(ini, k.key, k.fallback));
    if (n < 0 && k.negative >= 0) n = k.negative;
    if (n > k.max) n = k.max;
    GameSettings.*k.member = static_cast<uint8_t>(n);
}

void ReadInt(const platform::IniFile& ini, const IntKey& k) {
    std::u16string fallback = platform::FormatString(u"%d", k.fallback);
    int n = LeadingInt(ReadValue(ini, k.key, fallback.c_str()));
    *k.target = n < 0 ? k.fallback : n > k.max ? k.max : n;
}

// "%d,%d,%d,%d": each number after the first must follow a comma directly; the numbers
// read up to the first mismatch replace the default components (held to 0..255), the
// rest keep theirs.
void ReadBaseColor(const platform::IniFile& ini) {
    std::u16string text = ReadValue(ini, u"BaseColor", u"64,64,240,160");
    uint8_t* parts[4] = {&GameSettings.m_byTextRed, &GameSettings.m_byTextGreen, &GameSettings.m_byTextBlue,
                         &GameSettings.m_byTextAlpha};
    for (int i = 0; i < 4; ++i) *parts[i] = kDefaultColor[i];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && (pos >= text.size() || text[pos++] != u',')) break;
        int n = 0;
        if (!ScanInt(text, &pos, &n)) break;
        *parts[i] = static_cast<uint8_t>(std::clamp(n, 0, 255));
    }
}

std::u16string Number(int n) { return platform::FormatString(u"%d", n); }

void Debug(const std::string& text) { DebugPrint(u"%s\n", platform::Utf8ToUtf16(text).c_str()); }

}  // namespace

GameSettingsRecord GameSettings;
int SkipFrame, RefreshRate, SoundFreq, SoundPriority, StreamSize, MessageWait, MessageSkip;
int SoundSwitch = 1;
int EndedWindowed = 1;

void SetFontFace(GameSettingsRecord* settings, const char16_t* face) {
    std::u16string cut = CutAtCharacter(face ? face : u"", std::size(settings->m_szFontFace) - 1);
    std::memset(settings->m_szFontFace, 0, sizeof(settings->m_szFontFace));
    std::memcpy(settings->m_szFontFace, cut.data(), cut.size() * sizeof(char16_t));
}

void ResetSettings() {
    ReadSettings("");
    SoundSwitch = 1;
    EndedWindowed = 1;
}

std::u16string ReadSettings(const std::string& iniPath) {
    platform::IniFile ini;
    std::string error;
    if (!iniPath.empty() && ini.Load(iniPath, &error) == platform::IniFile::LoadResult::Failed)
        Debug("settings: " + error + "; the defaults are used");

    GameSettings.m_bFullScreen = ReadValue(ini, u"FullScreen", u"2") == u"1" ? 1 : 0;
    for (const ByteKey& k : kFlagKeys) ReadByte(ini, k);
    ReadBaseColor(ini);
    SetFontFace(&GameSettings, ReadValue(ini, u"FontName", kDefaultFace).c_str());
    for (const ByteKey& k : kSoundKeys) ReadByte(ini, k);
    for (const IntKey& k : kIntKeys) ReadInt(ini, k);
    // Set now, not only when the window is set up, so that a start that fails earlier
    // writes the indexes read back unchanged.
    SetMessageSpeed(MessageWait);
    SetAutoWait(MessageSkip);
    return ReadValue(ini, u"Options", u"");
}

bool WriteSettings(const std::string& iniPath) {
    platform::IniFile ini;
    std::string error;
    if (ini.Load(iniPath, &error) == platform::IniFile::LoadResult::Failed) {
        Debug("settings: " + error + "; the file is left as it is");
        return false;
    }
    const GameSettingsRecord& s = GameSettings;
    ini.Set(kSection, u"FullScreen", EndedWindowed ? u"0" : u"1");
    for (const ByteKey& k : kFlagKeys) ini.Set(kSection, k.key, s.*k.member ? u"1" : u"0");
    ini.Set(kSection, u"BaseColor",
            platform::FormatString(u"%d,%d,%d,%d", s.m_byTextRed, s.m_byTextGreen, s.m_byTextBlue, s.m_byTextAlpha));
    ini.Set(kSection, u"FontName", platform::FormatString(u"%s", s.m_szFontFace));
    for (const ByteKey& k : kSoundKeys) ini.Set(kSection, k.key, Number(s.*k.member));
    for (const IntKey& k : kIntKeys) {
        int value = k.target == &MessageWait   ? GetMessageSpeedIndex()
                    : k.target == &MessageSkip ? GetAutoWaitIndex()
                                               : *k.target;
        ini.Set(kSection, k.key, Number(value));
    }
    if (ini.Save(iniPath, &error)) return true;
    Debug("settings: " + error);
    return false;
}
