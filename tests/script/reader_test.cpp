// The script reader and lexer: tokens and their values from small texts.
#include <string>

#include "script/script_error.h"
#include "script/script_reader.h"
#include "script_fixture.h"

namespace {

// The tokens of a Shift-JIS text, e.g. "WORD(ABC) NEWLINE END"; a lexer error ends the
// list with "ERROR(line)".
std::string Tokens(const std::string& sjis) {
    using namespace ScriptToken;
    // The lexer reads through the reader of a group, so each text gets a group of its own.
    TextScript::ScriptStateGroup group;
    group.m_Reader.Start(sjis.data(), sjis.size());
    std::string out;
    // The limit ends the loop if the lexer stops moving forward. The list then closes with " ..."
    // and can't match an expected one.
    for (int n = 0; n < 64; ++n) {
        std::u16string value;
        int t;
        try {
            t = ReadScriptToken(&value, &group);
        } catch (const TextScript::ScriptError2& e) {
            return out + (out.empty() ? "" : " ") + "ERROR(" + std::to_string(e.line) + ")";
        }
        std::string v = platform::Utf16ToUtf8(value);
        if (!out.empty()) out += ' ';
        if (t == END) return out + "END";
        // The named tokens are tested before the keyword range, in which a token is KEYWORD plus
        // the node type. What is left is a plain character, printed by its code, as CHAR(61) for
        // "=".
        if (t == NEWLINE) out += "NEWLINE";
        else if (t == TEXT) out += "TEXT(" + v + ")";
        else if (t == WORD) out += "WORD(" + v + ")";
        else if (t == SHARPLINE) out += "SHARP(" + v + ")";
        else if (t == COMMENTLINE) out += "COMMENT(" + v + ")";
        else if (t == AT) out += "AT";
        else if (t >= KEYWORD) out += std::string("KEY(") + ScriptNodeTypeName(t - KEYWORD) + ")";
        else out += "CHAR(" + std::to_string(t) + ")";
    }
    return out + " ...";
}

struct TokenCase {
    const char* name;
    const char* text;  // UTF-8, converted to Shift-JIS
    const char* tokens;
};

// A full stop is dropped when no keyword name follows: ".12" gives the word 12, and ". A" gives
// the blank itself as CHAR(32). Two or three slashes leave just the line end, four keep the
// comment's text. The full-width sharp sign makes a line of its own kind only as the first
// character where no text is running; after a text line or a full-width blank it is part of the
// text. Half-width kana don't count as text: the one here is the single byte 177 in Shift-JIS.
const TokenCase kTokenCases[] = {
    {"keyword any case", ".gRp bg01\n", "KEY(GRP) WORD(BG01) NEWLINE END"},
    {"longer keyword after a prefix", ".END1\n.end2\n.END\n",
     "KEY(END1) NEWLINE KEY(END2) NEWLINE KEY(END) NEWLINE END"},
    {"lower-case name", "foo_bar9\n", "WORD(FOO_BAR9) NEWLINE END"},
    {"digits then letters", "12ab\n", "WORD(12) WORD(AB) NEWLINE END"},
    {"underscore cannot begin a word", "_a\n", "CHAR(95) WORD(A) NEWLINE END"},
    {"full stop and digit", ".12\n", "WORD(12) NEWLINE END"},
    {"full stop and blank", ". A\n", "CHAR(32) WORD(A) NEWLINE END"},
    {"full stop at line end", ".\n", "CHAR(10) END"},
    {"operators and at sign", "a=1 @v <+->",
     "WORD(A) CHAR(61) WORD(1) AT WORD(V) CHAR(60) CHAR(43) CHAR(45) CHAR(62) END"},
    {"two and three slashes", "// x\n/// y\nA\n", "NEWLINE NEWLINE WORD(A) NEWLINE END"},
    {"four slashes", "////ab\n", "COMMENT(ab) NEWLINE END"},
    {"lone slash", "/a", "CHAR(47) WORD(A) END"},
    {"text lines joined", "あい\nうえ\n x\n", "TEXT(あい\nうえ) NEWLINE WORD(X) NEWLINE END"},
    {"text ended by ascii line", "あ\nB\n", "TEXT(あ) NEWLINE WORD(B) NEWLINE END"},
    {"text ended by half-width kana", "あ\n\xef\xbd\xb1\n", "TEXT(あ) NEWLINE CHAR(177) NEWLINE END"},
    {"text at the very end", "あ", "TEXT(あ) NEWLINE END"},
    {"sharp line", "＃見出し\n", "SHARP(見出し) NEWLINE END"},
    {"sharp line joined to text", "あ\n＃い\n", "TEXT(あ\n＃い) NEWLINE END"},
    {"full-width blank makes text", "　＃い\n", "TEXT(　＃い) NEWLINE END"},
    {"comma", ",\n", "CHAR(44) NEWLINE END"},
    {"unknown keyword", "\n.GRPX a\n", "NEWLINE ERROR(2)"},
};

TEST(ScriptLexer, TokensOfSmallTexts) {
    for (const TokenCase& c : kTokenCases) EXPECT_EQ(Tokens(Sjis(c.text)), c.tokens) << c.name;
}

// "\r\n", a lone "\r" and "\n" each count as one line end. The count rises as the line end is
// read, so a NEWLINE token already reports the following line: A is on 1, the NEWLINE after it on
// 2.
TEST(ScriptLexer, LineEndsFoldAndCount) {
    const std::string text = "A\r\nB\rC\nD";
    TextScript::ScriptStateGroup group;
    group.m_Reader.Start(text.data(), text.size());
    std::u16string value;
    std::vector<int> lines;
    while (ReadScriptToken(&value, &group) != ScriptToken::END) lines.push_back(group.m_Reader.GetLine());
    // A, NEWLINE, B, NEWLINE, C, NEWLINE, D
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 2, 3, 3, 4, 4}));
}

