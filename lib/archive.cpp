// DPK archives of versions 5 and 6, folder archives, their factories and whole-member reads.
// A directory is checked against the file before anything trusts it: a damaged one makes the
// factory return null rather than let a lookup or a listing leave the tables.
#include "lib/archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "lib/misc.h"
#include "platform/bytes.h"
#include "platform/dirlist.h"
#include "platform/text.h"

namespace {

// A new archive of class T with the directory at base of the host file, or null.
template <class T>
T* ReadNew(const char16_t* path, uint64_t base, uint64_t limit) {
    T* archive = new T;
    if (archive->ReadDirectory(path, base, limit)) return archive;
    archive->Release();
    return nullptr;
}

// A mapping that takes over the reference to file; null for a null file.
IMappingFile* MappingOver(IArchiveFile* file) {
    if (!file) return nullptr;
    IMappingFile* mapping = new CMappingFile(file);
    file->Release();
    return mapping;
}

using platform::GetLe16;
using platform::GetLe32;

constexpr uint32_t kDirectoryBit = 0x80000000u;

// The most a stream of n stored bytes can unpack to: deflate stays under 1032:1; an LZSS flag
// byte and eight references (17 bytes) give 144 bytes.
uint64_t MaxUnpacked(DpkPacking packing, uint64_t stored) {
    return packing == DpkPacking::Zlib ? stored * 1032 + 64 : stored * 9 + 18;
}

char16_t FoldCase(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The lookup key of a child: its directory's index, its kind and its case-folded name.
std::u16string IndexKey(uint32_t directory, bool isDirectory, const char16_t* name, size_t length) {
    std::u16string key;
    key.reserve(length + 3);
    key.push_back(static_cast<char16_t>(directory & 0xFFFF));
    key.push_back(static_cast<char16_t>(directory >> 16));
    key.push_back(isDirectory ? u'd' : u'f');
    for (size_t i = 0; i < length; ++i) key.push_back(FoldCase(name[i]));
    return key;
}

// Shift-JIS bytes to UTF-16 appended to the name table, with a NUL behind.
void AppendName(std::u16string* table, const char* sjis, size_t bytes, size_t maxUnits) {
    std::u16string units(bytes ? bytes : 1, u'\0');
    int n = bytes ? SjisToWide(&units[0], static_cast<int>(units.size()), sjis, static_cast<int>(bytes)) : 0;
    units.resize(static_cast<size_t>(n) < maxUnits ? static_cast<size_t>(n) : maxUnits);
    // A NUL inside a damaged name ends it, as the table is NUL-separated.
    units.resize(std::char_traits<char16_t>::length(units.c_str()));
    table->append(units);
    table->push_back(u'\0');
}

bool ReadExact(const platform::File& file, void* buffer, uint64_t size, uint64_t offset) {
    return size <= SIZE_MAX && file.ReadAt(buffer, static_cast<size_t>(size), offset) == static_cast<int64_t>(size);
}

}  // namespace

// --- the scramble -----------------------------------------------------------------------------

void ScrambleDpkTable(uint8_t* data, size_t size, DpkTable table) {
    // One fixed seed per table; the key of byte i is a hash of i and the seed.
    static const uint32_t kSeeds[] = {0x35A7C3E1u, 0x6E71B20Du, 0x6A3D94F5u};
    uint32_t seed = kSeeds[static_cast<int>(table)];
    for (size_t i = 0; i < size; ++i) {
        uint32_t x = (static_cast<uint32_t>(i) + seed) * 0x9E3779B1u;
        x ^= x >> 15;
        x *= 0x85EBCA77u;
        x ^= x >> 13;
        data[i] ^= static_cast<uint8_t>(x);
    }
}

// --- the shared DPK logic -----------------------------------------------------------------------

bool CDpkArchive::OpenHost(const char16_t* path, uint64_t base, platform::File* file, uint64_t* limit, uint8_t* header,
                           size_t headerBytes) {
    m_strHostPath = path ? path : u"";
    m_nBase = base;
    if (!file->Open(PathToUtf8(m_strHostPath.c_str()), platform::File::Mode::Read)) return false;
    int64_t size = file->Size();
    if (size < 0) return false;
    if (*limit > static_cast<uint64_t>(size)) *limit = static_cast<uint64_t>(size);
    return base <= *limit && *limit - base >= headerBytes && ReadExact(*file, header, headerBytes, base);
}

bool CDpkArchive::CheckDirectory(uint64_t base, uint64_t limit) {
    size_t n = m_entries.size();
    if (n == 0) return false;
    // Walk from the root; every entry may be reached only once, which rules out cycles and
    // shared children (a listing then visits each entry at most once).
    std::vector<bool> reached(n, false);
    std::vector<size_t> pending{0};
    reached[0] = true;
    m_index.clear();
    while (!pending.empty()) {
        size_t dirIndex = pending.back();
        const DpkEntry& dir = m_entries[dirIndex];
        pending.pop_back();
        if (static_cast<uint64_t>(dir.first) + dir.count > n) return false;
        for (size_t i = dir.first; i < static_cast<size_t>(dir.first) + dir.count; ++i) {
            if (reached[i]) return false;
            reached[i] = true;
            const DpkEntry& e = m_entries[i];
            // A name holding a separator, or a second entry of the same name and kind in
            // one folder, could never be opened by its listed path: the directory is damaged.
            const char16_t* name = EntryName(e);
            size_t length = std::char_traits<char16_t>::length(name);
            if (std::find_if(name, name + length, IsSeparator) != name + length) return false;
            if (!m_index
                     .emplace(IndexKey(static_cast<uint32_t>(dirIndex), e.directory, name, length),
                              static_cast<uint32_t>(i))
                     .second)
                return false;
            if (e.directory) {
                pending.push_back(i);
                continue;
            }
            uint64_t start = base + static_cast<uint64_t>(e.first) * kDpkSectorBytes;
            if (start > limit || e.size > limit - start) return false;
            if (e.count != 0 && e.count > MaxUnpacked(m_packing, e.size)) return false;
        }
    }
    return true;
}

int CDpkArchive::FindEntry(const char16_t* path) const {
    if (!path || m_entries.empty()) return -1;
    size_t length = std::char_traits<char16_t>::length(path);
    size_t start = length >= 2 && path[1] == u':' ? 2 : 0;  // a drive is ignored
    uint32_t directory = 0;
    for (size_t i = start;; ++i) {
        if (i < length && !IsSeparator(path[i])) continue;
        // Folder components name directories, the final name a file.
        bool last = i == length;
        auto found = m_index.find(IndexKey(directory, !last, path + start, i - start));
        if (found == m_index.end()) return -1;
        if (last) return static_cast<int>(found->second);
        directory = found->second;
        start = i + 1;
    }
}

uint64_t CDpkArchive::MemberStart(int index) const {
    return m_nBase + static_cast<uint64_t>(m_entries[index].first) * kDpkSectorBytes;
}

uint64_t CDpkArchive::MemberEnd(int index) const { return MemberStart(index) + m_entries[index].size; }

IArchiveFile* CDpkArchive::OpenEntry(int index, const char16_t* path) {
    // Each member gets a handle of its own; one that fails to open gives a member whose reads
    // deliver nothing.
    platform::File file;
    file.Open(PathToUtf8(m_strHostPath.c_str()), platform::File::Mode::Read);
    return new CArchiveFile(path, this, std::move(file), MemberStart(index), m_entries[index].size);
}

IArchiveFile* CDpkArchive::OpenFile(const char16_t* path) {
    int index = FindEntry(path);
    return index < 0 ? nullptr : OpenEntry(index, path);
}

IMappingFile* CDpkArchive::OpenMapping(const char16_t* path) { return MappingOver(OpenFile(path)); }

std::vector<DpkMember> CDpkArchive::ListMembers() const {
    std::vector<DpkMember> list;
    struct Level {
        uint32_t next, end;
        size_t prefixLength;
    };
    std::u16string prefix;
    std::vector<Level> stack{{m_entries[0].first, m_entries[0].first + m_entries[0].count, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.end) {
            stack.pop_back();
            continue;
        }
        const uint32_t index = level.next++;
        const DpkEntry& e = m_entries[index];
        prefix.resize(level.prefixLength);
        if (e.directory) {
            prefix += EntryName(e);
            prefix += u'/';
            stack.push_back({e.first, e.first + e.count, prefix.size()});
            continue;
        }
        list.push_back(
            {prefix + EntryName(e), e.size, static_cast<uint64_t>(e.first) * kDpkSectorBytes, static_cast<int>(index)});
    }
    return list;
}

std::vector<ArchiveFileInfo> CDpkArchive::GetFileList() {
    std::vector<ArchiveFileInfo> list;
    for (const DpkMember& member : ListMembers()) {
        ArchiveFileInfo info{};
        size_t units = std::min(member.path.size(), kArchivePathUnits - 1);
        std::memcpy(info.path, member.path.data(), units * sizeof(char16_t));
        info.size = member.size;
        info.offset = member.offset;
        list.push_back(info);
    }
    return list;
}

IArchive* CDpkArchive::Duplicate() {
    AddRef();
    return this;
}

bool CDpkArchive::IsCompressed(const char16_t* path) {
    int index = FindEntry(path);
    return index >= 0 && m_entries[index].count != 0;
}

ICompressedFile* CDpkArchive::OpenCompressed(const char16_t* path) {
    int index = FindEntry(path);
    return index < 0 ? nullptr : OpenUnpacker(index, path);
}

CCompressedFileBase* CDpkArchive::OpenUnpacker(int index, const char16_t* path) {
    IArchiveFile* file = OpenEntry(index, path);
    uint32_t unpacked = m_entries[index].count;
    CCompressedFileBase* result;
    if (unpacked == 0) result = new CFlatFile(file, file->GetSize());
    else if (m_packing == DpkPacking::Lzss) result = new CEggFile(file, unpacked);
    else result = new CZipFile(file, unpacked);
    file->Release();
    return result;
}

// --- version 5 ----------------------------------------------------------------------------------

CArchive5* CArchive5::Create(const char16_t* path) { return ReadNew<CArchive5>(path, 0, ~0ull); }

bool CArchive5::ReadDirectory(const char16_t* path, uint64_t base, uint64_t limit) {
    platform::File file;
    uint8_t header[kHeaderBytes];
    if (!OpenHost(path, base, &file, &limit, header, kHeaderBytes)) return false;
    m_wFlags = GetLe16(header);
    m_wCount = GetLe16(header + 2);
    uint64_t tableBytes = static_cast<uint64_t>(m_wCount) * kEntryBytes;
    if (m_wCount == 0 || tableBytes > limit - base - kHeaderBytes) return false;
    std::vector<uint8_t> raw(tableBytes);
    if (!ReadExact(file, raw.data(), tableBytes, base + kHeaderBytes)) return false;
    if (m_wFlags & 1) ScrambleDpkTable(raw.data(), raw.size(), DpkTable::Entries5);
    m_entries.resize(m_wCount);
    m_names.clear();
    for (size_t i = 0; i < m_wCount; ++i) {
        uint8_t* p = &raw[i * kEntryBytes];
        DpkEntry& e = m_entries[i];
        // Bit 7 of the first name byte marks a directory, so no name begins with a lead byte.
        e.directory = (p[0] & 0x80) != 0;
        p[0] &= 0x7F;
        e.name = static_cast<uint32_t>(m_names.size());
        std::u16string name;
        AppendName(&name, reinterpret_cast<const char*>(p), kNameBytes, kNameBytes);
        // Names are filled with spaces; one without a space is all 20 bytes.
        size_t space = name.find(u' ');
        if (space != std::u16string::npos) name.resize(space);
        m_names.append(name.c_str());
        m_names.push_back(u'\0');
        e.first = GetLe32(p + 20);
        e.size = GetLe32(p + 24);
        e.count = GetLe32(p + 28);
    }
    m_packing = DpkPacking::Zlib;
    return CheckDirectory(base, limit);
}

IArchive* CArchive5::OpenArchive(const char16_t* path) {
    int index = FindEntry(path);
    return index < 0 ? nullptr : ReadNew<CArchive5>(m_strHostPath.c_str(), MemberStart(index), MemberEnd(index));
}

// --- version 6 ----------------------------------------------------------------------------------

bool CArchive6Base::ConvertNames(const uint8_t* entries, const uint8_t* names) {
    m_entries.resize(m_wCount);
    m_names.clear();
    for (size_t i = 0; i < m_wCount; ++i) {
        const uint8_t* p = entries + i * kEntryBytes;
        uint32_t nameField = GetLe32(p);
        uint32_t offset = nameField & ~kDirectoryBit;
        if (offset >= m_dwNameBytes) return false;
        size_t room = m_dwNameBytes - offset;
        const void* end = std::memchr(names + offset, 0, room < kDpkMaxNameBytes + 1 ? room : kDpkMaxNameBytes + 1);
        if (!end) return false;
        DpkEntry& e = m_entries[i];
        e.directory = (nameField & kDirectoryBit) != 0;
        e.name = static_cast<uint32_t>(m_names.size());
        size_t bytes = static_cast<size_t>(static_cast<const uint8_t*>(end) - (names + offset));
        AppendName(&m_names, reinterpret_cast<const char*>(names + offset), bytes, bytes);
        e.first = GetLe32(p + 4);
        e.size = GetLe32(p + 8);
        e.count = GetLe32(p + 12);
    }
    return true;
}

CArchive6* CArchive6::Create(const char16_t* path) { return ReadNew<CArchive6>(path, 0, ~0ull); }

bool CArchive6::ReadDirectory(const char16_t* path, uint64_t base, uint64_t limit) {
    platform::File file;
    uint8_t header[kHeaderBytes];
    if (!OpenHost(path, base, &file, &limit, header, kHeaderBytes)) return false;
    m_wFlags = GetLe16(header);
    m_wCount = GetLe16(header + 2);
    m_dwNameBytes = GetLe32(header + 4);
    uint64_t tableBytes = static_cast<uint64_t>(m_wCount) * kEntryBytes;
    if (m_wCount == 0 || tableBytes + m_dwNameBytes > limit - base - kHeaderBytes) return false;
    std::vector<uint8_t> raw(tableBytes);
    std::vector<uint8_t> names(m_dwNameBytes);
    if (!ReadExact(file, raw.data(), tableBytes, base + kHeaderBytes) ||
        !ReadExact(file, names.data(), m_dwNameBytes, base + kHeaderBytes + tableBytes))
        return false;
    if (m_wFlags & 1) {
        ScrambleDpkTable(raw.data(), raw.size(), DpkTable::Entries6);
        ScrambleDpkTable(names.data(), names.size(), DpkTable::Names6);
    }
    if (!ConvertNames(raw.data(), names.data())) return false;
    m_packing = (m_wFlags & 2) ? DpkPacking::Lzss : DpkPacking::Zlib;
    return CheckDirectory(base, limit);
}

IArchive* CArchive6::OpenArchive(const char16_t* path) {
    int index = FindEntry(path);
    return index < 0 ? nullptr : ReadNew<CArchive6>(m_strHostPath.c_str(), MemberStart(index), MemberEnd(index));
}

// --- folder archives ------------------------------------------------------------------------------

namespace {

bool SameNameUtf8(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The entry of folder that component names (exactly, else the first case-folded match in byte
// order), of the kind wanted; empty when there is none.
std::string MatchEntry(const std::string& folder, const std::string& component, bool wantDirectory) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, &entries)) return "";
    for (const platform::FolderEntry& e : entries)
        if (e.directory == wantDirectory && e.name == component) return e.name;
    for (const platform::FolderEntry& e : entries)
        if (e.directory == wantDirectory && SameNameUtf8(e.name, component)) return e.name;
    return "";
}

}  // namespace

