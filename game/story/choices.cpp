// SEL and SSL, and what the choices share with the page end (see choices.h).
#include "game/story/choices.h"

#include <cstdio>

#include "app/frame.h"
#include "app/input.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/winapp.h"
#include "dxdraw/drawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "game/story/script_app.h"
#include "game/story/transition.h"
#include "game/window/mess_view.h"
#include "game/window/mess_window.h"
#include "game/window/scene_window.h"
#include "lib/combase.h"
#include "lib/misc.h"
#include "platform/wait_state.h"
#include "platform/window.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/script_run.h"
#include "script/variables.h"

using DxDraw::DxSprite;
using DxDraw::DxSurface;
using TextScript::DxMessView2;
using TextScript::ScriptStateNode;

namespace {

// Runs the script's two kinds of choice, each by stepping frames until a click lands on an option
// and then handing the dispatcher the next node. For SEL, a run of nodes becomes text lines over
// the scene, and the clicked node's label is looked up in its group. For SSL, the screen goes
// black, a turn title plays, and the clicked card's key goes to the group's judge table. Both gray
// the save and variable menu items again after the click, and both then let a pending debug jump
// outrank the player's pick.
constexpr int kTopLayer = kSceneLayerCount - 1;
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000;

// --- The choice panel and view ---
constexpr int kPanelX = 108, kPanelY = 148;
// Indexed by count - 1. The heights 40, 82 and 124 are 42 per option less 2, so the panel ends
// level with the last option's hit rectangle.
constexpr RECT kPanelParts[kMaxChoices] = {{72, 240, 656, 280}, {72, 240, 656, 322}, {72, 240, 656, 364}};
// The view starts 4 pixels below the first hit band (152 against 148), which centres a 32-pixel
// line in its 40-pixel band. Its height of 126 holds three lines at the 42-pixel pitch.
constexpr int kChoiceViewX = 40, kChoiceViewY = 152;
constexpr int kChoiceViewWidth = 720, kChoiceViewHeight = 126;
constexpr int kChoiceFontHeight = 32;
constexpr int kCellPixels = 16;  // one half-width cell of the 32-pixel font

void SetButtonIdle(int button) {
    if (MessageWindow* window = StoryWindow()) window->SetButtonLevel(button, MessageWindow::kButtonIdleLevel);
}

ScriptStateGroup_App* AppGroupOf(ScriptStateNode* node) {
    return dynamic_cast<ScriptStateGroup_App*>(node->GetGroup());
}

// The view of a choice: the panel behind it and the options' lines, closed on every way out.
class ChoiceScreen {
public:
    // count must be 1 to kMaxChoices, as it picks the panel part by count - 1 and fills fixed
    // arrays. ExecuteSel meets this because its own node is a SEL and counts as the first.
    ChoiceScreen(ScriptStateNode* first, int count) : m_nCount(count) {
        GameState& game = Game();
        DxDraw::SpriteFrame frame = DxDraw::PartFrame(kPanelParts[count - 1]);
        m_pPanel.Reset(new DxSprite(game.Session.PartsPicture, &frame, kOpBlendTransparent));
        m_pPanel->m_Blend.level = 128;
        m_pPanel->SetPosXY(kPanelX, kPanelY);
        m_pPanel->SetDirty(DxDraw::DIRTY_WHOLE);
        game.Scene.SceneLayers[kTopLayer]->AddChild(m_pPanel.Get());

        m_pView.Reset(new DxMessView2(kChoiceViewWidth, kChoiceViewHeight));
        m_pView->SetPosXY(kChoiceViewX, kChoiceViewY);
        SetChoiceFont();
        m_pView->SetTextFlags(m_pView->GetTextFlags() | DxDraw::TS_ANTIALIAS);
        game.Scene.SceneLayers[kTopLayer]->AddChild(m_pView.Get());

        ScriptStateNode* node = first;
        for (int i = 0; i < count; ++i, node = node->GetNext()) {
            m_nodes[i] = node;
            // Argument 1 is the text shown; argument 0 is the label, read by ChoiceTarget after
            // the click. A missing text leaves an empty line that can still be clicked across the
            // whole band.
            const char16_t* text = node->GetArgument(1);
            m_entries[i] = LayOutChoice(i, text ? text : u"");
            m_rcHit[i] = ChoiceHitRect(m_entries[i]);
        }
        DrawAll();
    }

