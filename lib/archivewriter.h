// Writes DPK archives of versions 5 and 6 from a tree of members, for velm-tool, the tests
// and the benchmarks. The layout is the one the readers expect: each directory's children are
// consecutive entries (breadth first), members start on 2048-byte sectors, names are
// Shift-JIS, and a member is stored packed only when that is smaller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class DpkCompression { None, Zlib, Lzss };

struct DpkWriteOptions {
    int version = 6;
    DpkCompression compression = DpkCompression::Zlib;
    bool scramble = false;
};

// A folder or a member. Names are UTF-8 without separators; children are written in the
// order given. storeAsIs keeps a member unpacked whatever the options say.
struct DpkNode {
    std::string name;
    bool directory = false;
    bool storeAsIs = false;
    std::vector<uint8_t> data;
    std::vector<DpkNode> children;
};

// Adds a member at a "/"-separated path below root, making the folders on the way.
DpkNode& AddDpkMember(DpkNode* root, const std::string& path, std::vector<uint8_t> data);

// Reads a folder tree into root (children sorted by name; members that are compressed
// already, archives, Ogg Vorbis, PNG and JPEG by extension or first bytes, are stored as
// they are). Only regular files and folders are taken: FIFOs, devices, sockets, dangling
// links and links to folders (which could loop) are left out, and their paths added to
// skipped (when given). False with a message when a file or folder cannot be read or a file is
// larger than a member can be (4 GiB).
bool ReadDpkFolder(const std::string& folder, DpkNode* root, std::string* error,
                   std::vector<std::string>* skipped = nullptr);

// The archive's bytes; false with a message when the tree cannot be written with these
// options (a version-5 name over 20 bytes, with a space or beginning with a byte of 0x80 or
// more; a name without a Shift-JIS form; two names of a folder that differ only in case; LZSS with version 5; too many
// entries or too large).
bool WriteDpkArchive(const DpkNode& root, const DpkWriteOptions& options, std::vector<uint8_t>* out,
                     std::string* error);
