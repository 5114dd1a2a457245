// The drawn yes/no box (see yes_no_box.h).
#include "game/screens/yes_no_box.h"

#include <string>

#include "app/frame.h"
#include "app/input.h"
#include "app/settings.h"
#include "dxdraw/drawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/textstate.h"
#include "dxdraw/view.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "game/window/mess_view.h"
#include "lib/misc.h"
#include "platform/msgbox.h"
#include "platform/wait_state.h"

using DxDraw::DxSprite;
using DxDraw::SpriteFrame;
using TextScript::DxMessView2;

namespace {

constexpr RECT kBoxPart = {72, 240, 656, 322};
constexpr int kBoxX = 108, kBoxY = 148;
constexpr int kBoxLevel = 128;
constexpr int kBoxTextWidth = 720, kBoxTextHeight = 126;
constexpr int kBoxTextX = 40, kBoxTextY = 152;
constexpr int kBoxFontHeight = 32;
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000;
constexpr int kCellWidth = 16;  // screen pixels of a half-width cell in the answer rectangles

class YesNoBox {
public:
    explicit YesNoBox(const char16_t* question) : m_strQuestion(question) {
        const SpriteFrame part =
            PartFrameAt(kBoxPart.left, kBoxPart.top, kBoxPart.right - kBoxPart.left, kBoxPart.bottom - kBoxPart.top);
        m_Box = AddScreenSprite(Game().Session.PartsPicture, &part, kOpBlendTransparent, kBoxX, kBoxY);
        m_Box->m_Blend.level = kBoxLevel;
        m_View.Reset(new DxMessView2(kBoxTextWidth, kBoxTextHeight));
        m_View->SetPosXY(kBoxTextX, kBoxTextY);
        m_View->SetTextFlags(m_View->GetTextFlags() | DxDraw::TS_ANTIALIAS | DxDraw::TS_PROPORTIONAL);
        AddToScreen(m_View.Get());
        for (int i = 0; i < 2; ++i) {
            const YesNoAnswer& a = kYesNoAnswers[i];
            // The rectangles are in screen pixels while the text is drawn in view pixels; the
            // view's position links them: 40 + 264 = 304 for "はい", whose 4 cells of 16 pixels end
            // at 368.
            m_rcAnswers[i] =
                RECT{a.screenX, a.screenTop, a.screenX + kCellWidth * GetDisplayWidth(a.text), a.screenBottom};
        }
        // Must come before Layout, which reads m_Hover.current to pick the colours.
        m_Hover.Init();
        Layout();
    }
    // A relayout asked for while the box was open is asked again for the message window.
    ~YesNoBox() {
        if (m_bRelayoutTaken) Game().Modes.RedrawFlags |= RF_RELAYOUT;
    }
    YesNoBox(const YesNoBox&) = delete;
    YesNoBox& operator=(const YesNoBox&) = delete;

    // One frame's work after WaitFrame: 1 "はい", 0 "いいえ", -1 not yet answered.
    int Step() {
        // Taking the flag keeps the box from laying out again every frame, but also hides it from
        // the message window, so m_bRelayoutTaken remembers it for the destructor.
        if (Game().Modes.RedrawFlags & RF_RELAYOUT) {
            Game().Modes.RedrawFlags &= ~RF_RELAYOUT;
            m_bRelayoutTaken = true;
            Layout();
        }
        const int hit = m_Hover.Update(m_rcAnswers, 2, InputState.m_nMouseX, InputState.m_nMouseY, nullptr);
        // Only the answer left and the one entered are drawn again. Either index may be outside
        // the two answers, when the pointer comes from or goes to empty space, and DrawAnswer
        // ignores such an index.
        if (m_Hover.changed) {
            DrawAnswer(m_Hover.previous, kWhite);
            DrawAnswer(m_Hover.current, kRed);
        }
        if (hit < 0 || !Pressed(IN_MOUSE_L)) return -1;
        // The index order is the reverse of the result: 0 is "はい" and returns 1, 1 is "いいえ" and
        // returns 0.
        return hit == 0 ? 1 : 0;
    }

private:
    // The font set again and the three texts drawn on a clear view.
    void Layout() {
        // Set on every layout to pick up a changed face, and before TextWidth, whose measure
        // centres the question: a width of 400 starts it at (720 - 400) / 2 = 160.
        m_View->SetFont(kBoxFontHeight, 0, GameSettings.m_szFontFace);
        m_View->Clear(0);
        const int width = TextWidth(m_strQuestion.c_str());
        DrawText(m_strQuestion.c_str(), (kBoxTextWidth - width) / 2, 0, kWhite);
        for (int i = 0; i < 2; ++i) DrawAnswer(i, i == m_Hover.current ? kRed : kWhite);
    }
    void DrawAnswer(int i, uint32_t colour) {
        if (i < 0 || i > 1) return;
        const YesNoAnswer& a = kYesNoAnswers[i];
        const RECT area{a.viewX, a.viewY, a.viewX + TextWidth(a.text), a.viewY + kBoxFontHeight};
        // Clears the old glyphs first; otherwise the new colour would be drawn over the edges of
        // the old.
        m_View->Fill(&area, 0, 0);
        DrawText(a.text, a.viewX, a.viewY, colour);
    }
    void DrawText(const char16_t* text, int x, int y, uint32_t colour) {
        m_View->SetTextCursor(x, y);
        m_View->ShowText(nullptr, colour, 0, text, nullptr, 0);
        m_View->SetDirty(DxDraw::DIRTY_WHOLE);
    }
    int TextWidth(const char16_t* text) {
        DxDraw::TextState& state = m_View->m_TextState;
        // Begin and End bracket the measuring, so no path may return between them.
        state.Begin(m_View.Get());
        const int width =
            state.MeasureString(nullptr, text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
        state.End();
        return width;
    }

    // Held as a copy, so a relayout can draw the question again.
    std::u16string m_strQuestion;
    ViewHolder<DxSprite> m_Box;
    ViewHolder<DxMessView2> m_View;
    RECT m_rcAnswers[2];
    HoverTracker m_Hover;
    bool m_bRelayoutTaken = false;
};

// The drawn box in the headless log, as a message box is logged when it closes.
void LogDrawnBox(const char16_t* question, bool yes) {
    platform::CurrentHeadlessMessageBoxHost().Log({u"(game)", question, yes ? u"yes" : u"no"});
}

}  // namespace

int ConfirmYesNo(const char16_t* question) {
    // Built before the loop and destroyed on return, after the log line; its destructor then
    // passes on a relayout it took.
    YesNoBox box(question);
    platform::WaitStateScope wait(platform::WaitState::Of(platform::WaitKind::Box));
    int answer = -1;
    // -1 keeps the loop going, and 0 is a valid answer, so the test is for negative, not for zero.
    while (answer < 0) {
        WaitFrame();
        answer = box.Step();
    }
    LogDrawnBox(question, answer == 1);
    return answer;
}
