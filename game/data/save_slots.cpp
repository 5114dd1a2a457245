// Save slots: the file image is built and checked in memory; files reach the disk only
// through the atomic replace, and the quick-save history moves only by renames, so a slot
// is at every moment either its old file or its new one, never a part of either.
#include "game/data/save_slots.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "app/options.h"
#include "dxdraw/surface.h"
#include "game/data/system_data.h"
#include "lib/archive.h"
#include "lib/misc.h"
#include "platform/atomicfile.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/text.h"
#include "script/script_group.h"
#include "script/script_run.h"
#include "script/variables.h"

namespace {

constexpr size_t kThumbnailPixelsOffset = kSlotThumbnailOffset + 40;
constexpr size_t kBlockSize = sizeof(SceneStateBlock);
// What the blocks' kinds may be: picture 0-3, CHL 0-1, music 0-1, effects 0-2.
constexpr uint8_t kBlockKindMax[5] = {3, 1, 1, 2, 2};
// Bounds far beyond anything the game writes; a file outside them is not a save.
constexpr int64_t kMaxSlotFileBytes = 16 << 20;
constexpr size_t kMaxBacklogTextBytes = 64 * 1024;
constexpr size_t kMaxVariableNameBytes = 1024;

SaveSlotSources g_sources;

std::string Utf8(const std::u16string& path) { return PathToUtf8(path.c_str()); }

// The 40-byte header the file's thumbnail must carry: bottom-up, 32 bits, BI_RGB.
std::vector<uint8_t> ThumbnailHeader() {
    std::vector<uint8_t> h(40, 0);
    platform::PutLe32(&h[0], 40);
    platform::PutLe32(&h[4], kThumbnailWidth);
    platform::PutLe32(&h[8], kThumbnailHeight);
    platform::PutLe16(&h[12], 1);
    platform::PutLe16(&h[14], 32);
    return h;
}

bool Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// A NUL-terminated string at *pos of at most maxBytes; false when it has no terminator
// in time. *pos moves past the terminator.
bool GetString(const uint8_t* data, size_t size, size_t* pos, size_t maxBytes, std::string* out) {
    if (*pos >= size) return false;
    size_t room = size - *pos < maxBytes + 1 ? size - *pos : maxBytes + 1;
    const void* end = std::memchr(data + *pos, 0, room);
    if (!end) return false;
    size_t length = static_cast<const uint8_t*>(end) - (data + *pos);
    out->assign(reinterpret_cast<const char*>(data + *pos), length);
    *pos += length + 1;
    return true;
}

bool TimeIsValid(const SlotTime& t) {
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDayOfWeek <= 6 &&
           t.wDay >= 1 && t.wDay <= 31 && t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59 &&
           t.wMilliseconds <= 999;
}

void PutTime(uint8_t* p, const SlotTime& t) {
    const uint16_t fields[8] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                t.wMilliseconds};
    for (int i = 0; i < 8; ++i) platform::PutLe16(p + 2 * i, fields[i]);
}

SlotTime GetTime(const uint8_t* p) {
    SlotTime t;
    uint16_t* fields[8] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond,
                           &t.wMilliseconds};
    for (int i = 0; i < 8; ++i) *fields[i] = platform::GetLe16(p + 2 * i);
    return t;
}

SceneStateBlock* GameBlocks(GameState& g, int i) {
    SceneStateBlock* blocks[5] = {&g.SceneGrp, &g.SceneChl, &g.SceneBgm, &g.SceneSe1, &g.SceneSe2};
    return blocks[i];
}

// Releases a surface reference when it leaves scope.
struct SurfaceRef {
    DxDraw::DxSurface* p = nullptr;
    ~SurfaceRef() {
        if (p) p->Release();
    }
};

// A 32-bit copy of a 16-bit surface (RGB555, bit 15 transparent); null when it cannot be made.
DxDraw::DxSurface* WidenTo32(DxDraw::DxSurface* source) {
    const int32_t width = source->GetWidth(), height = source->GetBounds().bottom;
    DxDraw::DxSurface* wide = DxDraw::CreateSurface(32);
    if (!wide->Create(width, height)) {
        wide->Release();
        return nullptr;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source->PixelAddress(0, y);
        uint8_t* out = wide->PixelAddress(0, y);
        for (int32_t x = 0; x < width; ++x, in += 2, out += 4) {
            uint16_t p = platform::GetLe16(in);
            out[0] = DxDraw::Expand5To8(p & 31);
            out[1] = DxDraw::Expand5To8((p >> 5) & 31);
            out[2] = DxDraw::Expand5To8((p >> 10) & 31);
            out[3] = (p & DxDraw::kPixel16Transparent) ? 255 : 0;  // T: 255 is transparent
        }
    }
    return wide;
}

DxDraw::DxSurface* LoadThumbByMember(IArchive* archive, const std::u16string& base) {
    for (const char16_t* ext : {u".png", u".bmp"}) {
        std::u16string name = base + ext;
        if (FindArchiveFile(archive, name.c_str(), nullptr)) return DxDraw::LoadSurfaceArchive_Dx(archive, name.c_str());
    }
    return nullptr;
}

