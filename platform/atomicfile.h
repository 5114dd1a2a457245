// Atomic replacement of a file that holds the player's data (the ini file, save slots,
// system data): the new contents go to a temporary file beside the old one, every write
// is checked and flushed to the disk, and only then does a rename put it in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Replaces (or creates) path with size bytes of data. On any failure returns false,
// removes the temporary file and leaves the old file as it was; error (may be null)
// receives a short reason with the system's message.
bool ReplaceFileAtomically(const std::string& path, const void* data, size_t size,
                           std::string* error = nullptr);
bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                           std::string* error = nullptr);

}  // namespace platform
