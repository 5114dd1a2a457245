// Debug output: the engine's diagnostic channel. Lines go to stderr as UTF-8, and to a
// capture that tests install to read what the engine reported.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Writes text as it is (no newline added). Thread-safe.
void DebugOutput(const char16_t* text);

// Installs a capture that receives every text passed to DebugOutput (null removes it).
// While a capture is installed, nothing goes to stderr.
using DebugCapture = std::function<void(const std::u16string&)>;
void SetDebugCapture(DebugCapture capture);

}  // namespace platform
