// The story's text in the message window's view, as the MESSAGE command types it and the
// page end draws it again: a speaker's line first or an empty line, the view's colour, and
// the font made again when the settings' face changes (AbortIfRelayout breaks off a text
// being typed for that, here and in the backlog).
#pragma once

#include <cstdint>
#include <vector>

#include "game/window/mess_view.h"
#include "game/window/text_element.h"

// Draws the elements in textColour (as the view keeps it, 0x00BBGGRR) with the character
// wait: text opening with a speaker's name on the first line, any other on the second.
// Exceptions of the callback pass through.
void ShowMessageLines(TextScript::DxMessView2* view, uint32_t textColour, int32_t charWait,
                      const std::vector<TextElement>& elements, TextScript::MessCharCallback callback);
// The view's font made again at the same height and line spacing with the settings' face;
// the relayout request is taken.
void RemakeFont(TextScript::DxMessView2* view);
// The newest message of the backlog drawn again at once with the new font, on a clear view.
void RedrawNewestMessage(TextScript::DxMessView2* view);

// The per-character callback of the MESSAGE text: throws ScriptException SX_ABORT while
// RF_RELAYOUT is set, so the text is laid out again with the new font.
void AbortIfRelayout(int ignored);
