// "save00.dat": built whole in memory and replaced atomically; read whole and checked
// before any of it reaches the game's record.
#include "game/data/system_data.h"

#include <cstdio>
#include <cstring>

#include "app/options.h"
#include "app/winapp.h"
#include "game/data/refuse.h"
#include "game/state/game_state.h"
#include "lib/misc.h"
#include "platform/atomicfile.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "script/script_text.h"

namespace {

constexpr size_t kLastSlotOffset = 0;
constexpr size_t kFamilyNameOffset = 4;
constexpr size_t kGivenNameOffset = 132;
constexpr size_t kPageReadOffset = 260;
// Far beyond what the lists can hold in a real game; a larger file is not ours.
constexpr int64_t kMaxSystemDataBytes = 4 << 20;
constexpr size_t kSceneFlagsReserve = 256;

void PutName(uint8_t* field, const std::u16string& name) {
    std::u16string fitted = FitHeroName(name);
    for (size_t i = 0; i < fitted.size(); ++i) platform::PutLe16(field + 2 * i, fitted[i]);
}

// Appends each name, cut to the list limit, with its zero, then the list's closing zero.
void PutList(std::vector<uint8_t>* out, const std::vector<std::u16string>& names) {
    for (const std::u16string& name : names) {
        std::string sjis = ToSjisCut(name, kListNameMaxBytes);
        if (sjis.empty()) continue;  // an empty name would end the list
        out->insert(out->end(), sjis.begin(), sjis.end());
        out->push_back(0);
    }
    out->push_back(0);
}

// A name of 64 units that must hold its terminator.
bool GetName(const uint8_t* field, std::u16string* out) {
    out->clear();
    for (size_t i = 0; i < kHeroNameUnits; ++i) {
        char16_t c = platform::GetLe16(field + 2 * i);
        if (c == 0) return true;
        out->push_back(c);
    }
    return false;
}

// One list from *pos: names of 1 to 31 bytes, each with its zero, then a zero.
bool GetList(const uint8_t* data, size_t size, size_t* pos, std::vector<std::u16string>* out) {
    for (;;) {
        if (*pos >= size) return false;
        const uint8_t* start = data + *pos;
        const void* end = std::memchr(start, 0, size - *pos);
        if (!end) return false;
        size_t length = static_cast<const uint8_t*>(end) - start;
        *pos += length + 1;
        if (length == 0) return true;
        if (length > kListNameMaxBytes) return false;
        out->push_back(platform::SjisToUtf16(reinterpret_cast<const char*>(start), length));
    }
}

void Apply(SystemDataContents& read) {
    GameState& g = Game();
    g.SystemData.LastSaveSlot = read.lastSaveSlot;
    g.SystemData.HeroFamilyName = read.heroFamilyName;
    g.SystemData.HeroGivenName = read.heroGivenName;
    std::memcpy(g.SystemData.PageReadSet, read.pageReadSet, sizeof(g.SystemData.PageReadSet));
    for (auto& name : read.sceneFlags) g.SystemData.SceneFlagNames.push_back(std::move(name));
    for (auto& name : read.seenCgs) g.SystemData.SeenCgList.push_back(std::move(name));
}

// Reads the whole file when it is of a size the format allows; false otherwise.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return false;
    int64_t size = file.Size();
    if (size < 0 || size > kMaxSystemDataBytes) return false;
    out->resize(static_cast<size_t>(size));
    return file.ReadAt(out->data(), out->size(), 0) == size;
}

// Renames the file to the first free "save00.dat.damaged[.N]"; false when that fails.
bool SetAside(const std::string& path) {
    for (int n = 1; n <= 99; ++n) {
        std::string target = path + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
        if (platform::FileExists(target) || platform::DirectoryExists(target)) continue;
        return std::rename(path.c_str(), target.c_str()) == 0;
    }
    return false;
}

}  // namespace

std::u16string GetSystemDataPath() { return SettingsFolder + u"/save00.dat"; }