    // Steps frames until an option is clicked; its node.
    ScriptStateNode* Run() {
        platform::WaitStateScope wait(WaitStateOver(platform::WaitKind::Choice, m_rcHit, m_nCount));
        HoverTracker tracker;
        tracker.Init();
        int lit = -1;
        for (;;) {
            WaitFrame();
            // A changed font face redraws the lines at their old places. The layout counts
            // 16-pixel cells and does not measure the font, so entries and hit rectangles stay
            // valid.
            if (Game().Modes.RedrawFlags & RF_RELAYOUT) {
                Game().Modes.RedrawFlags &= ~RF_RELAYOUT;
                // Clearing the flag keeps the redraw from repeating on each frame, but it also
                // hides the change from the story view, so the destructor has to raise it again.
                m_bRelayoutConsumed = true;
                SetChoiceFont();
                m_pView->Clear(0);
                DrawAll();
                // DrawAll left each line white. With the old index kept, an option still under the
                // mouse would equal lit and never turn red again.
                lit = -1;
                tracker.Init();
            }
            int hover = tracker.Update(m_rcHit, m_nCount, InputState.m_nMouseX, InputState.m_nMouseY, nullptr);
            // Lines are redrawn only when the hover changes, the old one back to white before the
            // new one goes red. Leaving all options gives -1, which only does the first half.
            if (hover != lit) {
                if (lit >= 0) Draw(lit, kWhite);
                if (hover >= 0) Draw(hover, kRed);
                lit = hover;
            }
            // A click outside the options is ignored and the loop goes on.
            if ((InputState.m_uPressed & IN_MOUSE_L) && hover >= 0) return m_nodes[hover];
        }
    }

    // The story view makes its font anew at the next message when the face changed here.
    ~ChoiceScreen() {
        // ExecuteMessage tests this flag and remakes its font when it is set. Doing it here covers
        // a choice left by an exception as well as by a click.
        if (m_bRelayoutConsumed) Game().Modes.RedrawFlags |= RF_RELAYOUT;
    }

private:
    void SetChoiceFont() { m_pView->SetFont(kChoiceFontHeight, 0, GameSettings.m_szFontFace); }

    void DrawAll() {
        for (int i = 0; i < m_nCount; ++i) Draw(i, kWhite);
    }

    void Draw(int index, uint32_t colour) {
        const ChoiceEntry& e = m_entries[index];
        RECT line{e.x, e.y, e.x + e.width, e.y + kChoiceFontHeight};
        // Only this option's 32-pixel strip is wiped, so the other lines stay as drawn. Without
        // the wipe, the antialiased edges of the earlier colour would remain around the new text.
        m_pView->DxDraw::DxSurface32::Fill(&line, 0, 0);
        m_pView->SetTextCursor(e.x, e.y);
        m_pView->ShowText(m_nodes[index], colour, 0, e.text.c_str(), nullptr, 0);
        m_pView->SetDirty(DxDraw::DIRTY_CONTENT);
    }

