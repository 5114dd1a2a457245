// The DPK writer: lays out the entries breadth first, packs each member, then writes the
// header, the (optionally scrambled) directory and the sectors.
#include "lib/archivewriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "lib/archive.h"
#include "lib/lzss.h"
#include "platform/bytes.h"
#include "platform/dirlist.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

// The vector must already reach past the bytes written, since nothing here grows it;
// WriteDpkArchive gives the archive its full size before the first call.
void Put16(std::vector<uint8_t>* out, size_t at, uint32_t v) { platform::PutLe16(out->data() + at, v); }

void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) { platform::PutLe32(out->data() + at, v); }

// One directory entry while the archive is planned. The node points into the caller's tree, which
// must stay unchanged until the archive is written.
struct Laid {
    const DpkNode* node;
    std::string sjis;
    // For a directory, first is the index of its first child entry, count the number of children,
    // and size stays 0. For a member, first is its first sector, size its stored bytes, and count
    // its unpacked size, or 0 when it is stored as it is.
    uint32_t first = 0, size = 0, count = 0;
    std::vector<uint8_t> packed;  // empty when the member is stored as it is
};

bool ToSjis(const std::string& utf8, std::string* sjis, std::string* error) {
    std::u16string wide = platform::Utf8ToUtf16(utf8);
    *sjis = platform::Utf16ToSjis(wide);
    // Converting back and comparing catches characters that Shift-JIS cannot hold. A zero byte is
    // refused because the name block ends each name with one.
    if (platform::SjisToUtf16(*sjis) != wide || utf8.empty() || sjis->find('\0') != std::string::npos) {
        *error = "name '" + utf8 + "' has no Shift-JIS form";
        return false;
    }
    if (sjis->size() > kDpkMaxNameBytes) {
        *error = "name '" + utf8 + "' is longer than 255 bytes";
        return false;
    }
    return true;
}

bool CheckName5(const Laid& e, std::string* error) {
    const std::string& name = e.sjis;
    if (name.size() > CArchive5::kNameBytes) {
        *error = "version 5 allows names of at most 20 bytes: '" + e.node->name + "'";
        return false;
    }
    // The 20-byte name field is padded with spaces, so a space in a name could not be told from
    // padding.
    if (name.find(' ') != std::string::npos) {
        *error = "version 5 allows no space in a name: '" + e.node->name + "'";
        return false;
    }
    // The top bit of the first name byte marks a directory in version 5, so a name must leave it
    // clear.
    if (static_cast<uint8_t>(name[0]) >= 0x80) {
        *error = "version 5 names cannot begin with a double-byte or katakana character: '" + e.node->name + "'";
        return false;
    }
    return true;
}

// Folds ASCII letters only. It is meant for UTF-8, where the bytes of longer characters are all
// 0x80 or above and stay untouched; a Shift-JIS second byte can fall in a to z and would be
// altered.
std::string FoldCase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The engine finds names without regard to case, so two such names in one folder would hide
// one of the members.
bool CheckUnique(const DpkNode& folder, std::string* error) {
    std::vector<std::string> names;
    for (const DpkNode& child : folder.children) names.push_back(FoldCase(child.name));
    // Sorting puts equal folded names side by side, so comparing neighbours finds any pair.
    // Identical names, and a folder and a member sharing a name, are caught too.
    std::sort(names.begin(), names.end());
    auto twin = std::adjacent_find(names.begin(), names.end());
    if (twin == names.end()) return true;
    *error = "two names in folder '" + folder.name + "' differ only in case ('" + *twin + "')";
    return false;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
    // size goes in as the buffer's capacity, the zlib worst case for this input, and comes back as
    // the bytes really written.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

void Pack(Laid* e, DpkCompression compression) {
    const std::vector<uint8_t>& data = e->node->data;
    if (compression == DpkCompression::None || e->node->storeAsIs || data.empty()) return;
    std::vector<uint8_t> packed =
        compression == DpkCompression::Zlib ? Deflate(data) : EncodeLzss(data.data(), data.size());
    // Packing is kept only when it saves at least a byte: 1000 bytes packed to 999 give size 999
    // and count 1000, while 1000 packed to 1000 are stored raw with count 0. A failed Deflate
    // returns nothing and also ends up stored raw.
    if (!packed.empty() && packed.size() < data.size()) {
        e->packed = std::move(packed);
        e->count = static_cast<uint32_t>(data.size());
    }
}

}  // namespace

