// What the settings dialogs do to the settings: the trackbar rules by scroll code, the
// system dialog's confirmation applying only what changed, the sound dialog's preview,
// cancel and confirmation on the live channels, the name dialog's empty names, and the
// message speed kept as its index in the ini file.
#include "game/screens/settings_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/settings.h"
#include "app/speed.h"
#include "app/winapp.h"
#include "game/media/game_sound.h"
#include "game/program/game_reset.h"
#include "game/state/game_state.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mess_fixture.h"
#include "tests/sound/sound_fixture.h"

namespace {

// One start value serves both trackbars, which run opposite ways. Colour bytes count upside down,
// so a thumb at 30 gives 255 - 30 = 225 while the volume takes the 30 as it is. A line moves by 1,
// a page by 16 for colour and 10 for volume.
TEST(SettingsTrackbars, ScrollCodesWithTheirLimits) {
    struct Case {
        // The position counts for the two thumb codes only; SB_ENDSCROLL carries 10 here and must
        // still leave the value at 50.
        int value, code, position, colour, volume;
    } cases[] = {
        {100, platform::SB_LINEUP, 0, 101, 99},
        {100, platform::SB_LINEDOWN, 0, 99, 100},
        {100, platform::SB_PAGEUP, 0, 116, 90},
        {100, platform::SB_PAGEDOWN, 0, 84, 100},  // volume: 110 kept within 0..100
        {250, platform::SB_PAGEUP, 0, 255, 90},    // volume from 100
        {5, platform::SB_PAGEDOWN, 0, 0, 15},
        {0, platform::SB_LINEDOWN, 0, 0, 1},
        {0, platform::SB_LINEUP, 0, 1, 0},
        {50, platform::SB_TOP, 0, 255, 0},
        {50, platform::SB_BOTTOM, 0, 0, 100},
        {50, platform::SB_THUMBTRACK, 30, 225, 30},
        {50, platform::SB_THUMBPOSITION, 70, 185, 70},
        {50, platform::SB_ENDSCROLL, 10, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ScrollColourByte(c.value, c.code, c.position), c.colour);
        // The start value is cut to the volume's range first, so the row with 250 scrolls from 100
        // and a page up gives 90.
        EXPECT_EQ(ScrollVolume(std::min(c.value, 100), c.code, c.position), std::min(c.volume, 100));
    }
}

// The commands the window's procedure received.
std::vector<uintptr_t> g_commands;
// Stands in as the window's procedure: it keeps the wParam of WM_COMMAND and answers 0 to every
// message, so a toggle request is recorded but never carried out.
intptr_t RecordCommand(platform::IWindow*, uint32_t msg, uintptr_t wParam, intptr_t) {
    if (msg == platform::WM_COMMAND) g_commands.push_back(wParam);
    return 0;
}

// Puts the recorder in place of the window's owner. The base set-up has to come first, and the
// recorder is taken off again before the base tear-down.
class SystemSettingsApply : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        g_commands.clear();
        window->SetOwner(RecordCommand, this);
    }
    void TearDown() override {
        window->SetOwner(nullptr, nullptr);
        HeadlessStage::TearDown();
    }
};

