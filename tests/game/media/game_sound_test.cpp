// The game's sound on the headless output: levels, the same music not restarted, voices
// held back while skipping, the switches applied without a restart, packed members played
// from memory, and track names kept within their entry.
#include "game/media/game_sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/input.h"
#include "app/settings.h"
#include "game/program/game_reset.h"
#include "game/state/game_state.h"
#include "tests/game/game_fixture.h"
#include "tests/sound/sound_fixture.h"

namespace {

// The expected levels are rounded down: a voice volume of 50 gives 50 * 255 / 100 = 127.5, hence
// 127, and 9 gives 22.95, hence 22. Music and effects share one smaller scale that tops out at 25.
TEST(GameSoundLevels, FollowTheVolumesAndSwitches) {
    ResetSettings();
    struct Case {
        int volume, bgm, voice;
    } cases[] = {{100, 25, 255}, {50, 12, 127}, {9, 2, 22}, {0, 0, 0}};
    for (const Case& c : cases) {
        GameSettings.m_byBgmVolume = GameSettings.m_bySeVolume = GameSettings.m_byVoiceVolume =
            static_cast<uint8_t>(c.volume);
        GameSettings.m_bBgmOn = GameSettings.m_bSeOn = GameSettings.m_bVoiceOn = 1;
        EXPECT_EQ(BgmLevel(GameSettings), c.bgm) << c.volume;
        EXPECT_EQ(SeLevel(GameSettings), c.bgm) << c.volume;
        EXPECT_EQ(VoiceLevel(GameSettings), c.voice) << c.volume;
        GameSettings.m_bBgmOn = GameSettings.m_bSeOn = GameSettings.m_bVoiceOn = 0;
        // One sum checks three switches at once, which holds as long as no level is negative.
        EXPECT_EQ(BgmLevel(GameSettings) + SeLevel(GameSettings) + VoiceLevel(GameSettings), 0);
    }
    // The attenuation matches 1000 * log10(level / 255) cut toward zero: 25 / 255 gives -1008.6,
    // hence -1008, and the full level 255 gives 0.
    EXPECT_EQ(VolumeToAttenuation(25), -1008);
    EXPECT_EQ(VolumeToAttenuation(255), 0);
    ResetSettings();
}

class GameSoundTest : public SoundTest {
protected:
    void SetUp() override {
        ResetGameAndShell();
        // With these volumes a playing music or effect channel sits at level 25, which is the
        // -1008 that later tests expect.
        GameSettings.m_byBgmVolume = GameSettings.m_bySeVolume = GameSettings.m_byVoiceVolume = 100;
        GameSettings.m_bBgmOn = GameSettings.m_bSeOn = GameSettings.m_bVoiceOn = 1;
        StartSound(22050);
        std::vector<uint8_t> tone = ogg_fixture::Encode(ogg_fixture::Tone(2, 22050, 11025), 2, 22050);
        archive =
            game_test::MakeArchive("sound.dpk", {{"bgm/b01.ogg", tone}, {"voice/v01.ogg", tone}, {"se/s01.ogg", tone}});
        ASSERT_TRUE(archive);
        Game().Session.SoundArchive = archive.Get();
    }
    // Sounds stop before the output and the game state go. The archive member is released only
    // when the fixture is destroyed, after this method has run.
    void TearDown() override {
        StopAllSounds();
        SoundTest::TearDown();
        ResetGameAndShell();
    }
    // The result is an attenuation on the scale of VolumeToAttenuation, from 0 at full level down
    // to -10000 for silence, not a level of 0 to 255.
    static int Volume(int channel) { return ChannelVolume(channel); }

