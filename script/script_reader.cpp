// The script reader's scanners and the lexer of the script language.
#include "script/script_reader.h"

#include "lib/misc.h"
#include "platform/text.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/script_node.h"
#include "script/script_text.h"

namespace {

// Turns Shift-JIS script bytes into tokens in two layers. The reader's scanners take their bytes
// from ReadChar and look ahead by giving bytes back through PushBack, so line-end folding and line
// counting stay in those two methods. ReadScriptToken works on the reader held by the group,
// chooses the token from its first bytes and lets a scanner collect the rest. Start sets the text;
// position, pending bytes and line number then carry over from one token to the next.
constexpr size_t kHeaderBytes = 128;

bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsNameByte(int c) { return IsDigit(c) || IsAsciiLetter(c) || c == '@' || c == '_'; }

std::u16string Widen(const std::string& bytes) { return platform::SjisToUtf16(bytes); }

struct KeywordEntry {
    const char* name;
    // Added to KEYWORD to form the token, so ".END" gives 512 + SN_END.
    uint8_t type;
};

// In lookup order.
const KeywordEntry kKeywords[] = {
    {"GRP", SN_GRP}, {"CHR", SN_CHR},   {"CHL", SN_CHL},   {"LAB", SN_LAB}, {"WAV", SN_WAV}, {"PST", SN_PST},
    {"SEL", SN_SEL}, {"RMS", SN_RMS},   {"CLM", SN_CLM},   {"LGR", SN_LGR}, {"VOI", SN_VOI}, {"FLS", SN_FLS},
    {"JMP", SN_JMP}, {"RJP", SN_RJP},   {"PJP", SN_PJP},   {"RSP", SN_RSP}, {"RST", SN_RST}, {"RSX", SN_RSX},
    {"SFS", SN_SFS}, {"DON", SN_DON},   {"DOF", SN_DOF},   {"TOF", SN_TOF}, {"IVG", SN_IVG}, {"SSL", SN_SSL},
    {"END", SN_END}, {"END1", SN_END1}, {"END2", SN_END2}, {"SED", SN_SED}, {"DGR", SN_DGR}, {"S1A", SN_S1A},
    {"S1B", SN_S1B}, {"S1M", SN_S1M},   {"S2A", SN_S2A},   {"S2B", SN_S2B}, {"S2M", SN_S2M},
};

bool EqualsAsciiIgnoreCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 0x20) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 0x20) : *b;
        if (x != y) return false;
        // Both texts end here together; "END" against "END1" has already failed on NUL against
        // '1'.
        if (!x) return true;
    }
}

// A run of lines that each begin with a double-byte character, joined by LF. The line
// end after the run stays pending, so the next token is NEWLINE.
std::u16string ReadTextLines(ScriptReader& r) {
    std::string bytes;
    for (;;) {
        int c;
        while ((c = r.ReadChar()) != '\n' && c != 0) bytes.push_back(static_cast<char>(c));
        // The byte after the line end decides whether the run goes on; a blank before a
        // double-byte character ends it.
        int next = r.ReadChar();
        if (platform::IsSjisLeadByte(next)) {
            r.PushBack(next);
            bytes.push_back('\n');
            continue;
        }
        r.PushBack(next);
        // Pushed last so that it is read first, before next. A text that stops without a line end
        // therefore still gives NEWLINE before END.
        r.PushBack('\n');
        return Widen(bytes);
    }
}

// "////" lines keep their bytes one unit each, not converted.
std::u16string WidenBytes(const std::string& bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    // Without the unsigned cast a byte such as 0x81 could sign-extend to 0xFF81.
    for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
    return out;
}

}  // namespace

void ScriptReader::Start(const char* text, size_t size) {
    if (!text) size = 0;
    m_pStart = text;
    m_pEnd = text + size;
    m_pCursor = text;
    // The header rule reads byte 128 on; a shorter text is then simply empty.
    if (size > 0 && text[0] == 0) m_pCursor = text + (size < kHeaderBytes ? size : kHeaderBytes);
    // Bytes still pending from an earlier text would otherwise be read ahead of this one.
    m_nPushed = 0;
    m_nLine = 1;
}

int ScriptReader::ReadChar() {
    int c;
    if (m_nPushed > 0) {
        // Last in, first out. These bytes were folded when first read, so no CR handling is needed
        // here.
        c = m_Pushed[--m_nPushed];
    } else {
        if (m_pCursor >= m_pEnd || *m_pCursor == 0) return 0;
        c = static_cast<unsigned char>(*m_pCursor++);
        if (c == '\r') {
            if (m_pCursor < m_pEnd && *m_pCursor == '\n') ++m_pCursor;
            c = '\n';
        }
    }
    // Counts fresh and pushed-back line ends alike, which balances the decrement in PushBack.
    if (c == '\n') ++m_nLine;
    return c;
}

void ScriptReader::PushBack(int c) {
    VELM_ASSERT(m_nPushed < 2);
    m_Pushed[m_nPushed++] = static_cast<uint8_t>(c);
    if (c == '\n') --m_nLine;
}

