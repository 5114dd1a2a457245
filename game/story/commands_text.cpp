// The text, voice and page commands: MESSAGE types one block of story text into the
// message window with its neighbouring voice line and keeps it in the backlog; VOI plays a
// voice line; the page end records the page as read, waits for the player (or goes on by
// itself while skipping or in auto mode) with the window's side buttons, and snapshots the
// variables; SED ends a replayed scene; TOF closes the window.
#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/speed.h"
#include "app/winapp.h"
#include "dxdraw/drawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "dxdraw/textstate.h"
#include "game/data/save_slots.h"
#include "game/media/game_sound.h"
#include "game/screens/screens.h"
#include "game/state/game_state.h"
#include "game/story/choices.h"
#include "game/story/commands_story.h"
#include "game/story/go_back.h"
#include "game/story/script_app.h"
#include "game/story/transition.h"
#include "game/window/mess_window.h"
#include "game/window/text_element.h"
#include "script/script_node.h"
#include "script/script_run.h"
#include "script/script_text.h"
#include "script/variables.h"
#include "sound/sound.h"

using TextScript::DxMessView2;
using TextScript::ScriptStateNode;

namespace {

constexpr char16_t kSpeakerBracket = u'【';  // a speaker's name opens the text
constexpr uint32_t kShiftKeys = IN_SHIFT_L | IN_SHIFT_R;
constexpr uint32_t kSkipButtonWaitMs = 100;
constexpr uint32_t kCursorBlinkMs = 200;
constexpr uint32_t kNoticeMs = 2000;

DxMessView2* StoryView() {
    MessageWindow* window = StoryWindow();
    return window ? window->GetView() : nullptr;
}

bool IsVoiNode(const ScriptStateNode* node) { return node && node->m_nType == SN_VOI; }
bool IsMessageNode(const ScriptStateNode* node) { return node && node->m_nType == SN_MESSAGE; }

// A voice line: "00" stops the voice, any other name plays it (silent while skipping).
void PlayVoiceLine(const char16_t* name) {
    if (EqualsIgnoreCase(name, u"00")) StopStream(GetChannelKey(kVoiceChannel));
    else PlayBgmOrVoice(kVoiceChannel, name, 0);
}

// --- The message text ---

// The shown text as elements: the hero names put in once, at most 1023 characters cut
// before a character that would not fit whole, and the end element.
std::vector<TextElement> MessageElements(const char16_t* text) {
    std::vector<TextElement> elements(kTextElementLimit);
    TextElement* end = BuildTextElements(nullptr, elements.data(), elements.size(), text);
    elements.resize(static_cast<size_t>(end - elements.data()));
    // A high surrogate whose low half was cut off goes too.
    if (elements.size() >= 2) {
        const TextElement& last = elements[elements.size() - 2];
        if (last.kind == TE_CHAR && last.value >= 0xD800 && last.value <= 0xDBFF) {
            elements.erase(elements.end() - 2);
        }
    }
    return elements;
}

std::u16string TextOf(const std::vector<TextElement>& elements) {
    std::u16string text;
    for (const TextElement& e : elements)
        if (e.kind == TE_CHAR) text.push_back(static_cast<char16_t>(e.value));
    return text;
}

// Elements that draw text as it is ("#1" stays two characters): for text already shown.
std::vector<TextElement> PlainElements(const std::u16string& text) {
    std::vector<TextElement> elements;
    for (char16_t unit : text) {
        if (elements.size() + 1 >= kTextElementLimit) break;
        elements.push_back(TextElement{TE_CHAR, unit});
    }
    elements.push_back(TextElement{TE_END, 0});
    return elements;
}

// The view keeps 0x00BBGGRR; a display is given 0xRRGGBB.
uint32_t DisplayColour(uint32_t textColour) {
    return (textColour & 0xFF) << 16 | (textColour & 0xFF00) | (textColour >> 16 & 0xFF);
}

// Draws the elements: text opening with a speaker's name on the first line, any other
// on the second.
void ShowMessageLines(DxMessView2* view, uint32_t textColour, int32_t charWait, const std::vector<TextElement>& elements,
                      TextScript::MessCharCallback callback) {
    const uint32_t colour = DisplayColour(textColour);
    const bool speaker = !elements.empty() && elements[0].kind == TE_CHAR && elements[0].value == kSpeakerBracket;
    if (!speaker) view->ShowText(nullptr, colour, 0, u"\n", nullptr, 0);
    view->ShowElements(nullptr, colour, charWait, elements.data(), callback, 0);
}

// The font made again at the same height and line spacing with the settings' face.
void RemakeFont(DxMessView2* view) {
    SIZE pitch{};
    view->GetCharPitch(&pitch);
    view->SetFont(pitch.cx, pitch.cy - pitch.cx, GameSettings.m_szFontFace);
    Game().RedrawFlags &= ~RF_RELAYOUT;
}

void AddBacklogEntry(std::u16string text, const char16_t* voice) {
    std::deque<BacklogEntry>& list = Game().BacklogList;
    BacklogEntry entry;
    entry.text = std::move(text);
    if (voice && !EqualsIgnoreCase(voice, u"00")) entry.voice = UpperCase(voice);
    list.push_back(std::move(entry));
    while (list.size() > static_cast<size_t>(kBacklogMax)) list.pop_front();
}

void AbortTypingIfRelayout(intptr_t) { AbortIfRelayout(0); }

// Types the message; a change of font while typing starts the display again with the
// new font. Other exceptions are thrown on.
void TypeMessage(MessageWindow* window, uint32_t textColour, const std::vector<TextElement>& elements) {
    DxMessView2* view = window->GetView();
    for (;;) {
        try {
            ShowMessageLines(view, textColour, window->GetCharWait(), elements, AbortTypingIfRelayout);
            return;
        } catch (const ScriptException& e) {
            if (e.code != SX_ABORT) throw;
            view->Clear(0);
            view->SetTextCursor(0, 0);
            RemakeFont(view);
        }
    }
}

// --- The page end ---

// The save and variable-display items are offered only while a page end is open; they are
// grayed again on every way out of it.
class SaveItemsOffered {
public:
    SaveItemsOffered() { EnablePageMenuItems(true); }
    ~SaveItemsOffered() { EnablePageMenuItems(false); }
    SaveItemsOffered(const SaveItemsOffered&) = delete;
    SaveItemsOffered& operator=(const SaveItemsOffered&) = delete;
};

void ShowButton(MessageWindow* window, int index, bool shown) {
    DxDraw::DxSprite* button = window->m_pButtons[index];
    if (!button || button->IsVisible() == shown) return;
    if (shown) button->Show();
    else button->Hide();
}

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
    Game().PendingLoadSlot = slot;
    PendingMenuRequest = 2;
}

