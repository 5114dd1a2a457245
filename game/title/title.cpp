// The brand logo, the title screen, its extras menu and the drawn yes/no box (see title.h
// and screens.h). Every picture is a sprite added as the last child of the screen view and
// held by a ViewHolder, so that a ScriptException leaving a wait takes it off the screen.
#include "game/title/title.h"

#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/settings.h"
#include "dxdraw/drawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "dxdraw/view.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/media/screen_parts.h"
#include "game/screens/manual.h"
#include "game/screens/save_dialog.h"
#include "game/screens/screens.h"
#include "game/screens/settings_menu.h"
#include "game/state/game_state.h"
#include "game/title/cg_album.h"
#include "game/window/mess_view.h"
#include "lib/combase.h"
#include "lib/misc.h"
#include "platform/msgbox.h"
#include "sound/sound.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;
using DxDraw::SpriteFrame;
using TextScript::DxMessView2;

namespace {

const uint32_t kOpCopy = DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource);
const uint32_t kOpTone = DxDraw::MakeBlendOp(DxDraw::OpTone, DxDraw::RuleSource);
const uint32_t kOpBlend = DxDraw::MakeBlendOp(DxDraw::OpBlend, DxDraw::RuleSource);
constexpr int kFullLevel = 255;

void SetBlend(DxSprite* sprite, uint32_t flags, int level) {
    sprite->m_Blend.flags = flags;
    sprite->m_Blend.level = static_cast<int16_t>(level);
    sprite->SetDirty(DxDraw::DIRTY_WHOLE);
}

bool Pressed(uint32_t flag) { return (InputState.m_uPressed & flag) != 0; }

// --- The brand logo. ---

constexpr int kLogoStep = 4;
constexpr uint32_t kLogoHoldMs = 5000;

// Levels from 0 up by the step, then 255; a left click jumps to 255.
void FadeLogoIn(DxSprite* logo) {
    for (int level = 0;;) {
        SetBlend(logo, kOpBlend, level);
        WaitFrame();
        if (level == kFullLevel) return;
        if (Pressed(IN_MOUSE_L)) {
            SetBlend(logo, kOpBlend, kFullLevel);
            return;
        }
        level = level + kLogoStep < kFullLevel ? level + kLogoStep : kFullLevel;
    }
}

// Levels from 255 down by the step to 0; a left click ends it at once.
void FadeLogoOut(DxSprite* logo) {
    for (int level = kFullLevel;; level = level > kLogoStep ? level - kLogoStep : 0) {
        SetBlend(logo, kOpBlend, level);
        WaitFrame();
        if (level == 0 || Pressed(IN_MOUSE_L)) return;
    }
}

// --- The title sheet and its menus. ---

// The background above, the items' frames below (see kTitleSheet).
constexpr char16_t kTitleSheetName[] = u"title/title";

constexpr int kItemWidth = 248;
constexpr int kItemHeight = 40;
constexpr int kItemPitch = 48;

// Where an item's two frames lie on the sheet and how far below the menu's top it stands.
struct SheetItem {
    int normalX, normalY;
    int litX, litY;
    int offsetY;
};

enum TitleItem : int { TI_MANUAL, TI_START, TI_LOAD, TI_SETTINGS, TI_EXTRAS, TI_QUIT, kTitleItemCount };
constexpr SheetItem kTitleSheet[kTitleItemCount] = {
    {0, 608, 0, 896, 0},         {0, 656, 0, 944, 48},        {0, 704, 0, 992, 96},
    {0, 752, 0, 1040, 144},      {0, 800, 0, 1088, 192},      {0, 848, 0, 1136, 240},
};
static_assert(kTitleSheet[TI_QUIT].offsetY == TI_QUIT * kItemPitch, "title items stand 48 pixels apart");

enum ExtrasItem : int { EI_ALBUM, EI_REPLAY, EI_BACK, kExtrasItemCount };
// Back stands where the title's quit item lies.
constexpr SheetItem kExtrasSheet[kExtrasItemCount] = {
    {512, 608, 512, 896, 0}, {512, 656, 512, 944, 48}, {512, 848, 512, 1136, 240}};

// The item sprites of a menu at TitleMenuPos, their rectangles, and the hover that gives
// the item under the pointer its highlighted frame.
class ItemMenu {
public:
    ItemMenu(DxSurface* sheet, const SheetItem* items, int count, uint32_t flags) : m_pItems(items) {
        const int x = Game().TitleMenuPos[0], y = Game().TitleMenuPos[1];
        for (int i = 0; i < count; ++i) {
            const SpriteFrame normal = NormalFrame(i);
            m_vSprites.push_back(AddScreenSprite(sheet, &normal, flags, x, y + items[i].offsetY));
            m_vRects.push_back(RECT{x, y + items[i].offsetY, x + kItemWidth, y + items[i].offsetY + kItemHeight});
        }
        m_Hover.Init();
    }

