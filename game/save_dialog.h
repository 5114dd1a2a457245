// The save and load dialog (template 110): the 99 slots with their time and comment, the
// selected slot's thumbnail, a comment field, and buttons to delete a slot and, when
// loading, to rewrite a slot's comment. The menu bar opens it for saving and loading, the
// title screen for loading. It works on the slot files through save_slots.h.
#pragma once

// Dialog modes.
enum : int { SLD_SAVE = 0, SLD_LOAD = 1 };

// Runs the dialog over the game window with LastSaveSlot preselected: the zero-based slot
// index chosen (saved into, or to load), or -1 when cancelled. A save makes the index the
// new LastSaveSlot.
int ShowSaveLoadDialog(int mode);
