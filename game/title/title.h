// The title screen that every run begins with: its music, its items faded in from the
// title's sheet, the manual, a new game (asking about the prologue once it was seen), the
// load dialog, the settings sub-menu, the extras menu and quit. RunScript asks it.
#pragma once

// The title's sheet: the background above, the items' frames below. The brand logo has it
// decoded ahead.
inline constexpr char16_t kTitleSheetName[] = u"title/title";

// The title menu's items from the top, kItemPitch apart below TitleMenuPos (item_menu.h).
enum TitleItem : int { TI_MANUAL, TI_START, TI_LOAD, TI_SETTINGS, TI_EXTRAS, TI_QUIT, kTitleItemCount };

// The title screen. -1: back to the title (the run ends with 1); 0: quit; 1: a new game
// (Game().Modes.PrologueSkip says whether to skip the prologue); RS_LOAD_SLOT (2) or more:
// load the slot numbered result - 1 (LoadSlotCode). A menu request during the menu ends it
// with -1 (back to the title) or LoadSlotCode(the pending load slot); it is not thrown on.
int ShowTitleScreen();
