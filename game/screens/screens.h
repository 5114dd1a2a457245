// The screens around the story as the commands and the menu reach them: the game's own
// yes/no box (built with the title screen, title.cpp) and the backlog (backlog.cpp).
#pragma once

#include <cstdint>

// Asks question with the answers "はい" and "いいえ"; 1 for "はい", 0 for "いいえ".
int ConfirmYesNo(const char16_t* question);
// The backlog screen over the scene, until the player closes it.
void ShowBacklog();
