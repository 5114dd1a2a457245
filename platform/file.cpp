// POSIX files. Reads retry on EINTR and loop until the request is met or the file ends.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace platform {

File::~File() { Close(); }

// The source gives up its descriptor; otherwise both destructors would close the same number,
// which might by then belong to another file.
File::File(File&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the file and lose the descriptor.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

// A read opens without waiting (a FIFO would block the open until a writer came) and
// refuses anything but a regular file before it reads.
bool File::Open(const std::string& path, Mode mode) {
    Close();
    int flags = mode == Mode::Read ? (O_RDONLY | O_NONBLOCK) : (O_WRONLY | O_CREAT | O_TRUNC);
    // A signal can interrupt the open, so it is tried again. O_CLOEXEC keeps the descriptor out of
    // programs started by exec, and 0644 applies only when the file is created, less the umask.
    do {
        m_fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) return false;
    if (mode == Mode::Read) {
        struct stat st;
        if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            Close();
            // Set after Close, which may change errno. ReadFileBytes relies on EINVAL to report
            // something other than a regular file; a folder also ends here, since it can be opened
            // read-only.
            errno = EINVAL;
            return false;
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    }
    return true;
}

// Takes ownership: the descriptor is closed by Close, the destructor or the next Open.
void File::Adopt(int fd) {
    Close();
    m_fd = fd;
}

void File::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// A count below size means the file ended. An error returns -1 even after some bytes have reached
// the buffer, and the file position has then moved past them.
int64_t File::Read(void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t File::ReadAt(void* buffer, size_t size, uint64_t offset) const {
    size_t done = 0;
    while (done < size) {
        // pread takes its own offset and leaves the file position alone, so ReadAt does not
        // disturb a sequence of Read calls.
        ssize_t n = ::pread(m_fd, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

bool File::Write(const void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure, so the loop cannot spin without progress. Part of the
        // data may already be written when this returns false.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int64_t File::Seek(int64_t distance, SeekOrigin origin) {
    // Indexed by the value of SeekOrigin, so the entries must stand in the enum's order.
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t pos = ::lseek(m_fd, static_cast<off_t>(distance), kWhence[static_cast<int>(origin)]);
    return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int64_t File::Size() const {
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool File::Sync() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out) {
    return ReadFileBytes(path, out, SIZE_MAX, nullptr);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out, uint64_t maxBytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    File file;
    if (!file.Open(path, File::Mode::Read)) {
        // Saved at once, because the stat in DirectoryExists can overwrite errno.
        int code = errno;
        if (DirectoryExists(path)) return fail("'" + path + "' is a folder");
        if (code == EINVAL) return fail("'" + path + "' is not a regular file");
        return fail("cannot read '" + path + "': " + std::strerror(code));
    }
    int64_t size = file.Size();
    if (size < 0) return fail("cannot read '" + path + "': " + std::strerror(errno));
    // Checked before the cast to size_t below, which could cut a large size on a 32-bit host.
    if (static_cast<uint64_t>(size) > maxBytes || static_cast<uint64_t>(size) > SIZE_MAX / 2)
        return fail("'" + path + "' is too large (" + std::to_string(size) + " bytes, at most " +
                    std::to_string(maxBytes) + ")");
    // The bytes go into a local vector first, so any failure leaves the caller's vector as it was.
    std::vector<uint8_t> data;
    try {
        data.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return fail("'" + path + "' is too large to read (" + std::to_string(size) + " bytes)");
    }
    if (file.Read(data.data(), data.size()) != size) return fail("cannot read '" + path + "': " + std::strerror(errno));
    *out = std::move(data);
    return true;
}

bool FileExists(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts as one.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectories(const std::string& path) {
    if (path.empty()) return false;
    // Makes each parent in turn: "a/b" creates "a" at position 1 and "a/b" at the end. Starting at
    // 1 skips the root of an absolute path.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        // EEXIST is accepted for a regular file too; the final DirectoryExists catches that case.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return DirectoryExists(path);
}

}  // namespace platform
