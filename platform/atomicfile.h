// Atomic replacement of a file that holds the player's data (the ini file, save slots,
// system data): the new contents go to a temporary file beside the old one, every write
// is checked and flushed to the disk, and only then does a rename put it in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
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
    friend class AtomicFileBatch;
    // Renames the temporary, its data on the disk already, over the target and closes it;
    // false with the reason (the temporary removed, the old file kept).
    bool PutInPlace(std::string* error);

    std::string m_strPath, m_strTemp;
    File m_file;
};

// The same replace for many files at once (an archive extracted), at a cost that grows with
// the files rather than with their number times the folder's size: the files handed over
// wait, closed, until a few thousand of them (or a few hundred megabytes) are waiting or the
// batch finishes; then their data is flushed with one sync of each file system they are on
// and they are renamed into place. Finish also flushes each folder once and sweeps each
// folder once for the stale temporaries of the names put in it. A waiting temporary holds no
// lock (thousands may wait): a replace of the same name in the same folder by another
// process meanwhile may take it for stale, and its rename then fails and is reported.
// Whatever was not put in place when the batch goes is removed, and the old files stay.
class AtomicFileBatch {
public:
    // report receives the reason for each file handed over that could not be put in place.
    explicit AtomicFileBatch(std::function<void(const std::string& error)> report) : m_report(std::move(report)) {}
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

    // Takes a writer whose temporary holds the whole new file; false when it, or a file put
    // in place by the flush this call made, failed (each reported).
    bool Add(std::unique_ptr<AtomicFileWriter> writer);
    // Puts every file still waiting in place and flushes and sweeps the folders; true when
    // every file taken went in place.
    bool Finish();

private:
    static constexpr size_t kMaxWaitingFiles = 4096;
    static constexpr uint64_t kMaxWaitingBytes = uint64_t(256) << 20;
    // Syncs the file systems of the waiting files and renames them; false when one failed.
    bool Flush();

    struct Waiting {
        std::unique_ptr<AtomicFileWriter> writer;
        uint64_t device;  // the file system the temporary is on
    };
    std::function<void(const std::string&)> m_report;
    std::vector<Waiting> m_waiting;
    uint64_t m_nWaitingBytes = 0;
    std::map<uint64_t, File> m_fileSystems;                 // device -> a descriptor on it, for its sync
    std::map<std::string, std::set<std::string>> m_placed;  // folder -> stems of the names put in it
    bool m_bFailed = false;
};

// Replaces (or creates) path with size bytes of data. On any failure returns false,
// removes the temporary file and leaves the old file as it was; error (may be null)
// receives a short reason with the system's message.
bool ReplaceFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& data, std::string* error = nullptr);

}  // namespace platform
