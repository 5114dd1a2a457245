// The readers and writers of the player's files answer false and say why: the one helper
// that does both, for system_data, slot_file and save_slots.
#pragma once

#include <string>

// Stores why in *error (when there is one) and answers false.
inline bool Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}
