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

// True for a Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC): a trail byte follows it.
constexpr bool IsSjisLeadByte(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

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

// How many of size units to keep so that at most units remain and the cut never falls
// between the two halves of a surrogate pair (a high surrogate at the cut goes as well).
// Reads only the units it keeps.
constexpr size_t CutAtCharacter(const char16_t* text, size_t size, size_t units) {
    if (size <= units) return size;
    if (units > 0 && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) return units - 1;
    return units;
}

// Length of a NUL-terminated UTF-16 text in units.
size_t U16Length(const char16_t* text);

}  // namespace platform
