// Shift-JIS goes through glibc's iconv "CP932" (the Windows code page, so 0x8160 is
// U+FF5E), one converter pair per thread since iconv_t is not shareable.
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Owns two iconv descriptors and closes them with itself. Opening can fail, so users compare a
// descriptor with Invalid() before converting.
class IconvPair {
public:
    IconvPair() : m_toUtf16(iconv_open("UTF-16LE", "CP932")), m_toSjis(iconv_open("CP932", "UTF-16LE")) {}
    ~IconvPair() {
        // iconv_open reports failure as (iconv_t)-1, which is not a descriptor and must not reach
        // iconv_close.
        if (m_toUtf16 != Invalid()) iconv_close(m_toUtf16);
        if (m_toSjis != Invalid()) iconv_close(m_toSjis);
    }
    iconv_t ToUtf16() const { return m_toUtf16; }
    iconv_t ToSjis() const { return m_toSjis; }
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    iconv_t m_toUtf16;
    iconv_t m_toSjis;
};

// Built on a thread's first call and closed when that thread ends, so the reference must not be
// handed to another thread.
IconvPair& Converters() {
    thread_local IconvPair pair;
    return pair;
}

// Converts one Shift-JIS character (1 or 2 bytes); returns false when it has no form.
bool ConvertSjisChar(iconv_t cd, const char* src, size_t len, std::u16string& out) {
    char16_t units[4];
    char* in = const_cast<char*>(src);
    size_t inLeft = len;
    char* outPtr = reinterpret_cast<char*>(units);
    size_t outLeft = sizeof(units);
    // A call without buffers puts the converter back in its initial state, so an earlier failed
    // character cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Input left over counts as failure too: the bytes must be used up whole.
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
    size_t n = (sizeof(units) - outLeft) / sizeof(char16_t);
    for (size_t i = 0; i < n; ++i) {
        // iconv writes little-endian; assemble the unit from its bytes.
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&units[i]);
        out.push_back(static_cast<char16_t>(b[0] | (b[1] << 8)));
    }
    return n > 0;
}

// Does no checking of its own: callers replace surrogates and keep cp at or below 0x10FFFF. U+30FB
// takes the three-byte branch and gives E3 83 BB.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, uint32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The 20 bits left after the subtraction are split ten and ten: U+1F600 leaves 0xF600,
        // which gives D83D and DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The whole code page as tables, made once from iconv: decoding a character is then one
// look-up instead of a converter call. 0 marks a sequence without a character.
struct SjisTables {
    char16_t single[256];
    std::vector<char16_t> pair;  // (lead << 8) | trail

    // Starts with each pair marked as having no character, so the loops need to visit only
    // possible sequences. If the converter cannot be opened, the ASCII half is still filled and
    // the rest stays 0.
    SjisTables() : pair(65536, 0) {
        iconv_t cd = iconv_open("UTF-16LE", "CP932");
        for (int c = 0; c < 256; ++c) {
            single[c] = 0;
            if (c < 0x80) single[c] = static_cast<char16_t>(c);
            else if (!IsSjisLeadByte(static_cast<unsigned char>(c)) && cd != IconvPair::Invalid())
                single[c] = ConvertOne(cd, {static_cast<char>(c)});
        }
        for (int lead = 0x81; cd != IconvPair::Invalid() && lead <= 0xFC; ++lead) {
            if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
            // Combinations the code page does not define fail in ConvertOne and are stored as 0.
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                pair[(lead << 8) | trail] = ConvertOne(cd, {static_cast<char>(lead), static_cast<char>(trail)});
        }
        if (cd != IconvPair::Invalid()) iconv_close(cd);
    }

    // An entry holds one UTF-16 unit, so a result of any other length is recorded as 0 and later
    // decodes as the replacement.
    static char16_t ConvertOne(iconv_t cd, std::string bytes) {
        std::u16string out;
        if (!ConvertSjisChar(cd, bytes.data(), bytes.size(), out) || out.size() != 1) return 0;
        return out[0];
    }
};

