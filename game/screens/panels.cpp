// The ending roll, the manual, the settings sub-menu and the notice (see panels.h).
#include "game/screens/panels.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/frame.h"
#include "app/input.h"
#include "app/settings.h"
#include "dxdraw/drawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/media/screen_parts.h"
#include "game/screens/screens.h"
#include "game/screens/settings_dialogs.h"
#include "game/state/game_state.h"
#include "game/window/mess_view.h"
#include "lib/combase.h"
#include "lib/misc.h"
#include "sound/sound.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;
using DxDraw::SpriteFrame;

namespace {

// Holds four blocking screens, each of which puts its sprites on the screen view, loops on
// WaitFrame and reads InputState after each frame until it is done. The sprites live in local view
// holders, so they go when the function is left, by return or by exception. The manual and the
// settings menu share ButtonRow, which turns the pointer position into a button index and keeps
// the matching frame lit. The ending roll and the notice have no buttons and use timed waits
// instead.
constexpr int kFullLevel = 255;

ComPtr<DxSurface> LoadPicture(const char16_t* name) {
    return ComPtr<DxSurface>(LoadScriptImage(Game().ScriptArchive, name, 0));
}

// The format must take exactly one int. The result is cut at 31 characters and widened one char at
// a time, which is right for ASCII names only.
std::u16string NumberedName(const char* format, int number) {
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    std::u16string out;
    for (const char* p = name; *p; ++p) out += static_cast<char16_t>(*p);
    return out;
}

void AddToScreen(ssView* view) {
    // Without a screen view nothing is attached, and the caller's holder still owns the view.
    if (ssGroup* screen = Game().ScreenView) screen->AddChild(view);
}

void SetLevel(DxSprite* sprite, int level) {
    // The level is written straight into the blend record, so the sprite has to be marked dirty by
    // hand for the change to be drawn.
    sprite->m_Blend.level = static_cast<int16_t>(level);
    sprite->SetDirty(DxDraw::DIRTY_WHOLE);
}

// --- The ending roll ---
constexpr int kRollFadeStep = 16;
constexpr uint32_t kRollHoldMs = 5000, kRollLastHoldMs = 20000;
constexpr int kMusicFadeSteps = 40;
constexpr uint32_t kMusicFadeStepMs = 100;

// Levels 0, 16, ..., 240, then 255; one frame each.
void RollFadeIn(DxSprite* sprite) {
    // 255 is no multiple of 16, so the loop stops after 240 and the last level is set on its own
    // below.
    for (int level = 0; level < kFullLevel; level += kRollFadeStep) {
        SetLevel(sprite, level);
        WaitFrame();
    }
    SetLevel(sprite, kFullLevel);
    WaitFrame();
}

// Levels 255, 239, ..., 15, then 0.
void RollFadeOut(DxSprite* sprite) {
    // Counting down from 255 reaches 15 and then -1, which ends the loop; level 0 is therefore set
    // separately.
    for (int level = kFullLevel; level > 0; level -= kRollFadeStep) {
        SetLevel(sprite, level);
        WaitFrame();
    }
    SetLevel(sprite, 0);
    WaitFrame();
}

// The music falls to silence in forty steps a tenth of a second apart, from its level
// for the music volume (the switch is not asked), and stops.
void FadeOutMusic() {
    const int key = GetChannelKey(kBgmChannel);
    // With the stream in any state but 1 there is no fade, and the channel is left as it is.
    if (GetStreamState(key) != 1) return;
    const double start = MusicOrEffectLevel(GameSettings.m_byBgmVolume);
    const double step = start / kMusicFadeSteps;
    double level = start;
    uint32_t timer;
    TimerStart(&timer);
    for (int done = 0; done < kMusicFadeSteps;) {
        WaitFrame();
        if (!TimerElapsed(&timer, kMusicFadeStepMs)) continue;
        // The timer starts anew at each step, so a slow frame delays the fade instead of skipping
        // levels.
        TimerStart(&timer);
        // Clamped at 0 because rounding in the repeated subtraction could otherwise end just below
        // it.
        level = level > step ? level - step : 0;
        SetStreamVolume(key, VolumeToAttenuation(static_cast<int>(level)));
        ++done;
    }
    StopStreamChannel(kBgmChannel);
}

// --- Buttons over frames of a picture, lit while the pointer is over them ---
struct ButtonSpec {
    // The button's corner on the screen, which is also the corner of its hit area; the other two
    // pairs are corners of its frames within the picture.
    int x, y;
    int normalX, normalY;
    int litX, litY;
};

// Keeps one sprite and one hit rectangle per button, under the same index as its spec. At most one
// button is lit through Track, and m_nLit names it, so frames change only when the pointer moves
// to another button. The specs are borrowed, not copied: the caller's array must outlive the row.
class ButtonRow {
public:
    ButtonRow(DxSurface* picture, const ButtonSpec* specs, int count, int width, int height, int hitWidth,
              int hitHeight, uint32_t blendFlags)
        : m_pSpecs(specs), m_nCount(std::min(count, kMaxButtons)), m_nWidth(width), m_nHeight(height) {
        // The count was cut to kMaxButtons above, so specs past the fourth get no sprite and do
        // not answer.
        for (int i = 0; i < m_nCount; ++i) {
            SpriteFrame frame = PartFrameAt(specs[i].normalX, specs[i].normalY, width, height);
            m_sprites[i].Reset(new DxSprite(picture, &frame, blendFlags));
            m_sprites[i]->SetPosXY(specs[i].x, specs[i].y);
            // The hit area has its own size: the manual's first button draws 50 pixels square but
            // answers over 48, from (561, 533) to (609, 581).
            m_rcHit[i] = RECT{specs[i].x, specs[i].y, specs[i].x + hitWidth, specs[i].y + hitHeight};
            AddToScreen(m_sprites[i].Get());
        }
        m_tracker.Init();
    }

