// Real time from CLOCK_MONOTONIC; the virtual clock of headless runs moves only when
// the frame step advances it.
#include "platform/clock.h"

#include <time.h>

#include <atomic>
#include <thread>

namespace platform {
namespace {

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualMs{0};

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

uint32_t TimeGetTime() {
    if (g_virtual) return static_cast<uint32_t>(g_virtualMs.load());
    return static_cast<uint32_t>(MonotonicNs() / 1000000ull);
}

uint64_t QueryPerformanceCounter() {
    if (g_virtual) return g_virtualMs.load() * 1000000ull;
    return MonotonicNs();
}

uint64_t QueryPerformanceFrequency() { return 1000000000ull; }

void UseVirtualClock(bool enable) {
    g_virtualMs = 0;
    g_virtual = enable;
}

void AdvanceVirtualClock(uint32_t milliseconds) { g_virtualMs += milliseconds; }

void SleepMs(uint32_t milliseconds) {
    if (g_virtual) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