// For "a/b/c.ogg" it finds or creates folders a and b, then appends c.ogg. The returned reference
// points into the folder's vector, so adding another child to that folder may invalidate it.
DpkNode& AddDpkMember(DpkNode* root, const std::string& path, std::vector<uint8_t> data) {
    DpkNode* folder = root;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
        std::string name = path.substr(start, slash - start);
        // The match is case-sensitive: "Data/x" and "data/y" create two folders, which CheckUnique
        // refuses when the archive is written.
        auto it = std::find_if(folder->children.begin(), folder->children.end(),
                               [&](const DpkNode& n) { return n.directory && n.name == name; });
        if (it == folder->children.end()) {
            DpkNode dir;
            dir.name = name;
            dir.directory = true;
            folder->children.push_back(std::move(dir));
            folder = &folder->children.back();
        } else {
            folder = &*it;
        }
    }
    DpkNode member;
    member.name = path.substr(start);
    member.data = std::move(data);
    folder->children.push_back(std::move(member));
    return folder->children.back();
}

namespace {

// Members whose bytes are compressed already: archives, Ogg Vorbis, PNG and JPEG, told by the
// name's extension or by the first bytes. They are stored as they are: packing gains nothing,
// and the music reader streams a member's stored bytes, so an Ogg member must stay unpacked.
bool IsPackedAlready(const std::string& name, const std::vector<uint8_t>& data) {
    static const char* const kExtensions[] = {".DPK", ".OGG", ".PNG", ".JPG", ".JPEG"};
    std::string folded = FoldCase(name);
    for (const char* ext : kExtensions) {
        size_t n = std::strlen(ext);
        if (folded.size() >= n && folded.compare(folded.size() - n, n, ext) == 0) return true;
    }
    auto startsWith = [&](const char* magic, size_t n) {
        return data.size() >= n && std::memcmp(data.data(), magic, n) == 0;
    };
    return startsWith("OggS", 4) || startsWith("\x89PNG", 4) || startsWith("\xFF\xD8\xFF", 3);
}

}  // namespace

// Recurses depth first. On failure root keeps the entries read before the error, so the tree
// should be dropped.
bool ReadDpkFolder(const std::string& folder, DpkNode* root, std::string* error, std::vector<std::string>* skipped) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, &entries)) {
        *error = "cannot read folder '" + folder + "'";
        return false;
    }
    root->directory = true;
    for (const platform::FolderEntry& entry : entries) {
        DpkNode node;
        node.name = entry.name;
        node.directory = entry.directory;
        std::string path = folder + "/" + entry.name;
        // A linked folder could lead back to one of its parents and recurse without end. These
        // entries are left out without failing the call, and skipped may be null.
        if ((entry.directory && entry.link) || (!entry.directory && !entry.regular)) {
            if (skipped) skipped->push_back(path);
            continue;
        }
        if (entry.directory) {
            if (!ReadDpkFolder(path, &node, error, skipped)) return false;
        } else {
            if (!platform::ReadFileBytes(path, &node.data, UINT32_MAX, error)) return false;
            node.storeAsIs = IsPackedAlready(entry.name, node.data);
        }
        root->children.push_back(std::move(node));
    }
    return true;
}