// The "thumb/" picture of a GRP scene, when the script archive has one; else null. A
// picture that fails to load gives null, so the save falls back to the screen's picture.
DxDraw::DxSurface* LoadGrpThumbnail(const SceneStateBlock& grp) {
    IArchive* archive = g_sources.scriptArchive;
    if (grp.kind != 2 || !archive) return nullptr;
    size_t bytes = strnlen(grp.name, 3);
    std::u16string base = u"thumb/" + platform::SjisToUtf16(grp.name, bytes);
    if (!FindArchiveFile(archive, (base + u".tif").c_str(), nullptr) &&
        !FindArchiveFile(archive, (base + u".png").c_str(), nullptr)) {
        return nullptr;
    }
    try {
        return g_sources.loadImage ? g_sources.loadImage(archive, base.c_str(), 0) : LoadThumbByMember(archive, base);
    } catch (const ExceptionHandle& e) {
        DebugPrint(u"save: thumbnail '%s' not loaded: %s\n", base.c_str(), e.Message);
        return nullptr;
    }
}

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

SaveSlotSources& SaveSources() { return g_sources; }

SlotTime LocalSlotTime() {
    using namespace std::chrono;
    system_clock::time_point now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    SlotTime t;
    t.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    t.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    t.wDay = static_cast<uint16_t>(tm.tm_mday);
    t.wHour = static_cast<uint16_t>(tm.tm_hour);
    t.wMinute = static_cast<uint16_t>(tm.tm_min);
    t.wSecond = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);  // a leap second
    t.wMilliseconds = static_cast<uint16_t>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
}

std::vector<uint8_t> MakeThumbnailArea(DxDraw::DxSurface* source) {
    std::vector<uint8_t> area(kSlotThumbnailAreaSize, 0);
    if (!source || source->GetBounds().right == 0) return area;
    SurfaceRef thumb{DxDraw::CreateSurface(32)};
    if (!thumb.p->Create(kThumbnailWidth, kThumbnailHeight)) return area;
    // The scaler reads 32-bit pixels only: a 16-bit picture is widened first.
    SurfaceRef wide{source->GetBpp() == 16 ? WidenTo32(source) : nullptr};
    RECT whole{0, 0, kThumbnailWidth, kThumbnailHeight};
    thumb.p->StretchBlt(&whole, wide.p ? wide.p : source, nullptr);
    std::vector<uint8_t> header = ThumbnailHeader();
    std::memcpy(area.data(), header.data(), header.size());
    // Bottom row first, 560 bytes a row.
    const size_t row = static_cast<size_t>(kThumbnailWidth) * 4;
    for (int32_t r = 0; r < kThumbnailHeight; ++r) {
        std::memcpy(area.data() + 40 + r * row, thumb.p->PixelAddress(0, kThumbnailHeight - 1 - r), row);
    }
    return area;
}

std::vector<uint8_t> BuildSlotFile(const SlotFileContents& c) {
    std::vector<uint8_t> out(kSlotHeaderSize, 0);
    // The field's own limit; writers cut the player's text at a character before this.
    std::string comment = c.comment.substr(0, c.comment.find('\0')).substr(0, kSlotCommentBytes - 1);
    std::memcpy(&out[kSlotCommentOffset], comment.data(), comment.size());
    PutTime(&out[kSlotTimeOffset], c.time);
    platform::PutLe32(&out[kSlotResumePageOffset], static_cast<uint32_t>(c.resumePage));
    if (c.thumbnail.size() == kSlotThumbnailAreaSize) {
        std::memcpy(&out[kSlotThumbnailOffset], c.thumbnail.data(), kSlotThumbnailAreaSize);
    }
    for (const SceneStateBlock& block : c.blocks) {
        SceneStateBlock b = block;
        // A name always ends inside its block; bytes behind its end are kept as they are.
        if (!std::memchr(b.name, 0, sizeof(b.name))) b.name[sizeof(b.name) - 1] = 0;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&b);
        out.insert(out.end(), bytes, bytes + kBlockSize);
    }
    for (const std::string& text : c.backlog) {
        std::string t = text.substr(0, text.find('\0')).substr(0, kMaxBacklogTextBytes);
        if (t.empty()) continue;  // an empty text would end the list
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
    }
    out.push_back(0);
    for (const auto& variable : c.variables) {
        const std::string name = variable.first.substr(0, variable.first.find('\0'));
        if (name.empty() || name.size() > kMaxVariableNameBytes) continue;
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        uint8_t value[4];
        platform::PutLe32(value, static_cast<uint32_t>(variable.second));
        out.insert(out.end(), value, value + 4);
    }
    out.push_back(0);
    return out;
}

