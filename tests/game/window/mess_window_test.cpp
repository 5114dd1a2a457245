// The message window on a headless screen: its layout and side buttons, their hover
// levels, the frame painted from "BaseColor", the character wait from the message speed,
// and the open and close animations frame by frame.
#include "game/window/mess_window.h"

#include <gtest/gtest.h>

#include "dxdraw/drawview.h"
#include "dxdraw/view.h"
#include "game/window/holders.h"
#include "game/window/task_run.h"
#include "game/window/text_background.h"
#include "tests/game/mess_fixture.h"

namespace {

using mess_fixture::Byte;
using mess_fixture::PixelAt;
using mess_fixture::Rgb;
using TextScript::DxMessWindow;

// What a colour byte becomes when a sprite with ModeSrcTransparent and a level is drawn,
// fully opaque, over black: the level scales the opacity (x * L / 256), which scales the
// byte (x * a / 255).
uint32_t OverBlack(uint32_t byte, int level) {
    // Both divisions truncate. Level 128 gives a = 127 and level 255 gives a = 254, so a byte of
    // 255 comes out as 127 or 254, not 128 or 255. Comparing against the plain level would be off
    // by one.
    const uint32_t a = 255u * static_cast<uint32_t>(level) / 256u;
    return byte * a / 255u;
}

// The game's window, at (0, 400) on the screen.
class MessWindowTest : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        // The four numbers after the size are margins: the view gets 800 - 8 - 24 = 768 by 200 -
        // 44 - 16 = 140 pixels and sits at (8, 44).
        window = new MessageWindow(800, 200, 8, 24, 44, 16, parts.Get());
        window->SetPosXY(0, 400);
        screen->AddChild(window);
        Game().Session.PartsPicture = parts.Get();
        // These are set before each test. The opacity of 160 differs from the 128 the frame is
        // built with, so a test can tell whether the settings were applied.
        GameSettings.m_byTextRed = 64;
        GameSettings.m_byTextGreen = 64;
        GameSettings.m_byTextBlue = 240;
        GameSettings.m_byTextAlpha = 160;
    }
    // Undone in reverse of SetUp: the session lets go of the picture and the window is closed
    // before the base class takes the stage down.
    void TearDown() override {
        Game().Session.PartsPicture = nullptr;
        window->Close();
        HeadlessStage::TearDown();
    }
    // Runs a task once per frame to its end; the number of runs.
    int RunsToEnd(ACT* task) {
        // Takes ownership, so the task is freed on return and also when a run throws. Callers that
        // hold an ActPtr must pass release() and not use the pointer afterwards.
        ActPtr holder(task);
        int runs = 0;
        // The flag is read before each run: a task that starts out finished gives 0, and the run
        // that finishes a task is counted.
        while (task->m_nFinish != ACT_FINISHED) {
            RunACT(task);
            WaitFrame();
            ++runs;
        }
        return runs;
    }
    DxDraw::DxSurfaceSprite32* Frame() const { return window->m_pFrame; }

    MessageWindow* window = nullptr;
};

