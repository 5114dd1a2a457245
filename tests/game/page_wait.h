// What the game waits for, as a test in the game's own process reads it from the states
// the game publishes (platform/wait_state.h): whether the story's page end waits for the
// player, how many page ends have waited, and the state published last. The game publishes
// only while someone listens, so the watch listens from the test program's start on.
#pragma once

#include <cstdint>

#include "platform/wait_state.h"

namespace game_test {

class WaitWatch : public platform::IWaitStateListener {
public:
    WaitWatch() { platform::AddWaitStateListener(this); }

    // A box, the backlog or a dialog opened over a page end leaves it waiting beneath them;
    // any other state ends it.
    void OnWaitState(const platform::WaitState& state, uint64_t /*frame*/) override {
        m_last = state;
        ++m_nSerial;
        switch (state.kind) {
        case platform::WaitKind::Page:
            if (!m_bAtPageEnd) ++m_nPageWaits;
            m_bAtPageEnd = true;
            m_nPage = state.number;
            break;
        case platform::WaitKind::Box:
        case platform::WaitKind::Backlog:
        case platform::WaitKind::Dialog: break;
        default: m_bAtPageEnd = false;
        }
    }

    bool AtPageEnd() const { return m_bAtPageEnd; }
    int PageWaits() const { return m_nPageWaits; }
    int Page() const { return m_nPage; }  // of the page end that waits (or waited last)
    const platform::WaitState& Last() const { return m_last; }
    uint64_t Serial() const { return m_nSerial; }  // grows with every state heard

private:
    bool m_bAtPageEnd = false;
    int m_nPageWaits = 0;
    int m_nPage = -1;
    platform::WaitState m_last;
    uint64_t m_nSerial = 0;
};

// The program's one watch. Never destroyed: the publisher outlives every test.
inline WaitWatch& TheWaitWatch() {
    static WaitWatch* watch = new WaitWatch;
    return *watch;
}
inline const bool kWaitWatchListening = (TheWaitWatch(), true);

// Whether the story's page end is waiting for the player (its page cursor is up).
inline bool WaitingAtPageEnd() { return TheWaitWatch().AtPageEnd(); }

}  // namespace game_test