bool CDirArchive::SetRoot(const char16_t* path) {
    std::string root = PathToUtf8(path);
    for (char& c : root)
        if (c == '\\') c = '/';
    if (root.empty()) return false;
    std::string canonical = platform::CanonicalPath(root);
    if (canonical.empty() || !platform::DirectoryExists(canonical)) return false;
    if (canonical.back() != '/') canonical += '/';
    m_strRootUtf8 = canonical;
    m_strRoot = platform::Utf8ToUtf16(canonical);
    return true;
}

std::string CDirArchive::ResolveFile(const char16_t* path) const {
    if (!path || !*path || IsSeparator(path[0]) || m_strRootUtf8.empty()) return "";
    std::string current = m_strRootUtf8;
    const char16_t* p = path;
    while (true) {
        const char16_t* end = p;
        while (*end && !IsSeparator(*end)) ++end;
        bool last = *end == 0;
        std::string component = platform::Utf16ToUtf8(p, static_cast<size_t>(end - p));
        if (component.empty() || component == "." || component == ".." || component.find('/') != std::string::npos)
            return "";
        std::string name = MatchEntry(current, component, !last);
        if (name.empty()) return "";
        current += name;
        if (last) break;
        current += '/';
        p = end + 1;
    }
    // A symbolic link may still lead out of the root.
    std::string canonical = platform::CanonicalPath(current);
    if (canonical.compare(0, m_strRootUtf8.size(), m_strRootUtf8) != 0) return "";
    return current;
}

