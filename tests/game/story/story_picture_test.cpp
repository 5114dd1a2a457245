// The picture and character commands in whole runs, headless: the cuts and fades to black
// and white, the scene blocks each command leaves, the seen prefixes, the flashes as the
// screen shows them (and a flash cut short by a menu request), the replay flags.
#include <gtest/gtest.h>

#include "dxdraw/sprite.h"
#include "tests/game/story_fixture.h"

namespace {

using namespace story_test;
using TextScript::ScriptStateNode;

// Fixture for whole script runs that are measured from inside. The tests wrap single commands in a
// Probe, which receives the node and the real handler, so they can sample state just before and
// just after the command works, or watch each frame through the player's policy. Two places can be
// read: the background sprite's own surface and the composed screen, which may differ while a
// picture is pending.
class StoryPictureTest : public StoryStage {
protected:
    void SetUp() override {
        StoryStage::SetUp();
        UseArchive({});
    }
    // Reads the sprite's surface and not the screen, at the same point (400, 100) that ScreenPixel
    // is given in these tests. The mask drops the top byte so the result compares directly with a
    // 0xRRGGBB value.
    static uint32_t BackgroundPixel() {
        return mess_fixture::PixelAt(Game().Scene.BackgroundSprite->GetSurface(), 400, 100) & 0xFFFFFF;
    }
    // Walks the sibling list of the direct children; anything nested deeper is not counted.
    static int ScreenChildren(ssGroup* screen) {
        int n = 0;
        for (ssView* v = screen->GetFirstChild(); v; v = v->GetNextSibling()) ++n;
        return n;
    }
};

TEST_F(StoryPictureTest, BlackAndWhiteFadeOrCutInAnyCase) {
    struct Case {
        const char* name;
        int fast;
        uint8_t kind;
        uint32_t colour;
        uint64_t minFrames, maxFrames;
    } cases[] = {
        {"black", 0, 0, 0x000000, 129, 131},
        {"BLACK", 1, 0, 0x000000, 1, 1},
        {"White", 0, 1, 0xFFFFFF, 129, 131},
        {"wHITE", 1, 1, 0xFFFFFF, 1, 1},
    };
    for (const Case& c : cases) {
        GameSettings.m_bFastGraphics = static_cast<uint8_t>(c.fast);
        uint64_t frames = 0;
        // Matches neither expected colour, so a probe that never reaches the fade fails the test,
        // as the frame count of 0 does too.
        uint32_t colour = 0x123456;
        Probe grp(SN_GRP, [&](ScriptStateNode* node, StoryCommand real) {
            // The script runs GRP twice; the first one, which merely prepares the picture, passes
            // through unmeasured.
            if (std::u16string(node->GetArgument(0)) == u"BGA0000") return real(node);
            // The handler returns when the transition is over, so the difference is its length in
            // frames: about 130 for a fade, exactly 1 for a cut.
            uint64_t start = FrameCount();
            ScriptStateNode* next = real(node);
            frames = FrameCount() - start;
            colour = BackgroundPixel();
            return next;
        });
        // A picture is shown first, so the fade has something to fade from.
        RunText(std::string(".GRP BGA0000\n.CHL B010000\n") + ".GRP " + c.name + "\n");
        EXPECT_GE(frames, c.minFrames) << c.name;
        EXPECT_LE(frames, c.maxFrames) << c.name;
        EXPECT_EQ(colour, c.colour) << c.name;
        EXPECT_EQ(Game().SceneBlocks[SceneGrp].kind, c.kind) << c.name;
        // The script put up a character with CHL before the solid colour, so kind 0 here shows
        // that the colour cleared it.
        EXPECT_EQ(Game().SceneBlocks[SceneChl].kind, 0) << c.name;
        EXPECT_NE(Game().Modes.PendingTransition & PT_FROM_SOLID, 0);
    }
}

TEST_F(StoryPictureTest, PictureCommandsLeaveTheirBlocksAndTheSeenPrefixes) {
    RunText(".GRP BGA0000\n.GRP BGA1000\n.GRP bga0000\n.GRP XY\n");
    // Four pictures leave two entries: BGA0000, BGA1000 and bga0000 share the upper-case prefix
    // BGA, and XY, shorter than three letters, is kept whole.
    EXPECT_EQ(Game().SystemData.SeenCgList, (std::vector<std::u16string>{u"BGA", u"XY"}));
    EXPECT_EQ(Game().SceneBlocks[SceneGrp].kind, 2);
    EXPECT_EQ(SceneBlockName(Game().SceneBlocks[SceneGrp]), u"XY");

    struct Case {
        const char* script;
        uint8_t grpKind;
        const char16_t* grpName;
        uint8_t chlKind;
    } cases[] = {
        {".CHR A010000\n.CHL B010000\n", 3, u"A010000", 1},
        {".CHR A010000\n.CHL B010000\n.GRP BGB0000\n", 2, u"BGB0000", 0},
        {".GRP BGB0000\n.CHL B010000\n", 2, u"BGB0000", 1},
        {".CHL B010000\n.CHR A020000\n", 3, u"A020000", 0},
    };
    for (const Case& c : cases) {
        // Both blocks are emptied first, so a kind or name left by the previous case cannot
        // satisfy this one.
        Game().SceneBlocks[SceneGrp] = Game().SceneBlocks[SceneChl] = SceneStateBlock{};
        RunText(c.script);
        EXPECT_EQ(Game().SceneBlocks[SceneGrp].kind, c.grpKind) << c.script;
        EXPECT_EQ(SceneBlockName(Game().SceneBlocks[SceneGrp]), c.grpName) << c.script;
        EXPECT_EQ(Game().SceneBlocks[SceneChl].kind, c.chlKind) << c.script;
    }
    // Depends on the last case of the table, where CHR follows CHL: the CHL block drops to kind 0
    // but its name survives. A new case added after it would change what is checked here.
    EXPECT_EQ(SceneBlockName(Game().SceneBlocks[SceneChl]), u"B010000") << "a block of kind 0 keeps its name";
}

TEST_F(StoryPictureTest, APictureWaitsForTheNextTextToBeShown) {
    uint32_t atGrp = 0, atPage = 0;
    Probe grp(SN_GRP, [&](ScriptStateNode* node, StoryCommand real) {
        ScriptStateNode* next = real(node);
        atGrp = BackgroundPixel();
        return next;
    });
    // Sampled before the real page command runs, when the text is already out and the picture must
    // have reached the screen.
    Probe page(SN_PAGE, [&](ScriptStateNode* node, StoryCommand real) {
        atPage = ScreenPixel(400, 100);
        return real(node);
    });
    ClickThroughPages();
    RunText(".GRP BGA0000\nあ\n\n");
    EXPECT_EQ(atGrp, 0x000000u);
    EXPECT_EQ(atPage, 0xC80000u);
}

TEST_F(StoryPictureTest, FlashesShowOnTheScreenAndEndWhite) {
    struct Case {
        const char* script;
        int whiteRuns;
        size_t firstRunMin, firstRunMax;
    } cases[] = {
        {".FLS 3\n", 3, 6, 8}, {".PST n = 2\n.FLS n\n", 2, 6, 8}, {".FLS 0\n", 0, 0, 0}};  // no flash, and still white
    for (const Case& c : cases) {
        // The screen at the start of each frame (the previous frame's picture), as runs;
        // the last frame of the run, white, is not sampled.
        std::vector<std::pair<bool, size_t>> runs;
        uint32_t end = 0;
        player.policy = [&](uint64_t, Player&) {
            if (!Game().Scene.SceneRoot) return;
            bool white = ScreenPixel(400, 100) == 0xFFFFFF;
            // Run-length coding: a new entry starts when the colour changes, otherwise the last
            // one grows. Dark, seven white frames, dark gives {false, n}, {true, 7}, {false, m}.
            if (runs.empty() || runs.back().first != white) runs.push_back({white, 0});
            ++runs.back().second;
        };
        Probe fls(SN_FLS, [&](ScriptStateNode* node, StoryCommand real) {
            ScriptStateNode* next = real(node);
            end = BackgroundPixel();
            return next;
        });
        RunText(c.script);
        int whiteRuns = 0;
        for (const auto& run : runs) whiteRuns += run.first ? 1 : 0;
        EXPECT_EQ(whiteRuns, c.whiteRuns) << c.script;
        ASSERT_FALSE(runs.empty()) << c.script;
        // The run starts dark, which is why runs[1] below is the first white flash.
        EXPECT_FALSE(runs[0].first);
        if (c.whiteRuns > 0) {
            ASSERT_GE(runs.size(), 2u) << c.script;
            EXPECT_GE(runs[1].second, c.firstRunMin) << c.script;
            EXPECT_LE(runs[1].second, c.firstRunMax) << c.script;
        }
        EXPECT_EQ(end, 0xFFFFFFu) << c.script;
        EXPECT_EQ(Game().SceneBlocks[SceneGrp].kind, 0) << "the blocks are not changed";
    }
}

TEST_F(StoryPictureTest, AFlashCutShortByAMenuRequestGoesAtOnce) {
    const int before = ScreenChildren(screen);
    int inFlash = -1;
    player.policy = [&](uint64_t, Player&) {
        // The counter stays at -1 until the command starts, then the request comes on the third
        // frame of the flash, once.
        if (inFlash >= 0 && ++inFlash == 3) PendingMenuRequest = MR_TITLE;
    };
    Probe fls(SN_FLS, [&](ScriptStateNode* node, StoryCommand real) {
        inFlash = 0;
        return real(node);
    });
    // A run ended by a menu request returns 1, where a run that reaches its end returns 0.
    EXPECT_EQ(RunText(".FLS 5\n"), 1);
    EXPECT_EQ(ScreenChildren(screen), before) << "the flash sprite was left on the screen";
    EXPECT_NE(ScreenPixel(400, 100), 0xFFFFFFu);
}

TEST_F(StoryPictureTest, ReplayFlagsAreKeptOnceInUpperCase) {
    RunText(".SFS scene01\n.SFS SCENE01\n.SFS Scene02\n");
    // Names are compared after conversion to upper case, so scene01 and SCENE01 make one entry,
    // and the order is that of first use.
    EXPECT_EQ(Game().SystemData.SceneFlagNames, (std::vector<std::u16string>{u"SCENE01", u"SCENE02"}));
}

}  // namespace
