// SEL and SSL headless: the options' lines and hit rectangles, one choice made of three
// nodes with its panel, hover colours, keys that choose nothing, the modes cancelled at a
// choice, the debug window's jump; the route screen's options by the route variables and
// the judge key of a click.
#include "game/story/choices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/options.h"
#include "dxdraw/sprite.h"
#include "game/story/commands_story.h"
#include "game/story/script_app.h"
#include "game/window/mess_view.h"
#include "platform/text.h"
#include "script/variables.h"
#include "tests/game/frame_probe.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mess_fixture.h"

namespace {

using TextScript::ScriptStateNode;

std::u16string FullWidth(int count) { return std::u16string(static_cast<size_t>(count), u'あ'); }

TEST(ChoiceLayout, LinesAndHitRectangles) {
    struct Case {
        int index, chars;
        int x, width;
        RECT hit;
    } cases[] = {
        {0, 12, 168, 384, {192, 148, 608, 188}},  // narrower than 416: the fixed band
        {1, 13, 152, 416, {192, 190, 608, 230}},  // 416: the text's own rectangle (the same here)
        {2, 14, 136, 448, {176, 232, 624, 272}}, {0, 3, 312, 96, {192, 148, 608, 188}},
        {1, 0, 360, 0, {192, 190, 608, 230}},
    };
    for (const Case& c : cases) {
        ChoiceEntry e = LayOutChoice(c.index, FullWidth(c.chars).c_str());
        SCOPED_TRACE(c.chars);
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, 42 * c.index);
        EXPECT_EQ(e.width, c.width);
        RECT r = ChoiceHitRect(e);
        EXPECT_EQ(r.left, c.hit.left);
        EXPECT_EQ(r.top, c.hit.top);
        EXPECT_EQ(r.right, c.hit.right);
        EXPECT_EQ(r.bottom, c.hit.bottom);
    }
}

TEST(RouteScreen, OptionsByRouteVariables) {
    struct Case {
        int a, b, c, d;
        std::vector<int> keys;
    } cases[] = {
        {0, 0, 0, 0, {1, 2, 3, 4}}, {1, 0, 0, 0, {5, 3, 4}}, {0, -2, 0, 0, {5, 3, 4}},
        {0, 0, 0, 7, {1, 2, 6}},    {1, 1, 1, 1, {5, 6}},
    };
    for (const Case& c : cases) {
        int keys[4];
        int n = RouteOptions(c.a, c.b, c.c, c.d, keys);
        EXPECT_EQ(std::vector<int>(keys, keys + n), c.keys);
    }
}

// Turns the skip and auto modes on before the choice, as the page commands would.
ScriptStateNode* StartSkipAndAuto(ScriptStateNode* node) {
    Game().Modes.SkipMode = SKIP_BUTTON;
    Game().Modes.AutoMode = 1;
    return node->GetNext();
}

class ChoiceRun : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        Game().Session.ScreenView = screen;
        Game().Session.PartsPicture = parts.Get();
        LiveVariables().Clear();
    }
    void TearDown() override {
        LiveVariables().Clear();
        archive = ComPtr<IArchive>();
        HeadlessStage::TearDown();
    }
    int Run(const std::u16string& script, const std::string& iv = "") {
        ScriptStateGroup_App group;
        if (!iv.empty()) group.LoadIvTables(iv.data(), iv.size(), u"iv.txt");
        std::string text = platform::Utf16ToSjis(script);
        group.CompileScript(text.data(), text.size(), u"test.txt");
        return group.Run(-1);
    }
    // The choice's panel and view in the top layer, null outside a choice.
    DxDraw::DxSprite* Panel() {
        ssGroup* top = Game().Scene.SceneLayers[kSceneLayerCount - 1];
        ssView* last = top ? top->GetLastChild() : nullptr;
        ssView* before = last ? last->GetPrevSibling() : nullptr;
        return before ? dynamic_cast<DxDraw::DxSprite*>(before) : nullptr;
    }
    TextScript::DxMessView2* ChoiceView() {
        ssGroup* top = Game().Scene.SceneLayers[kSceneLayerCount - 1];
        return top && top->GetLastChild() ? dynamic_cast<TextScript::DxMessView2*>(top->GetLastChild()) : nullptr;
    }
    // Whether option line i of the choice view shows text of the colour.
    static bool LineHas(const DxDraw::DxSurface* view, int line, uint32_t rgb) {
        for (int y = 42 * line; y < 42 * line + 32; ++y)
            for (int x = 0; x < 720; ++x) {
                uint32_t p = mess_fixture::PixelAt(view, x, y);
                if (mess_fixture::Byte(p, 3) != 255 && mess_fixture::Rgb(p) == rgb) return true;
            }
        return false;
    }

    game_test::StoryCommandSwap tof{SN_TOF, StartSkipAndAuto};
    ComPtr<IArchive> archive;
};

