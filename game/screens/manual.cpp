// The manual (see manual.h).
#include "game/screens/manual.h"

#include "app/frame.h"
#include "app/input.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/media/screen_parts.h"
#include "lib/combase.h"
#include "platform/format.h"
#include "platform/wait_state.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;

namespace {

// Shows one page sprite with a row of buttons above it and loops frame by frame, turning clicks
// into a page index or an exit. A page is loaded only when the index differs from the one on
// screen.
constexpr int kManualPages = 4;

}  // namespace

void ShowManual() {
    ComPtr<DxSurface> buttons = LoadScreenPicture(u"title/rm_parts");
    ComPtr<DxSurface> page;
    ViewHolder<DxSprite> pageSprite(new DxSprite(nullptr, nullptr, 0));
    // Added before the button row, so the buttons lie above the page.
    AddToScreen(pageSprite.Get());
    ButtonRow row(buttons.Get(), kManualButtons, kManualButtonCount, 50, 50, kManualButtonHit, kManualButtonHit,
                  DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource) | DxDraw::ModeSrcTransparent);
    // The screen beneath does not answer while the manual is up.
    platform::WaitStateScope wait(platform::WaitState{});
    // -1 matches no page, so the first pass loads page 0, which is "title/rm_base1".
    int shown = -1;
    for (int p = 0;;) {
        if (p != shown) {
            // The new page is loaded before the old one is let go.
            ComPtr<DxSurface> next = LoadScreenPicture(platform::FormatString(u"title/rm_base%d", p + 1).c_str());
            pageSprite->SetSurface(next.Get());
            pageSprite->SetFrame(nullptr);
            page = next;
            row.Reset();
            shown = p;
        }
        WaitFrame();
        const int hover = row.Track();
        if (InputState.m_uPressed & IN_MOUSE_R) return;
        if (!(InputState.m_uPressed & IN_MOUSE_L) || hover < 0) continue;
        if (hover == kManualClose) return;
        // Adding 3 instead of subtracting 1 keeps the remainder from going negative: previous from
        // 0 gives 3, next from 3 gives 0.
        p = hover == kManualPrevious ? (p + kManualPages - 1) % kManualPages : (p + 1) % kManualPages;
    }
}
