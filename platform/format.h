// The one bounded printf-style formatter over char16_t. Follows the wide printf of the
// original platform: "%s" takes a UTF-16 string (const char16_t*), "%hs" a narrow
// Shift-JIS string (const char*), "%c" a UTF-16 unit, "%hc" a narrow char.
// Supported: flags "-+ 0#", width and precision (also "*"), the length modifiers
// h, hh, l, ll, z, I64, and the conversions d i u x X o c s p f e g %.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace platform {

// Formats into out (capacity units, NUL included); a longer result is cut to
// capacity - 1 units and never split inside a surrogate pair. Returns the units
// written without the NUL. A capacity of 0 writes nothing and returns 0.
size_t FormatV(char16_t* out, size_t capacity, const char16_t* format, va_list args);
size_t Format(char16_t* out, size_t capacity, const char16_t* format, ...);

// The same into a growing string, without a bound.
std::u16string FormatStringV(const char16_t* format, va_list args);
std::u16string FormatString(const char16_t* format, ...);

}  // namespace platform
