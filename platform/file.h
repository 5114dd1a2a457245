// Files over POSIX descriptors. Paths are UTF-8 with "/" separators. Every operation
// reports failure by its return value; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

// An open file; closes on destruction. Movable, not copyable.
class File {
public:
    enum class Mode {
        Read,         // existing regular file, read only (never a folder, FIFO or device)
        WriteCreate,  // created or truncated, write only
    };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // False when the file does not open; the object stays closed.
    bool Open(const std::string& path, Mode mode);
    // Takes over an open descriptor (closing what was open).
    void Adopt(int fd);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    // Bytes read (short at the end of the file), or -1 on error.
    int64_t Read(void* buffer, size_t size);
    // Reads at an absolute offset without moving the position; -1 on error.
    int64_t ReadAt(void* buffer, size_t size, uint64_t offset) const;
    // True when every byte was written.
    bool Write(const void* data, size_t size);
    // New position, or -1 on error.
    int64_t Seek(int64_t distance, SeekOrigin origin);
    // Size in bytes, or -1 on error.
    int64_t Size() const;
    // Flushes to the disk; false on error.
    bool Sync();

private:
    int m_fd = -1;
};

// Reads a whole file; false (and out untouched) when it does not open or read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out);
// The same, refusing before reading anything a file larger than maxBytes ("too large");
// error (may be null) receives the reason for a false.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out, uint64_t maxBytes, std::string* error);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);

}  // namespace platform