TEST_F(MessWindowTest, LayoutOfTheGamesWindow) {
    TextScript::DxMessView2* view = window->GetView();
    EXPECT_EQ(view->GetWidth(), 768);
    EXPECT_EQ(view->GetHeight(), 140);
    EXPECT_EQ(view->m_fPos[0], 8.f);
    EXPECT_EQ(view->m_fPos[1], 44.f);
    POINT cursor;
    view->GetTextCursor(&cursor);
    EXPECT_EQ(cursor.x, 0);
    EXPECT_EQ(cursor.y, 0);
    EXPECT_EQ(view->GetTextFlags() & DxDraw::TS_ANTIALIAS, 0u);
    EXPECT_EQ(view->GetPartsPicture(), parts.Get());
    // The frame first, the view second, so the text lies over the frame.
    EXPECT_EQ(window->GetFirstChild(), static_cast<ssView*>(Frame()));
    EXPECT_EQ(window->GetFirstChild()->m_pNext, static_cast<ssView*>(view));
    EXPECT_EQ(Frame()->GetWidth(), 800);
    EXPECT_EQ(Frame()->m_Blend.flags, DxDraw::OpBlend);
    EXPECT_EQ(Frame()->m_Blend.level, 128);
    // The top byte holds transparency, not opacity, so 0 there means fully opaque.
    EXPECT_EQ(PixelAt(Frame(), 400, 100), 0x00000000u);  // black at opacity 255
    EXPECT_EQ(window->m_nAnimMode, 0);
    EXPECT_EQ(window->m_nCharDelayBase, 0);

    for (int i = 0; i < MessageWindow::kButtonCount; ++i) {
        const DxDraw::DxSprite* b = window->m_pButtons[i];
        // Buttons are stacked without gaps, 24 pixels apart, from y = 40 in the window. Their
        // pictures lie in the same order in the parts picture from y = 288.
        const int32_t y = 40 + 24 * i;
        EXPECT_EQ(b->m_Frame.source.left, 752) << i;
        EXPECT_EQ(b->m_Frame.source.top, 288 + 24 * i) << i;
        EXPECT_EQ(b->m_Frame.source.right, 800) << i;
        EXPECT_EQ(b->m_Frame.source.bottom, 312 + 24 * i) << i;
        EXPECT_EQ(b->m_Frame.width, 48);
        EXPECT_EQ(b->m_Frame.height, 24);
        EXPECT_EQ(b->m_fPos[0], 752.f);
        EXPECT_EQ(b->m_fPos[1], static_cast<float>(y));
        EXPECT_EQ(b->m_Blend.flags, DxDraw::OpBlend | DxDraw::ModeSrcTransparent);
        EXPECT_EQ(b->m_Blend.level, 128);
        // The sprite's position is relative to the window, but the hit rectangle is in screen
        // coordinates: button 0 is at y = 40 in the window and at 440 in its rectangle. Mouse
        // positions can therefore be compared with it directly.
        const RECT& r = window->m_rcButtons[i];
        EXPECT_EQ(r.left, 752);
        EXPECT_EQ(r.top, 400 + y);
        EXPECT_EQ(r.right, 800);
        EXPECT_EQ(r.bottom, 424 + y);
    }
    // 464 is 440 + 24 * 1, which pins kSkip to the second place from the top.
    EXPECT_EQ(window->m_rcButtons[MessageWindow::kSkip].top, 464);
    EXPECT_EQ(window->m_rcButtons[MessageWindow::kSkip].bottom, 488);

    // The general window with antialias.
    ViewHolder<DxMessWindow> plain(new DxMessWindow(300, 100, 10, 10, 10, 10, 1));
    // The last constructor argument switches antialiasing on. The width is again the window's less
    // its side margins, 300 - 10 - 10 = 280.
    EXPECT_NE(plain->GetView()->GetTextFlags() & DxDraw::TS_ANTIALIAS, 0u);
    EXPECT_EQ(plain->GetView()->GetWidth(), 280);
}

TEST_F(MessWindowTest, ThePageCursorSitsBelowTheButtons) {
    ViewHolder<DxDraw::DxSprite> cursor = window->AddPageCursor();
    EXPECT_EQ(window->GetLastChild(), static_cast<ssView*>(cursor.Get()));
    EXPECT_EQ(cursor->m_Frame.source.left, 752);
    EXPECT_EQ(cursor->m_Frame.source.top, 408);
    EXPECT_EQ(cursor->m_Frame.width, 24);
    EXPECT_EQ(cursor->m_Frame.height, 24);
    WaitFrame();
    // The cursor covers x 752 to 775 and y 560 to 583, starting on the row where the last button's
    // rectangle ends. The two inked pixels are its opposite corners, and (776, 584) is the first
    // one diagonally outside.
    EXPECT_EQ(Rgb(ScreenPixel(752, 560)), mess_fixture::kPageCursorColour);
    EXPECT_EQ(Rgb(ScreenPixel(775, 583)), mess_fixture::kPageCursorColour);
    EXPECT_EQ(Rgb(ScreenPixel(776, 584)), 0u);
    // Releasing the holder takes the sprite off the window, but the screen shows that only once
    // another frame has been drawn.
    cursor.Reset();
    WaitFrame();
    EXPECT_EQ(Rgb(ScreenPixel(752, 560)), 0u);
}