    // The button under the pointer after this frame's input, its frame lit; -1 for none.
    int Track() {
        // Call once after each WaitFrame, so that the position tested belongs to the frame whose
        // clicks the caller reads next.
        int hover = m_tracker.Update(m_rcHit, m_nCount, InputState.m_nMouseX, InputState.m_nMouseY, nullptr);
        if (hover != m_nLit) {
            if (m_nLit >= 0) SetLit(m_nLit, false);
            if (hover >= 0) SetLit(hover, true);
            m_nLit = hover;
        }
        return hover;
    }
    // Every button back to its normal frame; the one under the pointer lights again.
    void Reset() {
        for (int i = 0; i < m_nCount; ++i) SetLit(i, false);
        m_nLit = -1;
        // The tracker starts over too, so the next Track finds the pointer afresh rather than from
        // what it saw before the reset.
        m_tracker.Init();
    }
    void SetLit(int index, bool lit) {
        const ButtonSpec& s = m_pSpecs[index];
        SpriteFrame frame = lit ? PartFrameAt(s.litX, s.litY, m_nWidth, m_nHeight)
                                : PartFrameAt(s.normalX, s.normalY, m_nWidth, m_nHeight);
        m_sprites[index]->SetFrame(&frame);
        // Forgetting the lit button here lets the next Track see a change and light it again if
        // the pointer is still over it.
        if (!lit && m_nLit == index) m_nLit = -1;
    }

private:
    // Sizes both arrays below; a longer row needs this raised.
    static constexpr int kMaxButtons = 4;
    const ButtonSpec* m_pSpecs;
    int m_nCount, m_nWidth, m_nHeight;
    ViewHolder<DxSprite> m_sprites[kMaxButtons];
    RECT m_rcHit[kMaxButtons] = {};
    HoverTracker m_tracker{};
    int m_nLit = -1;
};

// --- The manual ---
constexpr int kManualPages = 4;
// The values are indexes into kManualButtons and are compared with what Track returns, so both
// must keep the same order.
enum { kManualPrevious = 0, kManualNext = 1, kManualClose = 2 };
constexpr ButtonSpec kManualButtons[] = {
    {561, 533, 0, 56, 56, 56},
    {635, 533, 0, 0, 56, 0},
    {709, 533, 0, 112, 56, 112},
};

// --- The settings menu ---
enum { kMenuSystem = 0, kMenuSound = 1, kMenuName = 2, kMenuBack = 3 };

// --- The notice ---
constexpr RECT kNoticeBoxPart = {72, 240, 656, 282};
constexpr int kNoticeBoxX = 108, kNoticeBoxY = 340;
constexpr int kNoticeViewX = 40, kNoticeViewY = 344;
constexpr int kNoticeWidth = 720, kNoticeHeight = 42;
constexpr int kNoticeFontHeight = 32;
constexpr int kCellPixels = 16;

void DrawNoticeText(TextScript::DxMessView2* view, const char16_t* text) {
    view->SetFont(kNoticeFontHeight, 0, GameSettings.m_szFontFace);
    view->Clear(0);
    // Half of what the text leaves free goes to its left: 20 cells are 320 pixels, so it starts at
    // 200.
    view->SetTextCursor((kNoticeWidth - GetDisplayWidth(text) * kCellPixels) / 2, 0);
    view->ShowText(nullptr, 0xFFFFFF, 0, text, nullptr, 0);
    view->SetDirty(DxDraw::DIRTY_CONTENT);
}

}  // namespace

