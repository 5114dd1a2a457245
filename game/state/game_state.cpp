// The game's shared state (see game_state.h).
#include "game/state/game_state.h"

#include <cstring>

#include "game/data/system_data.h"
#include "platform/text.h"

namespace {
GameState g_game;

bool PageInSet(int page) { return page >= 0 && page < kPageReadBytes * 8; }
}  // namespace

GameState& Game() { return g_game; }

void ResetGameState() { g_game = GameState(); }

void SetPageRead(int page) {
    if (PageInSet(page)) g_game.PageReadSet[page / 8] |= static_cast<uint8_t>(0x80 >> (page % 8));
}

int IsPageRead(int page) {
    if (!PageInSet(page)) return 0;
    return (g_game.PageReadSet[page / 8] & (0x80 >> (page % 8))) != 0 ? 1 : 0;
}

void SetHeroName(std::u16string& field, const char16_t* name) { field = FitHeroName(name ? name : u""); }

// --- Scene block names ---

namespace {

constexpr size_t kSceneNameBytes = sizeof(SceneStateBlock::name) - 1;

// The bytes of text that fit limit without cutting a character in two.
size_t FittingBytes(const std::string& text, size_t limit) {
    size_t at = 0;
    while (at < text.size()) {
        size_t next = at + (platform::IsSjisLeadByte(static_cast<uint8_t>(text[at])) ? 2 : 1);
        if (next > limit || next > text.size()) break;
        at = next;
    }
    return at;
}

}  // namespace

void SetSceneBlock(SceneStateBlock* block, uint8_t kind, const char16_t* name) {
    std::string sjis = platform::Utf16ToSjis(std::u16string(name ? name : u""));
    size_t bytes = FittingBytes(sjis, kSceneNameBytes);
    block->kind = kind;
    std::memset(block->name, 0, sizeof block->name);
    std::memcpy(block->name, sjis.data(), bytes);
}

std::u16string SceneBlockName(const SceneStateBlock& block) {
    return platform::SjisToUtf16(block.name, strnlen(block.name, kSceneNameBytes));
}
