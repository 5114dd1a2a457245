// Save slots: files reach the disk only through the atomic replace, and the quick-save
// history moves only by renames, so a slot is at every moment either its old file or its
// new one, never a part of either.
#include "game/data/save_slots.h"

#include <cstdio>
#include <string>

#include "app/options.h"
#include "game/data/refuse.h"
#include "game/data/save_capture.h"
#include "lib/misc.h"
#include "platform/atomicfile.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/text.h"
#include "script/script_group.h"

namespace {

// Far beyond anything the game writes; a larger file is not a save.
constexpr int64_t kMaxSlotFileBytes = 16 << 20;

std::string Utf8(const std::u16string& path) { return PathToUtf8(path.c_str()); }

bool Rename(int fromSlot, int toSlot) {
    return std::rename(Utf8(GetSaveSlotPath(fromSlot)).c_str(), Utf8(GetSaveSlotPath(toSlot)).c_str()) == 0;
}

// Where the oldest quick save waits while the history moves; deleted once 91 is in place.
std::u16string QuickDropPath() { return SettingsFolder + u"/save/quick.old"; }

// A rotation broken off by a crash may have left the oldest save aside: it goes back to 99
// when that place is free (only a move from 98 fills it), else it was meant to go.
void MendQuickRotation() {
    std::string drop = Utf8(QuickDropPath());
    if (!platform::FileExists(drop)) return;
    std::string last = Utf8(GetSaveSlotPath(kQuickSaveLastSlot));
    if (platform::FileExists(last)) {
        std::remove(drop.c_str());
    } else {
        std::rename(drop.c_str(), last.c_str());
    }
}

bool SlotInRange(int slot) { return slot >= 1 && slot <= kSlotCount; }

}  // namespace

bool ReadSlotFile(const std::u16string& path, SlotFileContents* out, std::string* error) {
    platform::File file;
    if (!file.Open(Utf8(path), platform::File::Mode::Read)) return Refuse(error, "the file does not open");
    int64_t size = file.Size();
    if (size < 0 || size > kMaxSlotFileBytes) return Refuse(error, "the file is not of a save's size");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.ReadAt(bytes.data(), bytes.size(), 0) != size) return Refuse(error, "the file cannot be read");
    return ParseSlotFile(bytes.data(), bytes.size(), out, error);
}

std::u16string GetSaveSlotPath(int slot) {
    return platform::FormatString(u"%s/save/save%02d.dat", SettingsFolder.c_str(), slot);
}

std::u16string GetQuickSavePath() { return SettingsFolder + u"/save/quick.dat"; }

int SaveSlotExists(int slot) { return platform::FileExists(Utf8(GetSaveSlotPath(slot))) ? 1 : 0; }

int DeleteSaveSlot(int slot) {
    std::string path = Utf8(GetSaveSlotPath(slot));
    std::remove(path.c_str());
    return platform::FileExists(path) ? 0 : 1;
}

int RewriteSlotComment(int slot, const std::string& comment) {
    SlotFileContents c;
    if (!ReadSlotFile(GetSaveSlotPath(slot), &c, nullptr)) return 0;
    c.comment = CutSjis(comment.substr(0, comment.find('\0')), kSlotCommentMaxBytes);
    std::string error;
    if (platform::ReplaceFileAtomically(Utf8(GetSaveSlotPath(slot)), BuildSlotFile(c), &error)) return 1;
    DebugPrint(u"save: %hs\n", error.c_str());
    return 0;
}

int ReadSlotHeader(int slot, SaveSlotHead* head) {
    SlotFileContents c;
    if (!ReadSlotFile(GetSaveSlotPath(slot), &c, nullptr)) return 0;
    head->comment = c.comment;
    head->time = c.time;
    return 1;
}

int ReadSlotThumbnail(int slot, std::vector<uint8_t>* area) {
    SlotFileContents c;
    if (!ReadSlotFile(GetSaveSlotPath(slot), &c, nullptr)) return 0;
    *area = std::move(c.thumbnail);
    return 1;
}

int WriteSaveFile(const std::u16string& path, const std::u16string& comment, std::string* error) {
    std::string why;
    if (platform::ReplaceFileAtomically(Utf8(path), BuildSlotFile(CaptureSlotContents(comment)), &why)) return 1;
    DebugPrint(u"save: %hs\n", why.c_str());
    if (error) *error = why;
    return 0;
}

