// Text conversion between the encodings the engine meets: Shift-JIS (code page 932,
// what data files and member names hold), UTF-16 (program text, char16_t) and UTF-8
// (the console, file names on Linux). Never depends on the process locale.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// What a Shift-JIS byte sequence that does not convert becomes: KATAKANA MIDDLE DOT,
// as the system code page gives it, and a glyph every Japanese face has.
constexpr char16_t kSjisReplacement = u'\u30FB';
// What a UTF-16 code point without a Shift-JIS form becomes.
constexpr char kSjisDefaultChar = '?';

// Shift-JIS to UTF-16. A lead byte with a bad trail byte becomes one replacement and
// the trail byte is read again on its own; a lead byte cut off at the end becomes one
// replacement. Never reads past size, never stops early. NUL bytes are kept.
std::u16string SjisToUtf16(const char* data, size_t size);
std::u16string SjisToUtf16(const std::string& text);

// UTF-16 to Shift-JIS; unpaired surrogates and unmapped code points become '?'.
std::string Utf16ToSjis(const char16_t* data, size_t size);
std::string Utf16ToSjis(const std::u16string& text);

// UTF-16 to UTF-8 and back; unpaired surrogates and bad UTF-8 become U+FFFD.
std::string Utf16ToUtf8(const char16_t* data, size_t size);
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const char* data, size_t size);
std::u16string Utf8ToUtf16(const std::string& text);

// Length of a NUL-terminated UTF-16 text in units.
size_t U16Length(const char16_t* text);

}  // namespace platform
