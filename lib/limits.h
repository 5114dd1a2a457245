// The largest whole input of each kind that the game and velm-tool read into memory: far
// above any real file of the kind, so that a damaged or hostile one (a small archive whose
// member unpacks to gigabytes) is refused before any of it is read.
#pragma once

#include <cstdint>

struct IArchive;

constexpr uint64_t kMaxPictureFileBytes = uint64_t(256) << 20;
constexpr uint64_t kMaxTextFileBytes = uint64_t(64) << 20;  // scripts, judge tables, XML

// The unpacked size of the member when it is larger than maxBytes, else 0 (also when the
// member is missing). Nothing of the member is read.
uint64_t ArchiveMemberSizeOver(IArchive* archive, const char16_t* path, uint64_t maxBytes);
