// The message view on a headless screen: where glyphs land (wrap, newline, surrogate
// pairs), the element switches, the character wait against the clock and the input,
// the per-character callback and an exception leaving a display, and the click wait
// with its cursor.
#include "game/window/mess_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "dxdraw/view.h"
#include "game/window/holders.h"
#include "platform/clock.h"
#include "tests/game/mess_fixture.h"

namespace {

using mess_fixture::Inked;
using mess_fixture::PixelAt;
using mess_fixture::Rgb;
using TextScript::DxMessView2;

// A 200 x 100 view at (100, 50) of a group on the screen, with a 16-pixel font whose
// widths follow the width rule (8 for ASCII, 16 otherwise) and 2 pixels between lines.
class MessViewTest : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        group = new DxDraw::DxDrawGroup;
        screen->AddChild(group);
        view = new DxMessView2(200, 100);
        view->SetPosXY(100, 50);
        view->SetFont(16, 2, nullptr);
        view->SetPartsPicture(parts.Get());
        group->AddChild(view);
    }
    void TearDown() override {
        group->Close();
        HeadlessStage::TearDown();
    }
    POINT Cursor() {
        POINT p;
        view->GetTextCursor(&p);
        return p;
    }
    // Frames stepped by a text display at a character wait.
    uint64_t FramesToShow(const char16_t* text, int32_t wait) {
        const uint64_t before = FrameCount();
        view->ShowText(nullptr, 0xFFFFFF, wait, text, nullptr, 0);
        return FrameCount() - before;
    }

    DxDraw::DxDrawGroup* group = nullptr;
    DxMessView2* view = nullptr;
};

TEST_F(MessViewTest, StartsTransparentWithBoldShadowedWhiteText) {
    EXPECT_EQ(view->GetWidth(), 200);
    EXPECT_EQ(view->GetHeight(), 100);
    EXPECT_EQ(view->GetTextFlags(), DxDraw::TS_BOLD | DxDraw::TS_SHADOW);
    EXPECT_EQ(view->GetTextColor(), 0xFFFFFFu);
    EXPECT_EQ(view->m_Blend.flags, DxDraw::ModeSrcTransparent);
    EXPECT_FALSE(Inked(view, RECT{0, 0, 200, 100}));
    EXPECT_EQ(view->m_nAutoWait, 0);
    EXPECT_EQ(view->m_bWaitOn, 1);

    SIZE pitch;
    view->SetFont(32, 3, nullptr);
    view->GetCharPitch(&pitch);
    EXPECT_EQ(pitch.cx, 32);
    EXPECT_EQ(pitch.cy, 35);
    EXPECT_EQ(std::u16string(view->m_TextState.m_pFont->GetLogFont().lfFaceName), u"ＭＳ ゴシック");
}

TEST_F(MessViewTest, GlyphsLandWhereTheTextStateSays) {
    struct Case {
        const char16_t* text;
        POINT after;
        std::vector<RECT> inked;  // cells that hold ink
        std::vector<RECT> blank;  // places that must not
    } cases[] = {
        {u"AあB", {32, 0}, {{0, 0, 8, 16}, {8, 0, 24, 16}, {24, 0, 32, 16}}, {{40, 0, 200, 100}, {0, 20, 40, 100}}},
        // Twelve 16-pixel cells fill 192 of 200 pixels: the thirteenth wraps, one line
        // and the line spacing down.
        {u"ああああああああああああい", {16, 18}, {{0, 18, 16, 34}, {176, 0, 192, 16}}, {{16, 18, 200, 100}}},
        // A newline goes down by the font height alone: narration after "\n" starts on the
        // second line, text beginning with "【" on the first.
        {u"\nあ", {16, 16}, {{0, 16, 16, 32}}, {{0, 0, 200, 15}}},
        {u"【あ", {32, 0}, {{0, 0, 16, 16}, {16, 0, 32, 16}}, {{0, 18, 200, 100}}},
    };
    for (const Case& c : cases) {
        view->Clear(0);
        view->SetTextCursor(0, 0);
        EXPECT_EQ(FramesToShow(c.text, 0), 0u);
        EXPECT_EQ(Cursor().x, c.after.x);
        EXPECT_EQ(Cursor().y, c.after.y);
        for (const RECT& r : c.inked) EXPECT_TRUE(Inked(view, r)) << r.left << "," << r.top;
        for (const RECT& r : c.blank) EXPECT_FALSE(Inked(view, r)) << r.left << "," << r.top;
    }
}

