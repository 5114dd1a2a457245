// The system data ("save00.dat" of the save folder): the page-read set, the seen
// pictures, the unlocked scenes, the last slot and the hero's names, kept across runs.
#pragma once

// Reads the system data into the game's state; a missing file leaves it as it is.
void ReadSystemData();
// Writes the game's state back as the system data.
void WriteSystemData();