    // The hover of this frame: the item left gets its normal frame, the item entered its
    // highlighted one. Returns the item under the pointer, -1 for none.
    int Hover() {
        return UpdateHover(m_Hover, m_vRects, [this](int i, bool lit) { SetLit(i, lit); });
    }
    // The item a left click chose in this frame, -1 for none.
    int Chosen() {
        const int hit = Hover();
        return hit >= 0 && Pressed(IN_MOUSE_L) ? hit : -1;
    }
    void Show(bool shown) {
        for (auto& sprite : m_vSprites) shown ? sprite->Show() : sprite->Hide();
    }
    std::vector<ViewHolder<DxSprite>>& Sprites() { return m_vSprites; }

private:
    SpriteFrame NormalFrame(int i) const {
        return PartFrameAt(m_pItems[i].normalX, m_pItems[i].normalY, kItemWidth, kItemHeight);
    }
    void SetLit(int i, bool lit) {
        if (i < 0 || i >= static_cast<int>(m_vSprites.size())) return;
        const SheetItem& item = m_pItems[i];
        const SpriteFrame f = lit ? PartFrameAt(item.litX, item.litY, kItemWidth, kItemHeight) : NormalFrame(i);
        m_vSprites[static_cast<size_t>(i)]->SetFrame(&f);
    }

    const SheetItem* m_pItems;
    std::vector<ViewHolder<DxSprite>> m_vSprites;
    std::vector<RECT> m_vRects;
    HoverTracker m_Hover;
};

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
    TitleMusic() { PlayBgmOrVoice(0, Game().TitleBgmName.c_str(), 0); }
    ~TitleMusic() { StopStreamChannel(0); }
    TitleMusic(const TitleMusic&) = delete;
    TitleMusic& operator=(const TitleMusic&) = delete;
};

constexpr char16_t kSkipPrologueQuestion[] = u"プロローグをスキップしますか？";