TEST_F(MessViewTest, ALongTextDrawsItsFirst1023Units) {
    ViewHolder<DxMessView2> wide(new DxMessView2(8400, 16));
    wide->SetFont(16, 0, nullptr);
    const std::u16string text(1100, u'A');
    wide->ShowText(nullptr, 0xFFFFFF, 0, text.c_str(), nullptr, 0);
    POINT p;
    wide->GetTextCursor(&p);
    EXPECT_EQ(p.x, 1023 * 8);
    EXPECT_EQ(p.y, 0);
}

TEST_F(MessViewTest, TheScreenShowsTheTypedTextAtTheViewsPlace) {
    view->ShowText(nullptr, 0xFFFFFF, 0, u"あ", nullptr, 0);
    WaitFrame();
    int text = 0, shadow = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 19; ++x) {
            const uint32_t v = PixelAt(view, x, y), s = ScreenPixel(100 + x, 50 + y);
            if (mess_fixture::Byte(v, 3) == 255) {
                EXPECT_EQ(Rgb(s), 0u) << x << "," << y;  // nothing under a transparent pixel
            } else {
                EXPECT_EQ(Rgb(s), Rgb(v)) << x << "," << y;
                text += Rgb(v) == 0xFFFFFF;
                shadow += Rgb(v) == 0;
            }
        }
    EXPECT_GT(text, 0);
    EXPECT_GT(shadow, 0);
    EXPECT_EQ(Rgb(ScreenPixel(99, 49)), 0u);
}

TEST_F(MessViewTest, ColourIsGivenAsRgbAndKeptInTheTextEnginesOrder) {
    view->SetTextFlags(0);
    view->ShowText(nullptr, 0xFF0000, 0, u"あ", nullptr, 0);
    EXPECT_EQ(view->GetTextColor(), 0x0000FFu);
    bool red = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) red |= PixelAt(view, x, y) == 0x00FF0000u;  // bytes B 0, G 0, R 255, T 0
    EXPECT_TRUE(red);
    view->Clear(0x123456);
    EXPECT_EQ(PixelAt(view, 0, 0), 0xFF123456u);
    EXPECT_EQ(PixelAt(view, 199, 99), 0xFF123456u);
}

TEST_F(MessViewTest, ElementsSwitchTheSettingsAndEndAtTheEnd) {
    const TextElement elements[] = {
        {TE_BOLD, 0}, {TE_SHADOW, 0}, {TE_OUTLINE, 1}, {TE_COLOR, 0x00FF00}, {TE_WAIT, 40},   {TE_WAITON, 0},
        {3, 99},      {7, 99},        {TE_CHAR, u'A'}, {TE_END, 0},          {TE_CHAR, u'B'},
    };
    const uint64_t before = FrameCount();
    view->RenderElements(nullptr, elements);
    EXPECT_EQ(FrameCount(), before) << "the wait switch is off";
    EXPECT_EQ(view->GetTextFlags(), DxDraw::TS_OUTLINE);
    EXPECT_EQ(view->GetTextColor(), 0x00FF00u);
    EXPECT_EQ(view->m_nCharWait, 40);
    EXPECT_EQ(Cursor().x, 8);
    // ShowElements starts over: the wait switch on, the text state's words cleared.
    view->m_TextState.m_dwUser[1] = 5;
    const TextElement one[] = {{TE_CHAR, u'C'}, {TE_END, 0}};
    EXPECT_EQ((view->ShowElements(nullptr, 0xFFFFFF, 40, one, nullptr, 0), FrameCount() - before), 3u);
    EXPECT_EQ(view->GetTextTag(), 0u);
    EXPECT_EQ(view->m_bWaitOn, 1);
}

