// The headless input script over arbitrary text, played for a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/headless/input_headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::HeadlessInputSource source;
    std::string error;
    // Text that the loader rejects is not played.
    if (!source.LoadScript(std::string(reinterpret_cast<const char*>(data), size), &error)) return 0;
    uint8_t keys[platform::kKeyboardCodes];
    platform::MouseReading mouse{};
    for (uint64_t frame = 0; frame < 8; ++frame) {
        // The numbers passed are 0, 3, 6 and so on up to 21, so the source has to cope with gaps
        // between frames instead of seeing every number in turn.
        source.BeginFrame(frame * 3);
        source.ReadKeyboard(keys);
        source.ReadMouse(&mouse);
        source.CursorPosition();
        source.TakeTypedText();
        source.TakeMenuChoices();
    }
    return 0;
}