// The newest message drawn again at once with the new font.
void RedrawNewestMessage(DxMessView2* view) {
    RemakeFont(view);
    view->Clear(0);
    view->SetTextCursor(0, 0);
    const std::deque<BacklogEntry>& list = Game().BacklogList;
    if (list.empty()) return;
    ShowMessageLines(view, view->GetTextColor(), 0, PlainElements(list.back().text), nullptr);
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
        if (!window->m_pButtons[index] || !window->m_pButtons[index]->IsVisible()) return false;
        game.SkipMode = SKIP_BUTTON;
        return true;
    case MessageWindow::kAuto: game.AutoMode = 1; return true;
    case MessageWindow::kQuickSave:
        if (!SceneReplayActive) QuickSaveWithNotice();
        return false;
    case MessageWindow::kQuickLoad: QuickLoadIfConfirmed(); return false;
    default: return false;
    }
}

// The player's wait: the blinking page cursor and the side buttons until the player goes on.
void WaitForPlayer(int nextPage) {
    MessageWindow* window = StoryWindow();
    ViewHolder<DxDraw::DxSprite> cursor(window ? window->AddPageCursor() : nullptr);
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
    ScriptException exception{0};
    try {
        for (;;) {
            WaitFrame();
            if (TimerElapsed(&blink, kCursorBlinkMs)) {
                TimerStart(&blink);
                if (cursor) {
                    if (cursor->IsVisible()) cursor->Hide();
                    else cursor->Show();
                }
            }
            if (game.RedrawFlags & RF_STOP_SKIP) {
                if (window) ShowButton(window, MessageWindow::kSkip, SkipAllowed(nextPage));
                game.RedrawFlags &= ~RF_STOP_SKIP;
            }
            int hit = -1;
            if (window) {
                hit = hover.Update(window->m_rcButtons, MessageWindow::kButtonCount, InputState.m_nMouseX,
                                   InputState.m_nMouseY, nullptr);
                if (hit != lit) {
                    if (lit >= 0) window->SetButtonLevel(lit, MessageWindow::kButtonIdleLevel);
                    if (hit >= 0) window->SetButtonLevel(hit, MessageWindow::kButtonLitLevel);
                    lit = hit;
                }
            }
            uint32_t pressed = InputState.m_uPressed;
            if ((pressed & IN_MOUSE_L) && hit >= 0) {
                if (PressButton(window, hit)) break;
                continue;
            }
            if (pressed & (IN_CANCEL | IN_MOUSE_R)) {
                if (window) window->Hide();
                WaitFrame();
                WaitClickAndRelease();
                if (window) window->Show();
                pressed = InputState.m_uPressed;
            }
            if (InputState.m_uHeld & kShiftKeys) {
                game.SkipMode = SKIP_HELD;
                break;
            }
            if (pressed & (IN_OK | IN_MOUSE_L)) break;
            if ((game.RedrawFlags & RF_RELAYOUT) && window) RedrawNewestMessage(window->GetView());
        }
    } catch (const ScriptException& e) {
        remembered = true;
        exception = e;
    }
    StopStream(GetChannelKey(kVoiceChannel));
    WaitFrame();
    cursor.Reset();
    if (remembered) throw exception;
}