TEST_F(MessWindowTest, ButtonsLightUpUnderTheMouse) {
    WaitFrame();
    // Idle: half strength over the half-transparent black frame (black over black).
    EXPECT_EQ(Rgb(ScreenPixel(100, 500)), 0u);
    EXPECT_EQ(Byte(ScreenPixel(760, 470), 1), OverBlack(255, 128));  // the skip button is green
    EXPECT_EQ(Byte(ScreenPixel(760, 445), 2), OverBlack(255, 128));  // the backlog button is red

    // The points probe the edges: (799, 559) is the last pixel inside the stack, as right and
    // bottom are exclusive, while (751, 470) and (760, 560) are one pixel outside. The backlog
    // button comes last, so it is the one still lit after the loop.
    struct Case {
        int x, y;
        int hovered;
    } cases[] = {{760, 470, MessageWindow::kSkip},
                 {799, 559, MessageWindow::kQuickLoad},
                 {751, 470, -1},
                 {760, 560, -1},
                 {760, 440, MessageWindow::kBacklog}};
    HoverTracker hover;
    hover.Init();
    int lit = -1;
    for (const Case& c : cases) {
        const int now = hover.Update(window->m_rcButtons, MessageWindow::kButtonCount, c.x, c.y, nullptr);
        EXPECT_EQ(now, c.hovered) << c.x << "," << c.y;
        // Levels change only when the hovered button does. The second miss in a row, at (760,
        // 560), stops here.
        if (now == lit) continue;
        // Either index may be -1: lit is -1 on the first pass, and now is -1 when the mouse leaves
        // the buttons. SetButtonLevel has to accept that. The old button is dimmed before the new
        // one is lit.
        window->SetButtonLevel(lit, MessageWindow::kButtonIdleLevel);
        window->SetButtonLevel(now, MessageWindow::kButtonLitLevel);
        lit = now;
    }
    WaitFrame();
    EXPECT_EQ(Byte(ScreenPixel(760, 445), 2), OverBlack(255, 255));
    // Skip and quick load were lit on the way, so idle levels here show that leaving a button dims
    // it again.
    EXPECT_EQ(Byte(ScreenPixel(760, 470), 1), OverBlack(255, 128));
    EXPECT_EQ(Byte(ScreenPixel(760, 550), 0), OverBlack(255, 128));  // quick load: cyan
}