bool CDirArchive::Exists(const char16_t* path) { return !ResolveFile(path).empty(); }

IArchiveFile* CDirArchive::OpenFile(const char16_t* path) {
    std::string resolved = ResolveFile(path);
    if (resolved.empty()) return nullptr;
    // A file that is there but does not open (no permission, not a regular file) is a
    // failure, not an empty member.
    platform::File file;
    if (!file.Open(resolved, platform::File::Mode::Read)) return nullptr;
    int64_t size = file.Size();
    if (size < 0) return nullptr;
    return new CArchiveFile(path, this, std::move(file), 0, static_cast<uint64_t>(size));
}

IMappingFile* CDirArchive::OpenMapping(const char16_t* path) { return MappingOver(OpenFile(path)); }

IArchive* CDirArchive::OpenArchive(const char16_t* path) {
    std::string resolved = ResolveFile(path);
    if (resolved.empty()) return nullptr;
    return CArchive6::Create(platform::Utf8ToUtf16(resolved).c_str());
}

IArchive* CDirArchive::Duplicate() {
    AddRef();
    return this;
}

ICompressedFile* CDirArchive::OpenCompressed(const char16_t* path) {
    IArchiveFile* file = OpenFile(path);
    if (!file) return nullptr;
    ICompressedFile* flat = new CFlatFile(file, file->GetSize());
    file->Release();
    return flat;
}