TEST_F(MessViewTest, SurrogatePairsMakeOneCharacter) {
    struct Case {
        std::vector<char16_t> units;
        int32_t penX;
        uint16_t pending;
    } cases[] = {
        {{0xD83D, 0xDE00}, 16, 0},
        {{0xD83D}, 0, 0xD83D},
        {{0xD83D, u'A'}, 8, 0},  // a high half before anything else is dropped
        {{0xDE00}, 16, 0},
    };
    for (const Case& c : cases) {
        view->SetTextCursor(0, 0);
        view->m_wPendingHigh = 0;
        std::vector<TextElement> elements;
        for (char16_t u : c.units) elements.push_back({TE_CHAR, u});
        elements.push_back({TE_END, 0});
        view->ShowElements(nullptr, 0xFFFFFF, 0, elements.data(), nullptr, 0);
        EXPECT_EQ(Cursor().x, c.penX) << c.units[0];
        EXPECT_EQ(view->m_wPendingHigh, c.pending) << c.units[0];
    }
    // The pending half carries over into the next display.
    view->SetTextCursor(0, 0);
    view->m_wPendingHigh = 0xD83D;
    const TextElement low[] = {{TE_CHAR, 0xDE00}, {TE_END, 0}};
    view->RenderElements(nullptr, low);
    EXPECT_EQ(Cursor().x, 16);
}

TEST_F(MessViewTest, TheCharacterWaitPassesFramesAndInputCutsIt) {
    // 16 ms a frame: a 40 ms wait takes three frames, 20 ms two, 5 ms one.
    EXPECT_EQ(FramesToShow(u"ABCD", 40), 12u);
    EXPECT_EQ(FramesToShow(u"ABCD", 20), 8u);
    EXPECT_EQ(FramesToShow(u"ABCD", 5), 4u);
    EXPECT_EQ(FramesToShow(u"ABCD", 0), 0u);
    EXPECT_EQ(FramesToShow(u"ABCD", -5), 0u);
}

TEST_F(MessViewTest, AClickEndsOneWaitAndTheNextWaitsAgain) {
    Script("1: buttons=L\n2: buttons=\n");
    static std::vector<uint64_t> at;
    at.clear();
    view->ShowText(
        nullptr, 0xFFFFFF, 40, u"ABC",
        [](intptr_t data) {
            EXPECT_EQ(data, 77);
            at.push_back(FrameCount());
        },
        77);
    // A waits frames 0 and 1 (clicked), B and C three frames each.
    EXPECT_EQ(at, (std::vector<uint64_t>{0, 2, 5}));
    EXPECT_EQ(FrameCount(), 8u);
}

TEST_F(MessViewTest, CtrlDropsTheWaitsAndAHeldSkipKeyEndsEachAtOnce) {
    Script("0: key=\"Left Ctrl\"\n1: key=\"Left Shift\"\n");
    WaitFrame();
    EXPECT_EQ(FramesToShow(u"ABCD", 40), 0u);
    WaitFrame();  // Shift from here on
    EXPECT_EQ(FramesToShow(u"ABCD", 40), 4u);
}

