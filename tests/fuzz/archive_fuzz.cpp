// DPK archives from arbitrary bytes: open with both version classes (and by the header when it
// names one), list, read every member whole, map it and open it as an inner archive.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/archive.h"

namespace {

void Exercise(IArchive* archive) {
    if (!archive) return;
    for (const ArchiveFileInfo& info : archive->GetFileList()) {
        uint64_t size = 0;
        std::free(ReadArchiveMember(archive, info.path, nullptr, 0, &size));
        uint64_t length = 0;
        std::free(ReadArchiveText(archive, info.path, nullptr, 0, &length));
        if (IMappingFile* mapping = archive->OpenMapping(info.path)) {
            mapping->Map(0, 0);
            mapping->Release();
        }
        if (IArchive* inner = archive->OpenArchive(info.path)) {
            inner->GetFileList();
            inner->Release();
        }
    }
    archive->Exists(u"BGM/B01.OGG");
    archive->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The archives read from a path, so the bytes live in a memory file reached by one.
    static int fd = memfd_create("archive_fuzz", MFD_CLOEXEC);
    static std::u16string path = [] {
        std::string p = "/proc/self/fd/" + std::to_string(fd);
        return std::u16string(p.begin(), p.end());
    }();
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    Exercise(CArchive5::Create(path.c_str()));
    Exercise(CArchive6::Create(path.c_str()));
    // Other versions would raise the assertion, which is the intended outcome there.
    if (size >= 2 && (data[1] == 5 || data[1] == 6)) Exercise(OpenArchiveFile(path.c_str()));
    return 0;
}
