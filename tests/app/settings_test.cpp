/*
 * Checks the ini file in both directions: which value each key's text gives, what is written back,
 * and what becomes of a file the player has edited. Tests write a file, call ResetSettings and
 * ReadSettings, and look at the globals; the reset matters because the globals outlive a test and
 * old values would hide a key that was not read. The write tests then compare the file's text,
 * with its key order and line ends. The last test covers the tables that turn the stored speed and
 * wait indexes into milliseconds and back.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/speed.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tests/test_files.h"

namespace {

// The exact text of a new file, so order and line ends count too. MessageWait and MessageSkip hold
// table indexes: 2 stands for a speed of 200 and 3 for a wait of 600.
const char kDefaultFile[] =
    "[velm]\n"
    "FullScreen=0\n"
    "DisplaySpeed=0\n"
    "TextSkip1=1\n"
    "TextSkip2=1\n"
    "BaseColor=64,64,240,160\n"
    "FontName=ＭＳ 明朝\n"
    "EnableVoice=1\n"
    "EnableBgm=1\n"
    "EnableSe=1\n"
    "MainVolume=50\n"
    "BgmVolume=50\n"
    "VoiceVolume=50\n"
    "SeVolume=50\n"
    "SkipFrame=1\n"
    "RefreshRate=0\n"
    "SoundFreq=0\n"
    "SoundPriority=0\n"
    "StreamSize=4\n"
    "MessageWait=2\n"
    "MessageSkip=3\n";

struct Snapshot {
    GameSettingsRecord settings;
    int ints[7];
    int speed, wait;
};

Snapshot Take() {
    return Snapshot{GameSettings,
                    {SkipFrame, RefreshRate, SoundFreq, SoundPriority, StreamSize, MessageWait, MessageSkip},
                    MessageSpeed,
                    AutoWaitMs};
}

// Compares raw bytes, so the whole settings record counts and not just the fields named in these
// tests.
bool Same(const Snapshot& a, const Snapshot& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST(Settings, FirstExitWritesEveryDefaultAndTheNextStartReadsThem) {
    TempFolder folder("settings_first");
    std::string ini = folder / "velm.ini";
    // Fills the record with junk first, so that a field without a default would show up in the
    // written file.
    std::memset(&GameSettings, 0xAB, sizeof(GameSettings));
    ResetSettings();
    EXPECT_EQ(ReadSettings(ini), u"");
    Snapshot first = Take();
    EXPECT_EQ(std::u16string(GameSettings.m_szFontFace), u"ＭＳ 明朝");
    EXPECT_EQ(MessageSpeed, 200);
    EXPECT_EQ(AutoWaitMs, 600);
    ASSERT_TRUE(WriteSettings(ini));
    EXPECT_EQ(ReadText(ini), kDefaultFile);

    ResetSettings();
    ReadSettings(ini);
    EXPECT_TRUE(Same(Take(), first));
}

TEST(Settings, ChangedValuesComeBackOnTheNextStart) {
    TempFolder folder("settings_changed");
    std::string ini = folder / "velm.ini";
    ResetSettings();
    ReadSettings(ini);
    GameSettings.m_bFastGraphics = 7;  // any non-zero byte is written as 1
    GameSettings.m_byTextAlpha = 3;
    GameSettings.m_byBgmVolume = 0;
    SetFontFace(&GameSettings, u"IPAGothic");
    // The FullScreen key is written from how the game ended: not windowed gives 1, whatever the
    // start had read.
    EndedWindowed = 0;
    SkipFrame = 0;
    SetMessageSpeed(3);
    SetAutoWait(0);
    ASSERT_TRUE(WriteSettings(ini));

    // Back to defaults, so the values checked below can only come from the file.
    ResetSettings();
    ReadSettings(ini);
    EXPECT_EQ(GameSettings.m_bFullScreen, 1);
    EXPECT_EQ(GameSettings.m_bFastGraphics, 1);
    EXPECT_EQ(GameSettings.m_byTextAlpha, 3);
    EXPECT_EQ(GameSettings.m_byBgmVolume, 0);
    EXPECT_EQ(std::u16string(GameSettings.m_szFontFace), u"IPAGothic");
    EXPECT_EQ(SkipFrame, 0);
    EXPECT_EQ(MessageSpeed, 400);
    EXPECT_EQ(AutoWaitMs, 0);
}

// What one key's text reads as.
TEST(Settings, ValueRules) {
    // The rules differ by key. FullScreen is on only for the text 1, blanks aside, so 01 and 2 are
    // off, while DisplaySpeed reads a number and takes 1x as on. Volumes are held to 0..100. A
    // negative SkipFrame or StreamSize gives the default, but an index too high takes the last
    // table entry, so MessageWait=9 gives 400.
    struct Case {
        const char* line;
        // A plain function pointer is enough because the lambdas capture nothing.
        int (*get)();
        int expected;
    } cases[] = {
        {"FullScreen=1", [] { return int(GameSettings.m_bFullScreen); }, 1},
        {"FullScreen= 1 ", [] { return int(GameSettings.m_bFullScreen); }, 1},
        {"FullScreen=01", [] { return int(GameSettings.m_bFullScreen); }, 0},
        {"FullScreen=2", [] { return int(GameSettings.m_bFullScreen); }, 0},
        {"FullScreen=", [] { return int(GameSettings.m_bFullScreen); }, 0},
        {"DisplaySpeed=1x", [] { return int(GameSettings.m_bFastGraphics); }, 1},
        {"DisplaySpeed=257", [] { return int(GameSettings.m_bFastGraphics); }, 1},
        {"TextSkip1=", [] { return int(GameSettings.m_bStopSkipAtUnread); }, 1},
        {"TextSkip2=0", [] { return int(GameSettings.m_bCancelAtChoice); }, 0},
        {"EnableVoice=-1", [] { return int(GameSettings.m_bVoiceOn); }, 0},
        {"EnableSe=", [] { return int(GameSettings.m_bSeOn); }, 1},
        {"MainVolume=-5", [] { return int(GameSettings.m_byMasterVolume); }, 0},
        {"MainVolume=150", [] { return int(GameSettings.m_byMasterVolume); }, 100},
        {"SeVolume=75%", [] { return int(GameSettings.m_bySeVolume); }, 75},
        {"VoiceVolume=abc", [] { return int(GameSettings.m_byVoiceVolume); }, 0},
        {"BgmVolume=\"30\"", [] { return int(GameSettings.m_byBgmVolume); }, 30},
        {"SkipFrame=-1", [] { return SkipFrame; }, 1},
        {"SkipFrame=16", [] { return SkipFrame; }, 16},
        {"SoundFreq=7", [] { return SoundFreq; }, 7},
        {"SoundPriority=99999999999", [] { return SoundPriority; }, 2147483647},
        {"RefreshRate=-60", [] { return RefreshRate; }, 0},
        {"StreamSize=-3", [] { return StreamSize; }, 4},
        {"MessageWait=-1", [] { return MessageSpeed; }, 200},
        {"MessageWait=9", [] { return MessageSpeed; }, 400},
        {"MessageWait=0", [] { return MessageSpeed; }, 0},
        {"MessageSkip=7", [] { return AutoWaitMs; }, 1000},
        {"MessageSkip=1", [] { return AutoWaitMs; }, 1},
        {"MessageSkip=", [] { return AutoWaitMs; }, 600},
    };
    TempFolder folder("settings_rules");
    std::string ini = folder / "velm.ini";
    for (const Case& c : cases) {
        WriteText(ini, std::string("[velm]\n") + c.line + "\n");
        ResetSettings();
        ReadSettings(ini);
        EXPECT_EQ(c.get(), c.expected) << c.line;
    }
}

TEST(Settings, BaseColorAndFontNameEdges) {
    // Components are read from the left and reading stops at the first that does not fit: in "1
    // ,2,3,4" the blank before the comma ends it after red, and the other three keep 64, 240, 160.
    struct Case {
        const char* value;
        uint8_t rgba[4];
    } colors[] = {
        {"1,2,3,4", {1, 2, 3, 4}},       {" 1, 2, 3, 4", {1, 2, 3, 4}},
        {"1,2", {1, 2, 240, 160}},                                        // the missing components keep their defaults
        {"1 ,2,3,4", {1, 64, 240, 160}}, {"300,-1,0,0", {255, 0, 0, 0}},  // held to 0..255, not wrapped
        {"999,-1", {255, 0, 240, 160}},  {"x", {64, 64, 240, 160}},
    };
    TempFolder folder("settings_color");
    std::string ini = folder / "velm.ini";
    for (const Case& c : colors) {
        WriteText(ini, std::string("[velm]\nBaseColor=") + c.value + "\n");
        ResetSettings();
        ReadSettings(ini);
        const uint8_t got[4] = {GameSettings.m_byTextRed, GameSettings.m_byTextGreen, GameSettings.m_byTextBlue,
                                GameSettings.m_byTextAlpha};
        EXPECT_EQ(std::memcmp(got, c.rgba, 4), 0) << c.value;
    }

    // At most 31 units are kept, and an empty name gives the default font. In the third case 30
    // letters and a two-unit character make 32, so the pair goes and 30 remain.
    struct FontCase {
        std::u16string value, expected;
    } fonts[] = {
        {u"", u"ＭＳ 明朝"},
        {std::u16string(40, u'あ'), std::u16string(31, u'あ')},
        // A pair that would straddle the 31st unit is left out whole.
        {std::u16string(30, u'a') + u"\U0002000B" + u"b", std::u16string(30, u'a')},
    };
    for (const FontCase& f : fonts) {
        WriteText(ini, "[velm]\nFontName=" + platform::Utf16ToUtf8(f.value) + "\n");
        ResetSettings();
        ReadSettings(ini);
        EXPECT_EQ(std::u16string(GameSettings.m_szFontFace), f.expected);
    }
}

TEST(Settings, EditedFileSurvivesTheWriteBack) {
    TempFolder folder("settings_edited");
    std::string ini = folder / "velm.ini";
    // Section and key names are found in any case and keep their spelling, and CRLF line ends
    // stay. Known values are rewritten without blanks or quotes, so "  MainVolume =  80   "
    // becomes "MainVolume=80"; lines the settings do not know stay as they are.
    WriteText(ini,
              "; my settings\r\n"
              "[Display]\r\n"
              "Gamma = 1.2\r\n"
              "\r\n"
              "[VELM]\r\n"
              "  MainVolume =  80   \r\n"
              "Custom=keep me\r\n"
              "# not a comment to the reader, kept anyway\r\n"
              "fontname=\"IPAMincho\"\r\n"
              "Options=-W -S\r\n"
              "\r\n"
              "[After]\r\n"
              "x=y\r\n");
    ResetSettings();
    EXPECT_EQ(ReadSettings(ini), u"-W -S");
    EXPECT_EQ(GameSettings.m_byMasterVolume, 80);
    EXPECT_EQ(std::u16string(GameSettings.m_szFontFace), u"IPAMincho");
    ASSERT_TRUE(WriteSettings(ini));

    std::string out = ReadText(ini);
    std::string expectedStart =
        "; my settings\r\n"
        "[Display]\r\n"
        "Gamma = 1.2\r\n"
        "\r\n"
        "[VELM]\r\n"
        "MainVolume=80\r\n"
        "Custom=keep me\r\n"
        "# not a comment to the reader, kept anyway\r\n"
        "fontname=IPAMincho\r\n"
        "Options=-W -S\r\n"
        "FullScreen=0\r\n"
        "DisplaySpeed=0\r\n";
    EXPECT_EQ(out.substr(0, expectedStart.size()), expectedStart);
    // Missing keys are added at the end of their own section, before the blank line, so they do
    // not land under [After].
    EXPECT_NE(out.find("MessageSkip=3\r\n\r\n[After]\r\nx=y\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("MainVolume", out.find("MainVolume=80") + 1), std::string::npos);  // written once
}

TEST(Settings, ShiftJisFontNameIsRead) {
    TempFolder folder("settings_sjis");
    std::string ini = folder / "velm.ini";
    // The name is stored as Shift_JIS bytes; reading decodes them, and the write-back below turns
    // the name into UTF-8 while keeping the CRLF.
    WriteText(ini, "[velm]\r\nFontName=" + platform::Utf16ToSjis(u"ＭＳ ゴシック") + "\r\nSkipFrame=4\r\n");
    ResetSettings();
    ReadSettings(ini);
    EXPECT_EQ(std::u16string(GameSettings.m_szFontFace), u"ＭＳ ゴシック");
    EXPECT_EQ(SkipFrame, 4);
    ASSERT_TRUE(WriteSettings(ini));
    EXPECT_NE(ReadText(ini).find("FontName=" + platform::Utf16ToUtf8(u"ＭＳ ゴシック") + "\r\n"), std::string::npos);
}

TEST(Settings, UnwritablePlaceIsReportedAndLeftAlone) {
    TempFolder folder("settings_unwritable");
    std::string ini = folder / "velm.ini";
    // A folder can be neither read nor written as a file: reading leaves the defaults, and writing
    // fails without removing it.
    ASSERT_TRUE(platform::CreateDirectories(ini));  // a folder where the file should be
    ResetSettings();
    ReadSettings(ini);
    EXPECT_EQ(MessageSpeed, 200);
    EXPECT_FALSE(WriteSettings(ini));
    EXPECT_TRUE(platform::DirectoryExists(ini));
    // The parent folders do not exist, and WriteSettings does not make them.
    EXPECT_FALSE(WriteSettings(folder / "no/such/folder/velm.ini"));
}

TEST(Speeds, TablesAndIndexes) {
    const int speeds[] = {0, 50, 200, 400};
    for (int i = 0; i < 4; ++i) {
        SetMessageSpeed(i);
        EXPECT_EQ(MessageSpeed, speeds[i]);
        EXPECT_EQ(GetMessageSpeedIndex(), i);
    }
    const int waits[] = {0, 1, 100, 600, 1000};
    for (int i = 0; i < 5; ++i) {
        SetAutoWait(i);
        EXPECT_EQ(AutoWaitMs, waits[i]);
        EXPECT_EQ(GetAutoWaitIndex(), i);
    }
    // A value outside the table gives the default index, not the nearest: 250 is closer to 100 at
    // index 2, yet the answer is 3. Likewise a speed of 7 gives 2, not 0.
    AutoWaitMs = 250;
    EXPECT_EQ(GetAutoWaitIndex(), 3);
    MessageSpeed = 7;
    EXPECT_EQ(GetMessageSpeedIndex(), 2);
    // Indexes out of range are held to the ends of the table, so -4 acts as 0 and 99 as the last
    // entry.
    SetMessageSpeed(-4);
    EXPECT_EQ(MessageSpeed, 0);
    SetAutoWait(99);
    EXPECT_EQ(AutoWaitMs, 1000);
}

}  // namespace
