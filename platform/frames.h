// The frames of a run as the platform layer sees them: the frame step announces each
// frame it begins (the headless logs are stamped with its number) and asks for the frame
// limit of a headless run (VELM_MAX_FRAMES). Used by the application's frame step and by
// the headless logs.
#pragma once

#include <cstdint>

namespace platform {

// VELM_MAX_FRAMES, read afresh: the frame count after which the run ends as on the quit
// key; 0 for no limit (absent, or not a whole number).
uint64_t ReadFrameLimit();
// The number of the frame being stepped, for everything the run logs (message boxes).
void BeginFrame(uint64_t frame);
// The number given to the last BeginFrame (0 before the first).
uint64_t CurrentFrame();

}  // namespace platform