    int m_nCount;
    ScriptStateNode* m_nodes[kMaxChoices] = {};
    ChoiceEntry m_entries[kMaxChoices];
    // In screen coordinates, to compare with the mouse, while m_entries holds positions inside the
    // view.
    RECT m_rcHit[kMaxChoices] = {};
    bool m_bRelayoutConsumed = false;
    ViewHolder<DxSprite> m_pPanel;
    ViewHolder<DxMessView2> m_pView;
};

// A row of SEL nodes makes one choice of at most three options; a longer row offers its
// first three, and the nodes after them run only when a jump lands on them.
int CountChoiceNodes(ScriptStateNode* node) {
    int n = 0;
    for (; node && node->m_nType == SN_SEL && n < kMaxChoices; node = node->GetNext()) ++n;
    return n;
}

ScriptStateNode* ChoiceTarget(ScriptStateNode* chosen) {
    const char16_t* label = chosen->GetArgument(0);
    ScriptStateNode* target = chosen->GetGroup()->FindLabel(label ? label : u"");
    // A label the group lacks is reported with the line of the clicked node, not of the first SEL
    // in the row.
    if (!target) ThrowScriptError(chosen->m_nLine, u"ラベルが見つかりません。[%s]", label ? label : u"");
    return target;
}

// --- The route screen ---
constexpr int kTurnTextY = 284;
constexpr int kTurnFontHeight = 32;
// 255 is 17 steps of 15, so each fade takes 18 frames and lands exactly on 0 and 255. A step that
// does not divide 255 would stop the fade in short of full level.
constexpr int kTurnFadeStep = 15;

void SetLevel(DxSprite* sprite, int level) {
    sprite->m_Blend.level = static_cast<int16_t>(level);
    sprite->SetDirty(DxDraw::DIRTY_WHOLE);
}

// "ターン%2d" of the turn, one based.
std::u16string TurnTitle(int32_t turn) {
    // Turn 0 gives " 1" and turn 9 gives "10"; the padding keeps the title's width the same up to
    // turn 99.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%2d", static_cast<int>(turn) + 1);
    std::u16string title = u"ターン";
    for (const char* p = digits; *p; ++p) title += static_cast<char16_t>(*p);
    return title;
}

// The turn's title over its background, faded in, held, faded out; closed on every way out.
void ShowTurnTitle() {
    ssGroup* screen = Game().Session.ScreenView;
    // Declared before its sprite, so the picture is released after the sprite is gone.
    ComPtr<DxSurface> background = LoadScreenPicture(u"turnbg");
    ViewHolder<DxSprite> backSprite(new DxSprite(background.Get(), nullptr, kOpBlendTransparent));
    std::u16string title = TurnTitle(GetValue(u"TURN", 0));
    const int width = GetDisplayWidth(title.c_str()) * kCellPixels;
    ViewHolder<DxMessView2> text(new DxMessView2(width, kTurnFontHeight));
    text->SetFont(kTurnFontHeight, 0, GameSettings.m_szFontFace);
    text->SetTextFlags(text->GetTextFlags() | DxDraw::TS_ANTIALIAS);
    text->SetTextCursor(0, 0);
    text->ShowText(nullptr, kWhite, 0, title.c_str(), nullptr, 0);
    text->SetPosXY((kScreenWidth - width) / 2, kTurnTextY);
    text->m_Blend.flags = kOpBlendTransparent;
    DxSprite* sprites[] = {backSprite.Get(), text.Get()};
    for (DxSprite* s : sprites) {
        // Both start at level 0 before they join the screen, so neither can flash up at full level
        // ahead of the fade.
        s->m_Blend.level = 0;
        if (screen) screen->AddChild(s);
    }
    for (int level = 0; level <= 255; level += kTurnFadeStep) {
        for (DxSprite* s : sprites) SetLevel(s, level);
        WaitFrame();
    }
    WaitTimeOrInput(2000, 3);
    for (int level = 255; level >= 0; level -= kTurnFadeStep) {
        for (DxSprite* s : sprites) SetLevel(s, level);
        WaitFrame();
    }
    WaitTimeOrInput(500, 3);
}

// The route screen over "select/selbg" until an option is clicked; its judge key.
int ChooseRoute() {
    ssGroup* screen = Game().Session.ScreenView;
    ComPtr<DxSurface> backPicture = LoadScreenPicture(u"select/selbg");
    ViewHolder<DxSprite> back(new DxSprite(backPicture.Get(), nullptr, 0));
    if (screen) screen->AddChild(back.Get());

    int keys[4];
    // Gives 2 to 4 cards; only the first count entries of keys are set, and the loops below stay
    // within them.
    const int count =
        RouteOptions(GetValue(u"A010", 0), GetValue(u"B010", 0), GetValue(u"C010", 0), GetValue(u"D010", 0), keys);
    ComPtr<DxSurface> normal[4], lit[4];
    for (int i = 0; i < count; ++i) {
        // Keys start at 1 and the table at 0. Both pictures of a card are loaded up front, so a
        // hover only swaps surfaces.
        normal[i] = LoadScreenPicture(kRouteOptions[keys[i] - 1].normal);
        lit[i] = LoadScreenPicture(kRouteOptions[keys[i] - 1].lit);
    }
    ViewHolder<DxSprite> sprites[4];
    RECT hits[4];
    for (int i = 0; i < count; ++i) {
        const RouteOption& option = kRouteOptions[keys[i] - 1];
        sprites[i].Reset(new DxSprite(normal[i].Get(), nullptr, 0));
        sprites[i]->SetPosXY(option.x, kRouteY);
        hits[i] = option.hit;
        if (screen) screen->AddChild(sprites[i].Get());
    }
    // The cards are a choice of count options.
    platform::WaitStateScope wait(WaitStateOver(platform::WaitKind::Choice, hits, count));
    HoverTracker tracker;
    tracker.Init();
    int shown = -1;
    for (;;) {
        WaitFrame();
        int hover = tracker.Update(hits, count, InputState.m_nMouseX, InputState.m_nMouseY, nullptr);
        if (hover != shown) {
            if (shown >= 0) sprites[shown]->SetSurface(normal[shown].Get());
            if (hover >= 0) sprites[hover]->SetSurface(lit[hover].Get());
            shown = hover;
        }
        // Returns the judge key, not the card's place: with A010 set and the rest 0 the keys are
        // 5, 3, 4, and a click on the second card gives 3.
        if ((InputState.m_uPressed & IN_MOUSE_L) && hover >= 0) return keys[hover];
    }
}

// The story's background comes back black; the next picture fades in from it.
void RestoreBackground() {
    DxSprite* background = Game().Scene.BackgroundSprite;
    // Also wipes the route picture that ExecuteSsl copied into this surface, which would otherwise
    // appear once the sprite is shown.
    background->GetSurface()->Fill(nullptr, 0, 255);
    background->SetDirty(DxDraw::DIRTY_WHOLE);
    background->Show();
}

void HideMessageWindow() {
    if (ISceneWindow* window = Game().Scene.GameMessageWindow) window->View()->Hide();
    Game().Modes.MessageOnScreen = 0;
}

}  // namespace

