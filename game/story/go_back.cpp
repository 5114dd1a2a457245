// The kept page ends of a run (see go_back.h).
#include "game/story/go_back.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/state/game_state.h"
#include "script/variables.h"

namespace {

// A step back reaches at most this many pages behind the current one.
constexpr size_t kKeptPageEnds = 32;

struct PageEndState {
    int page = -1;
    SceneStateBlock blocks[kSceneBlockCount] = {};
    std::deque<BacklogEntry> backlog;
    std::vector<std::pair<std::u16string, int32_t>> variables;
};

std::deque<PageEndState> g_history;

PageEndState Capture(int page) {
    GameState& g = Game();
    PageEndState state;
    state.page = page;
    std::copy(std::begin(g.SceneBlocks), std::end(g.SceneBlocks), state.blocks);
    state.backlog = g.Run.BacklogList;
    for (const auto& entry : LiveVariables())
        state.variables.emplace_back(entry.second->m_pName, entry.second->m_nValue);
    return state;
}

void Restore(const PageEndState& state) {
    GameState& g = Game();
    std::copy(std::begin(state.blocks), std::end(state.blocks), g.SceneBlocks);
    g.Run.BacklogList = state.backlog;
    VariableTable& live = LiveVariables();
    live.Clear();
    for (const auto& variable : state.variables) live.Set(variable.first.c_str(), variable.second);
    SnapshotVariables();
}

}  // namespace

void StartGoBackHistory(int page) {
    g_history.clear();
    g_history.push_back(Capture(page));
}

void RecordPageEnd(int page) {
    g_history.push_back(Capture(page));
    while (g_history.size() > kKeptPageEnds) g_history.pop_front();
}

bool StepBack(int* page) {
    if (g_history.empty()) return false;
    // The newest page end began the current page; the one before it is where to go.
    if (g_history.size() > 1) g_history.pop_back();
    Restore(g_history.back());
    *page = g_history.back().page;
    return true;
}

void ClearGoBackHistory() { g_history.clear(); }

int GoBackDepth() { return static_cast<int>(g_history.size()); }
