// Shift-JIS, UTF-8 and the formatter over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/format.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    std::u16string wide = platform::SjisToUtf16(bytes, size);
    platform::Utf16ToSjis(wide);
    std::u16string fromUtf8 = platform::Utf8ToUtf16(bytes, size);
    platform::Utf16ToUtf8(fromUtf8);
    char16_t out[64];
    // The decoded text can be far longer than the 64 units of out, so the limit is put to the test
    // along with a precision and a narrow string argument.
    platform::Format(out, 64, u"%s|%.3s|%hs", wide.c_str(), fromUtf8.c_str(), "x");
    return 0;
}
