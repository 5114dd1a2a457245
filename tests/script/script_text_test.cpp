// The text helpers behind argument copies, case folding and numbers.
#include <memory>

#include "script/script_text.h"
#include "script_fixture.h"

namespace {

TEST(ScriptText, DupWideStringCutsAndStopsAtTheEnd) {
    struct Case {
        const char16_t* text;
        int length;
        const char16_t* copy;
    };
    // Length -1 copies the whole text; any other length is an upper limit, so 10 on "AB" still
    // gives two letters.
    const Case cases[] = {
        {u"ABCDEF", -1, u"ABCDEF"},
        {u"ABCDEF", 3, u"ABC"},
        {u"ABCDEF", 0, u""},
        {u"AB", 10, u"AB"},  // never reads past the terminator
    };
    for (const Case& c : cases) {
        std::unique_ptr<char16_t[]> copy(DupWideString(c.text, c.length));
        EXPECT_EQ(std::u16string(copy.get()), c.copy) << c.length;
    }
    // Null gives null back, not an empty copy.
    EXPECT_EQ(DupWideString(nullptr, 3), nullptr);
}

TEST(ScriptText, UpperCaseOfNameLetters) {
    // Paired by position with upper. The division sign U+00F7 sits among the accented letters yet
    // stays as it is, U+00FF leaves its block for U+0178, and final sigma U+03C2 becomes the
    // ordinary capital.
    const char16_t lower[] = u"az_\u00e0\u00fe\u00f7\u00ff\u03b1\u03c2\u03c9\u0430\u044f\u0451\u2170\uff41\uff5a\u3042";
    const char16_t upper[] = u"AZ_\u00c0\u00de\u00f7\u0178\u0391\u03a3\u03a9\u0410\u042f\u0401\u2160\uff21\uff3a\u3042";
    EXPECT_EQ(UpperCase(lower), std::u16string(upper));
    EXPECT_TRUE(EqualsIgnoreCase(u"Label_1", u"LABEL_1"));
    EXPECT_FALSE(EqualsIgnoreCase(u"LABEL", u"LABEL1"));
    EXPECT_TRUE(EqualsIgnoreCase(nullptr, u""));
}

}  // namespace
