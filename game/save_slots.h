// The save slots ("save/saveNN.dat", "save/quick.dat").
#pragma once

// Loads slot 1..99 into the scene blocks, the backlog and the variables and sets the
// resume page (CurrentPage).
void LoadSaveSlot(int slot);
