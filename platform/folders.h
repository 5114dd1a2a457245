// Where the program and the player's files live: the running executable's path and the
// user's Documents folder. Paths are UTF-8 with "/" separators.
#pragma once

#include <string>

namespace platform {

// The absolute path of the running executable (from /proc/self/exe); empty on failure.
std::string GetExecutablePath();

// The user's Documents folder, without a trailing "/": $XDG_DOCUMENTS_DIR when set,
// else the XDG_DOCUMENTS_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config), else $HOME/Documents. Empty when there is no home folder to start from.
// The folder is only named here, not created.
std::string GetDocumentsFolder();

// Makes the Documents folder when it is missing, as the system does when it is asked for
// it; true when path then is a folder. Otherwise *reason (when given) says why not: a file
// of that name, a link loop, a folder above that cannot be made.
bool MakeDocumentsFolder(const std::string& path, std::string* reason);

// The same lookup over explicit inputs, for tests: the three environment values (null
// when unset) and the text of user-dirs.dirs (null when there is none).
std::string FindDocumentsFolder(const char* xdgDocumentsDir, const char* home, const char* userDirsText);

}  // namespace platform
