// The screens and panels around the story as the commands, the menu and the title reach
// them: the game's own yes/no box, the timed notice, the backlog, and the manual and the
// settings sub-menu the title opens (its CG album and scene replay: cg_album.h). Each is
// built in its own file (the title screen's file holds the yes/no box); until then the
// stand-ins in screens_pending.cpp answer in their place.
#pragma once

#include <cstdint>

namespace DxDraw {
class DxSurface;
}

// Asks question with the answers "はい" and "いいえ"; 1 for "はい", 0 for "いいえ".
int ConfirmYesNo(const char16_t* question);
// A one-line notice over the game for ms milliseconds or until a deciding input.
void ShowNotice(const char16_t* text, uint32_t ms);
// The backlog screen over the scene, until the player closes it.
void ShowBacklog();

// The manual, until it is closed.
void ShowManual();
// The title's settings sub-menu over the title picture (not owned), until back is chosen.
void ShowSettingsMenu(DxDraw::DxSurface* titlePicture);