// Each case edits one field of a fresh copy, then checks three outcomes: the redraw flags, the
// commands sent to the window and the stored record. Fast graphics and colour raise no flag and
// send no command, so only the record shows them.
TEST_F(SystemSettingsApply, OnlyWhatChangedIsApplied) {
    struct Case {
        const char* name;
        void (*change)(GameSettingsRecord*);
        int flags;
        bool toggled;
    } cases[] = {
        {"nothing", [](GameSettingsRecord*) {}, 0, false},
        {"fast graphics", [](GameSettingsRecord* s) { s->m_bFastGraphics ^= 1; }, 0, false},
        {"full screen", [](GameSettingsRecord* s) { s->m_bFullScreen ^= 1; }, 0, true},
        {"stop at unread", [](GameSettingsRecord* s) { s->m_bStopSkipAtUnread ^= 1; }, RF_STOP_SKIP, false},
        {"face", [](GameSettingsRecord* s) { SetFontFace(s, u"ＭＳ 明朝"); }, RF_RELAYOUT, false},
        {"colour", [](GameSettingsRecord* s) { s->m_byTextAlpha ^= 1; }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        // The start face must differ from the one the "face" case sets, or that case would change
        // nothing.
        SetFontFace(&GameSettings, u"ＭＳ ゴシック");
        // The flags are compared for equality below, so a bit left by the case before would fail
        // the next one.
        Game().Modes.RedrawFlags = 0;
        g_commands.clear();
        GameSettingsRecord copy = SystemSettingsCopy();
        EXPECT_EQ(copy.m_bFullScreen, 0);  // the headless window is windowed
        c.change(&copy);
        ApplySystemSettings(copy);
        EXPECT_EQ(Game().Modes.RedrawFlags, c.flags);
        EXPECT_EQ(g_commands, c.toggled ? std::vector<uintptr_t>{ID_TOGGLE_SCREEN} : std::vector<uintptr_t>{});
        EXPECT_EQ(std::memcmp(&GameSettings, &copy, sizeof copy), 0);
    }
}

// Red 32, green 33 and blue 240 pack to 0x20, 0x21 and 0xF0, one byte each; the alpha of 7 leaves
// no trace. A 3 by 2 picture has six pixels, and a negative width gives an empty list.
TEST(SystemSettingsPreview, TheColourWithoutItsOpacity) {
    GameSettingsRecord s{};
    s.m_byTextRed = 32;
    s.m_byTextGreen = 33;
    s.m_byTextBlue = 240;
    s.m_byTextAlpha = 7;
    std::vector<uint32_t> pixels = PreviewPixels(s, 3, 2);
    EXPECT_EQ(pixels, std::vector<uint32_t>(6, 0x2021F0));
    EXPECT_TRUE(PreviewPixels(s, -1, 5).empty());
}

// Starts a sound on four channels with every level at 100 and every switch on, so that a lowered
// level or a switch turned off shows. The archive must be in the session before the play calls,
// which name their sounds only.
class SoundSettingsApply : public SoundTest {
protected:
    void SetUp() override {
        ResetGameAndShell();
        GameSettings.m_byBgmVolume = GameSettings.m_bySeVolume = GameSettings.m_byVoiceVolume = 100;
        GameSettings.m_byMasterVolume = 100;
        GameSettings.m_bBgmOn = GameSettings.m_bSeOn = GameSettings.m_bVoiceOn = 1;
        StartSound(22050);
        std::vector<uint8_t> tone = ogg_fixture::Encode(ogg_fixture::Tone(2, 22050, 44100), 2, 22050);
        archive = game_test::MakeArchive(
            "settings_sound.dpk",
            {{"bgm/b01.ogg", tone}, {"voice/v01.ogg", tone}, {"se/s01.ogg", tone}, {"se/INS02.ogg", tone}});
        ASSERT_TRUE(archive);
        Game().Session.SoundArchive = archive.Get();
        PlayBgmOrVoice(kBgmChannel, u"b01", 0);
        PlayBgmOrVoice(kVoiceChannel, u"v01", 1);
        PlaySe(kSe1Channel, u"s01", 1);
        PlaySe(kSe2Channel, u"s01", 1);
    }
    void TearDown() override {
        StopAllSounds();
        SoundTest::TearDown();
        ResetGameAndShell();
    }
    static int Volume(int channel) { return ChannelVolume(channel); }
    int Master() { return m_pDevice->Mixer().GetMasterVolume(); }
    // The master level comes first, so channel n stands at index n + 1.
    std::vector<int> Volumes() { return {Master(), Volume(0), Volume(1), Volume(2), Volume(3)}; }

    ComPtr<IArchive> archive;
};

TEST_F(SoundSettingsApply, HomeOnMusicPreviewsSilenceAndCancelPutsItBack) {
    const std::vector<int> before = Volumes();
    GameSettingsRecord copy = GameSettings;
    copy.m_byBgmVolume = static_cast<uint8_t>(ScrollVolume(copy.m_byBgmVolume, platform::SB_TOP, 0));
    EXPECT_EQ(copy.m_byBgmVolume, 0);
    // The preview reaches the live channel but leaves GameSettings at 100, so a cancel still has
    // the old level to go back to.
    PreviewVolume(kVolumeBgm, copy);
    std::vector<int> previewed = before;
    previewed[1] = VolumeToAttenuation(0);
    EXPECT_EQ(Volumes(), previewed);
    EXPECT_EQ(GameSettings.m_byBgmVolume, 100);
    RestoreSoundLevels();
    EXPECT_EQ(Volumes(), before);
}

// Percentages become 0..255 by whole-number division: 40 gives 102 and 20 gives 51. Effects are
// cut to a tenth as well, so their unchanged 100 gives 255 / 10 = 25. The music's new volume must
// not make a channel audible that its switch has silenced.
TEST_F(SoundSettingsApply, ConfirmAppliesSwitchesThenVolumes) {
    GameSettingsRecord copy = GameSettings;
    copy.m_bBgmOn = 0;  // music switched off, and its volume changed
    copy.m_byBgmVolume = 50;
    copy.m_byMasterVolume = 40;  // master lowered
    copy.m_byVoiceVolume = 20;   // voice lowered, its switch kept
    ApplySoundSettings(copy);
    EXPECT_EQ(Master(), VolumeToAttenuation(40 * 255 / 100));
    EXPECT_EQ(Volume(kBgmChannel), VolumeToAttenuation(0));  // switched off stays silent
    EXPECT_EQ(Volume(kVoiceChannel), VolumeToAttenuation(20 * 255 / 100));
    EXPECT_EQ(Volume(kSe1Channel), VolumeToAttenuation(25));
    EXPECT_EQ(std::memcmp(&GameSettings, &copy, sizeof copy), 0);
    // Nothing changed: nothing applied.
    SetStreamVolume(GetChannelKey(kSe1Channel), -1);
    // The -1 put on the channel by hand is a marker; applying a level again would overwrite it.
    ApplySoundSettings(GameSettings);
    EXPECT_EQ(Volume(kSe1Channel), -1);
}

TEST_F(SoundSettingsApply, TestEffectTakesTheChannelNoLoopHolds) {
    GameSettingsRecord copy = GameSettings;
    copy.m_bySeVolume = 40;
    const int loopKey = GetChannelKey(kSe1Channel);
    // With kind 2 in its scene block the first effect channel is held: its key stays, and the test
    // sound goes to the second at the copy's volume, 40 to 102 to 10. With kind 1 the channel is
    // free, and its key changes.
    SetSceneBlock(&Game().SceneBlocks[SceneSe1], 2, u"s01");
    PlayTestEffect(copy);
    EXPECT_EQ(GetChannelKey(kSe1Channel), loopKey);
    EXPECT_EQ(Volume(kSe2Channel), VolumeToAttenuation(40 * 255 / 100 / 10));
    SetSceneBlock(&Game().SceneBlocks[SceneSe1], 1, u"s01");
    PlayTestEffect(copy);
    EXPECT_NE(GetChannelKey(kSe1Channel), loopKey);
}

TEST(NameDialogNames, EmptyNamesAreRefused) {
    ResetGameState();
    SetHeroName(Game().SystemData.HeroFamilyName, u"佐藤");
    SetHeroName(Game().SystemData.HeroGivenName, u"一郎");
    EXPECT_FALSE(StoreHeroNames(u"山田", u""));
    EXPECT_FALSE(StoreHeroNames(u"", u"花子"));
    // Neither refused call stored its good half: the family name is still the old one.
    EXPECT_EQ(Game().SystemData.HeroFamilyName, u"佐藤");
    EXPECT_TRUE(StoreHeroNames(u"山田", u"花子"));
    EXPECT_EQ(Game().SystemData.HeroFamilyName, u"山田");
    EXPECT_EQ(Game().SystemData.HeroGivenName, u"花子");
    ResetGameState();
}

TEST(MessageSpeedIni, TheSlowestSpeedIsStoredAsIndexThree) {
    ResetSettings();
    const std::string path = ::testing::TempDir() + "speed_" + std::to_string(getpid()) + ".ini";
    std::remove(path.c_str());
    SetMessageSpeed(3);
    ASSERT_TRUE(WriteSettings(path));
    // Moves the speed away from 3, so that the values checked below can only come from the file.
    SetMessageSpeed(0);
    ReadSettings(path);
    EXPECT_EQ(MessageSpeed, 400);
    EXPECT_EQ(MessageWait, 3);
    SetAutoWait(4);
    // 77 is set past SetAutoWait, and the index read back is 3, not the 4 chosen before: it
    // follows the milliseconds.
    AutoWaitMs = 77;
    EXPECT_EQ(GetAutoWaitIndex(), 3);
    ResetSettings();
    SetMessageSpeed(2);
    SetAutoWait(3);
    std::remove(path.c_str());
}

}  // namespace
