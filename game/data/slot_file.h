// The save slot file's format: a header (comment, local time of saving, resume page, a
// 140 x 105 thumbnail), the five scene blocks, the backlog texts and the variable snapshot.
// An image is built and checked whole in memory; the slot operations (save_slots.h) read
// and write the files, the capture (save_capture.h) fills the contents from the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/state/game_state.h"

namespace DxDraw {
class DxSurface;
}

// The slot file's layout (all integers little-endian).
constexpr size_t kSlotHeadSize = 56;  // up to the resume page
constexpr size_t kSlotCommentOffset = 4;
constexpr size_t kSlotCommentBytes = 36;     // Shift-JIS, NUL-terminated, rest zero
constexpr size_t kSlotCommentMaxBytes = 32;  // what a comment may hold
constexpr size_t kSlotTimeOffset = 40;
constexpr size_t kSlotResumePageOffset = 56;
constexpr size_t kSlotThumbnailOffset = 60;
constexpr size_t kSlotThumbnailAreaSize = 65576;  // 40-byte header, 65536 for pixels
constexpr size_t kSlotHeaderSize = 65636;         // the blocks follow
constexpr size_t kSlotFirstNameOffset = 65797;    // header, five blocks, the empty backlog
constexpr int32_t kThumbnailWidth = 140;
constexpr int32_t kThumbnailHeight = 105;

// A Win32 SYSTEMTIME as the file stores it: local time.
struct SlotTime {
    uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

// The first 56 bytes: what the slot list shows.
struct SaveSlotHead {
    std::string comment;  // Shift-JIS, at most 35 bytes
    SlotTime time{};
};

// Everything a slot file holds, as bytes and numbers.
struct SlotFileContents {
    std::string comment;  // Shift-JIS
    SlotTime time{};
    int32_t resumePage = -1;
    std::vector<uint8_t> thumbnail = std::vector<uint8_t>(kSlotThumbnailAreaSize, 0);
    SceneStateBlock blocks[kSceneBlockCount] = {};           // by SceneBlockIndex
    std::vector<std::string> backlog;                        // Shift-JIS texts
    std::vector<std::pair<std::string, int32_t>> variables;  // Shift-JIS names, values
};

// The local time now.
SlotTime LocalSlotTime();

// A whole slot file image. The comment is kept to its field (35 bytes, cut plainly: the
// writers have already cut the player's text to 32 bytes at a character boundary); a block
// name without a terminator gets one in its last byte.
std::vector<uint8_t> BuildSlotFile(const SlotFileContents& contents);
// Checks and parses a slot file image: sizes, the fixed fields, the time, the thumbnail
// header, block kinds and terminators, every string's terminator and bound, and the end.
// False with a reason in error (may be null).
bool ParseSlotFile(const uint8_t* data, size_t size, SlotFileContents* out, std::string* error);
// The thumbnail area for a surface scaled to 140 x 105 (a 16-bit one widened first); all
// zero without a source.
std::vector<uint8_t> MakeThumbnailArea(DxDraw::DxSurface* source);