TEST(ScriptLexer, ReaderStopsAtTheEnd) {
    // The size bounds the text even without a terminating NUL.
    const char text[] = {'A', 'B'};
    ScriptReader r;
    // The size leaves out the B, so it must not come back. After the end, each further read gives
    // 0 again.
    r.Start(text, 1);
    EXPECT_EQ(r.ReadChar(), 'A');
    EXPECT_EQ(r.ReadChar(), 0);
    EXPECT_EQ(r.ReadChar(), 0);
    // Pushing back a line end takes one off the count, here from 1 to 0 although none was read
    // before. Reading it again restores the 1, so looking ahead doesn't shift the line numbers.
    r.PushBack('\n');
    EXPECT_EQ(r.GetLine(), 0);
    EXPECT_EQ(r.ReadChar(), '\n');
    EXPECT_EQ(r.GetLine(), 1);
}

// Text, word and comment are each far longer than usual, to show that no fixed length cuts them
// off.
TEST(ScriptLexer, LongWordsAreKeptWhole) {
    std::string name(5000, 'a');
    std::string sjis = Sjis("あ") + std::string(3000, 'x') + "\n" + name + "\n////" + std::string(2000, 'c') + "\n";
    TextScript::ScriptStateGroup group;
    group.m_Reader.Start(sjis.data(), sjis.size());
    std::u16string value;
    ASSERT_EQ(ReadScriptToken(&value, &group), ScriptToken::TEXT);
    // The size counts UTF-16 units: the kana takes two bytes in Shift-JIS but is one unit here,
    // and 3000 letters follow it.
    EXPECT_EQ(value.size(), 3001u);
    ASSERT_EQ(ReadScriptToken(&value, &group), ScriptToken::NEWLINE);
    ASSERT_EQ(ReadScriptToken(&value, &group), ScriptToken::WORD);
    EXPECT_EQ(value, std::u16string(5000, u'A'));
    ASSERT_EQ(ReadScriptToken(&value, &group), ScriptToken::NEWLINE);
    ASSERT_EQ(ReadScriptToken(&value, &group), ScriptToken::COMMENTLINE);
    // The four slashes are not part of the value.
    EXPECT_EQ(value.size(), 2000u);
}

}  // namespace