    ComPtr<IArchive> archive;
};

TEST_F(GameSoundTest, TheSameMusicGoesOnAndStartsAgainOnceStopped) {
    PlayBgmOrVoice(kBgmChannel, u"b01", 0);
    // The key identifies one start of a stream, so comparing keys tells a stream that went on from
    // one that was restarted under the same name.
    int key = GetChannelKey(kBgmChannel);
    ASSERT_NE(key, -1);
    EXPECT_EQ(std::u16string(Game().Run.ChannelTrack[kBgmChannel]), u"b01");
    Render(2205);
    // The name differs only in case from the playing track and still counts as the same music.
    PlayBgmOrVoice(kBgmChannel, u"B01", 0);
    EXPECT_EQ(GetChannelKey(kBgmChannel), key);
    StopStreamChannel(kBgmChannel);
    PlayBgmOrVoice(kBgmChannel, u"b01", 0);
    EXPECT_NE(GetChannelKey(kBgmChannel), -1);
    EXPECT_NE(GetChannelKey(kBgmChannel), key);
    // A name that is not there plays nothing, and the track keeps it.
    PlayBgmOrVoice(kBgmChannel, u"none", 0);
    // A key of -1 means that the channel holds no stream, so the failed start has also ended the
    // b01 that was playing.
    EXPECT_EQ(GetChannelKey(kBgmChannel), -1);
    EXPECT_EQ(std::u16string(Game().Run.ChannelTrack[kBgmChannel]), u"none");
}

TEST_F(GameSoundTest, AVoiceWhileSkippingStopsThePreviousOneAndPlaysNothing) {
    struct Case {
        uint32_t held;
        int skipMode, force, plays;
    } cases[] = {
        {0, SKIP_OFF, 0, 1},    {IN_SHIFT_L, SKIP_OFF, 0, 0},  {IN_MOUSE_R, SKIP_OFF, 0, 0},
        {0, SKIP_BUTTON, 0, 0}, {IN_SHIFT_R, SKIP_HELD, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case first starts a voice with no skipping in effect, so that there is a previous
        // one to stop or to keep.
        InputState.m_uHeld = 0;
        Game().Modes.SkipMode = SKIP_OFF;
        PlayBgmOrVoice(kVoiceChannel, u"v01", 0);
        int previous = GetChannelKey(kVoiceChannel);
        ASSERT_NE(previous, -1);
        InputState.m_uHeld = c.held;
        Game().Modes.SkipMode = c.skipMode;
        PlayBgmOrVoice(kVoiceChannel, u"v01", c.force);
        int now = GetChannelKey(kVoiceChannel);
        // Unforced, the same voice always starts again; forced, a playing one goes on.
        EXPECT_EQ(now == previous, c.force == 1) << c.held;
        EXPECT_EQ(now != -1, c.plays == 1) << c.held << " " << c.skipMode;
    }
    // The voice switch off: nothing starts, even forced; the test voice plays all the same.
    GameSettings.m_bVoiceOn = 0;
    InputState.m_uHeld = 0;
    Game().Modes.SkipMode = SKIP_OFF;
    PlayBgmOrVoice(kVoiceChannel, u"v01", 1);
    // The last case left a forced voice playing, so -1 here shows that the call also ended it.
    EXPECT_EQ(GetChannelKey(kVoiceChannel), -1);
    archive = game_test::MakeArchive(
        "sound_test_voice.dpk",
        {{"voice/V_TEST.ogg", ogg_fixture::Encode(ogg_fixture::Tone(1, 22050, 4000), 1, 22050)}});
    Game().Session.SoundArchive = archive.Get();
    GameSettingsRecord copy = GameSettings;
    copy.m_bVoiceOn = 1;
    copy.m_byVoiceVolume = 50;
    PlayTestVoice(copy);
    EXPECT_NE(GetChannelKey(kVoiceChannel), -1);
    EXPECT_EQ(GameSettings.m_bVoiceOn, 0);
    // The level comes from the record passed in: volume 50 gives 127. The live settings, at volume
    // 100, would have given an attenuation of 0.
    EXPECT_EQ(Volume(kVoiceChannel), VolumeToAttenuation(127));
}

// Unlike a voice, music and effects start even when switched off, but silently, so switching on
// later only has to raise the level of the running streams.
TEST_F(GameSoundTest, SwitchesSetTheLevelWithoutARestart) {
    GameSettings.m_bBgmOn = 0;
    GameSettings.m_bSeOn = 0;
    PlayBgmOrVoice(kBgmChannel, u"b01", 0);
    PlaySe(kSe1Channel, u"s01", 1);
    PlaySe(kSe2Channel, u"s01", 0);
    int keys[] = {GetChannelKey(kBgmChannel), GetChannelKey(kSe1Channel), GetChannelKey(kSe2Channel)};
    for (int channel : {kBgmChannel, kSe1Channel, kSe2Channel}) EXPECT_EQ(Volume(channel), -10000) << channel;
    std::vector<int16_t> silent = Render(2205);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
    GameSettings.m_bBgmOn = 1;
    ApplyBgmSwitch(1);
    // The stored effect switch is still 0 here, so it is the argument that decides the level.
    ApplySeSwitch(1);
    for (int channel : {kBgmChannel, kSe1Channel, kSe2Channel}) EXPECT_EQ(Volume(channel), -1008) << channel;
    EXPECT_EQ(GetChannelKey(kBgmChannel), keys[0]);
    EXPECT_EQ(GetChannelKey(kSe1Channel), keys[1]);
    EXPECT_EQ(GetChannelKey(kSe2Channel), keys[2]);
    std::vector<int16_t> audible = Render(2205);
    EXPECT_TRUE(std::any_of(audible.begin(), audible.end(), [](int16_t s) { return s != 0; }));
    ApplyBgmSwitch(0);
    EXPECT_EQ(Volume(kBgmChannel), -10000);
}

// A member stored packed is unpacked once and plays exactly what the decoder gives.
TEST_F(GameSoundTest, APackedOggMemberPlaysWhole) {
    // The long run of equal characters makes the file shrink well when packed, since encoded audio
    // alone hardly does. The IsCompressed check below relies on the member really being stored
    // packed.
    std::vector<uint8_t> ogg =
        ogg_fixture::Encode(ogg_fixture::Tone(2, 22050, 6000), 2, 22050, std::string(60000, 'x'));
    std::string path = ::testing::TempDir() + "game_" + std::to_string(getpid()) + "_packed.ogg";
    ASSERT_TRUE(ogg_fixture::WriteFile(path, ogg));
    std::vector<int16_t> expected = ogg_fixture::Decode(path);
    for (DpkCompression packing : {DpkCompression::Zlib, DpkCompression::Lzss}) {
        archive = game_test::MakeArchive("packed.dpk", {{"se/z01.ogg", ogg}}, packing);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(archive->IsCompressed(u"se/z01.ogg"));
        Game().Session.SoundArchive = archive.Get();
        PlaySe(kSe1Channel, u"z01", 0);
        int key = GetChannelKey(kSe1Channel);
        ASSERT_NE(key, -1);
        GameSettings.m_bySeVolume = 100;
        // Full level replaces the effect level of -1008, because scaled samples would not equal
        // the decoder's output.
        SetStreamVolume(key, 0);
        // The limit ends the loop with a failure instead of a hang if the stream never stops.
        std::vector<int16_t> out = RenderUntilStopped(key, 5 * 22050);
        // The output may run past the end of the sound, so only its beginning is compared. This
        // size check must come first, as std::equal reads expected.size() samples from out.
        ASSERT_GE(out.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    }
}

TEST_F(GameSoundTest, LongTrackNamesAreCutAtACharacterBoundary) {
    std::u16string longName(25, u'n');
    PlayBgmOrVoice(kBgmChannel, longName.c_str(), 0);
    // An entry keeps at most 19 units and the terminating zero.
    EXPECT_EQ(std::u16string(Game().Run.ChannelTrack[kBgmChannel]), std::u16string(19, u'n'));
    // The note character takes two UTF-16 units, at positions 18 and 19. A plain cut at 19 would
    // keep only its first half, so the whole character is dropped and 18 units remain.
    std::u16string pair = std::u16string(18, u'p') + u"\U0001F3B5" + u"tail";
    PlayBgmOrVoice(kVoiceChannel, pair.c_str(), 1);
    EXPECT_EQ(std::u16string(Game().Run.ChannelTrack[kVoiceChannel]), std::u16string(18, u'p'));
    ClearChannelTracks();
    for (const char16_t* track : Game().Run.ChannelTrack) EXPECT_EQ(track[0], 0);
}

}  // namespace
