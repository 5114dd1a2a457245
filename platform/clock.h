// Time. Milliseconds as a 32-bit count that wraps at 2^32, and a high-resolution
// counter. Headless runs use a virtual clock that only moves when told to.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t TimeGetTime();
// A monotonic counter and its ticks per second.
uint64_t QueryPerformanceCounter();
uint64_t QueryPerformanceFrequency();

// Switches to a virtual clock that starts at 0 and moves only by AdvanceVirtualClock
// (both counters follow it); false returns to the real clock.
void UseVirtualClock(bool enable);
void AdvanceVirtualClock(uint32_t milliseconds);

// Sleeps the calling thread (no-op under the virtual clock).
void SleepMs(uint32_t milliseconds);

}  // namespace platform
