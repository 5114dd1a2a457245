// The slot file's format (see slot_file.h): every field written from and read into the
// contents in one place, every bound checked before a byte of the file is trusted.
#include "game/data/slot_file.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "dxdraw/surface.h"
#include "game/data/refuse.h"
#include "lib/refptr.h"
#include "platform/bytes.h"

namespace {

constexpr size_t kBlockSize = sizeof(SceneStateBlock);
// The blocks lie one after the other, in the order of their index, between the header and
// the backlog, as the game holds them.
static_assert(kSlotHeaderSize + kSceneBlockCount * kBlockSize + 1 == kSlotFirstNameOffset,
              "five 32-byte blocks and the empty backlog's terminator before the first name");
static_assert(sizeof(SlotFileContents::blocks) == sizeof(GameState::SceneBlocks), "the slot holds the game's blocks");
// The highest kind of each block.
constexpr uint8_t kBlockKindMax[kSceneBlockCount] = {GRP_CHARACTER, CHL_PICTURE, BGM_PLAYING, SE_LOOP, SE_LOOP};
// Bounds far beyond anything the game writes; a file outside them is not a save.
constexpr size_t kMaxBacklogTextBytes = 64 * 1024;
constexpr size_t kMaxVariableNameBytes = 1024;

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
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDayOfWeek <= 6 && t.wDay >= 1 &&
           t.wDay <= 31 && t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59 && t.wMilliseconds <= 999;
}

void PutTime(uint8_t* p, const SlotTime& t) {
    const uint16_t fields[8] = {t.wYear, t.wMonth,  t.wDayOfWeek, t.wDay,
                                t.wHour, t.wMinute, t.wSecond,    t.wMilliseconds};
    for (int i = 0; i < 8; ++i) platform::PutLe16(p + 2 * i, fields[i]);
}

SlotTime GetTime(const uint8_t* p) {
    SlotTime t;
    uint16_t* fields[8] = {&t.wYear, &t.wMonth,  &t.wDayOfWeek, &t.wDay,
                           &t.wHour, &t.wMinute, &t.wSecond,    &t.wMilliseconds};
    for (int i = 0; i < 8; ++i) *fields[i] = platform::GetLe16(p + 2 * i);
    return t;
}

}  // namespace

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
    RefPtr<DxDraw::DxSurface> thumb(DxDraw::CreateSurface(32));
    if (!thumb->Create(kThumbnailWidth, kThumbnailHeight)) return area;
    // The scaler reads 32-bit pixels only: a 16-bit picture is widened first.
    RefPtr<DxDraw::DxSurface> wide(source->GetBpp() == 16 ? DxDraw::WidenTo32(source) : nullptr);
    RECT whole{0, 0, kThumbnailWidth, kThumbnailHeight};
    thumb->StretchBlt(&whole, wide ? wide.Get() : source, nullptr);
    std::vector<uint8_t> header = ThumbnailHeader();
    std::memcpy(area.data(), header.data(), header.size());
    // Bottom row first, 560 bytes a row.
    const size_t row = static_cast<size_t>(kThumbnailWidth) * 4;
    for (int32_t r = 0; r < kThumbnailHeight; ++r) {
        std::memcpy(area.data() + 40 + r * row, thumb->PixelAddress(0, kThumbnailHeight - 1 - r), row);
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
    for (int i = 0; i < kSceneBlockCount; ++i, pos += kBlockSize) {
        std::memcpy(&c.blocks[i], data + pos, kBlockSize);
        if (c.blocks[i].kind > kBlockKindMax[i]) return Refuse(error, "a scene block has an unknown kind");
        if (!std::memchr(c.blocks[i].name, 0, sizeof(c.blocks[i].name))) {
            return Refuse(error, "a scene block's name has no terminator");
        }
    }
    for (std::string text;;) {
        if (!GetString(data, size, &pos, kMaxBacklogTextBytes, &text))
            return Refuse(error, "a backlog text is cut off");
        if (text.empty()) break;
        if (c.backlog.size() >= static_cast<size_t>(kBacklogMax)) return Refuse(error, "too many backlog texts");
        c.backlog.push_back(text);
    }
    for (std::string name;;) {
        if (!GetString(data, size, &pos, kMaxVariableNameBytes, &name))
            return Refuse(error, "a variable name is cut off");
        if (name.empty()) break;
        if (size - pos < 4) return Refuse(error, "a variable value is cut off");
        c.variables.emplace_back(name, static_cast<int32_t>(platform::GetLe32(data + pos)));
        pos += 4;
    }
    if (pos != size) return Refuse(error, "bytes follow the variables");
    *out = std::move(c);
    return true;
}
