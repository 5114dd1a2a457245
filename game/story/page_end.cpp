// The page end (see page_end.h): what a player meets at the end of every page.
#include "game/story/page_end.h"

#include <string>

#include "app/frame.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/speed.h"
#include "app/winapp.h"
#include "dxdraw/sprite.h"
#include "game/data/save_slots.h"
#include "game/media/game_sound.h"
#include "game/screens/backlog.h"
#include "game/screens/notice.h"
#include "game/screens/yes_no_box.h"
#include "game/state/game_state.h"
#include "game/story/choices.h"
#include "game/window/mess_window.h"
#include "game/window/story_text.h"
#include "lib/misc.h"
#include "platform/wait_state.h"
#include "script/script_run.h"
#include "script/variables.h"
#include "sound/sound.h"

using TextScript::DxMessView2;

namespace {

// Ends a page: decides whether the player has to be waited for, runs that wait, then empties the
// message window and snapshots the variables. Skip and auto mode are looked at first and may let
// the page go on after a short delay, or switch themselves off and fall back to the player's wait.
// Clicks and keys in that wait can set these same modes, which then govern the following page
// ends. A ScriptException thrown during the wait leaves the page end early, after the wait has
// tidied up.
constexpr uint32_t kShiftKeys = IN_SHIFT_L | IN_SHIFT_R;
constexpr uint32_t kSkipButtonWaitMs = 100;
constexpr uint32_t kCursorBlinkMs = 200;
constexpr uint32_t kNoticeMs = 2000;

DxMessView2* StoryView() {
    MessageWindow* window = StoryWindow();
    return window ? window->GetView() : nullptr;
}

// The save and variable-display items are offered only while a page end is open; they are
// grayed again on every way out of it.
class SaveItemsOffered {
public:
    // Tying the menu items to a scope means an exception out of the wait grays them too, with no
    // call needed on each path.
    SaveItemsOffered() { EnablePageMenuItems(true); }
    ~SaveItemsOffered() { EnablePageMenuItems(false); }
    SaveItemsOffered(const SaveItemsOffered&) = delete;
    SaveItemsOffered& operator=(const SaveItemsOffered&) = delete;
};

void ShowButton(MessageWindow* window, int index, bool shown) {
    DxDraw::DxSprite* button = window->m_pButtons[index];
    // A window may lack a button, and one already in the wanted state is left alone.
    if (!button || button->IsVisible() == shown) return;
    if (shown) button->Show();
    else button->Hide();
}

// With stopping at unread pages off, skipping is allowed everywhere; with it on, only when the
// next page has been read. AdvanceRuleWaits applies the same rule, so the two must change
// together.
bool SkipAllowed(int nextPage) { return IsPageRead(nextPage) || !GameSettings.m_bStopSkipAtUnread; }

void QuickSaveWithNotice() {
    std::string error;
    if (QuickSave(&error)) {
        ShowNotice(u"セーブしました", kNoticeMs);
    } else {
        DebugPrint(u"quick save: %hs\n", error.c_str());
        ShowNotice(u"セーブできませんでした", kNoticeMs);
    }
}

void QuickLoadIfConfirmed() {
    if (!ConfirmYesNo(u"ロードしてもよろしいですか？")) return;
    int slot = FindQuickSaveSlot();
    if (slot == -1) return;
    // The slot is stored before the request is raised, so whoever takes up MR_LOAD finds it ready.
    // A refusal or a missing quick save raises nothing.
    Game().Modes.PendingLoadSlot = slot;
    PendingMenuRequest = MR_LOAD;
}

// One side-button click; true when it ends the wait.
bool PressButton(MessageWindow* window, int index) {
    GameState& game = Game();
    switch (index) {
    case MessageWindow::kBacklog:
        window->Hide();
        ShowBacklog();
        window->Show();
        return false;
    case MessageWindow::kSkip:
        // The button's area can still be hit while the button is hidden, so a click there must not
        // start skipping past an unread page.
        if (!window->m_pButtons[index] || !window->m_pButtons[index]->IsVisible()) return false;
        game.Modes.SkipMode = SKIP_BUTTON;
        return true;
    case MessageWindow::kAuto: game.Modes.AutoMode = 1; return true;
    case MessageWindow::kQuickSave:
        if (!SceneReplayActive) QuickSaveWithNotice();
        return false;
    case MessageWindow::kQuickLoad: QuickLoadIfConfirmed(); return false;
    default: return false;
    }
}

// The player's wait: the blinking page cursor and the side buttons until the player goes on.
void WaitForPlayer(int nextPage) {
    platform::WaitStateScope wait(platform::WaitState::Page(nextPage));
    MessageWindow* window = StoryWindow();
    // Without a window the holder stays empty, and the wait still works with the keys and mouse
    // alone.
    ViewHolder<DxDraw::DxSprite> cursor = window ? window->AddPageCursor() : ViewHolder<DxDraw::DxSprite>();
    if (window) {
        ShowButton(window, MessageWindow::kSkip, SkipAllowed(nextPage));
        ShowButton(window, MessageWindow::kQuickSave, !SceneReplayActive);
    }
    HoverTracker hover;
    hover.Init();
    int lit = -1;
    uint32_t blink = 0;
    TimerStart(&blink);
    GameState& game = Game();
    bool remembered = false;
    // An exception from the loop is kept and thrown again at the end, so that the voice stops and
    // the cursor goes away on that path as well.
    ScriptException exception{0};
    try {
        for (;;) {
            WaitFrame();
            // The cursor changes state each 200 ms, so one full blink takes 400 ms.
            if (TimerElapsed(&blink, kCursorBlinkMs)) {
                TimerStart(&blink);
                if (cursor) {
                    if (cursor->IsVisible()) cursor->Hide();
                    else cursor->Show();
                }
            }
            // The setting for unread pages can change while the page is open; the button is then
            // judged anew and the mark cleared so this happens once.
            if (game.Modes.RedrawFlags & RF_STOP_SKIP) {
                if (window) ShowButton(window, MessageWindow::kSkip, SkipAllowed(nextPage));
                game.Modes.RedrawFlags &= ~RF_STOP_SKIP;
            }
            int hit = -1;
            if (window) {
                hit = hover.Update(window->m_rcButtons, MessageWindow::kButtonCount, InputState.m_nMouseX,
                                   InputState.m_nMouseY, nullptr);
                // Levels are set only when the pointer moves to another button or off them, with
                // -1 meaning none.
                if (hit != lit) {
                    if (lit >= 0) window->SetButtonLevel(lit, MessageWindow::kButtonIdleLevel);
                    if (hit >= 0) window->SetButtonLevel(hit, MessageWindow::kButtonLitLevel);
                    lit = hit;
                }
            }
            uint32_t pressed = InputState.m_uPressed;
            // Handled before the test for going on, because the same left click would otherwise
            // also turn the page. The continue drops the rest of this round for clicks that do not
            // end the wait.
            if ((pressed & IN_MOUSE_L) && hit >= 0) {
                if (PressButton(window, hit)) break;
                continue;
            }
            if (pressed & (IN_CANCEL | IN_MOUSE_R)) {
                if (window) window->Hide();
                WaitFrame();
                WaitClickAndRelease();
                if (window) window->Show();
                // The press read before the window was hidden is out of date after the wait, so
                // the tests below use the current one.
                pressed = InputState.m_uPressed;
            }
            if (InputState.m_uHeld & kShiftKeys) {
                game.Modes.SkipMode = SKIP_HELD;
                break;
            }
            if (pressed & (IN_OK | IN_MOUSE_L)) break;
            if ((game.Modes.RedrawFlags & RF_RELAYOUT) && window) RedrawNewestMessage(window->GetView());
        }
    } catch (const ScriptException& e) {
        remembered = true;
        exception = e;
    }
    // Reached on both the normal and the exception path, so no voice runs on into the next page.
    StopStream(GetChannelKey(kVoiceChannel));
    WaitFrame();
    cursor.Reset();
    if (remembered) throw exception;
}

// Whether the page end waits for the player: the skip and auto modes may go on by
// themselves.
bool AdvanceRuleWaits(int nextPage) {
    GameState& game = Game();
    if (game.Modes.SkipMode != SKIP_OFF) {
        // An unread page ends either kind of skipping before any delay is spent on it.
        if (GameSettings.m_bStopSkipAtUnread && !IsPageRead(nextPage)) {
            game.Modes.SkipMode = SKIP_OFF;
            return true;
        }
        if (game.Modes.SkipMode == SKIP_BUTTON) {
            // Skipping by button needs no key held, so input during the 100 ms is what stops it.
            if (WaitTimeOrInput(kSkipButtonWaitMs, 3)) {
                game.Modes.SkipMode = SKIP_OFF;
                return true;
            }
            return false;
        }
        // A frame passes first, so the held keys are read fresh; letting go of Shift ends this
        // kind of skipping and the page waits.
        WaitFrame();
        if (!(InputState.m_uHeld & kShiftKeys)) {
            game.Modes.SkipMode = SKIP_OFF;
            return true;
        }
        WaitTimeOrInput(kSkipButtonWaitMs, 0);
        return false;
    }
    if (game.Modes.AutoMode) {
        // Auto mode lets the voice finish before its own delay begins, so a long line is not cut
        // off.
        while (IsStreamPlaying(GetChannelKey(kVoiceChannel))) {
            WaitFrame();
            if (InputState.m_uPressed & IN_MOUSE_L) {
                game.Modes.AutoMode = 0;
                break;
            }
        }
        DxMessView2* view = StoryView();
        int32_t autoWait = view ? view->m_nAutoWait : AutoWaitMs;
        // The setting is doubled: 1500 gives a wait of 3000 ms. Zero or less falls back to 100 ms,
        // which also keeps a negative value from turning into a huge unsigned one.
        uint32_t t = autoWait > 0 ? static_cast<uint32_t>(autoWait) * 2 : 100;
        if (WaitTimeOrInput(t, 3) & IN_MOUSE_L) {
            game.Modes.AutoMode = 0;
            return true;
        }
        return false;
    }
    return true;
}

void ShowModeButtons() {
    MessageWindow* window = StoryWindow();
    if (!window) return;
    const GameState& game = Game();
    window->SetButtonLevel(MessageWindow::kSkip, game.Modes.SkipMode != SKIP_OFF ? MessageWindow::kButtonLitLevel
                                                                                 : MessageWindow::kButtonIdleLevel);
    window->SetButtonLevel(MessageWindow::kAuto,
                           game.Modes.AutoMode ? MessageWindow::kButtonLitLevel : MessageWindow::kButtonIdleLevel);
}

}  // namespace

// The mode buttons are set after the rule has run, since it may have just switched a mode off, and
// before the wait that shows them. Clearing comes after the wait has removed its cursor, and a
// frame follows so the emptied window is drawn. A page without a message skips all this but still
// gets its snapshot, while an exception from the wait passes over both the clearing and the
// snapshot.
void RunPageEnd(int nextPage) {
    GameState& game = Game();
    {
        SaveItemsOffered offered;
        if (game.Modes.MessageOnScreen == 1) {
            bool wait = AdvanceRuleWaits(nextPage);
            ShowModeButtons();
            if (wait) WaitForPlayer(nextPage);
            if (DxMessView2* view = StoryView()) view->Clear(0);
            WaitFrame();
            game.Modes.MessageOnScreen = 0;
        }
    }
    SnapshotVariables();
}
