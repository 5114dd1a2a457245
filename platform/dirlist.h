// Folders: listing a folder's entries and making a path absolute, for the folder archives
// that stand in for DPK archives during development. Paths are UTF-8 with "/".
#pragma once

#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
    std::string name;      // without the folder
    bool directory;        // after following a symbolic link
    bool regular = false;  // a regular file, after following a symbolic link
    bool link = false;     // the entry itself is a symbolic link
};

// The entries of a folder except "." and "..", sorted by name (byte order); false when it
// does not open.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* out);

// The absolute, canonical form of an existing path (symbolic links resolved); empty when
// the path does not exist.
std::string CanonicalPath(const std::string& path);

}  // namespace platform
