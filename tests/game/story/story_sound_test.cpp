// The music and effect commands on the headless sound output: the same music not started
// again, "00" stopping it, a loop replaced by a single play, and the blocks each command
// writes for a save.
#include <gtest/gtest.h>

#include "game/data/save_slots.h"
#include "sound/sound.h"
#include "tests/game/story_fixture.h"

namespace {

using namespace story_test;
using TextScript::ScriptStateNode;

constexpr size_t kTenthOfASecond = 2205;  // frames at 22050 Hz

class StorySoundTest : public StoryStage {
protected:
    void SetUp() override {
        StoryStage::SetUp();
        // "late" is silent for its first half second; "blip" lasts a fifth of a second.
        UseArchive({{"bgm/late.ogg", LateToneOgg(22050)}, {"se/blip.ogg", ToneOgg(4410)}});
    }
    // Runs each command line by itself, outside a scene (the sound commands need none).
    void Command(const std::string& line) {
        ScriptStateGroup_App group;
        Compile(&group, line + "\n");
        for (ScriptStateNode* node = group.GetHead(); node && node->m_nType != SN_RETURN;) node = node->Execute();
    }
    // The loudest sample of the next tenths of a second of output.
    int Loudness(int tenths = 1) { return Peak(Render(kTenthOfASecond * static_cast<size_t>(tenths))); }
};

TEST_F(StorySoundTest, TheSameMusicGoesOnAndZeroZeroStopsIt) {
    Command(".WAV late");
    EXPECT_EQ(Loudness(3), 0) << "the track's silent start";
    Loudness(4);
    EXPECT_GT(Loudness(), 0);
    Command(".WAV LATE");
    EXPECT_GT(Loudness(), 0) << "started again, the track would be silent now";
    EXPECT_EQ(Game().SceneBlocks[SceneBgm].kind, 1);
    EXPECT_EQ(SceneBlockName(Game().SceneBlocks[SceneBgm]), u"LATE");

    Command(".WAV 00");
    EXPECT_EQ(Loudness(), 0);
    EXPECT_EQ(Game().SceneBlocks[SceneBgm].kind, 0);
    EXPECT_EQ(SceneBlockName(Game().SceneBlocks[SceneBgm]), u"LATE") << "the name stays";
    // Another track after a stop starts from its beginning.
    Command(".WAV late");
    EXPECT_EQ(Loudness(3), 0);
}

TEST_F(StorySoundTest, ALoopIsReplacedByASinglePlay) {
    Command(".S1B blip");
    Loudness(10);
    EXPECT_GT(Loudness(), 0) << "a loop goes on past the effect's length";
    EXPECT_EQ(Game().SceneBlocks[SceneSe1].kind, 2);
    Command(".S1A blip");
    EXPECT_GT(Loudness(), 0);
    Loudness(5);
    EXPECT_EQ(Loudness(), 0) << "played once";
    EXPECT_EQ(Game().SceneBlocks[SceneSe1].kind, 1);
    EXPECT_EQ(SceneBlockName(Game().SceneBlocks[SceneSe1]), u"BLIP");
}

TEST_F(StorySoundTest, EffectCommandsWriteTheirChannelsBlocks) {
    struct Case {
        const char* line;
        uint8_t se1, se2;
        bool sounding;
    } cases[] = {
        {".S2M", 0, 0, false},  // nothing playing: only the block
        {".S2B blip", 0, 2, true}, {".S1A blip", 1, 2, true}, {".S2M", 1, 0, true},
        {".S1M", 0, 0, false},     {".S2A 00", 0, 1, false},  // "00" is a name like any other
    };
    for (const Case& c : cases) {
        Command(c.line);
        EXPECT_EQ(Game().SceneBlocks[SceneSe1].kind, c.se1) << c.line;
        EXPECT_EQ(Game().SceneBlocks[SceneSe2].kind, c.se2) << c.line;
        EXPECT_EQ(Loudness() > 0, c.sounding) << c.line;
    }
}

TEST_F(StorySoundTest, ASaveAfterTheCommandsRestartsOnlyTheMusicAndTheLoops) {
    Command(".WAV late");
    Command(".S1B blip");
    Command(".S2A blip");
    Command(".WAV 00");
    Loudness(3);
    SnapshotVariables();
    ASSERT_EQ(SaveToSlot(5, u"x"), 1);
    StopAllSounds();
    ASSERT_EQ(LoadSaveSlot(5), 1);
    // A run from the slot: only the loop of channel 1 sounds (no music, no single play).
    std::vector<int> keys;
    Probe grp(SN_GRP, [&](ScriptStateNode* node, StoryCommand real) {
        for (int channel = 0; channel < 3; ++channel) keys.push_back(GetChannelKey(channel) != -1);
        return real(node);
    });
    RunText(".GRP BLACK\n");
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 0}));
}

}  // namespace