// All checks and packing come before out is touched, so a false return leaves its old contents in
// place.
bool WriteDpkArchive(const DpkNode& root, const DpkWriteOptions& options, std::vector<uint8_t>* out,
                     std::string* error) {
    bool v5 = options.version == 5;
    if (!v5 && options.version != 6) {
        *error = "unknown archive version " + std::to_string(options.version) + " (5 or 6)";
        return false;
    }
    if (v5 && options.compression == DpkCompression::Lzss) {
        *error = "version 5 archives cannot hold LZSS members (use zlib or none)";
        return false;
    }
    // Breadth first: a directory's children are appended together, so they are consecutive.
    std::vector<Laid> laid{{&root, "", 0, 0, 0, {}}};
    // The vector grows during the loop, so entries are reached by index; a reference or iterator
    // could dangle after push_back. With root holding folder a and member b, and a holding c, the
    // order is root, a, b, c: root gets first 1 and count 2, a gets first 3 and count 1.
    for (size_t i = 0; i < laid.size(); ++i) {
        const DpkNode* node = laid[i].node;
        if (!node->directory) continue;
        laid[i].first = static_cast<uint32_t>(laid.size());
        laid[i].count = static_cast<uint32_t>(node->children.size());
        if (!CheckUnique(*node, error)) return false;
        for (const DpkNode& child : node->children) {
            Laid e;
            e.node = &child;
            // ToSjis must run first, because CheckName5 reads the converted name.
            if (!ToSjis(child.name, &e.sjis, error) || (v5 && !CheckName5(e, error))) return false;
            laid.push_back(std::move(e));
        }
    }
    // The header holds the entry count in 16 bits, and the root takes one of the entries.
    if (laid.size() > 0xFFFF) {
        *error = "too many entries (" + std::to_string(laid.size()) + ", at most 65535)";
        return false;
    }
    // The directory.
    size_t n = laid.size();
    std::string nameBlock;
    std::vector<uint32_t> nameOffsets(n);
    for (size_t i = 0; i < n; ++i) {
        // The names "", "ab" and "c" get offsets 0, 1 and 4 in a block of 6 bytes.
        nameOffsets[i] = static_cast<uint32_t>(nameBlock.size());
        nameBlock += laid[i].sjis;
        nameBlock += '\0';
    }
    size_t headerBytes = v5 ? CArchive5::kHeaderBytes : CArchive6::kHeaderBytes;
    size_t entryBytes = v5 ? CArchive5::kEntryBytes : CArchive6::kEntryBytes;
    size_t directoryBytes = headerBytes + n * entryBytes + (v5 ? 0 : nameBlock.size());
    // The members, each on its own sectors.
    uint64_t sector = (directoryBytes + kDpkSectorBytes - 1) / kDpkSectorBytes;
    for (Laid& e : laid) {
        if (e.node->directory) continue;
        Pack(&e, options.compression);
        uint64_t bytes = e.packed.empty() ? e.node->data.size() : e.packed.size();
        if (bytes > 0xFFFFFFFFu || sector > 0xFFFFFFFFu) {
            *error = "member '" + e.node->name + "' does not fit the archive's 32-bit fields";
            return false;
        }
        e.first = static_cast<uint32_t>(sector);
        e.size = static_cast<uint32_t>(bytes);
        // Rounds up to whole sectors. An empty member takes none, so the next member gets the same
        // first sector.
        sector += (bytes + kDpkSectorBytes - 1) / kDpkSectorBytes;
    }
    out->assign(static_cast<size_t>(sector * kDpkSectorBytes), 0);
    // The LZSS bit follows the chosen option, even if no member became smaller by packing. A
    // scrambled version 6 archive with LZSS gets 0x603.
    uint32_t flags = (v5 ? 0x500u : 0x600u) | (options.scramble ? 1u : 0u) |
                     (!v5 && options.compression == DpkCompression::Lzss ? 2u : 0u);
    Put16(out, 0, flags);
    Put16(out, 2, static_cast<uint32_t>(n));
    if (!v5) Put32(out, 4, static_cast<uint32_t>(nameBlock.size()));
    for (size_t i = 0; i < n; ++i) {
        const Laid& e = laid[i];
        size_t at = headerBytes + i * entryBytes;
        if (v5) {
            std::memset(&(*out)[at], ' ', CArchive5::kNameBytes);
            std::memcpy(&(*out)[at], e.sjis.data(), e.sjis.size());
            // The root's empty name is all spaces, so its first byte turns from 0x20 into 0xA0.
            if (e.node->directory) (*out)[at] |= 0x80;
            at += CArchive5::kNameBytes;
        } else {
            // At most 65535 names of up to 256 bytes with their terminator keep offsets below
            // 2^24, leaving the top bit free for the directory mark.
            Put32(out, at, nameOffsets[i] | (e.node->directory ? 0x80000000u : 0));
            at += 4;
        }
        Put32(out, at, e.first);
        Put32(out, at + 4, e.size);
        Put32(out, at + 8, e.count);
        if (!e.node->directory) {
            const std::vector<uint8_t>& bytes = e.packed.empty() ? e.node->data : e.packed;
            // An empty member placed last has its first sector at the very end of out, where
            // indexing would be out of range.
            if (!bytes.empty())
                std::memcpy(&(*out)[static_cast<size_t>(e.first) * kDpkSectorBytes], bytes.data(), bytes.size());
        }
    }
    if (!v5) std::memcpy(&(*out)[headerBytes + n * entryBytes], nameBlock.data(), nameBlock.size());
    // Scrambling comes last because it changes the finished tables in place. The header, whose
    // lowest flag bit announces it, and the members' bytes stay as written.
    if (options.scramble) {
        uint8_t* table = &(*out)[headerBytes];
        if (v5) {
            ScrambleDpkTable(table, n * entryBytes, DpkTable::Entries5);
        } else {
            ScrambleDpkTable(table, n * entryBytes, DpkTable::Entries6);
            ScrambleDpkTable(table + n * entryBytes, nameBlock.size(), DpkTable::Names6);
        }
    }
    return true;
}
