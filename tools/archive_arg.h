// How velm-tool's commands name an archive: a .dpk file, a folder (a folder archive), or
// OUTER.dpk:inner/path.dpk for an archive inside an archive.
#pragma once

#include <string>

#include "lib/archive.h"

namespace tool {

// The archive, or empty with a message in error (missing, damaged, not a DPK archive of
// version 5 or 6: refused with a message, never the engine's assertion).
ComPtr<IArchive> OpenArchiveArg(const std::string& arg, std::string* error);

}  // namespace tool
