// The story's text in the message window's view (see story_text.h).
#include "game/window/story_text.h"

#include <deque>
#include <string>

#include "app/settings.h"
#include "game/state/game_state.h"
#include "platform/types.h"
#include "script/script_exception.h"

using TextScript::DxMessView2;

namespace {

constexpr char16_t kSpeakerBracket = u'【';  // a speaker's name opens the text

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

}  // namespace

void ShowMessageLines(DxMessView2* view, uint32_t textColour, int32_t charWait,
                      const std::vector<TextElement>& elements, TextScript::MessCharCallback callback) {
    const uint32_t colour = DisplayColour(textColour);
    const bool speaker = !elements.empty() && elements[0].kind == TE_CHAR && elements[0].value == kSpeakerBracket;
    if (!speaker) view->ShowText(nullptr, colour, 0, u"\n", nullptr, 0);
    view->ShowElements(nullptr, colour, charWait, elements.data(), callback, 0);
}

void RemakeFont(DxMessView2* view) {
    SIZE pitch{};
    view->GetCharPitch(&pitch);
    view->SetFont(pitch.cx, pitch.cy - pitch.cx, GameSettings.m_szFontFace);
    Game().Modes.RedrawFlags &= ~RF_RELAYOUT;
}

void RedrawNewestMessage(DxMessView2* view) {
    RemakeFont(view);
    view->Clear(0);
    view->SetTextCursor(0, 0);
    const std::deque<BacklogEntry>& list = Game().Run.BacklogList;
    if (list.empty()) return;
    ShowMessageLines(view, view->GetTextColor(), 0, PlainElements(list.back().text), nullptr);
}

void AbortIfRelayout(int) {
    if (Game().Modes.RedrawFlags & RF_RELAYOUT) throw ScriptException{SX_ABORT};
}