TEST_F(MessWindowTest, TheFrameIsPaintedFromTheBaseColour) {
    ApplyTextBackground(GameSettings);  // no window of a run yet: nothing happens
    EXPECT_EQ(Frame()->m_Blend.level, 128);

    // ApplyTextBackground finds its window through the scene, so the pointer must be set before
    // the call has any effect.
    Game().Scene.GameMessageWindow = window;
    ApplyTextBackground(GameSettings);
    EXPECT_EQ(Frame()->m_Blend.flags, DxDraw::OpBlend | DxDraw::ModeSrcTransparent);
    EXPECT_EQ(Frame()->m_Blend.level, 160);
    // Each colour byte of the part ANDed with the setting's: white gives the colour,
    // grey 0x80 keeps only the blue bit it shares with 240.
    EXPECT_EQ(PixelAt(Frame(), 100, 100), 0x004040F0u);
    // Red and green are 0x80 & 0x40 = 0, blue is 0x80 & 0xF0 = 0x80.
    EXPECT_EQ(PixelAt(Frame(), 500, 100), 0x00000080u);
    WaitFrame();
    const uint32_t left = ScreenPixel(100, 500), right = ScreenPixel(500, 500);
    // Level 160 gives an opacity of 159, so blue 240 shows as 149 and the two 64s as 39.
    EXPECT_EQ(Byte(left, 0), OverBlack(240, 160));
    EXPECT_EQ(Byte(left, 1), OverBlack(64, 160));
    EXPECT_EQ(Byte(left, 2), OverBlack(64, 160));
    // Blue is the lowest byte and the only one set, so the whole RGB value can be compared with
    // one scaled byte.
    EXPECT_EQ(Rgb(right), OverBlack(128, 160));
    // This fixture's TearDown clears only the session's picture, so the test itself must drop the
    // scene's pointer before the window is closed.
    Game().Scene.GameMessageWindow = nullptr;

    // Without a parts picture the frame is plain black at the setting's opacity.
    ViewHolder<MessageWindow> bare(new MessageWindow(800, 200, 8, 24, 44, 16, nullptr));
    // Called directly with a window, this needs no scene pointer. The session still has its
    // picture here, yet the frame of a window built without one comes out black.
    PaintTextBackground(bare.Get(), GameSettings);
    EXPECT_EQ(PixelAt(bare->m_pFrame, 100, 100), 0u);
    EXPECT_EQ(bare->m_pFrame->m_Blend.level, 160);
}

TEST_F(MessWindowTest, TheCharacterWaitFollowsTheMessageSpeed) {
    TextScript::DxMessView2* view = window->GetView();
    view->SetFont(32, 3, nullptr);
    window->m_nCharDelayBase = 10;
    struct Case {
        int speedIndex;
        int32_t wait;
        // Each character waits whole frames, rounded up: 20 ms needs two frames of 16 ms, so four
        // characters take 8, and 5 ms still costs one frame each.
        uint64_t frames;  // for four characters at 16 ms a frame
    } cases[] = {{0, 0, 0}, {1, 5, 4}, {2, 20, 8}, {3, 40, 12}};
    for (const Case& c : cases) {
        SetMessageSpeed(c.speedIndex);
        EXPECT_EQ(window->GetCharWait(), c.wait);
        // The frame counter runs on from case to case, so only the difference counts.
        const uint64_t before = FrameCount();
        view->ShowText(nullptr, 0xFFFFFF, window->GetCharWait(), u"ABCD", nullptr, 0);
        EXPECT_EQ(FrameCount() - before, c.frames) << c.speedIndex;
    }
}

TEST_F(MessWindowTest, InstantOpeningAndClosingTakeNoFrame) {
    window->Hide();
    window->GetView()->Hide();
    const uint64_t before = FrameCount();
    RunOpenAnimation(window);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->GetView()->IsVisible());
    RunCloseAnimation(window);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(FrameCount(), before);
}

TEST_F(MessWindowTest, OpeningAnOpenWindowOrClosingAClosedOneChangesNothing) {
    for (int mode = 0; mode < 4; ++mode) {
        window->m_nAnimMode = mode;
        window->Show();
        // The view is put in the state a real opening would end by changing. If it is still
        // hidden, the call left before touching anything. The closing half below does the same
        // with the view shown.
        window->GetView()->Hide();
        ActPtr open(StartOpenAnimation(window));
        // The task is finished as soon as it is created, without a single run.
        EXPECT_EQ(open->m_nFinish, ACT_FINISHED);
        EXPECT_FALSE(window->GetView()->IsVisible()) << mode;
        window->Hide();
        window->GetView()->Show();
        ActPtr close(StartCloseAnimation(window));
        EXPECT_EQ(close->m_nFinish, ACT_FINISHED);
        EXPECT_TRUE(window->GetView()->IsVisible()) << mode;
        EXPECT_EQ(Frame()->m_Blend.level, 128);
        EXPECT_EQ(Frame()->m_Frame.width, 800);
    }
}