// Ten cells make a width of 160 and x = (720 - 160) / 2 = 280; index 2 gives y = 84. Positions are
// relative to the view.
ChoiceEntry LayOutChoice(int index, const char16_t* text) {
    ChoiceEntry e;
    const int width = GetDisplayWidth(text) * kCellPixels;
    e.width = static_cast<int16_t>(width);
    e.x = static_cast<int16_t>((kChoiceViewWidth - width) / 2);
    e.y = static_cast<int16_t>(kChoiceLinePitch * index);
    e.text = text;
    return e;
}

RECT ChoiceHitRect(const ChoiceEntry& e) {
    const RECT band = ChoiceBandRect(e.y / kChoiceLinePitch);
    // At exactly 416 pixels both ways agree: x is 152, plus 40 is 192, and the right edge is 608.
    // A 480-pixel text takes clicks from 160 to 640.
    if (e.width < band.right - band.left) return band;
    return RECT{e.x + kChoiceViewX, band.top, e.x + kChoiceViewX + e.width, band.bottom};
}

void CancelModesAtChoice() {
    if (!GameSettings.m_bCancelAtChoice) return;
    GameState& game = Game();
    // With both modes on, only skipping stops and auto mode stays on after the choice.
    if (game.Modes.SkipMode != SKIP_OFF) {
        game.Modes.SkipMode = SKIP_OFF;
        SetButtonIdle(MessageWindow::kSkip);
    } else if (game.Modes.AutoMode) {
        game.Modes.AutoMode = 0;
        SetButtonIdle(MessageWindow::kAuto);
    }
}

