// The system data "save00.dat" in the settings folder: what the player has achieved across
// all saves (the last slot saved to, the hero's names, the pages read, the unlocked replay
// scenes, the pictures seen). The script run reads it when it starts and writes it on every
// way out; the file is only ever replaced whole and atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// "save00.dat": the 2308-byte record, then the two name lists.
constexpr size_t kSystemDataRecordSize = 2308;
constexpr size_t kListNameMaxBytes = 31;  // scene flag and seen picture names in Shift-JIS

// What the file holds, parsed and checked.
struct SystemDataContents {
    int32_t lastSaveSlot = -1;
    std::u16string heroFamilyName;
    std::u16string heroGivenName;
    uint8_t pageReadSet[2048] = {};
    std::vector<std::u16string> sceneFlags;
    std::vector<std::u16string> seenCgs;
};

// The file of the settings folder (UTF-16 path).
std::u16string GetSystemDataPath();

// The file's bytes for the game's record.
std::vector<uint8_t> BuildSystemData();
// Checks and parses a file image; false with a reason in error (may be null) when a size,
// a terminator, a name length or the slot number is out of the format.
bool ParseSystemData(const uint8_t* data, size_t size, SystemDataContents* out, std::string* error);

enum class SystemDataRead {
    Read,      // the file was read into the record
    Created,   // there was none: it was written from the record
    SetAside,  // it was damaged or unreadable: renamed aside, written anew from the record
    Kept,      // it could not be read nor set aside: left alone, and not overwritten this run
    Unsaved,   // the last write failed: what it could not write was taken instead of the file
};
// Reads "save00.dat" into the game's record (the lists are appended to, not emptied), or
// creates it when it is missing. A damaged file is renamed to "save00.dat.damaged" (or
// ".damaged.N" when that name is taken) and play goes on with the record as it is. After a
// failed write, the record that write held is read instead, the file being older.
SystemDataRead ReadSystemData();
// Replaces "save00.dat" atomically with the record; false (the old file kept whole) when it
// cannot be written, or when the file is being protected after a failed read. The first
// failure after a success shows the player a box ("システムデータを保存できませんでした。"
// and the reason); the image is kept for the next read (UnsavedSystemData), and the next
// write tries again.
bool WriteSystemData();

// True when SeenCgList holds the name, compared ignoring case.
bool IsCgSeen(const char16_t* name);
// Empties SceneFlagNames (room for 256 names kept).
void ClearSceneFlags();