void PlayEndingRoll() {
    const int count = Game().EndingPictureCount;
    // Outlives the sprite, since locals are destroyed in reverse order, so the surface is still
    // held while the sprite closes.
    ComPtr<DxSurface> picture;
    ViewHolder<DxSprite> sprite(new DxSprite(nullptr, nullptr, kOpBlendPlain));
    SetLevel(sprite.Get(), 0);
    AddToScreen(sprite.Get());
    for (int i = 1; i <= count; ++i) {
        // Detaches the previous picture first, because assigning the new one drops the reference
        // to it.
        sprite->SetSurface(nullptr);
        picture = LoadPicture(NumberedName("ed%02d", i).c_str());
        sprite->SetSurface(picture.Get());
        sprite->SetFrame(nullptr);
        RollFadeIn(sprite.Get());
        WaitTimeOrInput(i == count ? kRollLastHoldMs : kRollHoldMs, 1);
        RollFadeOut(sprite.Get());
        // Runs once the last picture is already dark, so the function returns only after the music
        // has ended as well.
        if (i == count) FadeOutMusic();
    }
}

void ShowManual() {
    ComPtr<DxSurface> buttons = LoadPicture(u"title/rm_parts");
    ComPtr<DxSurface> page;
    ViewHolder<DxSprite> pageSprite(new DxSprite(nullptr, nullptr, 0));
    AddToScreen(pageSprite.Get());
    ButtonRow row(buttons.Get(), kManualButtons, 3, 50, 50, 48, 48,
                  DxDraw::MakeBlendOp(DxDraw::OpCopy, DxDraw::RuleSource) | DxDraw::ModeSrcTransparent);
    // No page has this index, which forces a load on the first pass.
    int shown = -1;
    for (int p = 0;;) {
        if (p != shown) {
            // The new page is loaded before the old one is let go.
            ComPtr<DxSurface> next = LoadPicture(NumberedName("title/rm_base%d", p + 1).c_str());
            pageSprite->SetSurface(next.Get());
            pageSprite->SetFrame(nullptr);
            page = next;
            // Puts the buttons back to normal with each new page; the one still under the pointer
            // is lit again by the next Track.
            row.Reset();
            shown = p;
        }
        WaitFrame();
        const int hover = row.Track();
        // Tested before the hover check, so a right click closes the manual wherever the pointer
        // is.
        if (InputState.m_uPressed & IN_MOUSE_R) return;
        if (!(InputState.m_uPressed & IN_MOUSE_L) || hover < 0) continue;
        if (hover == kManualClose) return;
        // Wraps both ways within 0 to 3: previous from 0 is (0 + 3) % 4 = 3, next from 3 is 4 % 4
        // = 0.
        p = hover == kManualPrevious ? (p + kManualPages - 1) % kManualPages : (p + 1) % kManualPages;
    }
}

