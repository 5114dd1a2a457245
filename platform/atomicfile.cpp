// The temporary file is made with mkstemp in the target's own folder, so that the final
// rename stays on one file system and is atomic. After the rename the folder itself is
// flushed, so that the new name survives a power loss too. A writer holds an advisory lock
// on its temporary file while it writes; a temporary that nobody holds is left over from a
// writer that was killed, and the next successful replace of the same file removes it.
// A batch flushes its files' data with one syncfs before their renames: one fsync per file
// costs a disk flush each, which for thousands of small files is most of the time spent.
#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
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

// The part of a temporary's name taken from the file's name: all of it, or as much as leaves
// room for the suffix in a name the system allows (cut where a UTF-8 character begins).
std::string TempStem(const std::string& name) {
    const size_t room = NAME_MAX - (sizeof kTempSuffix - 1);
    if (name.size() <= room) return name;
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

// The stem of entry when it is a temporary's name (stem + ".tmp" + the six characters mkstemp
// puts in place of the Xs), else empty.
std::string StemOfTemporary(const std::string& entry) {
    const size_t suffix = sizeof kTempSuffix - 1;
    if (entry.size() <= suffix || entry.compare(entry.size() - suffix, 4, ".tmp") != 0) return "";
    for (size_t i = entry.size() - 6; i < entry.size(); ++i) {
        char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return "";
    }
    return entry.substr(0, entry.size() - suffix);
}

// Removes from folder the temporaries of the given stems that no writer holds: regular files
// only, never through a link, and never one that a living writer has locked. One pass over
// the folder, however many stems.
void RemoveStaleTemporaries(const std::string& folder, const std::set<std::string>& stems) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        std::string stem = StemOfTemporary(entry->d_name);
        if (stem.empty() || !stems.count(stem)) continue;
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
    if (!S_ISREG(entry.st_mode)) return Fail(error, "'" + given + "' is not a regular file; it is left alone", 0);
    return true;
}

}  // namespace

bool AtomicFileWriter::Open(const std::string& given, std::string* error) {
    Abandon();
    if (given.empty() || given.back() == '/') return Fail(error, "no file name in '" + given + "'", EINVAL);
    // A link to the player's file is kept: the file it points to is the one replaced.
    std::string path;
    if (!ResolveTarget(given, &path, error)) return false;
    std::string temp = FolderOf(path) + "/" + TempStem(NameOf(path)) + kTempSuffix;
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
    const std::string path = m_strPath;
    if (!PutInPlace(error)) return false;
    SyncFolder(FolderOf(path));
    RemoveStaleTemporaries(FolderOf(path), {TempStem(NameOf(path))});
    return true;
}

bool AtomicFileWriter::PutInPlace(std::string* error) {
    if (m_strTemp.empty()) return Fail(error, "nothing to commit", EINVAL);
    // A single writer renames while the lock is held, so that no other replace takes this
    // temporary for a stale one.
    if (::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
        int code = errno;
        std::string path = m_strPath;
        Abandon();
        return Fail(error, "cannot replace '" + path + "'", code);
    }
    m_file.Close();  // the data is on the disk already
    m_strTemp.clear();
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

bool AtomicFileBatch::Add(std::unique_ptr<AtomicFileWriter> writer) {
    if (!writer || writer->m_strTemp.empty()) return false;
    const int fd = writer->m_file.Descriptor();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        std::string error;
        Fail(&error, "cannot write '" + writer->m_strTemp + "'", errno);
        writer->Abandon();
        m_report(error);
        m_bFailed = true;
        return false;
    }
    const uint64_t device = static_cast<uint64_t>(st.st_dev);
    File& system = m_fileSystems[device];
    if (!system.IsOpen()) system.Adopt(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    writer->m_file.Close();
    m_waiting.push_back({std::move(writer), device});
    m_nWaitingBytes += static_cast<uint64_t>(st.st_size);
    if (m_waiting.size() < kMaxWaitingFiles && m_nWaitingBytes < kMaxWaitingBytes) return true;
    return Flush();
}

bool AtomicFileBatch::Flush() {
    // The data first, one sync per file system, so that no rename can put a file in place
    // whose bytes a power loss would take.
    std::map<uint64_t, int> syncErrors;
    for (auto& system : m_fileSystems) {
        int fd = system.second.Descriptor();
        syncErrors[system.first] = fd < 0 ? EBADF : ::syncfs(fd) == 0 ? 0 : errno;
    }
    m_fileSystems.clear();
    bool ok = true;
    for (Waiting& waiting : m_waiting) {
        AtomicFileWriter& writer = *waiting.writer;
        const std::string path = writer.m_strPath;
        std::string error;
        if (int code = syncErrors[waiting.device]) {
            Fail(&error, "cannot write '" + writer.m_strTemp + "'", code);
            writer.Abandon();
        } else if (writer.PutInPlace(&error)) {
            m_placed[FolderOf(path)].insert(TempStem(NameOf(path)));
        }
        if (!error.empty()) {
            ok = false;
            m_report(error);
        }
    }
    m_waiting.clear();
    m_nWaitingBytes = 0;
    m_bFailed = m_bFailed || !ok;
    return ok;
}

bool AtomicFileBatch::Finish() {
    Flush();
    for (const auto& folder : m_placed) {
        SyncFolder(folder.first);
        RemoveStaleTemporaries(folder.first, folder.second);
    }
    m_placed.clear();
    bool ok = !m_bFailed;
    m_bFailed = false;
    return ok;
}

}  // namespace platform
