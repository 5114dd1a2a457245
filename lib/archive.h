// Archives: the one read-only interface every resource is read through (IArchive), the DPK
// archive files of versions 5 and 6 (CArchive5, CArchive6), folders of loose files standing in
// for them (CDirArchive), their factories and the functions that read whole members.
// The member objects they hand out are in lib/archivefile.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/archivefile.h"
#include "lib/combase.h"

inline constexpr GUID IID_IArchive = {0x5EA1F11E, 0x0D9C, 0x4E61, {0x9A, 0x31, 0x7C, 0x2B, 0x44, 0x10, 0xA6, 0x01}};

constexpr size_t kArchivePathUnits = 260;
constexpr uint32_t kDpkSectorBytes = 2048;
// The longest name a directory may hold (as a file system allows); a longer one is damage,
// and the bound keeps the name table of a damaged directory small.
constexpr size_t kDpkMaxNameBytes = 255;

// One member of IArchive::GetFileList.
struct ArchiveFileInfo {
    char16_t path[kArchivePathUnits];  // folder names joined with "/", NUL-terminated
    uint64_t size;                     // stored size
    uint64_t offset;                   // first sector x 2048, not counting the base offset
};

// Paths are UTF-16; "/" and "\" both separate folders; names match without regard to case.
// A folder is not a member. Every object returned has a count of 1 for the caller.
struct IArchive : IUnknown {
    static constexpr const GUID& kIid = IID_IArchive;
    virtual bool Exists(const char16_t* path) = 0;
    // The member's stored bytes, null when missing.
    virtual IArchiveFile* OpenFile(const char16_t* path) = 0;
    // A mapping of the member, null when missing.
    virtual IMappingFile* OpenMapping(const char16_t* path) = 0;
    // The archive stored in the member, null when missing or unreadable.
    virtual IArchive* OpenArchive(const char16_t* path) = 0;
    // Every member, depth first in stored order (empty for a folder archive).
    virtual std::vector<ArchiveFileInfo> GetFileList() = 0;
    // The archive itself after AddRef.
    virtual IArchive* Duplicate() = 0;
    virtual bool IsCompressed(const char16_t* path) = 0;
    // The member's unpacked bytes, null when missing.
    virtual ICompressedFile* OpenCompressed(const char16_t* path) = 0;
    virtual ~IArchive() = default;
};

// A DPK directory entry in memory, converted from either version.
struct DpkEntry {
    uint32_t name;  // index of the NUL-terminated name in the name table
    bool directory;
    uint32_t first;  // a directory's first child; a file's first sector
    uint32_t size;   // a file's stored size
    uint32_t count;  // a directory's number of children; a file's unpacked size (0 = stored)
};

enum class DpkPacking { Zlib, Lzss };

// One member of CDpkArchive::ListMembers: its whole path, however long.
struct DpkMember {
    std::u16string path;  // folder names joined with "/"
    uint64_t size;        // stored size
    uint64_t offset;      // first sector x 2048, not counting the base offset
    int index;            // its entry
};

// What the two DPK versions share: the checked directory, lookup, listing and unpacking.
// Opening members and inner archives is left to the version classes.
class CDpkArchive : public CComImpl<IArchive> {
public:
    bool Exists(const char16_t* path) override { return FindEntry(path) >= 0; }
    IMappingFile* OpenMapping(const char16_t* path) override;
    // The members of ListMembers, each path cut to the field's 259 units.
    std::vector<ArchiveFileInfo> GetFileList() override;
    IArchive* Duplicate() override;
    bool IsCompressed(const char16_t* path) override;
    ICompressedFile* OpenCompressed(const char16_t* path) override;
    IArchiveFile* OpenFile(const char16_t* path) override;

    // Every member with its whole path, depth first in stored order.
    std::vector<DpkMember> ListMembers() const;
    // The unpacker of a member ListMembers gave, never null: opened by its entry, as a path
    // need not find the member it was listed for.
    CCompressedFileBase* OpenCompressedMember(const DpkMember& member) {
        return OpenUnpacker(member.index, member.path.c_str());
    }

    // Index of the file entry the path names, or -1. Folder components must be directories.
    int FindEntry(const char16_t* path) const;
    const std::vector<DpkEntry>& Entries() const { return m_entries; }
    const char16_t* EntryName(const DpkEntry& e) const { return m_names.c_str() + e.name; }

protected:
    CDpkArchive() = default;
    // Checks the converted directory against the bytes [base, limit) of the host file: child
    // ranges inside the table, each entry reached once (so no cycles), members inside the
    // range, unpacked sizes a stream of the stored size can give. False when damaged.
    // Builds the lookup index on the way.
    bool CheckDirectory(uint64_t base, uint64_t limit);
    // Opens the host file, stores path and base, cuts limit to the file's size and reads the
    // header at base; false when any of it fails.
    bool OpenHost(const char16_t* path, uint64_t base, platform::File* file, uint64_t* limit, uint8_t* header,
                  size_t headerBytes);
    // Opens entry index of the host file; path is what the member file is known by.
    IArchiveFile* OpenEntry(int index, const char16_t* path);
    // The unpacker of file entry index over OpenEntry.
    CCompressedFileBase* OpenUnpacker(int index, const char16_t* path);
    // The limit for an inner archive read from entry index.
    uint64_t MemberEnd(int index) const;
    uint64_t MemberStart(int index) const;

