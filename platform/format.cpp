// The bounded char16_t formatter. Numbers are formatted by the C library into a small
// narrow buffer (the conversion spec is rebuilt from checked parts, so it is always a
// valid, bounded spec); strings are copied unit by unit with width and precision.
#include "platform/format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/text.h"

namespace platform {
namespace {

// Collects output, either into a bounded buffer or into a string.
class Sink {
public:
    Sink(char16_t* out, size_t capacity) : m_out(out), m_capacity(capacity) {}
    explicit Sink(std::u16string* str) : m_str(str) {}

    void Put(char16_t u) {
        if (m_str) {
            m_str->push_back(u);
            return;
        }
        if (m_full || m_capacity == 0) return;
        // One unit is held back for the NUL. With capacity 4, three units are stored and a fourth
        // sets m_full, which tells Finish that text was lost; an exact fit of three leaves it
        // false and skips the surrogate check.
        if (m_len + 1 >= m_capacity) {
            m_full = true;
            return;
        }
        m_out[m_len++] = u;
    }
    void Put(const char16_t* s, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(s[i]);
    }
    void PutNarrow(const char* s, size_t n) {
        // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended:
        // 0xE9 becomes 0x00E9, not 0xFFE9 where char is signed.
        for (size_t i = 0; i < n; ++i) Put(static_cast<char16_t>(static_cast<unsigned char>(s[i])));
    }
    size_t Finish() {
        if (m_str) return m_str->size();
        if (m_capacity == 0) return 0;
        // Never leave half of a surrogate pair at the cut.
        if (m_full) m_len = CutAtCharacter(m_out, m_len + 1, m_len);
        m_out[m_len] = 0;
        return m_len;
    }

private:
    char16_t* m_out = nullptr;
    size_t m_capacity = 0;
    size_t m_len = 0;
    bool m_full = false;
    std::u16string* m_str = nullptr;
};

struct Spec {
    char flags[8] = {};
    int flagCount = 0;
    int width = -1;
    int precision = -1;
    enum Length { None, Short, Char, Long, LongLong, Size, LongDouble } length = None;
    char conv = 0;
    bool leftAlign() const { return std::memchr(flags, '-', flagCount) != nullptr; }
};

// Shared by strings, characters and pointers: precision cuts first, then width pads what is left.
// With "%5.2s" and "abc", n becomes 2 and pad 3, giving three spaces and "ab". The padding is
// spaces even with the flag '0'.
void PutPadded(Sink& sink, const Spec& spec, const char16_t* s, size_t n) {
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < n) n = spec.precision;
    size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > n ? spec.width - n : 0;
    if (!spec.leftAlign())
        for (size_t i = 0; i < pad; ++i) sink.Put(u' ');
    sink.Put(s, n);
    if (spec.leftAlign())
        for (size_t i = 0; i < pad; ++i) sink.Put(u' ');
}

// Rebuilds a narrow printf spec for one number and formats it.
template <typename T>
void PutNumber(Sink& sink, const Spec& spec, const char* lengthText, char conv, T value) {
    // The longest spec is '%', seven flags, "*.*", two length letters, the conversion and the NUL,
    // 15 characters in all, so 32 is enough.
    char fmt[32];
    int n = 0;
    fmt[n++] = '%';
    for (int i = 0; i < spec.flagCount; ++i) fmt[n++] = spec.flags[i];
    fmt[n++] = '*';
    fmt[n++] = '.';
    fmt[n++] = '*';
    for (const char* l = lengthText; *l; ++l) fmt[n++] = *l;
    fmt[n++] = conv;
    fmt[n] = 0;
    char buf[512];
    int width = spec.width < 0 ? 0 : (spec.width > 400 ? 400 : spec.width);
    // A negative precision passes through unclamped, because the C library treats a negative '*'
    // precision as omitted; -1 thus gives the six decimals of a plain "%f".
    int precision = spec.precision > 300 ? 300 : spec.precision;
    int len = std::snprintf(buf, sizeof(buf), fmt, width, precision, value);
    if (len < 0) return;
    // snprintf returns the length the whole text would need, not what it stored, so a longer
    // number (1e308 with 300 decimals needs 610) is limited to the 511 characters in buf.
    sink.PutNarrow(buf, static_cast<size_t>(len) < sizeof(buf) ? len : sizeof(buf) - 1);
}

// The type given to va_arg must match what the caller passed for that length, or later arguments
// are read wrongly. args is a reference so that a read here also advances the list for Run.
void PutInteger(Sink& sink, const Spec& spec, va_list& args) {
    bool isSigned = spec.conv == 'd' || spec.conv == 'i';
    switch (spec.length) {
    case Spec::LongLong:
        if (isSigned) PutNumber(sink, spec, "ll", spec.conv, va_arg(args, long long));
        else PutNumber(sink, spec, "ll", spec.conv, va_arg(args, unsigned long long));
        return;
    case Spec::Long:
        if (isSigned) PutNumber(sink, spec, "l", spec.conv, va_arg(args, long));
        else PutNumber(sink, spec, "l", spec.conv, va_arg(args, unsigned long));
        return;
    case Spec::Size:
        if (isSigned) PutNumber(sink, spec, "z", spec.conv, va_arg(args, ptrdiff_t));
        else PutNumber(sink, spec, "z", spec.conv, va_arg(args, size_t));
        return;
    // A short or char argument is promoted to int when passed through "...", so int is what is
    // read; the "h" or "hh" in the rebuilt spec narrows it back: 65537 with "%hd" prints 1.
    case Spec::Short: PutNumber(sink, spec, "h", spec.conv, va_arg(args, int)); return;
    case Spec::Char: PutNumber(sink, spec, "hh", spec.conv, va_arg(args, int)); return;
    default:
        if (isSigned) PutNumber(sink, spec, "", spec.conv, va_arg(args, int));
        else PutNumber(sink, spec, "", spec.conv, va_arg(args, unsigned int));
        return;
    }
}

// Expects p just after the '%' and leaves it on the conversion letter, which Run steps over. A '*'
// takes its int from args here, before the value itself is read.
void ParseSpec(const char16_t*& p, Spec& spec, va_list& args) {
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'0' || *p == u'#') {
        if (spec.flagCount < 7) spec.flags[spec.flagCount++] = static_cast<char>(*p);
        ++p;
    }
    if (*p == u'*') {
        spec.width = va_arg(args, int);
        if (spec.width < 0) {
            if (spec.flagCount < 7) spec.flags[spec.flagCount++] = '-';
            spec.width = -spec.width;
        }
        ++p;
    } else {
        // The modulo keeps the last five digits, so a long width cannot overflow int: "123456"
        // goes from 12345 to 23450 + 6 = 23456. The first digit also turns the unset -1 into 0.
        for (; *p >= u'0' && *p <= u'9'; ++p)
            spec.width = (spec.width < 0 ? 0 : spec.width) * 10 % 100000 + (*p - u'0');
    }
    if (*p == u'.') {
        ++p;
        spec.precision = 0;
        if (*p == u'*') {
            spec.precision = va_arg(args, int);
            ++p;
        } else {
            for (; *p >= u'0' && *p <= u'9'; ++p) spec.precision = spec.precision * 10 % 100000 + (*p - u'0');
        }
    }
    // Two-letter modifiers are tested before their one-letter forms; otherwise the second 'h' of
    // "%hhd" would be taken for the conversion.
    if (p[0] == u'h' && p[1] == u'h') {
        spec.length = Spec::Char;
        p += 2;
    } else if (*p == u'h') {
        spec.length = Spec::Short;
        ++p;
    } else if (p[0] == u'l' && p[1] == u'l') {
        spec.length = Spec::LongLong;
        p += 2;
    } else if (*p == u'l') {
        spec.length = Spec::Long;
        ++p;
    } else if (*p == u'z' || *p == u'j' || *p == u't') {
        spec.length = Spec::Size;
        ++p;
    } else if (*p == u'L') {
        spec.length = Spec::LongDouble;
        ++p;
    } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
        spec.length = Spec::LongLong;
        p += 3;
    } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
        p += 3;
    }
    // A unit outside ASCII would lose its upper bits in the cast and could look like a valid
    // letter: U+0164 would become 'd'. As 0 it falls to the default case in Run.
    spec.conv = *p < 0x80 ? static_cast<char>(*p) : 0;
}

