// Save slots: one file per slot in the "save" folder of the settings folder, slots 1 to 99,
// 91 to 99 doubling as the quick-save history (newest in 91). Files are only ever replaced
// whole and atomically; every reader checks the whole file (slot_file.h) before anything
// of it is used. The save and load dialog and the message window's quick buttons use
// these operations.
#pragma once

#include <string>
#include <vector>

#include "game/data/slot_file.h"

namespace TextScript {
class ScriptStateGroup;
}

constexpr int kSlotCount = 99;
constexpr int kQuickSaveFirstSlot = 91;
constexpr int kQuickSaveLastSlot = 99;

// Reads and parses a slot file; false when it does not open, is too large or is damaged.
bool ReadSlotFile(const std::u16string& path, SlotFileContents* out, std::string* error);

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
