// Read-only memory mappings of whole files, standing in for file-mapping objects and their
// views. Views are aligned to the allocation granularity, which is the page size unless a
// test sets another value (it must then be a multiple of what mmap can place, or views are
// placed at the page below and the address adjusted, so any value works).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/file.h"

namespace platform {

// The granularity view offsets are rounded down to: the page size, or the value a test set.
size_t AllocationGranularity();
// Sets the granularity reported above; 0 restores the page size.
void SetAllocationGranularity(size_t bytes);

// A mapping object over one open file: holds its own duplicate of the descriptor and the
// file size at creation, so it outlives the File it was made from.
class FileMapping {
public:
    // Null when the file is not open or its descriptor cannot be duplicated.
    static std::unique_ptr<FileMapping> Create(const File& file);
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    uint64_t Size() const { return m_size; }
    // A read-only view of bytes [offset, offset + bytes) of the file; null when the range is
    // empty or reaches past the size at creation, or mmap fails. Free with UnmapView.
    const void* MapView(uint64_t offset, uint64_t bytes) const;

private:
    FileMapping(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    int m_fd;
    uint64_t m_size;
};

// Unmaps a view returned by FileMapping::MapView; null or an unknown address does nothing.
void UnmapView(const void* address);

}  // namespace platform