std::vector<uint8_t> BuildSystemData() {
    const GameState& g = Game();
    std::vector<uint8_t> out(kSystemDataRecordSize, 0);
    platform::PutLe32(out.data() + kLastSlotOffset, static_cast<uint32_t>(g.SystemData.LastSaveSlot));
    PutName(out.data() + kFamilyNameOffset, g.SystemData.HeroFamilyName);
    PutName(out.data() + kGivenNameOffset, g.SystemData.HeroGivenName);
    std::memcpy(out.data() + kPageReadOffset, g.SystemData.PageReadSet, sizeof(g.SystemData.PageReadSet));
    PutList(&out, g.SystemData.SceneFlagNames);
    PutList(&out, g.SystemData.SeenCgList);
    return out;
}

bool ParseSystemData(const uint8_t* data, size_t size, SystemDataContents* out, std::string* error) {
    if (size < kSystemDataRecordSize + 2) return Refuse(error, "shorter than the record and its two lists");
    SystemDataContents read;
    read.lastSaveSlot = static_cast<int32_t>(platform::GetLe32(data + kLastSlotOffset));
    if (read.lastSaveSlot < -1 || read.lastSaveSlot > 98) return Refuse(error, "the last slot is out of range");
    if (!GetName(data + kFamilyNameOffset, &read.heroFamilyName) ||
        !GetName(data + kGivenNameOffset, &read.heroGivenName)) {
        return Refuse(error, "a hero name has no terminator");
    }
    std::memcpy(read.pageReadSet, data + kPageReadOffset, sizeof(read.pageReadSet));
    size_t pos = kSystemDataRecordSize;
    if (!GetList(data, size, &pos, &read.sceneFlags) || !GetList(data, size, &pos, &read.seenCgs)) {
        return Refuse(error, "a name list is cut off or holds a name that is too long");
    }
    if (pos != size) return Refuse(error, "bytes follow the lists");
    *out = std::move(read);
    return true;
}

SystemDataRead ReadSystemData() {
    // The file is older than what a failed write held: nothing of that is lost before a
    // later write succeeds.
    SystemDataContents read;
    const std::vector<uint8_t>& unsaved = Game().SystemData.UnsavedSystemData;
    if (!unsaved.empty() && ParseSystemData(unsaved.data(), unsaved.size(), &read, nullptr)) {
        Apply(read);
        return SystemDataRead::Unsaved;
    }
    Game().SystemData.SystemDataProtected = false;
    const std::string path = PathToUtf8(GetSystemDataPath().c_str());
    if (!platform::FileExists(path)) {
        WriteSystemData();
        return SystemDataRead::Created;
    }
    std::vector<uint8_t> bytes;
    std::string why = "it cannot be read";
    if (ReadFile(path, &bytes) && ParseSystemData(bytes.data(), bytes.size(), &read, &why)) {
        Apply(read);
        return SystemDataRead::Read;
    }
    DebugPrint(u"save00.dat: %hs\n", why.c_str());
    if (!SetAside(path)) {
        DebugPrint(u"save00.dat: cannot be set aside; it is left alone\n");
        Game().SystemData.SystemDataProtected = true;
        return SystemDataRead::Kept;
    }
    WriteSystemData();
    return SystemDataRead::SetAside;
}

bool WriteSystemData() {
    if (Game().SystemData.SystemDataProtected) return false;
    std::string error;
    std::vector<uint8_t> image = BuildSystemData();
    GameState& g = Game();
    if (platform::ReplaceFileAtomically(PathToUtf8(GetSystemDataPath().c_str()), image, &error)) {
        g.SystemData.UnsavedSystemData.clear();
        g.SystemData.SystemDataFailureTold = false;
        return true;
    }
    DebugPrint(u"save00.dat: %hs\n", error.c_str());
    g.SystemData.UnsavedSystemData = std::move(image);
    // Once: a disk that stays full would otherwise ask at every end of a run.
    if (!g.SystemData.SystemDataFailureTold) {
        g.SystemData.SystemDataFailureTold = true;
        platform::ShowMessageBox(MainApp, u"エラー",
                                 u"システムデータを保存できませんでした。\n" + platform::Utf8ToUtf16(error),
                                 platform::MB_OK | platform::MB_ICONWARNING);
    }
    return false;
}

bool IsCgSeen(const char16_t* name) {
    for (const std::u16string& seen : Game().SystemData.SeenCgList) {
        if (EqualsIgnoreCase(seen.c_str(), name)) return true;
    }
    return false;
}

void ClearSceneFlags() {
    std::vector<std::u16string>& flags = Game().SystemData.SceneFlagNames;
    flags.clear();
    flags.reserve(kSceneFlagsReserve);
}
