// The game's shared state (see game_state.h).
#include "game/state/game_state.h"

#include <cstring>

#include "platform/text.h"

namespace {
GameState g_game;

// 2048 bytes of 8 bits give 16384 pages, so 16383 is the last one allowed; this check keeps the
// array index in range.
bool PageInSet(int page) { return page >= 0 && page < kPageReadBytes * 8; }
}  // namespace

GameState& Game() { return g_game; }

void ResetGameState() { g_game = GameState(); }

void SetPageRead(int page) {
    // Page 10 is in byte 1 with the mask 0x80 >> 2 = 0x20.
    if (PageInSet(page)) g_game.SystemData.PageReadSet[page / 8] |= static_cast<uint8_t>(0x80 >> (page % 8));
}

int IsPageRead(int page) {
    if (!PageInSet(page)) return 0;
    return (g_game.SystemData.PageReadSet[page / 8] & (0x80 >> (page % 8))) != 0 ? 1 : 0;
}

void SetHeroName(std::u16string& field, const char16_t* name) { field = FitHeroName(name ? name : u""); }

std::u16string FitHeroName(const std::u16string& name) {
    size_t units = name.size() < kHeroNameUnits - 1 ? name.size() : kHeroNameUnits - 1;
    // A name is also cut at an embedded terminator, as the buffer would end it there.
    size_t nul = name.find(u'\0');
    // Without a NUL, find gives npos, the largest size_t, so the length stays.
    if (nul < units) units = nul;
    // A high surrogate is dropped only when the cut parted it from its partner: 62 letters and
    // then a pair keep 62 units, not 63.
    if (units < name.size() && units > 0 && name[units - 1] >= 0xD800 && name[units - 1] <= 0xDBFF) --units;
    return name.substr(0, units);
}

std::string CutSjis(const std::string& sjis, size_t maxBytes) {
    size_t end = 0;
    while (end < sjis.size() && sjis[end] != 0) {
        size_t step = platform::IsSjisLeadByte(static_cast<uint8_t>(sjis[end])) ? 2 : 1;
        // With maxBytes 30, 29 single bytes and then a two-byte character stop at 29; a lead byte
        // that ends the string is dropped as well.
        if (end + step > maxBytes || end + step > sjis.size()) break;
        end += step;
    }
    return sjis.substr(0, end);
}

std::string ToSjisCut(const std::u16string& text, size_t maxBytes) {
    return CutSjis(platform::Utf16ToSjis(text), maxBytes);
}

// --- Scene block names ---

namespace {
constexpr size_t kSceneNameBytes = sizeof(SceneStateBlock::name) - 1;
}  // namespace

void SetSceneBlock(SceneStateBlock* block, uint8_t kind, const char16_t* name) {
    const std::string sjis = ToSjisCut(name ? name : u"", kSceneNameBytes);
    block->kind = kind;
    // Zeroing the whole field leaves no rest of a longer old name and supplies the terminator.
    std::memset(block->name, 0, sizeof block->name);
    std::memcpy(block->name, sjis.data(), sjis.size());
}

std::u16string SceneBlockName(const SceneStateBlock& block) {
    return platform::SjisToUtf16(block.name, strnlen(block.name, kSceneNameBytes));
}

void ClearSceneBlocks() {
    // Only the kinds change; the old names stay in the blocks.
    for (SceneStateBlock& block : g_game.SceneBlocks) block.kind = 0;
}