// Whether the page end waits for the player: the skip and auto modes may go on by
// themselves.
bool AdvanceRuleWaits(int nextPage) {
    GameState& game = Game();
    if (game.SkipMode != SKIP_OFF) {
        if (GameSettings.m_bStopSkipAtUnread && !IsPageRead(nextPage)) {
            game.SkipMode = SKIP_OFF;
            return true;
        }
        if (game.SkipMode == SKIP_BUTTON) {
            if (WaitTimeOrInput(kSkipButtonWaitMs, 3)) {
                game.SkipMode = SKIP_OFF;
                return true;
            }
            return false;
        }
        WaitFrame();
        if (!(InputState.m_uHeld & kShiftKeys)) {
            game.SkipMode = SKIP_OFF;
            return true;
        }
        WaitTimeOrInput(kSkipButtonWaitMs, 0);
        return false;
    }
    if (game.AutoMode) {
        while (IsStreamPlaying(GetChannelKey(kVoiceChannel))) {
            WaitFrame();
            if (InputState.m_uPressed & IN_MOUSE_L) {
                game.AutoMode = 0;
                break;
            }
        }
        DxMessView2* view = StoryView();
        int32_t autoWait = view ? view->m_nAutoWait : AutoWaitMs;
        uint32_t t = autoWait > 0 ? static_cast<uint32_t>(autoWait) * 2 : 100;
        if (WaitTimeOrInput(t, 3) & IN_MOUSE_L) {
            game.AutoMode = 0;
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
    window->SetButtonLevel(MessageWindow::kSkip,
                           game.SkipMode != SKIP_OFF ? MessageWindow::kButtonLitLevel : MessageWindow::kButtonIdleLevel);
    window->SetButtonLevel(MessageWindow::kAuto,
                           game.AutoMode ? MessageWindow::kButtonLitLevel : MessageWindow::kButtonIdleLevel);
}

// The page end of PAGE and of SED in a replay; nextPage is the node's page number.
void RunPageEnd(int nextPage) {
    GameState& game = Game();
    {
        SaveItemsOffered offered;
        if (game.MessageOnScreen == 1) {
            bool wait = AdvanceRuleWaits(nextPage);
            ShowModeButtons();
            if (wait) WaitForPlayer(nextPage);
            if (DxMessView2* view = StoryView()) view->Clear(0);
            WaitFrame();
            game.MessageOnScreen = 0;
        }
    }
    SnapshotVariables();
}

}  // namespace

ScriptStateNode* ExecuteMessage(ScriptStateNode* node) {
    GameState& game = Game();
    ApplyPendingTransition();
    MessageWindow* window = StoryWindow();
    if (window && !window->IsVisible()) RunOpenAnimation(window);

    // The voice lines next to the message play now, the one before first (the VOI nodes
    // themselves leave them to the message). A voice line between two messages is heard once,
    // with the message after it, as the backlog gives a message the voice before it first.
    ScriptStateNode* previous = node->GetPrev();
    ScriptStateNode* following = node->GetNext();
    const char16_t* voice = nullptr;
    if (IsVoiNode(previous)) {
        voice = FirstArgument(previous);
        PlayVoiceLine(voice);
    }
    if (IsVoiNode(following)) {
        if (!voice) voice = FirstArgument(following);
        if (!IsMessageNode(following->GetNext())) PlayVoiceLine(FirstArgument(following));
    }

    DxMessView2* view = window ? window->GetView() : nullptr;
    if (view) view->Clear(0);
    WaitFrame();
    uint32_t textColour = 0xFFFFFF;
    if (view) {
        view->SetTextCursor(0, 0);
        view->m_nAutoWait = AutoWaitMs;
        textColour = view->GetTextColor();
    }

    const std::vector<TextElement> elements = MessageElements(FirstArgument(node));
    AddBacklogEntry(TextOf(elements), voice);

    if (view) {
        if (game.RedrawFlags & RF_RELAYOUT) RemakeFont(view);
        view->SetTextFlags(view->GetTextFlags() | DxDraw::TS_ANTIALIAS);
        if (game.SkipMode != SKIP_OFF) {
            ShowMessageLines(view, textColour, 0, elements, nullptr);
        } else {
            try {
                TypeMessage(window, textColour, elements);
            } catch (const ScriptException&) {
                game.MessageOnScreen = 1;
                throw;
            }
        }
    }
    game.MessageOnScreen = 1;
    return node->GetNext();
}

ScriptStateNode* ExecuteVoi(ScriptStateNode* node) {
    const ScriptStateNode* previous = node->GetPrev();
    const ScriptStateNode* following = node->GetNext();
    // Next to a message the message plays it.
    if (IsMessageNode(following) || IsMessageNode(previous)) return node->GetNext();
    PlayVoiceLine(FirstArgument(node));
    return node->GetNext();
}

ScriptStateNode* ExecuteTof(ScriptStateNode* node) {
    if (MessageWindow* window = StoryWindow())
        if (window->IsVisible()) RunCloseAnimation(window);
    Game().MessageOnScreen = 0;
    return node->GetNext();
}

ScriptStateNode* ExecuteSed(ScriptStateNode* node) {
    if (!SceneReplayActive) return node->GetNext();
    RunPageEnd(node->m_nPage);
    return nullptr;
}

ScriptStateNode* ExecutePage(ScriptStateNode* node) {
    SetPageRead(CurrentPage);
    RunPageEnd(node->m_nPage);
    CurrentPage = node->m_nPage;
    RecordPageEnd(CurrentPage);
    ScriptStateNode* next;
    if (TakeDebugJump(node, &next)) return next;
    return node->GetNext();
}
