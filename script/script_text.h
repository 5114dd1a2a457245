// Small UTF-16 text helpers of the script engine: heap copies of argument texts, the
// case folding that variable names, labels and keywords share, and the decimal reading
// of numeric arguments.
#pragma once

#include <cstdint>
#include <string>

// A new heap copy (free it with delete[]) of the first length units of text, or of the
// whole text when length is -1; the copy stops early at a NUL and is NUL-terminated.
// Null text gives null.
char16_t* DupWideString(const char16_t* text, int length);

// Upper case of one unit: ASCII, Latin-1, Greek, Cyrillic, full-width Latin and the
// small Roman numerals, the letters a Shift-JIS name can hold. Others are unchanged.
char16_t UpperCaseUnit(char16_t unit);
std::u16string UpperCase(const char16_t* text);
// ASCII-only upper case of a narrow name (words, labels and keywords are ASCII).
void UpperCaseAscii(std::string* text);

// True when both texts are equal ignoring case (UpperCaseUnit); null is the empty text.
bool EqualsIgnoreCase(const char16_t* a, const char16_t* b);

inline bool IsDigitUnit(uint32_t c) { return c >= '0' && c <= '9'; }

// The decimal value of a text that scripts give as a number: every unit is taken as a
// digit (value * 10 + unit - '0'), wrapping at 32 bits. Null is 0.
int32_t ParseDecimalText(const char16_t* text);
// The value of a text of decimal digits that fits a non-negative int; false (nothing
// stored) for an empty text, a unit other than a digit, or a value above 2147483647.
bool ParseDecimalFits(const char16_t* text, int32_t* value);
