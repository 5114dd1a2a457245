// Folder listing over opendir/readdir and canonical paths over realpath.
#include "platform/dirlist.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace platform {

// Builds the listing in a local vector and moves it to out only once sorted, so a folder that does
// not open leaves out unchanged; CanonicalPath leaves path resolution to realpath.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* out) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    std::vector<FolderEntry> entries;
    std::string base = path.empty() || path.back() == '/' ? path : path + "/";
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st, own;
        // stat follows a link and lstat does not, so a link to a folder sets both directory and
        // link, while a dangling link is listed with only link set.
        bool found = ::stat((base + name).c_str(), &st) == 0;
        bool link = ::lstat((base + name).c_str(), &own) == 0 && S_ISLNK(own.st_mode);
        entries.push_back({name, found && S_ISDIR(st.st_mode), found && S_ISREG(st.st_mode), link});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    *out = std::move(entries);
    return true;
}

std::string CanonicalPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result, hence the free after copying.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return "";
    std::string result = resolved;
    std::free(resolved);
    return result;
}

}  // namespace platform
