// The script engine's text helpers.
#include "script/script_text.h"

char16_t* DupWideString(const char16_t* text, int length) {
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n] && (length < 0 || n < static_cast<size_t>(length))) ++n;
    char16_t* copy = new char16_t[n + 1];
    for (size_t i = 0; i < n; ++i) copy[i] = text[i];
    copy[n] = 0;
    return copy;
}

char16_t UpperCaseUnit(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    // Latin-1 small letters but the division sign; y with diaeresis moves out of the block.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    // Greek small letters; final sigma folds to the capital sigma.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return static_cast<char16_t>(c - 0x20);
    // Cyrillic: a..ya, then the io/je block above it.
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    // Small Roman numerals and full-width small Latin letters.
    if (c >= 0x2170 && c <= 0x217F) return static_cast<char16_t>(c - 0x10);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
    return c;
}

std::u16string UpperCase(const char16_t* text) {
    std::u16string out;
    for (const char16_t* p = text; p && *p; ++p) out.push_back(UpperCaseUnit(*p));
    return out;
}

void UpperCaseAscii(std::string* text) {
    for (char& c : *text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
}

bool EqualsIgnoreCase(const char16_t* a, const char16_t* b) {
    static const char16_t kEmpty[] = u"";
    if (!a) a = kEmpty;
    if (!b) b = kEmpty;
    for (;; ++a, ++b) {
        if (UpperCaseUnit(*a) != UpperCaseUnit(*b)) return false;
        if (!*a) return true;
    }
}

int32_t ParseDecimalText(const char16_t* text) {
    uint32_t value = 0;
    for (const char16_t* p = text; p && *p; ++p) value = value * 10u + (static_cast<uint32_t>(*p) - u'0');
    return static_cast<int32_t>(value);
}

bool ParseDecimalFits(const char16_t* text, int32_t* value) {
    if (!text || !*text) return false;
    int64_t v = 0;
    for (const char16_t* p = text; *p; ++p) {
        if (!IsDigitUnit(*p)) return false;
        v = v * 10 + (*p - u'0');
        if (v > INT32_MAX) return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}