TEST_F(MessWindowTest, AFadeOutAndInComesBackToTheFramesLevel) {
    window->m_nAnimMode = TextScript::MWA_FADE;
    // An odd level checks the last step: going down by 2 passes from 1 to 0, and going up passes
    // from 160 to 161, without overshooting.
    Frame()->m_Blend.level = 161;
    EXPECT_EQ(RunsToEnd(StartCloseAnimation(window)), 82);  // 161, 159, ..., 1, 0
    EXPECT_FALSE(window->IsVisible());
    // The level is put back once the window is hidden, because the next opening takes its target
    // from the frame. Left at 0, there would be nothing to fade in to.
    EXPECT_EQ(Frame()->m_Blend.level, 161);
    EXPECT_TRUE(window->GetView()->IsVisible()) << "ready for the next opening";

    ActPtr open(StartOpenAnimation(window));
    // Starting the task already hides the text, before its first run, so no text stands over a
    // frame still fading in.
    EXPECT_FALSE(window->GetView()->IsVisible());
    RunACT(open.get());
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(Frame()->m_Blend.level, 0);
    WaitFrame();
    EXPECT_EQ(RunsToEnd(open.release()), 81);  // 2, 4, ..., 160, then 161
    EXPECT_EQ(Frame()->m_Blend.level, 161);
    EXPECT_TRUE(window->GetView()->IsVisible());

    Frame()->m_Blend.level = 128;
    window->Hide();
    // The levels 0, 2, ..., 128 make 65 runs. Here the first run, at level 0, is counted too,
    // unlike in the 81 above.
    EXPECT_EQ(RunsToEnd(StartOpenAnimation(window)), 65);
}

TEST_F(MessWindowTest, AWipeOpensFromTheMiddle) {
    // The frame needs a colour for this test: unpainted, it is black over a black screen, and a
    // narrow band would look the same as the whole frame.
    Game().Scene.GameMessageWindow = window;
    ApplyTextBackground(GameSettings);
    // The first band is two pixels wide for an even size and one for an odd size. The run counts
    // fit a growth of 8 pixels a side: from 399 it takes 50 more runs to reach 0, the last one cut
    // short, and from 99 it takes 13.
    struct Case {
        int mode;
        int32_t width, height;
        RECT firstSource;
        float firstPos;  // along the wipe's axis, in the window
        int runs;
    } cases[] = {
        {TextScript::MWA_WIPE_H, 800, 200, {399, 0, 401, 200}, 399.f, 51},
        {TextScript::MWA_WIPE_H, 801, 200, {400, 0, 401, 200}, 400.f, 51},
        {TextScript::MWA_WIPE_V, 800, 200, {0, 99, 800, 101}, 99.f, 14},
    };
    for (const Case& c : cases) {
        // An opening does nothing on a visible window, and the case before left this one open.
        window->Hide();
        window->m_nAnimMode = c.mode;
        const bool vertical = c.mode == TextScript::MWA_WIPE_V;
        DxDraw::SpriteFrame full;
        Frame()->GetFrame(&full);
        // The size and the source rectangle are changed together, since the opening takes the full
        // extent it grows to from the frame as it is set here.
        full.width = static_cast<int16_t>(c.width);
        full.source.right = c.width;
        Frame()->SetFrame(&full);

        ActPtr task(StartOpenAnimation(window));
        RunACT(task.get());
        WaitFrame();
        const DxDraw::SpriteFrame& f = Frame()->m_Frame;
        EXPECT_EQ(f.source.left, c.firstSource.left) << c.width;
        EXPECT_EQ(f.source.top, c.firstSource.top) << c.width;
        EXPECT_EQ(f.source.right, c.firstSource.right) << c.width;
        EXPECT_EQ(f.source.bottom, c.firstSource.bottom) << c.width;
        // While opening, the sprite's size shrinks with its source. Closing leaves the size alone,
        // as the next test checks.
        EXPECT_EQ(vertical ? f.height : f.width,
                  vertical ? c.firstSource.bottom - c.firstSource.top : c.firstSource.right - c.firstSource.left);
        // The position moves by as much as the source's start, so each part of the picture appears
        // where it will finally be.
        EXPECT_EQ(Frame()->m_fPos[vertical ? 1 : 0], c.firstPos);
        EXPECT_FALSE(window->GetView()->IsVisible());
        if (c.mode == TextScript::MWA_WIPE_H && c.width == 800) {
            // Only the band is on the screen.
            EXPECT_NE(Rgb(ScreenPixel(400, 500)), 0u);
            EXPECT_EQ(Rgb(ScreenPixel(100, 500)), 0u);
        }
        // The run made above is added to the count.
        EXPECT_EQ(RunsToEnd(task.release()) + 1, c.runs) << c.width;
        // The last band is the whole frame at its own place.
        EXPECT_EQ(Frame()->m_fPos[0], 0.f);
        EXPECT_EQ(Frame()->m_fPos[1], 0.f);
        EXPECT_EQ(Frame()->m_Frame.source.left, 0);
        EXPECT_EQ(Frame()->m_Frame.source.top, 0);
        EXPECT_EQ(Frame()->m_Frame.source.right, c.width);
        EXPECT_EQ(Frame()->m_Frame.source.bottom, 200);
        EXPECT_EQ(Frame()->m_Frame.width, c.width);
        EXPECT_EQ(Frame()->m_Frame.height, 200);
        EXPECT_TRUE(window->GetView()->IsVisible());
    }
    WaitFrame();
    EXPECT_NE(Rgb(ScreenPixel(100, 500)), 0u);
    Game().Scene.GameMessageWindow = nullptr;
}

