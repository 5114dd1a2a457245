// velm-tool dpk: packs folders into DPK archives and lists, prints and extracts members.
// Archives are opened as the engine opens them; ARCHIVE may be a folder (a folder archive)
// or OUTER.dpk:inner/path.dpk for an archive inside an archive.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/archive.h"
#include "lib/archivewriter.h"
#include "platform/atomicfile.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tools/archive_arg.h"
#include "tools/tool.h"

namespace {

// Runs one of four verbs on DPK archives, with the first argument choosing the handler. Packing
// reads a folder into a tree, builds the whole archive in memory and then writes it out. The
// reading verbs share one path: the ARCHIVE argument is resolved to an opened archive, and member
// contents are fetched as whole unpacked buffers before anything is printed or written. Helpers
// report failure through an error string, which the verb handler passes to tool::Fail, whose
// result becomes the exit status.
const char kUsage[] =
    "velm-tool dpk create [--version 5|6] [--compress none|zlib|lzss] [--scramble] OUT.dpk DIR\n"
    "velm-tool dpk list ARCHIVE\n"
    "velm-tool dpk cat ARCHIVE MEMBER\n"
    "velm-tool dpk extract ARCHIVE DIR\n"
    "  ARCHIVE: a .dpk file, a folder, or OUTER.dpk:inner/path.dpk\n"
    "  create stores members that are compressed already (Ogg, PNG, JPEG, DPK) as they are\n";

// Archive and member paths are UTF-16 on the engine's side, while arguments, messages and file
// system calls here use UTF-8.
std::u16string Wide(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }
std::string Narrow(const std::u16string& wide) { return platform::Utf16ToUtf8(wide); }

// An archive file by its version word, refusing other versions with a message rather than
// the engine's assertion.
ComPtr<IArchive> OpenFile(const std::string& path, std::string* error) {
    platform::File file;
    uint8_t word[2] = {0, 0};
    // The second byte of the file is the version, so a file whose second byte is 4 is refused as
    // "version 4". A file that cannot be opened or has fewer than two bytes skips this test and is
    // left to the open below.
    if (file.Open(path, platform::File::Mode::Read) && file.Read(word, 2) == 2 && word[1] != 5 && word[1] != 6) {
        *error = "'" + path + "' is not a DPK archive of version 5 or 6 (version " + std::to_string(word[1]) + ")";
        return ComPtr<IArchive>();
    }
    ComPtr<IArchive> archive(OpenArchiveFile(Wide(path).c_str()));
    if (!archive) *error = "cannot read archive '" + path + "' (missing, damaged or not a DPK archive)";
    return archive;
}

ComPtr<IArchive> OpenPlain(const std::string& path, std::string* error) {
    // Folders must be told apart first, because OpenFile would treat the path as a DPK file.
    if (platform::DirectoryExists(path)) {
        ComPtr<IArchive> folder(OpenFolderArchive(Wide(path).c_str()));
        if (!folder) *error = "cannot open folder '" + path + "'";
        return folder;
    }
    return OpenFile(path, error);
}

}  // namespace

// ARCHIVE as the command line gives it: the longest existing prefix before a ":" is the host,
// each further ":"-separated part an archive inside the previous one.
ComPtr<IArchive> tool::OpenArchiveArg(const std::string& spec, std::string* error) {
    // The whole argument is tried before any splitting, so a file or folder whose own name
    // contains a colon still opens.
    if (platform::FileExists(spec) || platform::DirectoryExists(spec)) return OpenPlain(spec, error);
    size_t colon = spec.find(':');
    // Prefixes are tried from the left and the first one that exists becomes the host. For
    // "a:b.dpk:in.dpk" that is "a" if it exists, otherwise "a:b.dpk".
    while (colon != std::string::npos) {
        std::string host = spec.substr(0, colon);
        if (platform::FileExists(host) || platform::DirectoryExists(host)) break;
        colon = spec.find(':', colon + 1);
    }
    // With no existing prefix the full argument goes to OpenPlain, so the error names what the
    // user typed.
    if (colon == std::string::npos) return OpenPlain(spec, error);
    ComPtr<IArchive> archive = OpenPlain(spec.substr(0, colon), error);
    // colon is the separator in front of the part to open next. In "o.dpk:x.dpk:y.dpk" the first
    // pass has colon 5 and next 11, so inner is the 5 characters "x.dpk"; the second pass finds no
    // further colon and takes the rest. A part that fails to open leaves archive null, which ends
    // the loop with the error set.
    while (archive && colon != std::string::npos) {
        size_t next = spec.find(':', colon + 1);
        std::string inner = spec.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
        archive.Reset(archive->OpenArchive(Wide(inner).c_str()));
        if (!archive) *error = "no readable archive '" + inner + "' in '" + spec.substr(0, colon) + "'";
        colon = next;
    }
    return archive;
}

