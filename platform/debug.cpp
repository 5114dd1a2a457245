// Debug output to stderr, or to the capture a test installed.
#include "platform/debug.h"

#include <cstdio>
#include <mutex>

#include "platform/text.h"

namespace platform {
namespace {

// A function-local static is built on first use, so DebugOutput also works from static
// initialisers in other files.
std::mutex& DebugMutex() {
    static std::mutex m;
    return m;
}

DebugCapture& Capture() {
    static DebugCapture capture;
    return capture;
}

}  // namespace

void DebugOutput(const char16_t* text) {
    if (!text) return;
    std::u16string copy(text);
    std::lock_guard<std::mutex> lock(DebugMutex());
    if (Capture()) {
        // The mutex is still held here and is not recursive, so a capture must not call
        // DebugOutput or SetDebugCapture itself.
        Capture()(copy);
        return;
    }
    std::string utf8 = Utf16ToUtf8(copy);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

void SetDebugCapture(DebugCapture capture) {
    std::lock_guard<std::mutex> lock(DebugMutex());
    Capture() = std::move(capture);
}

}  // namespace platform
