// The CG album and the scene replay headless, on a small data set built here: locked and
// unlocked entries, the page buttons, an entry's pictures cycling, two entries of one
// flag, a replayed scene coming back to its page (at its SED and by the menu's item), a
// load from inside a replay, and a replay label the script lacks.
#include "game/title/cg_album.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/winapp.h"
#include "game/story/commands_story.h"
#include "game/story/script_app.h"
#include "script/script_error.h"
#include "script/script_run.h"
#include "tests/game/extras_fixture.h"

namespace {

using DxDraw::DxSprite;
using extras_fixture::Children;

// Both repeat numbers from the thumbsize='150,110' written in the XML below: a sheet row is 110
// high and the hovered frame starts at x 150. Change them together.
constexpr int kPitch = 110, kHoverColumn = 150;

// Shared by both layouts. The first four numbers place a button, so the tests' clicks at (20,560)
// and (110,560) fall in previous (x from 10, 80 wide) and next (x from 100, 80 wide).
std::string Buttons() {
    return "exit='700,550,80,40,0,0,0,50' prev='10,550,80,40,100,0,100,50' next='100,550,80,40,200,0,200,50'";
}
// The first page's flag is written 'cga' while the tests mark "CGA" as seen, so unlocking it also
// shows that the case of a flag doesn't matter.
std::string AlbumXml(int pages) {
    std::string xml = "<cgalbum width='140' height='105' thumbsize='150,110' " + Buttons() + ">";
    xml +=
        "<page><cg pos='50,50' flag='cga'>CGA0000,CGB0000,CGC0000</cg><cg pos='250,50' flag='CGZ'>CGZ0000</cg></page>";
    // Starts at 1 because the first page is already written: AlbumXml(1) adds nothing here,
    // AlbumXml(2) one page with a single entry.
    for (int p = 1; p < pages; ++p) xml += "<page><cg pos='50,50' flag='CGA'>CGA0000</cg></page>";
    return xml + "</cgalbum>";
}
// The first two entries name one scene in different case. The third is the caller's, either a
// scene left locked or a label that cannot be replayed.
std::string ReplayXml(const char* thirdFlag) {
    return "<sceneplay width='140' height='105' thumbsize='150,110' " + Buttons() +
           "><page><cg pos='50,50' flag='SC01'/><cg pos='250,50' flag='sc01'/><cg pos='450,50' flag='" + thirdFlag +
           "'/></page></sceneplay>";
}

// Page 1 and page 2 pictures, and the CG pictures, one colour each.
constexpr uint32_t kPage1 = 0x102030, kPage2 = 0x405060;
constexpr uint32_t kRed = 0xC00000, kGreen = 0x00C000, kBlue = 0x0000C0;

// Splits 0xRRGGBB into its channels, so 0x102030 becomes 16, 32, 48.
std::vector<uint8_t> Png(uint32_t rgb, int w = 800, int h = 600) {
    return game_test::SolidPng(w, h, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

// A scenario: a first page, the scene "SC01" ending at its SED, a last page, and a label
// without a page break before it.
const char kScenario[] = "あ\n\n.LAB SC01\nい\n.SED\nう\n\n.LAB SC02\nえ\n.LAB SC03\n";

// What the two replaced commands saw during a replay, and how the replay is to end. The -1 values
// tell "no message ran" from a recorded 0.
struct SceneSeen {
    int messages = 0, seds = 0;
    std::u16string itemText;
    int replayActive = -1, grpKind = -1;
    enum { kEnd, kMenuTitle, kLoad } ending = kEnd;
};
// Global because a story command gets nothing but its node. It outlives a test, so it has to be
// reset before each replay that is checked.
SceneSeen g_scene;

// Stands in for the message command. The state is recorded at the first message alone, while the
// replay is running, since the replay screen has put the menu and the flag back by the time the
// test can look.
TextScript::ScriptStateNode* SceneMessage(TextScript::ScriptStateNode* node) {
    if (g_scene.messages++ == 0) {
        g_scene.itemText = MainApp->m_menu.Find(ID_TITLE)->text;
        g_scene.replayActive = SceneReplayActive;
        g_scene.grpKind = Game().SceneBlocks[SceneGrp].kind;
        if (g_scene.ending == SceneSeen::kMenuTitle) PendingMenuRequest = MR_TITLE;
        if (g_scene.ending == SceneSeen::kLoad) {
            // The slot goes in before the request, so both are there when the request is acted on.
            Game().Modes.PendingLoadSlot = 4;
            PendingMenuRequest = MR_LOAD;
        }
    }
    // The request is set before this wait. For both requests the tests expect no SED afterwards,
    // so the scene must be left before the script gets that far.
    WaitFrame();
    return node->GetNext();
}
// SED as a replay sees it: the end of the scene.
TextScript::ScriptStateNode* SceneSed(TextScript::ScriptStateNode* node) {
    // In ordinary story running a SED does nothing here and the script goes on.
    if (!SceneReplayActive) return node->GetNext();
    ++g_scene.seds;
    WaitFrame();
    // With no next node the run stops before the message う, which is why a finished replay counts
    // one message.
    return nullptr;
}

// Stage for the album and the replay screen: UseData supplies layout, pictures and script, Script
// the input by frame, and Probe looks at the screen's sprites while the screen under test runs its
// own loop.
class AlbumTest : public extras_fixture::ExtrasStage {
protected:
    void SetUp() override {
        ExtrasStage::SetUp();
        g_scene = SceneSeen();
        app.m_menu = MakeGameMenu();
        // Two different names, so the track recorded on the music channel tells the album's music
        // from the title's.
        Game().Config.CgModeBgmName = u"cgbgm";
        Game().Config.TitleBgmName = u"titlebgm";
    }
    void TearDown() override {
        // The group is a member of this fixture, so the global pointer to it is cleared before the
        // fixture goes.
        Game().Run.RunningScript = nullptr;
        ExtrasStage::TearDown();
    }
    // Again for another layout: the script is compiled once.
    void UseData(int albumPages, const char* thirdFlag = "SC02") {
        const std::string config = "<config>" + AlbumXml(albumPages) + ReplayXml(thirdFlag) + "</config>";
        // The thumbnail sheets are 300x440: two columns of 150 and four rows of 110, enough for
        // three entries and the locked row after them. CGZ0000 has no picture because no test
        // unlocks its entry, and a third album page would need a cg_p3.png.
        UseArchive({{"config.xml", std::vector<uint8_t>(config.begin(), config.end())},
                    {"title/cg_p1.png", Png(kPage1)},
                    {"title/cg_p2.png", Png(kPage2)},
                    {"title/cg_thumb1.png", Png(0x808080, 300, 440)},
                    {"title/s_p1.png", Png(kPage1)},
                    {"title/s_thumb1.png", Png(0x808080, 300, 440)},
                    {"CGA0000.png", Png(kRed)},
                    {"CGB0000.png", Png(kGreen)},
                    {"CGC0000.png", Png(kBlue)}});
        const std::vector<uint8_t> script = extras_fixture::Sjis(kScenario);
        if (!group.GetHead())
            group.CompileScript(reinterpret_cast<const char*>(script.data()), script.size(), u"test.txt");
        Game().Run.RunningScript = &group;
    }
    // The page's sprites: background, the entries, exit, previous, next.
    static RECT SourceOf(ssView* view) {
        // The source rectangle shows which cell of the sheet is drawn: left gives the normal or
        // hovered column, top the row.
        DxDraw::SpriteFrame f;
        dynamic_cast<DxSprite*>(view)->GetFrame(&f);
        return f.source;
    }
    // The last child lies over the others, so this is the opened picture when there is one. Zero
    // means an empty screen, as none of the test colours is 0.
    static uint32_t TopColour() {
        const std::vector<ssView*> views = Children(Game().Session.ScreenView);
        if (views.empty()) return 0;
        DxDraw::DxSurface* surface = dynamic_cast<DxSprite*>(views.back())->GetSurface();
        return mess_fixture::Rgb(mess_fixture::PixelAt(surface, 400, 300));
    }
    // Reads the first sprite's own surface rather than the screen, so sprites lying over the
    // background don't matter.
    static uint32_t BackgroundColour() {
        const std::vector<ssView*> views = Children(Game().Session.ScreenView);
        if (views.empty()) return 0;
        return mess_fixture::Rgb(mess_fixture::PixelAt(dynamic_cast<DxSprite*>(views[0])->GetSurface(), 400, 300));
    }
    // A left click at (x, y) on frame f (button down there, up the frame after).
    static std::string Click(int f, int x, int y) {
        // The pointer arrives a frame before the press: Click(6, 260, 60) moves at frame 6,
        // presses at 7 and releases at 8.
        return At(f, "mouse=" + std::to_string(x) + "," + std::to_string(y)) + At(f + 1, "buttons=L") +
               At(f + 2, "buttons=");
    }
    // Unlike Click this presses at frame f itself and leaves the pointer where it was.
    static std::string RightClick(int f) { return At(f, "buttons=R") + At(f + 1, "buttons="); }

    WinApp app;
    ScriptStateGroup_App group;
    game_test::StoryCommandSwap message{SN_MESSAGE, SceneMessage}, sed{SN_SED, SceneSed};
};

// With two entries the locked row is row 2, so the locked entry's source starts at 2 * 110 = 220
// whatever its own position on the page.
TEST_F(AlbumTest, LockedEntriesShowTheRowAfterTheLastAndStayUnderThePointer) {
    UseData(1);
    Game().SystemData.SeenCgList = {u"CGA"};
    Script(At(3, "mouse=260,60") + Click(6, 260, 60) + At(12, "mouse=60,60") + RightClick(16));
    std::vector<std::vector<ssView*>> frames;
    std::vector<RECT> unlocked, locked;
    Probe([&] {
        const std::vector<ssView*> views = Children(Game().Session.ScreenView);
        frames.push_back(views);
        // Six views are the background, two entries and three buttons. Any other count stores a
        // dummy rectangle, so that index f still means frame f.
        unlocked.push_back(views.size() == 6 ? SourceOf(views[1]) : RECT{-1, -1, -1, -1});
        locked.push_back(views.size() == 6 ? SourceOf(views[2]) : RECT{-1, -1, -1, -1});
    });
    ShowCgAlbum();
    // Stops the test before the fixed indices below could run past the end.
    ASSERT_GE(frames.size(), 16u);
    EXPECT_EQ(std::u16string(Game().Run.ChannelTrack[kBgmChannel]), u"cgbgm");
    EXPECT_EQ(unlocked[2].left, 0);
    EXPECT_EQ(unlocked[2].top, 0);
    EXPECT_EQ(locked[2].left, 0);
    EXPECT_EQ(locked[2].top, 2 * kPitch) << "the sheet's row N";
    // Frame 5 lies after the pointer reached the entry at 3 and before the press at 7.
    EXPECT_EQ(locked[5].left, 0) << "a locked entry keeps its frame under the pointer";
    // An opened picture would be a seventh view. Frames 6 to 11 cover the press and the release.
    for (size_t f = 6; f < 12; ++f) EXPECT_EQ(frames[f].size(), 6u) << "a click on it opens nothing";
    // The pointer moved to the unlocked entry at frame 12; the row stays and the column changes.
    EXPECT_EQ(unlocked[14].left, kHoverColumn);
    EXPECT_EQ(unlocked[14].top, 0);
    EXPECT_EQ(unlocked[14].right - unlocked[14].left, 140);
    EXPECT_TRUE(Children(Game().Session.ScreenView).empty());
}

// Next is pressed at frame 4 and judged at 7, previous is pressed at 9 and judged at 12, and the
// right click at 13 leaves the album.
TEST_F(AlbumTest, PageButtonsHiddenAtTheEnds) {
    struct Case {
        int pages;
        bool nextShown;
        uint32_t afterNext;
    };
    for (const Case c : {Case{1, false, kPage1}, Case{2, true, kPage2}}) {
        SCOPED_TRACE(c.pages);
        UseData(c.pages);
        Script(Click(3, 110, 560) + Click(8, 20, 560) + RightClick(13));
        std::vector<uint32_t> colours;
        std::vector<bool> prevShown, nextShown;
        Probe([&] {
            const std::vector<ssView*> views = Children(Game().Session.ScreenView);
            colours.push_back(BackgroundColour());
            // Counted from the back, because page 1 has two entries and page 2 has one, while
            // previous and next stay the last two sprites.
            prevShown.push_back(views.size() >= 3 && views[views.size() - 2]->IsVisible());
            nextShown.push_back(views.size() >= 3 && views.back()->IsVisible());
        });
        ShowCgAlbum();
        // The probe's function refers to this pass's vectors, so it is taken off before they go.
        Probe(nullptr);
        ASSERT_GE(colours.size(), 13u);
        EXPECT_EQ(colours[2], kPage1);
        EXPECT_FALSE(prevShown[2]);
        EXPECT_EQ(nextShown[2], c.nextShown);
        EXPECT_EQ(colours[7], c.afterNext);
        EXPECT_EQ(prevShown[7], c.pages > 1);
        EXPECT_FALSE(nextShown[7]);
        EXPECT_EQ(colours[12], kPage1) << "previous goes back; on one page it does nothing";
    }
}

// The first click opens the red picture and three more lead through green and blue to red again.
// The right click at 19 closes the picture and the one at 23 leaves the album.
TEST_F(AlbumTest, AnEntrysPicturesCycleOnLeftClicksUntilARightClick) {
    UseData(1);
    Game().SystemData.SeenCgList = {u"CGA"};
    Script(Click(3, 60, 60) + Click(7, 60, 60) + Click(11, 60, 60) + Click(15, 60, 60) + RightClick(19) +
           RightClick(23));
    std::vector<uint32_t> shown;
    size_t pageViewsAfter = 0;
    Probe([&] {
        const size_t n = Children(Game().Session.ScreenView).size();
        if (n == 7) {
            const uint32_t c = TopColour();
            // Stores a colour when it differs from the last one, so the list gives the order of
            // pictures however many frames each stays.
            if (shown.empty() || shown.back() != c) shown.push_back(c);
        }
        // Frame 22 lies between the two right clicks.
        if (FrameCount() == 22) pageViewsAfter = n;
    });
    ShowCgAlbum();
    EXPECT_EQ(shown, (std::vector<uint32_t>{kRed, kGreen, kBlue, kRed}));
    EXPECT_EQ(pageViewsAfter, 6u) << "the page again after the right click";
}

// The click goes to the second entry, whose flag is 'sc01', while the unlocked scene is named
// "SC01".
TEST_F(AlbumTest, AReplayedSceneComesBackToItsPage) {
    for (const auto ending : {SceneSeen::kEnd, SceneSeen::kMenuTitle}) {
        SCOPED_TRACE(ending);
        UseData(1);
        g_scene = SceneSeen();
        g_scene.ending = ending;
        Game().SystemData.SceneFlagNames = {u"SC01"};
        // A picture is put into the scene block beforehand, so the kind of 0 seen by SceneMessage
        // shows that the replay cleared it.
        SetSceneBlock(&Game().SceneBlocks[SceneGrp], 2, u"BGA0000");
        Script(Click(3, 260, 60) + RightClick(30));
        std::vector<RECT> second, third;
        size_t viewsAtEnd = 0;
        // The probe counts from here, so the second pass doesn't depend on where the frame counter
        // stands.
        const uint64_t start = FrameCount();
        Probe([&] {
            const std::vector<ssView*> views = Children(Game().Session.ScreenView);
            if (views.size() == 7 && second.empty()) {
                second.push_back(SourceOf(views[2]));
                third.push_back(SourceOf(views[3]));
            }
            // Two frames before the right click at 30 that leaves the page, and long after the
            // scene's few frames.
            if (FrameCount() == start + 28) viewsAtEnd = views.size();
        });
        ShowScenePlay();
        Probe(nullptr);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(second[0].top, kPitch) << "two entries of one flag are unlocked together";
        EXPECT_EQ(third[0].top, 3 * kPitch) << "the third is locked";
        EXPECT_EQ(g_scene.messages, 1);
        EXPECT_EQ(g_scene.seds, ending == SceneSeen::kEnd ? 1 : 0);
        // During a replay the title item carries another text; the check after the replay wants
        // the usual one back.
        EXPECT_EQ(g_scene.itemText, kReplayReturnItemText);
        EXPECT_EQ(g_scene.replayActive, 1);
        EXPECT_EQ(g_scene.grpKind, 0) << "an empty scene";
        EXPECT_EQ(viewsAtEnd, 7u) << "the same replay page again";
        EXPECT_EQ(MainApp->m_menu.Find(ID_TITLE)->text, u"タイトルに戻る(&X)");
        EXPECT_FALSE(MainApp->m_menu.IsGrayed(ID_LOAD));
        EXPECT_EQ(SceneReplayActive, 0);
        EXPECT_EQ(std::u16string(Game().Run.ChannelTrack[kBgmChannel]), u"titlebgm");
        EXPECT_TRUE(Children(Game().Session.ScreenView).empty());
    }
}

// No right click is scripted: the exception itself must carry control out of the replay screen.
TEST_F(AlbumTest, ALoadInsideAReplayLeavesTheReplay) {
    UseData(1);
    g_scene.ending = SceneSeen::kLoad;
    Game().SystemData.SceneFlagNames = {u"SC01"};
    Script(Click(3, 60, 60));
    int code = -1;
    try {
        ShowScenePlay();
    } catch (const ScriptException& e) {
        code = e.code;
    }
    EXPECT_EQ(code, SX_LOAD);
    // The slot outlives the exception, so whoever catches SX_LOAD can still read what to load.
    EXPECT_EQ(Game().Modes.PendingLoadSlot, 4);
    EXPECT_EQ(g_scene.seds, 0);
    // The page's views, the menu text and the replay flag must be put back on the way out by
    // exception too, not just on a normal return.
    EXPECT_TRUE(Children(Game().Session.ScreenView).empty());
    EXPECT_EQ(MainApp->m_menu.Find(ID_TITLE)->text, u"タイトルに戻る(&X)");
    EXPECT_EQ(SceneReplayActive, 0);
}

// A replay entry whose label the script lacks, or whose label has no page break before
// it, is a script error shown in the exception box (a missing label has no line; the other
// names its label's), and the replay stays on its page until the player leaves it.
TEST_F(AlbumTest, AReplayLabelThatLeadsNowhereIsShownAndTheReplayStays) {
    struct Case {
        const char* flag;
        std::u16string shown;
    } cases[] = {
        {"SC09", u"Source: test.txt\r\nLine: 0\r\nPtr: 0000000000000000\r\nMessage: ラベルが見つかりません。[SC09]"},
        {"SC03",
         u"Source: test.txt\r\nLine: 11\r\nPtr: 0000000000000000\r\nMessage: ラベルの直前にページ区切りがありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        UseData(1, c.flag);
        // Unlocks the third entry so that a click can start it. Widening char by char is enough
        // because the flags are plain ASCII.
        Game().SystemData.SceneFlagNames = {std::u16string(c.flag, c.flag + std::strlen(c.flag))};
        // Each pass adds a box to the same list, so the count is compared with the one before.
        const size_t before = boxes.Shown().size();
        Script(Click(3, 460, 60) + RightClick(30));
        const uint64_t start = FrameCount();
        size_t viewsLater = 0;
        Probe([&] {
            // Frame 20 comes after the click's error and before the right click at 30, so seven
            // views mean the page survived the error.
            if (FrameCount() == start + 20) viewsLater = Children(Game().Session.ScreenView).size();
        });
        ShowScenePlay();
        Probe(nullptr);
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_EQ(boxes.Shown().back().caption, u"Lumivale　体験版 Exception Error");
        EXPECT_EQ(boxes.Shown().back().text, u"Type: 0\r\n" + c.shown);
        EXPECT_EQ(viewsLater, 7u) << "the page stays";
        EXPECT_EQ(g_scene.messages, 0);
        EXPECT_EQ(SceneReplayActive, 0);
        EXPECT_TRUE(Children(Game().Session.ScreenView).empty());
    }
}

}  // namespace
