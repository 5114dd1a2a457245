// The game's entry points that menu commands call. The screens and dialogs behind them
// are built on their own; until then each does nothing and answers as if cancelled.
#pragma once

#include <cstdint>

// Save (0) or load (1) dialog: the slot chosen, or -1 when cancelled.
int ShowSaveLoadDialog(int mode);
// A notice shown for ms milliseconds over the game.
void ShowNotice(const char16_t* text, uint32_t ms);
// The slot the next load request loads.
void SetPendingLoadSlot(int slot);
int GetPendingLoadSlot();
void ShowDebugWindow();
void ShowFlagDialog();
void ShowSoundSettings();
void ShowSystemSettings();
void ShowNameDialog();
void ShowManual();