const std::u16string kThreeOptions =
    u".TOF\n"
    u".SEL L1 一つ目の道\n"
    u".SEL L2 二つ目の道\n"
    u".SEL L3 三つ目の道\n"
    u".PST R = 9\n"
    u"\n.LAB L1\n.PST R = 1\n.JMP DONE\n"
    u"\n.LAB L2\n.PST R = 2\n.JMP DONE\n"
    u"\n.LAB L3\n.PST R = 3\n.JMP DONE\n"
    u"\n.LAB DONE\n";

TEST_F(ChoiceRun, ThreeNodesMakeOneChoiceChosenByALeftClick) {
    GameSettings.m_bCancelAtChoice = 1;
    // Over option 0, then option 1; Enter and a right click there choose nothing; then a left click.
    Script(
        "0: mouse=400,168\n20: mouse=400,210\n30: key=Return\n32: key=\n34: buttons=R\n36: buttons=\n"
        "40: buttons=L\n42: buttons=\n");
    struct Seen {
        int panelWidth = 0, panelHeight = 0, panelX = 0, panelY = 0, panelLevel = 0;
        bool redFirst = false, whiteSecond = false, whiteFirstLater = false, redSecondLater = false;
        bool noRedThird = true;
        int skip = -1, autoMode = -1;
    } seen;
    game_test::ProbeInstalled probe(&root, [&](uint64_t frame) {
        DxDraw::DxSprite* panel = Panel();
        TextScript::DxMessView2* view = ChoiceView();
        if (!panel || !view) return;
        if (frame == 15) {
            seen.panelWidth = panel->m_Frame.width;
            seen.panelHeight = panel->m_Frame.height;
            seen.panelX = static_cast<int>(panel->m_fPos[0]);
            seen.panelY = static_cast<int>(panel->m_fPos[1]);
            seen.panelLevel = panel->m_Blend.level;
            seen.redFirst = LineHas(view, 0, 0xFF0000);
            seen.whiteSecond = LineHas(view, 1, 0xFFFFFF) && !LineHas(view, 1, 0xFF0000);
            seen.skip = Game().Modes.SkipMode;
            seen.autoMode = Game().Modes.AutoMode;
        }
        if (frame == 38) {
            seen.whiteFirstLater = LineHas(view, 0, 0xFFFFFF) && !LineHas(view, 0, 0xFF0000);
            seen.redSecondLater = LineHas(view, 1, 0xFF0000);
        }
        if (LineHas(view, 2, 0xFF0000)) seen.noRedThird = false;
    });
    EXPECT_EQ(Run(kThreeOptions), 0);
    EXPECT_EQ(GetValue(u"R", 0), 2);
    EXPECT_EQ(seen.panelWidth, 584);
    EXPECT_EQ(seen.panelHeight, 124);
    EXPECT_EQ(seen.panelX, 108);
    EXPECT_EQ(seen.panelY, 148);
    EXPECT_EQ(seen.panelLevel, 128);
    EXPECT_TRUE(seen.redFirst);
    EXPECT_TRUE(seen.whiteSecond);
    EXPECT_TRUE(seen.whiteFirstLater);
    EXPECT_TRUE(seen.redSecondLater);
    EXPECT_TRUE(seen.noRedThird);
    // Skipping stopped at the choice; auto mode stayed on since skipping was on.
    EXPECT_EQ(seen.skip, SKIP_OFF);
    EXPECT_EQ(seen.autoMode, 1);
    EXPECT_GE(FrameCount(), 40u);
}

TEST_F(ChoiceRun, ModesStayWithoutTheSettingAFourthNodeIsNotOfferedAndANewFaceRedraws) {
    GameSettings.m_bCancelAtChoice = 0;
    int skip = -1, options = 0;
    bool relaidOut = false;
    game_test::ProbeInstalled probe(&root, [&](uint64_t frame) {
        if (frame == 3) Game().Modes.RedrawFlags |= RF_RELAYOUT;  // the face changed meanwhile
        if (frame == 5 && Panel()) {
            skip = Game().Modes.SkipMode;
            options = Panel()->m_Frame.height;
            // The choice took the flag and drew its options again with the new font.
            relaidOut = !(Game().Modes.RedrawFlags & RF_RELAYOUT) && LineHas(ChoiceView(), 0, 0xFFFFFF);
        }
    });
    // Four options in a row: the panel of three; clicking the third line goes to L3.
    Script("0: mouse=400,250\n10: buttons=L\n12: buttons=\n");
    std::u16string four = kThreeOptions;
    four.insert(four.find(u".PST R = 9"), u".SEL L4 四つ目\n");
    four.insert(four.find(u"\n.LAB DONE"), u"\n.LAB L4\n.PST R = 4\n.JMP DONE\n");
    EXPECT_EQ(Run(four), 0);
    EXPECT_EQ(skip, SKIP_BUTTON);
    EXPECT_EQ(options, 124);
    EXPECT_EQ(GetValue(u"R", 0), 3);
    EXPECT_TRUE(relaidOut);
    // Given back for the story's view, which makes its font anew at the next message.
    EXPECT_TRUE(Game().Modes.RedrawFlags & RF_RELAYOUT);
}

