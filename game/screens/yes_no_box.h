// The game's own drawn yes/no box: a question over a translucent box with the answers
// "はい" and "いいえ", the one under the pointer in red, as the title and the page end ask.
// Its pieces are added as the last children of the screen view and closed on every way out.
#pragma once

// Asks question with the answers "はい" and "いいえ"; 1 for "はい", 0 for "いいえ".
int ConfirmYesNo(const char16_t* question);
