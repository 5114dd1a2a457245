// The timed notice over the game: one line in a translucent box, as the quick save and the
// menu's commands confirm what they did. Its pieces are added as the last children of the
// screen view and closed on every way out.
#pragma once

#include <cstdint>

// A one-line notice over the game for ms milliseconds or until a deciding input.
void ShowNotice(const char16_t* text, uint32_t ms);