TEST_F(ChoiceRun, AMissingLabelIsAScriptErrorAtTheOptionsLine) {
    Script("0: mouse=400,168\n5: buttons=L\n7: buttons=\n");
    try {
        Run(u".SEL NOWHERE 行く\n");
        FAIL() << "no error";
    } catch (const ExceptionHandle& e) {
        EXPECT_EQ(e.Line, 2);  // the option node's line as the reader counted it
        EXPECT_NE(platform::Utf16ToUtf8(std::u16string(e.Message)).find("NOWHERE"), std::string::npos);
    }
}

// The debug window's jump, as if asked for while the choice was coming.
ScriptStateNode* AskForJump(ScriptStateNode* node) {
    auto* group = dynamic_cast<ScriptStateGroup_App*>(node->GetGroup());
    std::char_traits<char16_t>::copy(group->DebugJumpLabel, u"JUMP", 5);
    group->DebugJumpPending = 1;
    return node->GetNext();
}

TEST_F(ChoiceRun, TheDebugJumpTakesOverTheChoiceOnlyWithTheDebugOption) {
    game_test::StoryCommandSwap jump(SN_TOF, AskForJump);
    const std::u16string script =
        u".TOF\n.SEL L1 行く\n\n.LAB L1\n.PST R = 1\n.JMP DONE\n\n.LAB JUMP\n.PST R = 7\n\n.LAB DONE\n";
    for (int debug : {1, 0}) {
        SCOPED_TRACE(debug);
        OptionDebug = debug;
        LiveVariables().Clear();
        const uint64_t now = FrameCount();
        Script(std::to_string(now) + ": mouse=400,168\n" + std::to_string(now + 5) + ": buttons=L\n" +
               std::to_string(now + 7) + ": buttons=\n");
        EXPECT_EQ(Run(script), 0);
        EXPECT_EQ(GetValue(u"R", 0), debug ? 7 : 1);
    }
    OptionDebug = 0;
}

// Pictures of the route screen, each of its own colour; the lit ones brighter.
game_test::Members RoutePictures() {
    game_test::Members m = {
        {"select/selbg.png", game_test::SolidPng(800, 600, 10, 10, 10)},
        {"turnbg.png", game_test::SolidPng(800, 600, 0, 0, 80)},
    };
    const char* names[] = {"A", "B", "C", "D", "AB", "CD"};
    for (int i = 0; i < 6; ++i) {
        int width = i < 4 ? 170 : 356;
        m.push_back(
            {std::string("select/SEL_") + names[i] + "_0.png", game_test::SolidPng(width, 300, 40 * i, 100, 0)});
        m.push_back(
            {std::string("select/SEL_") + names[i] + "_1.png", game_test::SolidPng(width, 300, 40 * i, 200, 0)});
    }
    return m;
}

std::string FallBackTable() {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "FB" + std::to_string(i) + "\n";
    return text;
}

TEST_F(ChoiceRun, RouteScreenOffersABCAndDAndClickingDGivesKeyFour) {
    archive = game_test::MakeArchive("route.dpk", RoutePictures());
    Game().Session.ScriptArchive = archive.Get();
    struct Seen {
        std::vector<int> xs;
        bool litD = false;
        bool title = false;
    } seen;
    game_test::ProbeInstalled probe(&root, [&](uint64_t frame) {
        // The turn title: background and text over the scene.
        if (frame == 200 && screen->GetLastChild() != Game().Scene.SceneRoot) seen.title = true;
        if (frame != 420) return;
        for (ssView* v = Game().Scene.SceneRoot->GetNextSibling(); v; v = v->GetNextSibling()) {
            auto* s = dynamic_cast<DxDraw::DxSprite*>(v);
            if (!s || v == screen->GetFirstChild()) continue;
            seen.xs.push_back(static_cast<int>(s->m_fPos[0]));
            if (s->m_fPos[0] == 594)
                seen.litD = mess_fixture::Byte(mess_fixture::PixelAt(s->GetSurface(), 5, 5), 1) == 200;
        }
    });
    Script("0: mouse=650,300\n430: buttons=L\n432: buttons=\n");
    std::u16string script =
        u".PST A010 = 1\n.SSL 1\n"
        u"\n.LAB FB3\n.PST R = 3\n.JMP DONE\n"
        u"\n.LAB FB4\n.PST R = 4\n.JMP DONE\n"
        u"\n.LAB FB5\n.PST R = 5\n"
        u"\n.LAB DONE\n";
    EXPECT_EQ(Run(script, FallBackTable()), 0);
    EXPECT_TRUE(seen.title);
    // The background sprite, then AB, C and D.
    EXPECT_EQ(seen.xs, (std::vector<int>{0, 36, 408, 594}));
    EXPECT_TRUE(seen.litD);
    EXPECT_EQ(GetValue(u"R", 0), 4);
}

}  // namespace