namespace {

using tool::OpenArchiveArg;

int Create(const std::vector<std::string>& args) {
    DpkWriteOptions options;
    std::vector<std::string> rest;
    // Starts at 1 because args[0] is the verb itself.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but stands last fails its i + 1 test and falls through to
        // the "unknown option" message.
        if (a == "--scramble") {
            options.scramble = true;
        } else if (a == "--version" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (v != "5" && v != "6") return tool::Fail("--version takes 5 or 6, not '" + v + "'");
            // v is exactly "5" or "6" here, so subtracting '0' from its one character gives the
            // number.
            options.version = v[0] - '0';
        } else if (a == "--compress" && i + 1 < args.size()) {
            const std::string& c = args[++i];
            if (c == "none") options.compression = DpkCompression::None;
            else if (c == "zlib") options.compression = DpkCompression::Zlib;
            else if (c == "lzss") options.compression = DpkCompression::Lzss;
            else return tool::Fail("--compress takes none, zlib or lzss, not '" + c + "'");
        } else if (a.size() > 1 && a[0] == '-') {
            return tool::Fail("unknown option '" + a + "'\n" + kUsage);
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 2) return tool::Fail(std::string("usage: ") + kUsage);
    const std::string& out = rest[0];
    const std::string& folder = rest[1];
    if (!platform::DirectoryExists(folder)) return tool::Fail("'" + folder + "' is not a folder");
    DpkNode root;
    std::string error;
    std::vector<std::string> skipped;
    if (!ReadDpkFolder(folder, &root, &error, &skipped)) return tool::Fail(error);
    // Skipped entries only cause warnings; the exit status does not change.
    for (const std::string& path : skipped)
        tool::Warn("skipped '" + path + "': only regular files and folders (not links to folders) are packed");
    // The output path is not touched until the archive is complete in memory, so a failure here
    // leaves an existing OUT.dpk as it was.
    std::vector<uint8_t> bytes;
    if (!WriteDpkArchive(root, options, &bytes, &error)) return tool::Fail(error);
    return tool::WriteOutput(out, bytes.data(), bytes.size()) ? 0 : 1;
}

// The archive as a DPK archive, whose members are listed with their whole paths (however
// long: the engine's listing field cuts them); null for a folder archive, which lists none.
CDpkArchive* AsDpk(IArchive* archive) { return dynamic_cast<CDpkArchive*>(archive); }

int List(const std::vector<std::string>& args) {
    if (args.size() != 2) return tool::Fail("usage: velm-tool dpk list ARCHIVE");
    std::string error;
    ComPtr<IArchive> archive = OpenArchiveArg(args[1], &error);
    if (!archive) return tool::Fail(error);
    CDpkArchive* dpk = AsDpk(archive.Get());
    for (const DpkMember& member : dpk ? dpk->ListMembers() : std::vector<DpkMember>())
        std::printf("%s\t%llu\t%llu\n", Narrow(member.path).c_str(), static_cast<unsigned long long>(member.size),
                    static_cast<unsigned long long>(member.offset));
    return 0;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The member's unpacked bytes, or a message.
bool ReadWhole(IArchive* archive, const std::u16string& member, const std::string& spec,
               std::unique_ptr<uint8_t, FreeDeleter>* out, uint64_t* size, std::string* error) {
    if (!archive->Exists(member.c_str())) {
        *error = "no member '" + Narrow(member) + "' in '" + spec + "'";
        return false;
    }
    out->reset(static_cast<uint8_t*>(ReadArchiveMember(archive, member.c_str(), nullptr, 0, size)));
    if (!*out) {
        *error = "member '" + Narrow(member) + "' of '" + spec + "' is damaged or cannot be read";
        return false;
    }
    return true;
}

int Cat(const std::vector<std::string>& args) {
    if (args.size() != 3) return tool::Fail("usage: velm-tool dpk cat ARCHIVE MEMBER");
    std::string error;
    ComPtr<IArchive> archive = OpenArchiveArg(args[1], &error);
    if (!archive) return tool::Fail(error);
    std::unique_ptr<uint8_t, FreeDeleter> bytes;
    uint64_t size = 0;
    if (!ReadWhole(archive.Get(), Wide(args[2]), args[1], &bytes, &size, &error)) return tool::Fail(error);
    if (size && std::fwrite(bytes.get(), 1, size, stdout) != size) return tool::Fail("cannot write to stdout");
    return std::fflush(stdout) == 0 ? 0 : tool::Fail("cannot write to stdout");
}

// The member path's components, or false when one of them would leave the target folder.
bool SafeComponents(const std::string& path, std::vector<std::string>* parts) {
    parts->clear();
    size_t start = 0;
    // Runs one step past the end so that the last component is closed like the others: "a/b.txt"
    // yields "a" at index 1 and "b.txt" at index 7. Both slashes separate, so "..\x" is caught
    // too.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
        std::string part = path.substr(start, i - start);
        // An empty part comes from a leading, doubled or trailing separator, so absolute paths
        // such as "/etc/x" are refused, as is an empty path.
        if (part.empty() || part == "." || part == "..") return false;
        parts->push_back(part);
        start = i + 1;
    }
    return !parts->empty();
}

// The folders of one run's members, each made and checked once: nothing is ever written
// through a link found in the target.
class MemberFolders {
public:
    explicit MemberFolders(const std::string& target) : m_target(target) {}

