// The screens before the story: the brand logo shown once at start and the title
// screen that every run begins with. GameMain and RunScript call them.
#pragma once

// The brand logo, once per process before the first run.
void ShowBrandLogo();

// The title screen. -1: back to the title (the run ends with 1); 0: quit; 1: a new game;
// 2 or more: load the slot numbered result - 1.
int ShowTitleScreen();