TEST_F(MessViewTest, AnExceptionLeavesTheDisplayWithWhatWasDrawn) {
    struct Case {
        TextScript::MessCharCallback callback;
        int pendingMenu;
        int code;
        int32_t penX;
    } cases[] = {
        {[](intptr_t) {
             if (FrameCount() > 0) throw ScriptException{SX_ABORT};
         },
         MR_NONE, SX_ABORT, 16},
        {nullptr, MR_TITLE, SX_TITLE, 8},
    };
    for (const Case& c : cases) {
        ResetFrameCount();
        view->SetTextCursor(0, 0);
        PendingMenuRequest = c.pendingMenu;
        int caught = -1;
        try {
            view->ShowText(nullptr, 0xFFFFFF, 20, u"ABC", c.callback, 0);
        } catch (const ScriptException& e) {
            caught = e.code;
        }
        EXPECT_EQ(caught, c.code);
        EXPECT_EQ(Cursor().x, c.penX);
        // The font is no longer selected: it can be replaced, and the next text draws.
        EXPECT_EQ(view->m_TextState.m_BeginCount, 0);
        EXPECT_EQ(view->m_TextState.m_pFont->GetBeginCount(), 0);
        view->SetFont(16, 2, nullptr);
        view->ShowText(nullptr, 0xFFFFFF, 0, u"D", nullptr, 0);
        EXPECT_EQ(Cursor().x, c.penX + 8);
    }
}

TEST_F(MessViewTest, TheClickCursorBlinksPastTheViewsCorner) {
    ActPtr task(view->MakeClickWaitTask(1, -1));
    auto* cursor = dynamic_cast<DxDraw::DxSprite*>(group->GetLastChild());
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(static_cast<ssView*>(cursor), static_cast<ssView*>(view));
    EXPECT_EQ(cursor->m_fPos[0], 300.f);
    EXPECT_EQ(cursor->m_fPos[1], 150.f);
    EXPECT_EQ(cursor->m_Blend.flags, DxDraw::ModeSrcTransparent);
    EXPECT_EQ(cursor->m_Frame.source.left, 64);
    EXPECT_EQ(cursor->m_Frame.source.top, 16);
    EXPECT_EQ(cursor->m_Frame.width, 16);
    // Each 100 ms the next of four frames.
    std::vector<int32_t> lefts;
    for (int i = 0; i < 32; ++i) {
        RunACT(task.get());
        WaitFrame();
        if (lefts.empty() || lefts.back() != cursor->m_Frame.source.left) lefts.push_back(cursor->m_Frame.source.left);
    }
    EXPECT_EQ(lefts, (std::vector<int32_t>{64, 80, 96, 112, 64}));
    const int frame = (cursor->m_Frame.source.left - 64) / 16;
    EXPECT_EQ(Rgb(ScreenPixel(305, 155)), mess_fixture::CursorColour(1, frame));
    EXPECT_EQ(task->m_nFinish, 0);
    task.reset();
    EXPECT_EQ(group->GetLastChild(), static_cast<ssView*>(view)) << "the cursor goes with the task";
}

TEST_F(MessViewTest, ClickWaitEndsOnDecideKeysAndWithAnAutoWaitOnHeldSkipKeys) {
    // Without an auto wait a held Shift does nothing; Enter ends the wait.
    Script("0: key=\"Left Shift\"\n5: key=Return\n7: key=\n");
    EXPECT_EQ(view->WaitClick(0, -1), IN_OK);
    EXPECT_EQ(FrameCount(), 8u);
    EXPECT_EQ(group->GetLastChild(), static_cast<ssView*>(view));

    // With 600 ms, holding Shift ends it 600 ms later.
    view->m_nAutoWait = 600;
    Script("0: key=\"Left Shift\"\n");
    const uint32_t start = platform::TimeGetTime();
    view->WaitClick(0, -1);
    const uint32_t took = platform::TimeGetTime() - start;
    EXPECT_GE(took, 600u);
    EXPECT_LE(took, 600u + 4 * 16);
}

TEST_F(MessViewTest, AClickWaitLeftByAnExceptionTakesItsCursorAndTaskAlong) {
    // More rounds than the task pool holds: a task left behind would exhaust it.
    for (int i = 0; i < 150; ++i) {
        PendingMenuRequest = MR_TITLE;
        int caught = -1;
        try {
            view->WaitClick(0, -1);
        } catch (const ScriptException& e) {
            caught = e.code;
        }
        ASSERT_EQ(caught, SX_TITLE);
        ASSERT_EQ(group->GetLastChild(), static_cast<ssView*>(view));
    }
}

}  // namespace
