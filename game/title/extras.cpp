// The title's extras menu (see extras.h).
#include "game/title/extras.h"

#include "app/frame.h"
#include "app/input.h"
#include "dxdraw/sprite.h"
#include "game/media/game_sound.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "game/title/cg_album.h"
#include "game/title/item_menu.h"
#include "platform/wait_state.h"

namespace {

const uint32_t kOpCopy = DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource);

}  // namespace

void ShowExtrasMenu(DxDraw::DxSurface* titlePicture, DxDraw::DxSprite* background) {
    PrefetchAlbumPictures();
    ItemMenu items(titlePicture, kExtrasSheet, kExtrasItemCount, kOpCopy);
    platform::WaitStateScope wait(items.MenuWaitState());
    auto showAll = [&](bool shown) {
        items.Show(shown);
        shown ? background->Show() : background->Hide();
    };
    for (;;) {
        WaitFrame();
        int chosen = items.Chosen();
        // A left click on an item wins over a right click in the same frame; the right button
        // counts as back only when no item was chosen.
        if (chosen < 0 && Pressed(IN_MOUSE_R)) chosen = EI_BACK;
        switch (chosen) {
        case EI_ALBUM:
            showAll(false);
            ShowCgAlbum();
            // The album starts music of its own, so the title's is started again on return; the
            // replay branch below starts nothing.
            PlayBgmOrVoice(0, Game().Config.TitleBgmName.c_str(), 0);
            showAll(true);
            break;
        case EI_REPLAY:
            showAll(false);
            ShowScenePlay();
            showAll(true);
            break;
        // Leaving destroys items and takes its sprites away; the background is the caller's and
        // stays shown.
        case EI_BACK: return;
        default: break;
        }
    }
}