// The menu until an item ends it: 1 new game, 0 quit, a slot index + 2.
int RunTitleMenu(DxSurface* sheet, DxSprite* background, ItemMenu& items) {
    GameState& game = Game();
    for (;;) {
        WaitFrame();
        switch (items.Chosen()) {
        case TI_MANUAL:
            items.Show(false);
            ShowManual();
            items.Show(true);
            break;
        case TI_START:
            game.PrologueSkip = IsPageRead(kPrologueSeenPage) && ConfirmYesNo(kSkipPrologueQuestion) == 1 ? 1 : 0;
            return 1;
        case TI_LOAD:
            if (const int slot = ShowSaveLoadDialog(SLD_LOAD); slot >= 0) return slot + 2;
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

// --- The yes/no box. ---

constexpr RECT kBoxPart = {72, 240, 656, 322};
constexpr int kBoxX = 108, kBoxY = 148;
constexpr int kBoxLevel = 128;
constexpr int kBoxTextWidth = 720, kBoxTextHeight = 126;
constexpr int kBoxTextX = 40, kBoxTextY = 152;
constexpr int kBoxFontHeight = 32;
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000;
constexpr int kCellWidth = 16;  // screen pixels of a half-width cell in the answer rectangles

// An answer: its text, where the view draws it and where the screen takes its click.
struct BoxAnswer {
    const char16_t* text;
    int viewX, viewY;
    int screenX, screenTop, screenBottom;
};
constexpr BoxAnswer kAnswers[2] = {{u"はい", 264, 42, 304, 190, 230}, {u"いいえ", 360, 42, 400, 190, 230}};

class YesNoBox {
public:
    explicit YesNoBox(const char16_t* question) : m_strQuestion(question) {
        const SpriteFrame part = PartFrameAt(kBoxPart.left, kBoxPart.top, kBoxPart.right - kBoxPart.left,
                                            kBoxPart.bottom - kBoxPart.top);
        m_Box = AddScreenSprite(Game().PartsPicture, &part, kOpBlend | DxDraw::ModeSrcTransparent, kBoxX, kBoxY);
        m_Box->m_Blend.level = kBoxLevel;
        m_View.Reset(new DxMessView2(kBoxTextWidth, kBoxTextHeight));
        m_View->SetPosXY(kBoxTextX, kBoxTextY);
        m_View->SetTextFlags(m_View->GetTextFlags() | DxDraw::TS_ANTIALIAS | DxDraw::TS_PROPORTIONAL);
        if (Game().ScreenView) Game().ScreenView->AddChild(m_View.Get());
        for (int i = 0; i < 2; ++i) {
            const BoxAnswer& a = kAnswers[i];
            m_rcAnswers[i] = RECT{a.screenX, a.screenTop, a.screenX + kCellWidth * GetDisplayWidth(a.text), a.screenBottom};
        }
        m_Hover.Init();
        Layout();
    }
    // A relayout asked for while the box was open is asked again for the message window.
    ~YesNoBox() {
        if (m_bRelayoutTaken) Game().RedrawFlags |= RF_RELAYOUT;
    }
    YesNoBox(const YesNoBox&) = delete;
    YesNoBox& operator=(const YesNoBox&) = delete;

    // One frame's work after WaitFrame: 1 "はい", 0 "いいえ", -1 not yet answered.
    int Step() {
        if (Game().RedrawFlags & RF_RELAYOUT) {
            Game().RedrawFlags &= ~RF_RELAYOUT;
            m_bRelayoutTaken = true;
            Layout();
        }
        const int hit = m_Hover.Update(m_rcAnswers, 2, InputState.m_nMouseX, InputState.m_nMouseY, nullptr);
        if (m_Hover.changed) {
            DrawAnswer(m_Hover.previous, kWhite);
            DrawAnswer(m_Hover.current, kRed);
        }
        if (hit < 0 || !Pressed(IN_MOUSE_L)) return -1;
        return hit == 0 ? 1 : 0;
    }

private:
    // The font set again and the three texts drawn on a clear view.
    void Layout() {
        m_View->SetFont(kBoxFontHeight, 0, GameSettings.m_szFontFace);
        m_View->Clear(0);
        const int width = TextWidth(m_strQuestion.c_str());
        DrawText(m_strQuestion.c_str(), (kBoxTextWidth - width) / 2, 0, kWhite);
        for (int i = 0; i < 2; ++i) DrawAnswer(i, i == m_Hover.current ? kRed : kWhite);
    }
    void DrawAnswer(int i, uint32_t colour) {
        if (i < 0 || i > 1) return;
        const BoxAnswer& a = kAnswers[i];
        const RECT area{a.viewX, a.viewY, a.viewX + TextWidth(a.text), a.viewY + kBoxFontHeight};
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
        state.Begin(m_View.Get());
        const int width = state.MeasureString(nullptr, text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
        state.End();
        return width;
    }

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

void ShowBrandLogo() {
    ComPtr<DxSurface> picture(LoadScriptImage(Game().ScriptArchive, u"brand", 0));
    // The title's sheet is large: it decodes while the logo plays, so that the title's
    // first frame comes in time.
    PrefetchScriptImage(Game().ScriptArchive, kTitleSheetName);
    ViewHolder<DxSprite> logo(AddScreenSprite(picture.Get(), nullptr, kOpBlend, 0, 0));
    FadeLogoIn(logo.Get());
    WaitTimeOrInput(kLogoHoldMs, 1);
    FadeLogoOut(logo.Get());
}

int ShowTitleScreen() {
    GameState& game = Game();
    TitleMusic music;
    ComPtr<DxSurface> sheet(LoadScriptImage(game.ScriptArchive, kTitleSheetName, 0));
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
        result = e.code == SX_LOAD && game.PendingLoadSlot >= 0 ? game.PendingLoadSlot + 2 : -1;
    }
    FadeTitle(background.Get(), items, kFullLevel, 0);
    // Back to the title later (the menu's return, a story's end): the sheet is there at once.
    KeepScriptImage(game.ScriptArchive, kTitleSheetName, sheet.Get());
    return result;
}

void ShowExtrasMenu(DxSurface* titlePicture, DxSprite* background) {
    PrefetchAlbumPictures();
    ItemMenu items(titlePicture, kExtrasSheet, kExtrasItemCount, kOpCopy);
    auto showAll = [&](bool shown) {
        items.Show(shown);
        shown ? background->Show() : background->Hide();
    };
    for (;;) {
        WaitFrame();
        int chosen = items.Chosen();
        if (chosen < 0 && Pressed(IN_MOUSE_R)) chosen = EI_BACK;
        switch (chosen) {
        case EI_ALBUM:
            showAll(false);
            ShowCgAlbum();
            PlayBgmOrVoice(0, Game().TitleBgmName.c_str(), 0);
            showAll(true);
            break;
        case EI_REPLAY:
            showAll(false);
            ShowScenePlay();
            showAll(true);
            break;
        case EI_BACK: return;
        default: break;
        }
    }
}

int ConfirmYesNo(const char16_t* question) {
    YesNoBox box(question);
    int answer = -1;
    while (answer < 0) {
        WaitFrame();
        answer = box.Step();
    }
    LogDrawnBox(question, answer == 1);
    return answer;
}