void EnablePageMenuItems(bool enabled) {
    platform::Menu* menu = FrameWindow ? FrameWindow->GetMenu() : nullptr;
    if (!menu) return;
    menu->Gray(ID_DEBUG_VARIABLES, !enabled);
    menu->Gray(ID_SAVE, !enabled || SceneReplayActive);
}

// next is written only when the result is true. An unknown label gives null, which ends the run,
// where ChoiceTarget raises a script error.
bool TakeDebugJump(ScriptStateNode* node, ScriptStateNode** next) {
    ScriptStateGroup_App* group = AppGroupOf(node);
    if (!OptionDebug || !group || !group->DebugJumpPending) return false;
    // Cleared before the jump is made, so one request is taken once and the next choice or page
    // end does not repeat it.
    group->DebugJumpPending = 0;
    CutToSolid(0x000000);
    *next = group->FindLabel(group->DebugJumpLabel);
    return true;
}

// Each pair shrinks to its joint card once either of its variables is nonzero: all zero gives 1,
// 2, 3, 4; only c set gives 1, 2, 6; a and d set gives 5, 6.
int RouteOptions(int32_t a, int32_t b, int32_t c, int32_t d, int keys[4]) {
    const bool left = a != 0 || b != 0, right = c != 0 || d != 0;
    int n = 0;
    if (left) {
        keys[n++] = 5;
    } else {
        keys[n++] = 1;
        keys[n++] = 2;
    }
    if (right) {
        keys[n++] = 6;
    } else {
        keys[n++] = 3;
        keys[n++] = 4;
    }
    return n;
}

ScriptStateNode* ExecuteSel(ScriptStateNode* node) {
    CancelModesAtChoice();
    if (ISceneWindow* window = Game().Scene.GameMessageWindow) window->View()->Show();
    // A picture composed by an earlier command may still be waiting in the staging picture; it has
    // to appear before the options are laid over the scene.
    ApplyPendingTransition();
    EnablePageMenuItems(true);
    ScriptStateNode* chosen;
    {
        // The block closes the panel and view before the jump is resolved. The chosen node belongs
        // to the script, so it outlives them.
        ChoiceScreen choice(node, CountChoiceNodes(node));
        chosen = choice.Run();
    }
    EnablePageMenuItems(false);
    ScriptStateNode* next;
    if (TakeDebugJump(node, &next)) return next;
    return ChoiceTarget(chosen);
}

ScriptStateNode* ExecuteSsl(ScriptStateNode* node) {
    EnablePageMenuItems(true);
    CancelModesAtChoice();
    HideMessageWindow();
    FadeToBlack();
    {
        ComPtr<DxSurface> background = LoadScreenPicture(u"select/selbg");
        Game().Scene.BackgroundSprite->GetSurface()->Blt(0, 0, background.Get(), nullptr, nullptr, nullptr);
    }
    Game().Scene.BackgroundSprite->Hide();
    ShowTurnTitle();
    int key;
    try {
        key = ChooseRoute();
    } catch (...) {
        // ChooseRoute's sprites are already gone here. Without this, an exception would leave the
        // story's background sprite hidden.
        RestoreBackground();
        throw;
    }
    RestoreBackground();
    EnablePageMenuItems(false);
    ScriptStateNode* next;
    if (TakeDebugJump(node, &next)) return next;
    return node->GetGroup()->JumpByJudgeTable(key);
}
