// The script compiler and the "iv.txt" reader over arbitrary bytes, then the lookups
// that walk what they built.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/debug.h"
#include "tests/script/script_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (platform::SetDebugCapture([](const std::u16string&) {}), true);
    (void)quiet;
    ExerciseScriptText(reinterpret_cast<const char*>(data), size);
    return 0;
}
