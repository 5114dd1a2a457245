// Save slots: one file per slot in the "save" folder of the settings folder, slots 1 to 99,
// 91 to 99 doubling as the quick-save history (newest in 91). A slot file is a header
// (comment, local time of saving, resume page, a 140 x 105 thumbnail), the five scene
// blocks, the backlog texts and the variable snapshot. Files are only ever replaced whole
// and atomically; every reader checks the whole file before anything of it is used. The
// save and load dialog and the message window's quick buttons use these operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/state/game_state.h"

struct IArchive;
namespace DxDraw {
class DxSurface;
}
namespace TextScript {
class ScriptStateGroup;
}

// The slot file's layout (all integers little-endian).
constexpr size_t kSlotHeadSize = 56;             // up to the resume page
constexpr size_t kSlotCommentOffset = 4;
constexpr size_t kSlotCommentBytes = 36;         // Shift-JIS, NUL-terminated, rest zero
constexpr size_t kSlotCommentMaxBytes = 32;      // what a comment may hold
constexpr size_t kSlotTimeOffset = 40;
constexpr size_t kSlotResumePageOffset = 56;
constexpr size_t kSlotThumbnailOffset = 60;
constexpr size_t kSlotThumbnailAreaSize = 65576;  // 40-byte header, 65536 for pixels
constexpr size_t kSlotHeaderSize = 65636;        // the blocks follow
constexpr size_t kSlotFirstNameOffset = 65797;   // header, five blocks, the empty backlog
constexpr int32_t kThumbnailWidth = 140;
constexpr int32_t kThumbnailHeight = 105;
constexpr int kSlotCount = 99;
constexpr int kQuickSaveFirstSlot = 91;
constexpr int kQuickSaveLastSlot = 99;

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
    SceneStateBlock blocks[5] = {};  // SceneGrp, SceneChl, SceneBgm, SceneSe1, SceneSe2
    std::vector<std::string> backlog;                          // Shift-JIS texts
    std::vector<std::pair<std::string, int32_t>> variables;    // Shift-JIS names, values
};

// What the writer takes from the running game, set by the runtime while a scene exists.
struct SaveSlotSources {
    IArchive* scriptArchive = nullptr;          // where "thumb/" pictures are looked for
    DxDraw::DxSurface* background = nullptr;    // BackgroundSprite's surface
    // The game's picture loader (archive, base name, quiet); may throw an error record.
    // Null: "thumb/" pictures are loaded as BMP or PNG members by the surface loader.
    DxDraw::DxSurface* (*loadImage)(IArchive* archive, const char16_t* name, int quiet) = nullptr;
};
SaveSlotSources& SaveSources();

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
// Reads and parses a slot file; false when it does not open, is too large or is damaged.
bool ReadSlotFile(const std::u16string& path, SlotFileContents* out, std::string* error);
// The thumbnail area for a 32-bit surface scaled to 140 x 105 (all zero without a source).
std::vector<uint8_t> MakeThumbnailArea(DxDraw::DxSurface* source);

// "%s/save/save%02d.dat" under the settings folder; "%s/save/quick.dat".
std::u16string GetSaveSlotPath(int slot);
std::u16string GetQuickSavePath();
// 1 when the slot's file exists, else 0.
int SaveSlotExists(int slot);
// Deletes the slot's file; 1 when it is gone afterwards.
int DeleteSaveSlot(int slot);
// Replaces the comment of an intact slot (Shift-JIS, cut to 32 bytes at a character
// boundary), the file replaced atomically; 0 when the slot is missing, damaged or cannot
// be written (it is then left as it was).
int RewriteSlotComment(int slot, const std::string& comment);
// The comment and time of an intact slot; 0 when it is missing or damaged.
int ReadSlotHeader(int slot, SaveSlotHead* head);
// The 65576 bytes of the thumbnail of an intact slot (header and pixels); 0 otherwise.
int ReadSlotThumbnail(int slot, std::vector<uint8_t>* area);

// Writes a complete slot file from the game's state (comment in UTF-16, cut to 32 bytes
// of Shift-JIS), replacing path atomically. 1, or 0 with the old file as it was and a
// reason in error (may be null).
int WriteSaveFile(const std::u16string& path, const std::u16string& comment, std::string* error = nullptr);
int SaveToSlot(int slot, const std::u16string& comment, std::string* error = nullptr);
// Writes "quick.dat", then moves slots 98..91 one up by renames (99 is dropped) and
// "quick.dat" to 91. 1, or 0 with every older save kept: a failed step undoes the
// moves before it. A rotation broken off by a crash is mended by the next quick save.
int QuickSave(std::string* error = nullptr);
// The newest quick save as a zero-based slot index (slot - 1), or -1.
int FindQuickSaveSlot();

// Restores the game from an intact slot: scene blocks, backlog, live variables and their
// snapshot, and ResumePage (-1, the first node, for a slot saved before the first page
// break). 1; or 0 with nothing of the game changed except ResumePage, which becomes -1,
// and a message for the player in message (may be null). With script, a slot whose
// resume page is no page of it to start after is refused as a damaged one.
int LoadSaveSlot(int slot, std::u16string* message = nullptr, const TextScript::ScriptStateGroup* script = nullptr);

// One line per slot 1..count: ">" before the current index's line, else a blank; an
// intact slot "%c%02d %04d/%02d/%02d %02d:%02d:%02d %-30hs ", a missing one dashes, a
// damaged one marked unreadable. Appended to lines (the list box's index is slot - 1).
void FillSlotList(int count, int current, std::vector<std::u16string>* lines);