TEST_F(MessWindowTest, AWipeClosesTowardsTheMiddleAndPutsTheFrameBack) {
    window->m_nAnimMode = TextScript::MWA_WIPE_H;
    ActPtr task(StartCloseAnimation(window));
    RunACT(task.get());
    WaitFrame();
    // Closing cuts the frame only from the second run on.
    EXPECT_EQ(Frame()->m_Frame.source.left, 0);  // the first frame is the whole one
    RunACT(task.get());
    WaitFrame();
    EXPECT_EQ(Frame()->m_Frame.source.left, 8);
    EXPECT_EQ(Frame()->m_Frame.source.right, 792);
    EXPECT_EQ(Frame()->m_Frame.width, 800) << "the frame keeps its size";
    // The position follows the cut on the left, 8 pixels, so the picture stays still while its
    // edges move in.
    EXPECT_EQ(Frame()->m_fPos[0], 8.f);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(RunsToEnd(task.release()) + 2, 51);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(window->GetView()->IsVisible());
    // Place and source are restored after hiding, so that the next opening finds the full frame to
    // grow to.
    EXPECT_EQ(Frame()->m_fPos[0], 0.f);
    EXPECT_EQ(Frame()->m_Frame.source.left, 0);
    EXPECT_EQ(Frame()->m_Frame.source.right, 800);
}

TEST_F(MessWindowTest, AnAnimationLeftByAnExceptionIsFreed) {
    window->m_nAnimMode = TextScript::MWA_FADE;
    // More rounds than the task pool holds: a task left behind would exhaust it.
    for (int i = 0; i < 150; ++i) {
        PendingMenuRequest = MR_TITLE;
        int caught = -1;
        try {
            // The branch follows the window's state because opening an open window or closing a
            // closed one gives a finished task, and no animation would be under way for the
            // exception to interrupt.
            if (window->IsVisible()) RunCloseAnimation(window);
            else RunOpenAnimation(window);
        } catch (const ScriptException& e) {
            caught = e.code;
        }
        ASSERT_EQ(caught, SX_TITLE);
    }
}

}  // namespace