// --- factories and whole-member reads ----------------------------------------------------------------

IArchive* OpenArchiveFile(const char16_t* path) {
    platform::File file;
    if (!file.Open(PathToUtf8(path), platform::File::Mode::Read)) return nullptr;
    uint8_t word[2];
    if (file.Read(word, 2) != 2) return nullptr;
    file.Close();
    switch (word[1]) {
    case 5: return CArchive5::Create(path);
    case 6: return CArchive6::Create(path);
    default:
        // Any other file: reported, and no archive.
        ReportAssertion("(\"未対応のDPK形式\",0)", "archive", 1787);
        return nullptr;
    }
}

IArchive* OpenFolderArchive(const char16_t* path) {
    CDirArchive* archive = new CDirArchive;
    if (archive->SetRoot(path)) return archive;
    archive->Release();
    return nullptr;
}

int FindArchiveFile(IArchive* archive, const char16_t* path, char16_t* found) {
    if (!archive || !archive->Exists(path)) return 0;
    if (found) {
        size_t n = std::char_traits<char16_t>::length(path);
        if (n > kArchivePathUnits - 1) n = kArchivePathUnits - 1;
        std::memcpy(found, path, n * sizeof(char16_t));
        found[n] = 0;
    }
    return 1;
}

namespace {

// Unpacks the member into buffer (capacity bytes, reserving extra) or a new block. Returns the
// block and the bytes delivered, or null when missing or too large.
void* ReadMember(IArchive* archive, const char16_t* path, void* buffer, size_t capacity, size_t extra,
                 uint64_t* unpacked, uint64_t* delivered) {
    if (!archive) return nullptr;
    ICompressedFile* member = archive->OpenCompressed(path);
    if (!member) return nullptr;
    uint64_t size = member->GetSize();
    void* out = buffer;
    if (size > SIZE_MAX - extra - 1 || (buffer && size + extra > capacity)) {
        out = nullptr;
    } else if (!buffer) {
        out = std::malloc(static_cast<size_t>(size + extra) + 1);
    }
    if (out) {
        *unpacked = size;
        *delivered = member->ReadAll(out);
    }
    member->Release();
    return out;
}

}  // namespace

void* ReadArchiveMember(IArchive* archive, const char16_t* path, void* buffer, size_t capacity, uint64_t* size) {
    uint64_t unpacked = 0, delivered = 0;
    void* out = ReadMember(archive, path, buffer, capacity, 0, &unpacked, &delivered);
    if (!out) return nullptr;
    if (delivered != unpacked) {
        if (out != buffer) std::free(out);
        return nullptr;
    }
    if (size) *size = unpacked;
    return out;
}

char* ReadArchiveText(IArchive* archive, const char16_t* path, char* buffer, size_t capacity, uint64_t* length) {
    uint64_t unpacked = 0, delivered = 0;
    char* out = static_cast<char*>(ReadMember(archive, path, buffer, capacity, 1, &unpacked, &delivered));
    if (!out) return nullptr;
    out[delivered] = 0;
    if (length) *length = delivered;
    return out;
}
