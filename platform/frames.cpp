// The frames of a run (see frames.h).
#include "platform/frames.h"

#include <cstdlib>

#include "platform/msgbox.h"

namespace platform {

uint64_t ReadFrameLimit() {
    const char* text = std::getenv("VELM_MAX_FRAMES");
    if (!text) return 0;
    char* end = nullptr;
    unsigned long long n = std::strtoull(text, &end, 10);
    // The number must reach the end of the text: "12x" stops at the x and "abc" converts nothing,
    // so both read as no limit.
    return end != text && *end == 0 ? n : 0;
}

void BeginFrame(uint64_t frame) { HeadlessMessageBoxHost::SetFrame(frame); }

uint64_t CurrentFrame() { return HeadlessMessageBoxHost::Frame(); }

}  // namespace platform
