// The screens before the story: the brand logo shown once at start, the title screen that
// every run begins with, its extras menu, and the game's own drawn yes/no box (declared in
// screens.h). GameMain and RunScript call the logo and the title; the commands ask the box.
#pragma once

namespace DxDraw {
class DxSprite;
class DxSurface;
}  // namespace DxDraw

// The brand logo, once per process before the first run: fade in, five seconds or a
// click, fade out. A left click during a fade ends that fade at once.
void ShowBrandLogo();

// The title screen. -1: back to the title (the run ends with 1); 0: quit; 1: a new game
// (Game().PrologueSkip says whether to skip the prologue); 2 or more: load the slot
// numbered result - 1. A menu request during the menu ends it with -1 (back to the title)
// or the pending load slot + 2; it is not thrown on.
int ShowTitleScreen();

// The extras menu over the title's background (both the title's, not owned): the CG
// album, the scene replay, back. Returns when back is chosen; a ScriptException passes.
void ShowExtrasMenu(DxDraw::DxSurface* titlePicture, DxDraw::DxSprite* background);
