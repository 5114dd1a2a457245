// The temporary file is made with mkstemp in the target's own folder, so that the final
// rename stays on one file system and is atomic. After the rename the folder itself is
// flushed, so that the new name survives a power loss too. A writer holds an advisory lock
// on its temporary file while it writes; a temporary that nobody holds is left over from a
// writer that was killed, and the next successful replace of the same file removes it.
#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>


namespace platform {
namespace {

const char kTempSuffix[] = ".tmpXXXXXX";

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Fail(std::string* error, const std::string& what, int code) {
    if (error) *error = code ? what + ": " + std::strerror(code) : what;
    return false;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the data itself is already on the disk
    ::close(fd);
}

// True when entry is name + ".tmp" + the six characters mkstemp puts in place of the Xs.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    const size_t stem = name.size() + 4;
    if (entry.size() != stem + 6 || entry.compare(0, name.size(), name) != 0 ||
        entry.compare(name.size(), 4, ".tmp") != 0)
        return false;
    for (size_t i = stem; i < entry.size(); ++i) {
        char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes the temporaries of path that no writer holds: regular files only, never
// through a link, and never one that a living writer has locked.
void RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path), name = NameOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, name)) continue;
        std::string stale = folder + "/" + entry->d_name;
        int fd = ::open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(stale.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// The path whose file is replaced: given itself, or the file a link at given points to.
// False (with the reason) when that is anything but a regular file or nothing: a folder,
// a device, a FIFO or a socket is never replaced, nor a link that leads nowhere.
bool ResolveTarget(const std::string& given, std::string* path, std::string* error) {
    *path = given;
    struct stat entry;
    if (::lstat(given.c_str(), &entry) != 0) return true;  // a new file
    if (S_ISLNK(entry.st_mode)) {
        struct stat target;
        char* resolved = ::stat(given.c_str(), &target) == 0 ? ::realpath(given.c_str(), nullptr) : nullptr;
        if (!resolved) return Fail(error, "'" + given + "' is a link that leads to no file; it is left alone", 0);
        *path = resolved;
        std::free(resolved);
        entry = target;
    }
    if (!S_ISREG(entry.st_mode))
        return Fail(error, "'" + given + "' is not a regular file; it is left alone", 0);
    return true;
}

}  // namespace

bool AtomicFileWriter::Open(const std::string& given, std::string* error) {
    Abandon();
    if (given.empty() || given.back() == '/') return Fail(error, "no file name in '" + given + "'", EINVAL);
    // A link to the player's file is kept: the file it points to is the one replaced.
    std::string path;
    if (!ResolveTarget(given, &path, error)) return false;
    std::string temp = path + kTempSuffix;
    int fd = ::mkstemp(&temp[0]);
    if (fd < 0) return Fail(error, "cannot create a temporary file beside '" + path + "'", errno);
    ::flock(fd, LOCK_EX | LOCK_NB);  // marks the temporary as in use until it is closed
    // A replaced file keeps its permissions; a new one is readable by all.
    struct stat old;
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    m_file.Adopt(fd);
    m_strPath = path;
    m_strTemp = temp;
    return true;
}

bool AtomicFileWriter::Commit(std::string* error) {
    if (m_strTemp.empty()) return Fail(error, "nothing to commit", EINVAL);
    if (!m_file.Sync()) {
        int code = errno;
        std::string temp = m_strTemp;
        Abandon();
        return Fail(error, "cannot write '" + temp + "'", code);
    }
    // The rename happens while the lock is held, so that no other replace takes this
    // temporary for a stale one.
    if (::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
        int code = errno;
        std::string path = m_strPath;
        Abandon();
        return Fail(error, "cannot replace '" + path + "'", code);
    }
    m_file.Close();  // the data is on the disk already
    m_strTemp.clear();
    SyncFolder(FolderOf(m_strPath));
    RemoveStaleTemporaries(m_strPath);
    return true;
}

void AtomicFileWriter::Abandon() {
    if (!m_strTemp.empty()) ::unlink(m_strTemp.c_str());
    m_strTemp.clear();
    m_file.Close();
}

bool ReplaceFileAtomically(const std::string& given, const void* data, size_t size, std::string* error) {
    AtomicFileWriter writer;
    if (!writer.Open(given, error)) return false;
    errno = ENOSPC;  // a write that makes no progress reports no error of its own
    if (!writer.Output().Write(data, size)) {
        int code = errno;
        writer.Abandon();
        return Fail(error, "cannot write '" + given + "'", code);
    }
    return writer.Commit(error);
}

bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& data, std::string* error) {
    return ReplaceFileAtomically(path, data.data(), data.size(), error);
}

}  // namespace platform