void ScriptReader::SkipBlanks() {
    int c;
    do c = ReadChar();
    while (c == ' ' || c == '\t');
    PushBack(c);
}

void ScriptReader::SkipWhite() {
    int c;
    do c = ReadChar();
    while (c == ' ' || c == '\t' || c == '\n');
    PushBack(c);
}

void ScriptReader::SkipLine() {
    int c;
    do c = ReadChar();
    while (c != '\n' && c != 0);
    if (c == 0) PushBack(0);
}

std::string ScriptReader::ReadRestOfLine() {
    std::string bytes;
    int c;
    while ((c = ReadChar()) != '\n' && c != 0) bytes.push_back(static_cast<char>(c));
    PushBack(c);
    return bytes;
}

// The predicate also sees the 0 at the end of the text and must reject it, or the loop would never
// stop.
std::string ScriptReader::ReadWhile(bool (*accept)(int c)) {
    std::string out;
    int c;
    while (accept(c = ReadChar())) out.push_back(static_cast<char>(c));
    PushBack(c);
    return out;
}

std::string ScriptReader::ReadDigits() { return ReadWhile(IsDigit); }

std::string ScriptReader::ReadName() { return ReadWhile(IsNameByte); }

std::u16string ScriptReader::ReadNumber() { return Widen(ReadDigits()); }

std::u16string ScriptReader::ReadWord() { return Widen(ReadName()); }

int ScriptReader::ReadCharSkipComments() {
    int c = ReadChar();
    if (c != '/') return c;
    int d = ReadChar();
    if (d != '/') {
        // If SkipWhiteAndComments then pushes back the '/' as well, both slots are in use and the
        // two bytes come out in their original order.
        PushBack(d);
        return '/';
    }
    do c = ReadChar();
    while (c != '\n' && c != 0);
    return c;
}

void ScriptReader::SkipWhiteAndComments() {
    int c;
    do c = ReadCharSkipComments();
    while (c == ' ' || c == '\t' || c == '\n');
    PushBack(c);
}

int FindScriptKeyword(const char* name) {
    for (const KeywordEntry& k : kKeywords)
        if (EqualsAsciiIgnoreCase(k.name, name)) return k.type;
    // Node types are unsigned bytes, so -1 cannot be mistaken for one.
    return -1;
}

int ReadScriptToken(std::u16string* value, TextScript::ScriptStateGroup* group) {
    using namespace ScriptToken;
    ScriptReader& r = group->m_Reader;
    for (;;) {
        // Line ends are not skipped here because they are tokens of their own.
        r.SkipBlanks();
        int c = r.ReadChar();
        if (c == 0) return END;
        if (c == 0x81) {
            int d = r.ReadChar();
            if (d == 0x94) {  // the full-width number sign
                *value = Widen(r.ReadRestOfLine());
                return SHARPLINE;
            }
            // Not the number sign: the second byte goes back first and the lead byte follows
            // below, so ReadTextLines sees the whole character.
            r.PushBack(d);
        }
        if (platform::IsSjisLeadByte(c)) {
            r.PushBack(c);
            *value = ReadTextLines(r);
            return TEXT;
        }
        if (c == '\n') return NEWLINE;
        if (c == '@') return AT;
        if (c == '/') {
            int d = r.ReadChar();
            if (d != '/') {
                r.PushBack(d);
                return '/';
            }
            int e = r.ReadChar();
            // With only two slashes, f is the byte already read as e. For "//" directly before a
            // line end that is the LF, which must go back to become NEWLINE.
            int f = e == '/' ? r.ReadChar() : e;
            if (e == '/' && f == '/') {
                *value = WidenBytes(r.ReadRestOfLine());
                return COMMENTLINE;
            }
            // "//" and "///" comment out the rest of the line; its line end remains.
            r.PushBack(f);
            r.ReadRestOfLine();
            continue;
        }
        if (c == '.') {
            int d = r.ReadChar();
            if (IsAsciiLetter(d) || d == '_') {
                r.PushBack(d);
                std::string name = r.ReadName();
                UpperCaseAscii(&name);
                int type = FindScriptKeyword(name.c_str());
                if (type < 0) ThrowScriptError(r.GetLine(), u"コマンド名が違います。");
                return KEYWORD + type;
            }
            // The following byte is handled as if it stood alone, so ".5" gives the WORD "5".
            c = d;  // the full stop is dropped
        }
        if (IsDigit(c)) {
            r.PushBack(c);
            *value = r.ReadNumber();
            // Only digits are taken: "12ab" gives the WORD "12" and then the WORD "AB".
            return WORD;
        }
        if (IsAsciiLetter(c)) {
            r.PushBack(c);
            // Later bytes may be digits, '@' or '_', so "a@1" is one word, while a leading '@'
            // gives AT.
            std::string name = r.ReadName();
            UpperCaseAscii(&name);
            *value = Widen(name);
            return WORD;
        }
        // A single byte stays below NEWLINE (256), so it cannot collide with the named tokens
        // above it.
        return c;
    }
}
