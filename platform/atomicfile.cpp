// The temporary file is made with mkstemp in the target's own folder, so that the final
// rename stays on one file system and is atomic. After the rename the folder itself is
// flushed, so that the new name survives a power loss too.
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>


namespace platform {
namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool Fail(std::string* error, const std::string& what, int code) {
    if (error) *error = what + ": " + std::strerror(code);
    return false;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the data itself is already on the disk
    ::close(fd);
}

}  // namespace

bool ReplaceFileAtomically(const std::string& given, const void* data, size_t size, std::string* error) {
    if (given.empty() || given.back() == '/') return Fail(error, "no file name in '" + given + "'", EINVAL);
    // A link to the player's file is kept: the file it points to is the one replaced.
    std::string path = given;
    struct stat link;
    if (::lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* target = ::realpath(given.c_str(), nullptr)) {
            path = target;
            std::free(target);
        }
    }
    std::string tempName = path + ".tmpXXXXXX";
    int fd = ::mkstemp(&tempName[0]);
    if (fd < 0) return Fail(error, "cannot create a temporary file beside '" + path + "'", errno);
    // A replaced file keeps its permissions; a new one is readable by all.
    struct stat old;
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    int code = 0;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            code = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    bool written = done == size;
    if (written && ::fsync(fd) != 0) {
        code = errno;
        written = false;
    }
    if (::close(fd) != 0 && written) {
        code = errno;
        written = false;
    }
    if (!written) {
        ::unlink(tempName.c_str());
        return Fail(error, "cannot write '" + tempName + "'", code);
    }
    if (::rename(tempName.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(tempName.c_str());
        return Fail(error, "cannot replace '" + path + "'", code);
    }
    SyncFolder(FolderOf(path));
    return true;
}

bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& data, std::string* error) {
    return ReplaceFileAtomically(path, data.data(), data.size(), error);
}

}  // namespace platform
