// The title screen (see title.h). Every picture is a sprite added as the last child of the
// screen view and held by a ViewHolder, so that a ScriptException leaving a wait takes it
// off the screen; the title music stops on every way out.
#include "game/title/title.h"

#include "app/frame.h"
#include "app/input.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/media/screen_parts.h"
#include "game/screens/manual.h"
#include "game/screens/save_dialog.h"
#include "game/screens/settings_menu.h"
#include "game/screens/yes_no_box.h"
#include "game/state/game_state.h"
#include "game/title/extras.h"
#include "game/title/item_menu.h"
#include "lib/combase.h"
#include "platform/wait_state.h"
#include "sound/sound.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;
using DxDraw::SpriteFrame;

namespace {

const uint32_t kOpCopy = DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource);
const uint32_t kOpTone = DxDraw::MakeBlendOp(DxDraw::OpTone, DxDraw::RuleSource);
constexpr int kFullLevel = 255;

constexpr SheetItem kTitleSheet[kTitleItemCount] = {
    {0, 608, 0, 896, 0},    {0, 656, 0, 944, 48},   {0, 704, 0, 992, 96},
    {0, 752, 0, 1040, 144}, {0, 800, 0, 1088, 192}, {0, 848, 0, 1136, 240},
};
static_assert(kTitleSheet[TI_QUIT].offsetY == TI_QUIT * kItemPitch, "title items stand 48 pixels apart");

constexpr int kTitleFadeStep = 17;  // 0 to 255 in 16 frames

// The title's seven sprites through the tone levels from one end to the other, a frame each.
void FadeTitle(DxSprite* background, ItemMenu& items, int from, int to) {
    const int step = from < to ? kTitleFadeStep : -kTitleFadeStep;
    for (int level = from;; level += step) {
        SetBlend(background, kOpTone, level);
        for (auto& sprite : items.Sprites()) SetBlend(sprite.Get(), kOpTone, level);
        WaitFrame();
        if (level == to) return;
    }
}

void SetCopy(DxSprite* background, ItemMenu& items) {
    SetBlend(background, kOpCopy, kFullLevel);
    for (auto& sprite : items.Sprites()) SetBlend(sprite.Get(), kOpCopy, kFullLevel);
}

// Stream channel 0 (the title music) stopped on every way out of the title.
struct TitleMusic {
    TitleMusic() { PlayBgmOrVoice(0, Game().Config.TitleBgmName.c_str(), 0); }
    ~TitleMusic() { StopStreamChannel(0); }
    TitleMusic(const TitleMusic&) = delete;
    TitleMusic& operator=(const TitleMusic&) = delete;
};

constexpr char16_t kSkipPrologueQuestion[] = u"プロローグをスキップしますか？";

// The menu until an item ends it: 1 new game, 0 quit, LoadSlotCode(slot index).
int RunTitleMenu(DxSurface* sheet, DxSprite* background, ItemMenu& items) {
    GameState& game = Game();
    platform::WaitStateScope wait(items.MenuWaitState());
    for (;;) {
        WaitFrame();
        switch (items.Chosen()) {
        case TI_MANUAL:
            items.Show(false);
            ShowManual();
            items.Show(true);
            break;
        case TI_START:
            game.Modes.PrologueSkip = IsPageRead(kPrologueSeenPage) && ConfirmYesNo(kSkipPrologueQuestion) == 1 ? 1 : 0;
            return 1;
        case TI_LOAD:
            if (const int slot = ShowSaveLoadDialog(SLD_LOAD); slot >= 0) return LoadSlotCode(slot);
            break;
        case TI_SETTINGS:
            items.Show(false);
            ShowSettingsMenu(sheet);
            items.Show(true);
            break;
        case TI_EXTRAS:
            items.Show(false);
            ShowExtrasMenu(sheet, background);
            items.Show(true);
            break;
        case TI_QUIT: return 0;
        default: break;
        }
    }
}

}  // namespace

int ShowTitleScreen() {
    GameState& game = Game();
    TitleMusic music;
    ComPtr<DxSurface> sheet = LoadScreenPicture(kTitleSheetName);
    const SpriteFrame whole = PartFrameAt(0, 0, kScreenWidth, kScreenHeight);
    ViewHolder<DxSprite> background(AddScreenSprite(sheet.Get(), &whole, kOpTone, 0, 0));
    ItemMenu items(sheet.Get(), kTitleSheet, kTitleItemCount, kOpTone);
    int result = -1;
    try {
        FadeTitle(background.Get(), items, 0, kFullLevel);
        SetCopy(background.Get(), items);
        result = RunTitleMenu(sheet.Get(), background.Get(), items);
    } catch (const ScriptException& e) {
        // A command of the menu bar: back to the title, or the slot the load asked for
        // (none chosen: the title again rather than a new game).
        result = e.code == SX_LOAD && game.Modes.PendingLoadSlot >= 0 ? LoadSlotCode(game.Modes.PendingLoadSlot) : -1;
    }
    FadeTitle(background.Get(), items, kFullLevel, 0);
    // Back to the title later (the menu's return, a story's end): the sheet is there at once.
    KeepScriptImage(game.Session.ScriptArchive, kTitleSheetName, sheet.Get());
    return result;
}