void ShowSettingsMenu(DxSurface* titlePicture) {
    const int x = Game().TitleMenuPos[0], y = Game().TitleMenuPos[1];
    // The order must match the kMenu values, since the index from Track is used as the choice.
    // Each lit frame lies 288 pixels below its normal one. Rows are 48 apart, except that the last
    // stands 240 below the first.
    const ButtonSpec items[] = {
        {x, y, 256, 608, 256, 896},
        {x, y + 48, 256, 656, 256, 944},
        {x, y + 96, 256, 704, 256, 992},
        {x, y + 240, 256, 848, 256, 1136},
    };
    ButtonRow row(titlePicture, items, 4, 248, 40, 248, 40, 0);
    for (;;) {
        WaitFrame();
        const int hover = row.Track();
        int chosen = -1;
        // A left click on an item wins over a right click in the same frame; a left click beside
        // the items chooses nothing.
        if ((InputState.m_uPressed & IN_MOUSE_L) && hover >= 0) chosen = hover;
        else if (InputState.m_uPressed & IN_MOUSE_R) chosen = kMenuBack;
        if (chosen < 0) continue;
        if (chosen == kMenuBack) return;
        // Unlit and given one frame, so the item is no longer highlighted on the screen when the
        // dialog opens over it.
        row.SetLit(chosen, false);
        WaitFrame();
        if (chosen == kMenuSystem) ShowSystemSettings();
        else if (chosen == kMenuSound) ShowSoundSettings();
        else ShowNameDialog();
        // The pointer may have moved while the dialog ran its own loop, so hover tracking starts
        // over.
        row.Reset();
    }
}

void ShowNotice(const char16_t* text, uint32_t ms) {
    // A null text is shown as an empty line, so the box still appears and waits.
    if (!text) text = u"";
    GameState& game = Game();
    SpriteFrame boxFrame = DxDraw::PartFrame(kNoticeBoxPart);
    ViewHolder<DxSprite> box(new DxSprite(game.PartsPicture, &boxFrame, kOpBlendTransparent));
    box->m_Blend.level = 128;
    box->SetPosXY(kNoticeBoxX, kNoticeBoxY);
    AddToScreen(box.Get());
    ViewHolder<TextScript::DxMessView2> view(new TextScript::DxMessView2(kNoticeWidth, kNoticeHeight));
    view->SetPosXY(kNoticeViewX, kNoticeViewY);
    view->SetTextFlags(view->GetTextFlags() | DxDraw::TS_ANTIALIAS);
    DrawNoticeText(view.Get(), text);
    AddToScreen(view.Get());
    bool relayoutConsumed = false;
    // Holds a reference to the flag declared just before it, which therefore outlives it. The
    // destructor asks for the relayout again even when an exception leaves a wait.
    struct PutBack {
        bool& consumed;
        ~PutBack() {
            if (consumed) Game().RedrawFlags |= RF_RELAYOUT;
        }
    } putBack{relayoutConsumed};
    // The click or key that asked for the notice must not end it at once.
    while (InputState.m_uHeld != 0) {
        WaitFrame();
        if (game.RedrawFlags & RF_RELAYOUT) {
            // Taken here so that the notice redraws once per request, not on every frame until
            // release.
            game.RedrawFlags &= ~RF_RELAYOUT;
            relayoutConsumed = true;
            DrawNoticeText(view.Get(), text);
        }
    }
    WaitTimeOrInput(ms, 1);
}