int SaveToSlot(int slot, const std::u16string& comment, std::string* error) {
    if (!SlotInRange(slot)) {
        if (error) *error = "no such slot";
        return 0;
    }
    return WriteSaveFile(GetSaveSlotPath(slot), comment, error);
}

int QuickSave(std::string* error) {
    MendQuickRotation();
    const std::u16string quick = GetQuickSavePath();
    if (!WriteSaveFile(quick, u"", error)) return 0;

    // Every move is remembered so that a failed step can put the history back.
    const std::string drop = Utf8(QuickDropPath());
    const std::string last = Utf8(GetSaveSlotPath(kQuickSaveLastSlot));
    bool dropped = false;
    std::vector<int> moved;
    auto undo = [&](const char* why) {
        for (auto n = moved.rbegin(); n != moved.rend(); ++n) Rename(*n + 1, *n);
        if (dropped) std::rename(drop.c_str(), last.c_str());
        if (error) *error = why;
        DebugPrint(u"quick save: %hs\n", why);
        return 0;
    };
    if (platform::FileExists(last)) {
        if (std::rename(last.c_str(), drop.c_str()) != 0) return undo("the oldest quick save cannot be moved aside");
        dropped = true;
    }
    for (int n = kQuickSaveLastSlot - 1; n >= kQuickSaveFirstSlot; --n) {
        if (!SaveSlotExists(n)) continue;
        if (!Rename(n, n + 1)) return undo("a quick save cannot be moved up");
        moved.push_back(n);
    }
    if (std::rename(Utf8(quick).c_str(), Utf8(GetSaveSlotPath(kQuickSaveFirstSlot)).c_str()) != 0) {
        return undo("the new quick save cannot be put in place");
    }
    if (dropped) std::remove(drop.c_str());
    return 1;
}

int FindQuickSaveSlot() {
    for (int slot = kQuickSaveFirstSlot; slot <= kQuickSaveLastSlot; ++slot) {
        if (SaveSlotExists(slot)) return slot - 1;
    }
    return -1;
}

namespace {

// The page a run starts after for a slot's resume page: a slot saved before the first page
// break (page 0) starts from the first node. False when the script has no such page.
bool FindStartPage(const TextScript::ScriptStateGroup* script, int32_t resumePage, int* start) {
    *start = resumePage <= 0 ? -1 : resumePage;
    return !script || *start == -1 || script->FindResumePage(*start);
}

}  // namespace

int LoadSaveSlot(int slot, std::u16string* message, const TextScript::ScriptStateGroup* script) {
    Game().Modes.ResumePage = -1;
    SlotFileContents c;
    std::string why;
    int start = -1;
    bool intact = SlotInRange(slot) && ReadSlotFile(GetSaveSlotPath(slot), &c, &why);
    if (intact && !FindStartPage(script, c.resumePage, &start)) {
        why = "its resume page " + std::to_string(c.resumePage) + " is not a page of the script";
        intact = false;
    }
    if (!intact) {
        bool missing = !SlotInRange(slot) || !SaveSlotExists(slot);
        if (!missing) DebugPrint(u"load: slot %d: %hs\n", slot, why.c_str());
        if (message) {
            *message = platform::FormatString(
                missing ? u"%d番のデータがありません。" : u"%d番のデータは壊れているため、ロードできません。", slot);
        }
        return 0;
    }
    RestoreSlotContents(c, start);
    return 1;
}

void FillSlotList(int count, int current, std::vector<std::u16string>* lines) {
    for (int i = 1; i <= count; ++i) {
        char16_t mark = i - 1 == current ? u'>' : u' ';
        SaveSlotHead head;
        if (!SaveSlotExists(i)) {
            lines->push_back(
                platform::FormatString(u"%c%02d ----/--/-- --:--:-- --------------------------------", mark, i));
        } else if (!ReadSlotHeader(i, &head)) {
            lines->push_back(platform::FormatString(u"%c%02d ****/**/** **:**:** 読み込めないデータです", mark, i));
        } else {
            const SlotTime& t = head.time;
            lines->push_back(platform::FormatString(u"%c%02d %04d/%02d/%02d %02d:%02d:%02d %-30hs ", mark, i, t.wYear,
                                                    t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                                    head.comment.c_str()));
        }
    }
}