size_t Run(Sink& sink, const char16_t* format, va_list& args) {
    if (!format) return sink.Finish();
    for (const char16_t* p = format; *p;) {
        if (*p != u'%') {
            sink.Put(*p++);
            continue;
        }
        ++p;
        if (*p == u'%') {
            sink.Put(u'%');
            ++p;
            continue;
        }
        Spec spec;
        ParseSpec(p, spec, args);
        // The format ended inside a spec, as in "50%"; the unfinished part writes nothing, and
        // going on would step past the NUL.
        if (!*p) break;
        ++p;
        switch (spec.conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': PutInteger(sink, spec, args); break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            if (spec.length == Spec::LongDouble) PutNumber(sink, spec, "L", spec.conv, va_arg(args, long double));
            else PutNumber(sink, spec, "", spec.conv, va_arg(args, double));
            break;
        case 'p': {
            char buf[32];
            int n = std::snprintf(buf, sizeof(buf), "%016llX",
                                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(args, void*))));
            std::u16string w(buf, buf + n);
            PutPadded(sink, spec, w.data(), w.size());
            break;
        }
        case 'c': {
            char16_t c = spec.length == Spec::Short
                             ? static_cast<char16_t>(static_cast<unsigned char>(va_arg(args, int)))
                             : static_cast<char16_t>(va_arg(args, int));
            Spec noPrecision = spec;
            // A precision would otherwise cut the single unit away, as with "%.0c".
            noPrecision.precision = -1;
            PutPadded(sink, noPrecision, &c, 1);
            break;
        }
        case 's':
        case 'S': {
            bool narrow = spec.length == Spec::Short || spec.conv == 'S';
            if (narrow) {
                const char* s = va_arg(args, const char*);
                // The text is converted before it is cut, so the precision counts UTF-16 units and
                // not Shift-JIS bytes.
                std::u16string w = s ? SjisToUtf16(s, std::strlen(s)) : std::u16string(u"(null)");
                PutPadded(sink, spec, w.data(), w.size());
            } else {
                const char16_t* s = va_arg(args, const char16_t*);
                if (!s) s = u"(null)";
                size_t n = 0;
                // Stop at the precision so an unterminated buffer is never overread.
                while ((spec.precision < 0 || n < static_cast<size_t>(spec.precision)) && s[n]) ++n;
                PutPadded(sink, spec, s, n);
            }
            break;
        }
        default:
            // Unknown conversion: shown as written, consuming no argument.
            sink.Put(u'%');
            sink.Put(p[-1]);
            break;
        }
    }
    return sink.Finish();
}

}  // namespace

size_t FormatV(char16_t* out, size_t capacity, const char16_t* format, va_list args) {
    Sink sink(out, capacity);
    va_list copy;
    // Run takes the list by reference, and where va_list is an array type the parameter has become
    // a pointer that cannot bind to it; a local copy can. It also leaves the caller's list where
    // it was.
    va_copy(copy, args);
    size_t n = Run(sink, format, copy);
    va_end(copy);
    return n;
}

size_t Format(char16_t* out, size_t capacity, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    size_t n = FormatV(out, capacity, format, args);
    va_end(args);
    return n;
}

std::u16string FormatStringV(const char16_t* format, va_list args) {
    std::u16string str;
    Sink sink(&str);
    va_list copy;
    va_copy(copy, args);
    Run(sink, format, copy);
    va_end(copy);
    return str;
}

std::u16string FormatString(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string s = FormatStringV(format, args);
    va_end(args);
    return s;
}

}  // namespace platform
