// What the game waits for (see wait_state.h): the current state, the listeners and the
// state log of headless runs.
#include "platform/wait_state.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/frames.h"
#include "platform/headless/script_text.h"

namespace platform {
namespace {

struct KindName {
    WaitKind kind;
    const char* name;
    bool hasNumber;
};

const KindName kKindNames[] = {
    {WaitKind::None, "none", false},       {WaitKind::Title, "title", false},  {WaitKind::Page, "page", true},
    {WaitKind::Choice, "choice", true},    {WaitKind::Dialog, "dialog", true}, {WaitKind::Box, "box", false},
    {WaitKind::Backlog, "backlog", false}, {WaitKind::Album, "album", false},  {WaitKind::Replay, "replay", false},
    {WaitKind::Ending, "ending", false},
};

const KindName& NameOf(WaitKind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k;
    return kKindNames[0];
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameState(const WaitState& a, const WaitState& b) {
    return a.kind == b.kind && a.number == b.number &&
           std::equal(a.rects.begin(), a.rects.end(), b.rects.begin(), b.rects.end(), SameRect);
}

// The process's one publisher. Every publish comes from the game's thread; the lock only
// keeps a test that adds a listener from another thread safe.
class Publisher {
public:
    Publisher() {
        const char* headless = std::getenv("VELM_HEADLESS");
        const char* log = std::getenv("VELM_STATE_LOG");
        if (headless && std::strcmp(headless, "1") == 0 && log) m_strLog = log;
        UpdateWanted();
    }

    bool Wanted() const { return m_bWanted.load(std::memory_order_relaxed); }

    void Publish(WaitState state) {
        if (!WaitKindHasNumber(state.kind)) state.number = 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (SameState(state, m_current)) return;
        m_current = std::move(state);
        uint64_t frame = CurrentFrame();
        if (!m_strLog.empty()) AppendLine(std::to_string(frame) + "\t" + FormatWaitState(m_current) + "\n");
        for (IWaitStateListener* listener : m_vListeners) listener->OnWaitState(m_current, frame);
    }

    WaitState Current() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_current;
    }

    void Add(IWaitStateListener* listener) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::find(m_vListeners.begin(), m_vListeners.end(), listener) == m_vListeners.end())
            m_vListeners.push_back(listener);
        UpdateWanted();
    }

    void Remove(IWaitStateListener* listener) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vListeners.erase(std::remove(m_vListeners.begin(), m_vListeners.end(), listener), m_vListeners.end());
        UpdateWanted();
    }

    void SetLog(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strLog = path;
        UpdateWanted();
    }

private:
    // While nothing was wanted the game's publishes were not kept, so what was current
    // then is unknown: the next publish counts as a change whatever it is.
    void UpdateWanted() {
        bool wanted = !m_strLog.empty() || !m_vListeners.empty();
        if (wanted && !Wanted()) m_current = WaitState{};
        m_bWanted.store(wanted, std::memory_order_relaxed);
    }

    // Opened and closed per line, as the box log is, so a test that reads the file while
    // the game runs sees every line whole.
    void AppendLine(const std::string& line) {
        if (FILE* f = std::fopen(m_strLog.c_str(), "a")) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }

    std::mutex m_mutex;
    std::atomic<bool> m_bWanted{false};
    std::string m_strLog;
    std::vector<IWaitStateListener*> m_vListeners;
    WaitState m_current;
};

// Never destroyed: an input source held by a static may leave its listener slot during
// the process's exit, after a static publisher would already be gone.
Publisher& ThePublisher() {
    static Publisher* publisher = new Publisher;
    return *publisher;
}

}  // namespace

bool WaitStateWanted() { return ThePublisher().Wanted(); }

void PublishWaitState(const WaitState& state) {
    Publisher& publisher = ThePublisher();
    if (publisher.Wanted()) publisher.Publish(state);
}

WaitState CurrentWaitState() { return ThePublisher().Current(); }

WaitStateScope::WaitStateScope(const WaitState& state) {
    if (!WaitStateWanted()) return;
    m_before = CurrentWaitState();
    m_bPublished = true;
    PublishWaitState(state);
}

WaitStateScope::~WaitStateScope() {
    if (m_bPublished) PublishWaitState(m_before);
}

std::string FormatWaitState(const WaitState& state) {
    const KindName& kind = NameOf(state.kind);
    std::string text = kind.name;
    if (kind.hasNumber) text += " " + std::to_string(state.number);
    for (const RECT& r : state.rects)
        text += " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                std::to_string(r.bottom);
    return text;
}

bool WaitKindFromName(const std::string& name, WaitKind* kind) {
    std::string lowered = LowerAscii(name);
    for (const KindName& k : kKindNames)
        if (lowered == k.name) {
            *kind = k.kind;
            return true;
        }
    return false;
}

bool WaitKindHasNumber(WaitKind kind) { return NameOf(kind).hasNumber; }

void AddWaitStateListener(IWaitStateListener* listener) { ThePublisher().Add(listener); }

void RemoveWaitStateListener(IWaitStateListener* listener) { ThePublisher().Remove(listener); }

void SetWaitStateLog(const std::string& path) { ThePublisher().SetLog(path); }

}  // namespace platform