    // Makes the folder of the member with these path components (below the target, made
    // too) one component at a time; false with a message naming the member when a component
    // cannot be made or is a link or anything but a folder.
    bool Make(const std::string& member, const std::vector<std::string>& parts, std::string* folder,
              std::string* error) {
        *folder = m_target;
        if (!m_checked.count(m_target)) {
            if (!platform::CreateDirectories(m_target)) {
                *error = "cannot make the folder '" + m_target + "'";
                return false;
            }
            m_checked.insert(m_target);
        }
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            *folder += "/" + parts[i];
            if (m_checked.count(*folder)) continue;
            struct stat st;
            if (::lstat(folder->c_str(), &st) != 0 && ::mkdir(folder->c_str(), 0755) != 0 && errno != EEXIST) {
                *error =
                    "cannot make the folder '" + *folder + "' for member '" + member + "': " + std::strerror(errno);
                return false;
            }
            if (::lstat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                *error = "'" + *folder + "' is " + (S_ISLNK(st.st_mode) ? "a link" : "not a folder") +
                         "; nothing is written through it";
                return false;
            }
            m_checked.insert(*folder);
        }
        return true;
    }

private:
    std::string m_target;
    std::set<std::string> m_checked;
};

// Unpacks the member into a temporary beside path as it comes, a window at a time, so that
// no member is ever held whole; the writer for the batch, or null after the message.
std::unique_ptr<platform::AtomicFileWriter> WriteMember(CDpkArchive* archive, const DpkMember& member,
                                                        const std::string& path, const std::string& spec) {
    auto writer = std::make_unique<platform::AtomicFileWriter>();
    std::string error;
    if (!writer->Open(path, &error)) {
        tool::Fail(error);
        return nullptr;
    }
    int writeError = 0;
    ComPtr<CCompressedFileBase> unpacker(archive->OpenCompressedMember(member));
    bool unpacked = unpacker->Unpack([&](const uint8_t* data, size_t size) {
        errno = ENOSPC;  // a write that makes no progress reports no error of its own
        if (writer->Output().Write(data, size)) return true;
        writeError = errno;
        return false;
    });
    if (unpacked) return writer;
    if (writeError) tool::Fail("cannot write '" + path + "': " + std::strerror(writeError));
    else tool::Fail("member '" + Narrow(member.path) + "' of '" + spec + "' is damaged or cannot be read");
    return nullptr;
}

int Extract(const std::vector<std::string>& args) {
    if (args.size() != 3) return tool::Fail("usage: velm-tool dpk extract ARCHIVE DIR");
    std::string error;
    ComPtr<IArchive> archive = OpenArchiveArg(args[1], &error);
    if (!archive) return tool::Fail(error);
    CDpkArchive* dpk = AsDpk(archive.Get());
    if (!dpk) return 0;
    MemberFolders folders(args[2]);
    int status = 0;
    // Members are opened by their entries and written under their whole paths, so no member
    // can stand in for another; the batch puts them all in place at the end, with one sync.
    platform::AtomicFileBatch batch([&](const std::string& message) { status = tool::Fail(message); });
    for (const DpkMember& member : dpk->ListMembers()) {
        std::string name = Narrow(member.path);
        std::vector<std::string> parts;
        if (!SafeComponents(name, &parts)) {
            status = tool::Fail("refusing member '" + name + "': its path leaves the target folder");
            continue;
        }
        std::string folder;
        if (!folders.Make(name, parts, &folder, &error)) {
            status = tool::Fail(error);
            continue;
        }
        std::string path = folder + "/" + parts.back();
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            status = tool::Fail("'" + path + "' is a link; nothing is written through it");
            continue;
        }
        std::unique_ptr<platform::AtomicFileWriter> writer = WriteMember(dpk, member, path, args[1]);
        if (!writer) {
            status = 1;
            continue;
        }
        batch.Add(std::move(writer));
    }
    batch.Finish();
    return status;
}

// The verb stays in args[0] for the handlers, which is why their argument counts are one higher
// than the usage text suggests: list expects 2 and cat expects 3.
int Dpk(const std::vector<std::string>& args) {
    if (args.empty()) return tool::Fail(std::string("usage: ") + kUsage);
    const std::string& verb = args[0];
    if (verb == "create") return Create(args);
    if (verb == "list") return List(args);
    if (verb == "cat") return Cat(args);
    if (verb == "extract") return Extract(args);
    return tool::Fail("unknown verb 'dpk " + verb + "'\n" + kUsage);
}

}  // namespace

VELM_TOOL_GROUP(dpk, "dpk", "DPK archives: create, list, cat, extract", kUsage, Dpk);
