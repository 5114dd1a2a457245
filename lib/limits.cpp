// The input limits (see limits.h).
#include "lib/limits.h"

#include "lib/archive.h"

uint64_t ArchiveMemberSizeOver(IArchive* archive, const char16_t* path, uint64_t maxBytes) {
    ICompressedFile* member = archive ? archive->OpenCompressed(path) : nullptr;
    if (!member) return 0;
    const uint64_t size = member->GetSize();
    member->Release();
    return size > maxBytes ? size : 0;
}