    std::vector<DpkEntry> m_entries;
    std::u16string m_names;
    // (directory index, kind, case-folded name) -> the first such child in entry order.
    std::unordered_map<std::u16string, uint32_t> m_index;
    DpkPacking m_packing = DpkPacking::Zlib;
    std::u16string m_strHostPath;
    uint64_t m_nBase = 0;
};

// Version 5: 4-byte header (flags word, entry count), 32-byte entries with 20-byte names.
class CArchive5 : public CDpkArchive {
public:
    static constexpr uint32_t kHeaderBytes = 4;
    static constexpr uint32_t kEntryBytes = 32;
    static constexpr uint32_t kNameBytes = 20;
    // Reads the directory of the archive file at path; null when missing or damaged.
    static CArchive5* Create(const char16_t* path);
    // The directory at base of path, within [base, limit) of the file; false when damaged.
    bool ReadDirectory(const char16_t* path, uint64_t base, uint64_t limit);
    // Always version 5, whatever the inner header says.
    IArchive* OpenArchive(const char16_t* path) override;

    uint16_t m_wFlags = 0;
    uint16_t m_wCount = 0;
};

// Version 6's directory: 8-byte header (flags word, entry count, name-block size), 16-byte
// entries, a block of NUL-terminated names. Opening the host file is left to derived classes.
class CArchive6Base : public CDpkArchive {
public:
    static constexpr uint32_t kHeaderBytes = 8;
    static constexpr uint32_t kEntryBytes = 16;
    uint16_t m_wFlags = 0;
    uint16_t m_wCount = 0;
    uint32_t m_dwNameBytes = 0;

protected:
    // Converts the raw entries and the name block; false when a name is outside the block, not
    // terminated in it, or longer than kDpkMaxNameBytes.
    bool ConvertNames(const uint8_t* entries, const uint8_t* names);
};

class CArchive6 : public CArchive6Base {
public:
    static CArchive6* Create(const char16_t* path);
    bool ReadDirectory(const char16_t* path, uint64_t base, uint64_t limit);
    // Always version 6, whatever the inner header says.
    IArchive* OpenArchive(const char16_t* path) override;
};

// A folder of loose files. Each path component is matched against the folder's entries,
// first exactly, else without regard to case (the first in byte order); "..", "." and empty
// components, absolute paths and anything resolving outside the root are refused.
class CDirArchive : public CComImpl<IArchive> {
public:
    // Stores the root (absolute, trailing "/"); false when it is not an existing folder.
    bool SetRoot(const char16_t* path);
    const std::u16string& Root() const { return m_strRoot; }

    bool Exists(const char16_t* path) override;
    IArchiveFile* OpenFile(const char16_t* path) override;
    IMappingFile* OpenMapping(const char16_t* path) override;
    IArchive* OpenArchive(const char16_t* path) override;
    std::vector<ArchiveFileInfo> GetFileList() override { return {}; }
    IArchive* Duplicate() override;
    bool IsCompressed(const char16_t* /*path*/) override { return false; }
    ICompressedFile* OpenCompressed(const char16_t* path) override;

    // The file the path names under the root (UTF-8), or empty.
    std::string ResolveFile(const char16_t* path) const;

private:
    std::u16string m_strRoot;
    std::string m_strRootUtf8;
};

// Opens a DPK archive file by the version in its first word; null when it does not open or
// is shorter than two bytes. Any version other than 5 or 6 raises the assertion.
IArchive* OpenArchiveFile(const char16_t* path);
// A folder archive over the folder; null when the folder does not exist.
IArchive* OpenFolderArchive(const char16_t* path);
// 1 when the archive has the member (its path copied into found, kArchivePathUnits units,
// when given), else 0.
int FindArchiveFile(IArchive* archive, const char16_t* path, char16_t* found);
// The member's unpacked bytes: into buffer (capacity bytes; null when they do not fit) or a
// new block from std::malloc that the caller frees. The unpacked size goes to size. Null, and
// the outputs untouched, when the member is missing, does not fit or fails to unpack.
void* ReadArchiveMember(IArchive* archive, const char16_t* path, void* buffer, size_t capacity, uint64_t* size);
// The same with a NUL byte behind the bytes (capacity must hold it; an allocated block has one
// byte more). length receives the bytes delivered: 0 when unpacking failed.
char* ReadArchiveText(IArchive* archive, const char16_t* path, char* buffer, size_t capacity, uint64_t* length);

// The directory scramble: each byte exclusive-or a key that depends only on its position in
// its table. The same call scrambles and descrambles.
enum class DpkTable { Entries5, Entries6, Names6 };
void ScrambleDpkTable(uint8_t* data, size_t size, DpkTable table);
