// File mappings over mmap. Views are remembered by address, since munmap needs the length
// and UnmapView is given only the address.
#include "platform/filemap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <fcntl.h>
#include <atomic>
#include <map>
#include <mutex>

namespace platform {

namespace {

// Turns byte ranges of a file into read-only memory and gives them back. Each mapping owns a
// descriptor, and each view is entered in one process-wide table under a lock, so a view can be
// released by address alone, even after its mapping is gone.
std::atomic<size_t> g_granularity{0};

size_t PageSize() {
    long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

struct View {
    void* start;
    size_t length;
};

std::mutex& ViewLock() {
    static std::mutex lock;
    return lock;
}

std::map<const void*, View>& Views() {
    static std::map<const void*, View> views;
    return views;
}

}  // namespace

size_t AllocationGranularity() {
    size_t set = g_granularity.load();
    return set ? set : PageSize();
}

void SetAllocationGranularity(size_t bytes) { g_granularity.store(bytes); }

std::unique_ptr<FileMapping> FileMapping::Create(const File& file) {
    int64_t size = file.Size();
    if (!file.IsOpen() || size < 0) return nullptr;
    int fd = ::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::unique_ptr<FileMapping>(new FileMapping(fd, static_cast<uint64_t>(size)));
}

FileMapping::~FileMapping() { ::close(m_fd); }

const void* FileMapping::MapView(uint64_t offset, uint64_t bytes) const {
    // Subtracting once offset is known to be within the file cannot wrap, whereas offset + bytes
    // could.
    if (bytes == 0 || offset > m_size || bytes > m_size - offset) return nullptr;
    uint64_t page = PageSize();
    // mmap accepts only page-aligned offsets, so the view starts at the page below. With 4096-byte
    // pages, offset 5000 and 100 bytes give start 4096, length 1004 and a returned pointer 904
    // bytes in.
    uint64_t start = offset - offset % page;
    uint64_t length = bytes + (offset - start);
    if (length > SIZE_MAX) return nullptr;
    void* p = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, m_fd, static_cast<off_t>(start));
    if (p == MAP_FAILED) return nullptr;
    const void* address = static_cast<const char*>(p) + (offset - start);
    std::lock_guard<std::mutex> guard(ViewLock());
    Views()[address] = View{p, static_cast<size_t>(length)};
    return address;
}

void UnmapView(const void* address) {
    if (!address) return;
    View view;
    {
        std::lock_guard<std::mutex> guard(ViewLock());
        auto it = Views().find(address);
        if (it == Views().end()) return;
        view = it->second;
        // Erased before munmap: once unmapped, the address can go to another thread's MapView, and
        // a later erase would drop that new entry.
        Views().erase(it);
    }
    ::munmap(view.start, view.length);
}

}  // namespace platform
