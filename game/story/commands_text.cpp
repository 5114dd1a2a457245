// The text and voice commands and the page commands: MESSAGE types one block of story
// text into the message window with its neighbouring voice line and keeps it in the
// backlog; VOI plays a voice line; PAGE records the page as read and runs the page end
// (page_end.h); SED ends a replayed scene with one; TOF closes the window.
#include <deque>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/speed.h"
#include "dxdraw/textstate.h"
#include "game/media/game_sound.h"
#include "game/state/game_state.h"
#include "game/story/choices.h"
#include "game/story/commands_story.h"
#include "game/story/go_back.h"
#include "game/story/page_end.h"
#include "game/story/transition.h"
#include "game/window/mess_window.h"
#include "game/window/story_text.h"
#include "game/window/text_element.h"
#include "script/script_node.h"
#include "script/script_run.h"
#include "script/script_text.h"
#include "sound/sound.h"

using TextScript::DxMessView2;
using TextScript::ScriptStateNode;

namespace {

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

void AddBacklogEntry(std::u16string text, const char16_t* voice) {
    std::deque<BacklogEntry>& list = Game().Run.BacklogList;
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
        if (game.Modes.RedrawFlags & RF_RELAYOUT) RemakeFont(view);
        view->SetTextFlags(view->GetTextFlags() | DxDraw::TS_ANTIALIAS);
        if (game.Modes.SkipMode != SKIP_OFF) {
            ShowMessageLines(view, textColour, 0, elements, nullptr);
        } else {
            try {
                TypeMessage(window, textColour, elements);
            } catch (const ScriptException&) {
                game.Modes.MessageOnScreen = 1;
                throw;
            }
        }
    }
    game.Modes.MessageOnScreen = 1;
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
    Game().Modes.MessageOnScreen = 0;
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
