// user-dirs.dirs is a shell fragment written by xdg-user-dirs-update: lines like
// XDG_DOCUMENTS_DIR="$HOME/Documents", where the value is either an absolute path or one
// relative to $HOME written with a leading "$HOME/". Nothing else is expanded.
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/file.h"

namespace platform {
namespace {

// Finds the running executable and the user's Documents folder, and creates that folder on
// request. GetDocumentsFolder gathers the environment and the text of user-dirs.dirs, then leaves
// the choice to FindDocumentsFolder, which reads nothing itself. Lookup failures come back as
// empty strings.
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs, with $HOME put in; empty when none.
std::string DocumentsFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream in(text);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        // The key must be the first thing after the indentation, so a line commented out with # is
        // passed over.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        size_t end = value.find_last_not_of(" \t\r");
        value = end == std::string::npos ? "" : value.substr(0, end + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Matches $HOME alone or before a slash; $HOMES/x stays as it is and then fails the
        // absolute path test. With home /home/u, "$HOME/Docs/" becomes /home/u/Docs.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            // Without a home, $HOME/Documents would turn into /Documents at the root.
            if (home.empty()) return "";
            value = home + value.substr(5);
        }
        // The file's own rule: only absolute paths count.
        return !value.empty() && value[0] == '/' ? StripTrailingSlashes(value) : "";
    }
    return "";
}

}  // namespace

std::string GetExecutablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "";
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold only part of it. The size doubles from 256 until there is room to spare, giving
        // up once 65536 bytes are filled.
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() >= (1u << 16)) return "";
        buffer.resize(buffer.size() * 2);
    }
}

std::string FindDocumentsFolder(const char* xdgDocumentsDir, const char* home, const char* userDirsText) {
    if (xdgDocumentsDir && xdgDocumentsDir[0] == '/') return StripTrailingSlashes(xdgDocumentsDir);
    // A relative HOME counts as none, which also rules out $HOME lines in the text.
    std::string homeText = home && home[0] == '/' ? StripTrailingSlashes(home) : "";
    if (userDirsText) {
        std::string found = DocumentsFromUserDirs(userDirsText, homeText);
        if (!found.empty()) return found;
    }
    return homeText.empty() ? "" : homeText + "/Documents";
}

bool MakeDocumentsFolder(const std::string& path, std::string* reason) {
    if (CreateDirectories(path)) return true;
    struct stat st;
    // CreateDirectories reports only success or failure, so a fresh stat supplies the reason; if
    // the path can be examined, something other than a usable folder is there.
    std::string why = ::stat(path.c_str(), &st) != 0 ? std::strerror(errno) : "not a folder";
    if (reason) *reason = why;
    return false;
}

std::string GetDocumentsFolder() {
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of .config under HOME; with neither, config
    // stays empty and no file is read.
    std::string config = configHome && configHome[0] == '/' ? configHome : (home ? std::string(home) + "/.config" : "");
    std::vector<uint8_t> bytes;
    std::string text;
    bool haveFile = !config.empty() && ReadFileBytes(config + "/user-dirs.dirs", &bytes);
    if (haveFile) text.assign(bytes.begin(), bytes.end());
    return FindDocumentsFolder(std::getenv("XDG_DOCUMENTS_DIR"), home, haveFile ? text.c_str() : nullptr);
}

}  // namespace platform
