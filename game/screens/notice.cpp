// The timed notice (see notice.h).
#include "game/screens/notice.h"

#include "app/frame.h"
#include "app/input.h"
#include "app/settings.h"
#include "dxdraw/sprite.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "game/window/mess_view.h"
#include "lib/misc.h"
#include "platform/wait_state.h"

using DxDraw::DxSprite;
using DxDraw::SpriteFrame;

namespace {

// Puts a box sprite and a text view on the screen, waits for held input to be released, then waits
// for the time or an input. A relayout request that arrives during the first wait is used to
// redraw the text and raised again on leaving.
constexpr RECT kNoticeBoxPart = {72, 240, 656, 282};
constexpr int kNoticeBoxX = 108, kNoticeBoxY = 340;
constexpr int kNoticeViewX = 40, kNoticeViewY = 344;
constexpr int kNoticeWidth = 720, kNoticeHeight = 42;
constexpr int kNoticeFontHeight = 32;
constexpr int kCellPixels = 16;

void DrawNoticeText(TextScript::DxMessView2* view, const char16_t* text) {
    view->SetFont(kNoticeFontHeight, 0, GameSettings.m_szFontFace);
    view->Clear(0);
    // Centres the text by its width in 16-pixel cells: 10 cells take 160 pixels, so the cursor
    // starts at (720 - 160) / 2 = 280. More than 45 cells would give a negative start.
    view->SetTextCursor((kNoticeWidth - GetDisplayWidth(text) * kCellPixels) / 2, 0);
    view->ShowText(nullptr, 0xFFFFFF, 0, text, nullptr, 0);
    view->SetDirty(DxDraw::DIRTY_CONTENT);
}

}  // namespace

void ShowNotice(const char16_t* text, uint32_t ms) {
    if (!text) text = u"";
    GameState& game = Game();
    SpriteFrame boxFrame = DxDraw::PartFrame(kNoticeBoxPart);
    ViewHolder<DxSprite> box(new DxSprite(game.Session.PartsPicture, &boxFrame, kOpBlendTransparent));
    box->m_Blend.level = 128;
    box->SetPosXY(kNoticeBoxX, kNoticeBoxY);
    AddToScreen(box.Get());
    ViewHolder<TextScript::DxMessView2> view(new TextScript::DxMessView2(kNoticeWidth, kNoticeHeight));
    view->SetPosXY(kNoticeViewX, kNoticeViewY);
    view->SetTextFlags(view->GetTextFlags() | DxDraw::TS_ANTIALIAS);
    DrawNoticeText(view.Get(), text);
    AddToScreen(view.Get());
    bool relayoutConsumed = false;
    // Raising the flag in a destructor covers an exception out of a wait as well as the normal
    // return, so the text beneath still gets its relayout.
    struct PutBack {
        bool& consumed;
        ~PutBack() {
            if (consumed) Game().Modes.RedrawFlags |= RF_RELAYOUT;
        }
    } putBack{relayoutConsumed};
    platform::WaitStateScope wait(platform::WaitState::Of(platform::WaitKind::Box));
    // The click or key that asked for the notice must not end it at once.
    while (InputState.m_uHeld != 0) {
        WaitFrame();
        if (game.Modes.RedrawFlags & RF_RELAYOUT) {
            // Cleared before redrawing, or each further frame of this loop would redraw again.
            game.Modes.RedrawFlags &= ~RF_RELAYOUT;
            relayoutConsumed = true;
            DrawNoticeText(view.Get(), text);
        }
    }
    WaitTimeOrInput(ms, 1);
}