bool ParseSlotFile(const uint8_t* data, size_t size, SlotFileContents* out, std::string* error) {
    if (size < kSlotFirstNameOffset + 1) return Refuse(error, "the file is shorter than a save");
    if (platform::GetLe32(data) != 0) return Refuse(error, "the first field is not 0");
    SlotFileContents c;
    const uint8_t* comment = data + kSlotCommentOffset;
    const void* nul = std::memchr(comment, 0, kSlotCommentBytes);
    if (!nul) return Refuse(error, "the comment has no terminator");
    c.comment.assign(reinterpret_cast<const char*>(comment), static_cast<const uint8_t*>(nul) - comment);
    c.time = GetTime(data + kSlotTimeOffset);
    if (!TimeIsValid(c.time)) return Refuse(error, "the time of saving is out of range");
    c.resumePage = static_cast<int32_t>(platform::GetLe32(data + kSlotResumePageOffset));
    if (c.resumePage < -1) return Refuse(error, "the resume page is out of range");

    const uint8_t* thumb = data + kSlotThumbnailOffset;
    static const std::vector<uint8_t> header = ThumbnailHeader();
    static const uint8_t zero[40] = {};
    if (std::memcmp(thumb, header.data(), 40) != 0 && std::memcmp(thumb, zero, 40) != 0) {
        return Refuse(error, "the thumbnail header is not a 140 x 105 32-bit picture");
    }
    c.thumbnail.assign(thumb, thumb + kSlotThumbnailAreaSize);

    size_t pos = kSlotHeaderSize;
    for (int i = 0; i < 5; ++i, pos += kBlockSize) {
        std::memcpy(&c.blocks[i], data + pos, kBlockSize);
        if (c.blocks[i].kind > kBlockKindMax[i]) return Refuse(error, "a scene block has an unknown kind");
        if (!std::memchr(c.blocks[i].name, 0, sizeof(c.blocks[i].name))) {
            return Refuse(error, "a scene block's name has no terminator");
        }
    }
    for (std::string text;;) {
        if (!GetString(data, size, &pos, kMaxBacklogTextBytes, &text)) return Refuse(error, "a backlog text is cut off");
        if (text.empty()) break;
        if (c.backlog.size() >= static_cast<size_t>(kBacklogMax)) return Refuse(error, "too many backlog texts");
        c.backlog.push_back(text);
    }
    for (std::string name;;) {
        if (!GetString(data, size, &pos, kMaxVariableNameBytes, &name)) return Refuse(error, "a variable name is cut off");
        if (name.empty()) break;
        if (size - pos < 4) return Refuse(error, "a variable value is cut off");
        c.variables.emplace_back(name, static_cast<int32_t>(platform::GetLe32(data + pos)));
        pos += 4;
    }
    if (pos != size) return Refuse(error, "bytes follow the variables");
    *out = std::move(c);
    return true;
}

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
    GameState& g = Game();
    SlotFileContents c;
    c.comment = ToSjisCut(comment, kSlotCommentMaxBytes);
    c.time = LocalSlotTime();
    c.resumePage = CurrentPage;
    {
        SurfaceRef grpThumb{LoadGrpThumbnail(g.SceneGrp)};
        c.thumbnail = MakeThumbnailArea(grpThumb.p ? grpThumb.p : g_sources.background);
    }
    for (int i = 0; i < 5; ++i) c.blocks[i] = *GameBlocks(g, i);
    for (const auto& entry : VariableSnapshot()) {
        const char16_t* name = entry.second->m_pName;
        c.variables.emplace_back(platform::Utf16ToSjis(name, platform::U16Length(name)), entry.second->m_nValue);
    }
    std::string why;
    if (platform::ReplaceFileAtomically(Utf8(path), BuildSlotFile(c), &why)) return 1;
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
    GameState& g = Game();
    g.ResumePage = -1;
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
            *message = platform::FormatString(missing ? u"%d番のデータがありません。"
                                                      : u"%d番のデータは壊れているため、ロードできません。",
                                              slot);
        }
        return 0;
    }
    for (int i = 0; i < 5; ++i) *GameBlocks(g, i) = c.blocks[i];
    g.BacklogList.clear();
    for (const std::string& text : c.backlog) g.BacklogList.push_back({platform::SjisToUtf16(text), u""});
    VariableTable& live = LiveVariables();
    live.Clear();
    for (const auto& variable : c.variables) live.Set(platform::SjisToUtf16(variable.first).c_str(), variable.second);
    SnapshotVariables();
    g.ResumePage = start;
    return 1;
}

void FillSlotList(int count, int current, std::vector<std::u16string>* lines) {
    for (int i = 1; i <= count; ++i) {
        char16_t mark = i - 1 == current ? u'>' : u' ';
        SaveSlotHead head;
        if (!SaveSlotExists(i)) {
            lines->push_back(platform::FormatString(u"%c%02d ----/--/-- --:--:-- --------------------------------",
                                                    mark, i));
        } else if (!ReadSlotHeader(i, &head)) {
            lines->push_back(platform::FormatString(u"%c%02d ****/**/** **:**:** 読み込めないデータです", mark, i));
        } else {
            const SlotTime& t = head.time;
            lines->push_back(platform::FormatString(u"%c%02d %04d/%02d/%02d %02d:%02d:%02d %-30hs ", mark, i,
                                                    t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                                    head.comment.c_str()));
        }
    }
}
