// A settings folder of its own for each save test, the game's record and both variable
// tables put back, and what the game holds gathered for comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "game/data/save_capture.h"
#include "game/data/save_slots.h"
#include "game/data/system_data.h"
#include "game/program/game_reset.h"
#include "game/state/game_state.h"
#include "platform/file.h"
#include "platform/text.h"
#include "script/variables.h"
#include "tests/test_files.h"

class SaveTest : public ::testing::Test {
protected:
    SaveTest() : m_dir("saves") {
        ResetGameAndShell();
        SettingsFolder = platform::Utf8ToUtf16(m_dir.Path());
        platform::CreateDirectories(m_dir / "save");
    }
    ~SaveTest() override { ResetGameAndShell(); }

    std::string SlotFile(int slot) const { return platform::Utf16ToUtf8(GetSaveSlotPath(slot)); }
    std::string SystemFile() const { return m_dir / "save00.dat"; }
    bool Exists(const std::string& path) const { return platform::FileExists(path); }
    // The first variable of a slot file (the tests tag their saves with it), or -1 when
    // the file does not parse.
    static int TagOf(const std::string& path) {
        SlotFileContents c;
        std::string bytes = ReadText(path);
        if (!ParseSlotFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &c, nullptr)) return -1;
        return c.variables.empty() ? -1 : c.variables[0].second;
    }

    TempFolder m_dir;
};

// Names and values of a variable table, in its order.
inline std::vector<std::pair<std::u16string, int32_t>> Variables(const VariableTable& table) {
    std::vector<std::pair<std::u16string, int32_t>> out;
    for (const auto& entry : table) out.emplace_back(entry.second->m_pName, entry.second->m_nValue);
    return out;
}

// What loading a slot may change, for "nothing changed" checks.
struct GameSnapshot {
    std::vector<uint8_t> blocks;
    std::vector<std::u16string> backlog;
    std::vector<std::pair<std::u16string, int32_t>> live, snapshot;

    static GameSnapshot Take() {
        GameSnapshot s;
        const GameState& g = Game();
        for (const SceneStateBlock& b : g.SceneBlocks) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&b);
            s.blocks.insert(s.blocks.end(), p, p + sizeof(b));
        }
        for (const BacklogEntry& e : g.Run.BacklogList) s.backlog.push_back(e.text);
        s.live = Variables(LiveVariables());
        s.snapshot = Variables(VariableSnapshot());
        return s;
    }
    bool operator==(const GameSnapshot& o) const {
        return blocks == o.blocks && backlog == o.backlog && live == o.live && snapshot == o.snapshot;
    }
};

inline void SetBlock(SceneStateBlock* block, uint8_t kind, const char* name) {
    *block = SceneStateBlock{};
    block->kind = kind;
    std::strncpy(block->name, name, sizeof(block->name) - 1);
}
