// The game's own drawn yes/no box: a question over a translucent box with the answers
// "はい" and "いいえ", the one under the pointer in red, as the title and the page end ask.
// Its pieces are added as the last children of the screen view and closed on every way out.
#pragma once

// An answer: its text, where the box's view draws it and where the screen takes its click
// (from screenX, 16 pixels per half-width cell of the text).
struct YesNoAnswer {
    const char16_t* text;
    int viewX, viewY;
    int screenX, screenTop, screenBottom;
};
// "はい", then "いいえ".
inline constexpr YesNoAnswer kYesNoAnswers[2] = {{u"はい", 264, 42, 304, 190, 230},
                                                 {u"いいえ", 360, 42, 400, 190, 230}};

// Asks question with the answers "はい" and "いいえ"; 1 for "はい", 0 for "いいえ".
int ConfirmYesNo(const char16_t* question);
