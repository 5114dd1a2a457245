// Atomic replacement of a file that holds the player's data (the ini file, save slots,
// system data): the new contents go to a temporary file beside the old one, every write
// is checked and flushed to the disk, and only then does a rename put it in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace platform {

// The same replace for a file written piece by piece (and sought in): Open makes the
// temporary file, Output is it, Commit puts it in the target's place. Whatever is not
// committed is removed when the writer goes, and the old file stays as it was.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter() { Abandon(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False with the reason when path is no regular file (or nothing, or a link to one) or
    // no temporary file can be made beside it.
    bool Open(const std::string& path, std::string* error = nullptr);
    File& Output() { return m_file; }
    // Flushes the temporary to the disk and renames it over the target; false with the
    // reason (the temporary removed, the old file kept) when any step fails.
    bool Commit(std::string* error = nullptr);
    // Removes an uncommitted temporary.
    void Abandon();

private:
    std::string m_strPath, m_strTemp;
    File m_file;
};

// Replaces (or creates) path with size bytes of data. On any failure returns false,
// removes the temporary file and leaves the old file as it was; error (may be null)
// receives a short reason with the system's message.
bool ReplaceFileAtomically(const std::string& path, const void* data, size_t size,
                           std::string* error = nullptr);
bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                           std::string* error = nullptr);

}  // namespace platform