// Made on the first call; C++ guarantees a single initialisation even if threads race here. The
// tables are const afterwards, so threads share them without a lock.
const SjisTables& Tables() {
    static const SjisTables tables;
    return tables;
}

}  // namespace

std::u16string SjisToUtf16(const char* data, size_t size) {
    std::u16string out;
    // Each step consumes at least one byte and adds one unit, so size units are enough.
    out.reserve(size);
    const SjisTables& t = Tables();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size;) {
        unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        if (IsSjisLeadByte(c)) {
            if (i + 1 >= size) {  // lead byte cut off at the end
                out.push_back(kSjisReplacement);
                break;
            }
            // The index stays inside the 65536 entries for any trail byte. 81 60 looks up 0x8160;
            // 81 20 finds 0, so it yields a replacement and then the space is read on its own.
            char16_t u = t.pair[(c << 8) | p[i + 1]];
            if (u) {
                out.push_back(u);
                i += 2;
                continue;
            }
        } else if (t.single[c]) {
            out.push_back(t.single[c]);
            ++i;
            continue;
        }
        out.push_back(kSjisReplacement);
        i += 1;  // a bad trail byte gets its own chance
    }
    return out;
}

std::u16string SjisToUtf16(const std::string& text) { return SjisToUtf16(text.data(), text.size()); }

// Converts unit by unit, so one character without a Shift-JIS form costs one '?' and the rest of
// the text still goes through.
std::string Utf16ToSjis(const char16_t* data, size_t size) {
    std::string out;
    out.reserve(size * 2);
    iconv_t cd = Converters().ToSjis();
    for (size_t i = 0; i < size; ++i) {
        char16_t u = data[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        // A complete surrogate pair becomes one '?', not two. Without a converter everything
        // outside ASCII ends here.
        if (IsHigh(u) || IsLow(u) || cd == IconvPair::Invalid()) {
            // Shift-JIS has no characters beyond the basic plane.
            if (IsHigh(u) && i + 1 < size && IsLow(data[i + 1])) ++i;
            out.push_back(kSjisDefaultChar);
            continue;
        }
        // The converter was opened for UTF-16LE, so the low byte goes first whatever the machine's
        // own order: U+FF5E is passed as 5E FF.
        unsigned char le[2] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)};
        char buf[8];
        char* in = reinterpret_cast<char*>(le);
        size_t inLeft = 2;
        char* outPtr = buf;
        size_t outLeft = sizeof(buf);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            out.push_back(kSjisDefaultChar);
            continue;
        }
        out.append(buf, sizeof(buf) - outLeft);
    }
    return out;
}

std::string Utf16ToSjis(const std::u16string& text) { return Utf16ToSjis(text.data(), text.size()); }

std::string Utf16ToUtf8(const char16_t* data, size_t size) {
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        uint32_t cp = data[i];
        if (IsHigh(data[i]) && i + 1 < size && IsLow(data[i + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (data[i + 1] - 0xDC00);
            ++i;
        } else if (IsHigh(data[i]) || IsLow(data[i])) {
            // Only this unit is replaced; the next one is examined afresh.
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.data(), text.size()); }

std::u16string Utf8ToUtf16(const char* data, size_t size) {
    std::u16string out;
    out.reserve(size);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size;) {
        unsigned char c = p[i];
        // The leading bits give the number of continuation bytes: 0xE3 >> 4 is 14, so two follow.
        // A stray continuation byte such as 0x80 matches no pattern and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // The bounds test comes first, so a sequence cut off at the end is never read past
            // size.
            if (i + k >= size || (p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence must
        // reach.
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Skips just the first byte so that valid text after a broken sequence survives: E3 81
            // 41 gives two U+FFFD and then 'A'.
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += extra + 1;
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text) { return Utf8ToUtf16(text.data(), text.size()); }

// The terminator is not counted, and a surrogate pair counts as two. text must not be null.
size_t U16Length(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace platform
