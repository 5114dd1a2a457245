// Text elements: the small program of characters and switches that a message view runs
// (mess_view.h), and BuildTextElements, which turns a text into one with the hero's
// names put in for "#1" and "#2".
#pragma once

#include <cstddef>
#include <cstdint>

enum TextElementKind : int32_t {
    TE_END = 0,      // ends the list
    TE_CHAR = 1,     // one UTF-16 unit (low 16 bits): drawn, then the character wait
    TE_WAIT = 2,     // the character wait in milliseconds from now on
    TE_COLOR = 4,    // the text colour from now on (0x00BBGGRR)
    TE_BOLD = 5,     // non-zero sets, zero clears TS_BOLD
    TE_WAITON = 6,   // the wait switch: zero draws the following characters without waiting
    TE_SHADOW = 8,   // non-zero sets, zero clears TS_SHADOW
    TE_OUTLINE = 9,  // non-zero sets, zero clears TS_OUTLINE
};

// A zero element is TE_END, so a value-initialised array is an empty list.
struct TextElement {
    int32_t kind;
    int32_t value;
};

// The element array a text display makes: 1023 characters and the end.
constexpr size_t kTextElementLimit = 1024;

// Writes one TE_CHAR per unit of text (up to its NUL; null is empty), "#1" and "#2"
// replaced by the units of HeroFamilyName and HeroGivenName taken as plain characters.
// At most limit - 1 characters, always followed by a TE_END; returns the position after
// that TE_END (elements itself for a limit of 0, when nothing is written). owner is not used.
TextElement* BuildTextElements(const void* owner, TextElement* elements, size_t limit, const char16_t* text);
