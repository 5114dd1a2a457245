/*
 * Checks text conversion between Shift-JIS, UTF-8 and UTF-16 against fixed expected values,
 * chiefly at malformed input. Undecodable Shift-JIS bytes become U+30FB, characters Shift-JIS
 * lacks become '?', and broken UTF-8 or lone surrogates become U+FFFD. The last test covers
 * cutting UTF-16 without splitting a pair.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

struct SjisCase {
    const char* name;
    std::string sjis;
    std::u16string utf16;
};

TEST(SjisText, DecodesTableOfCases) {
    // The NUL case passes a length of 3, since building from the bare literal would stop after
    // "a".
    const SjisCase cases[] = {
        {"ascii", "Ab 1~", u"Ab 1~"},
        {"half-width katakana", "\xB1\xDF", u"\uFF71\uFF9F"},
        {"kanji pair", "\x8A\xBF\x8E\x9A", u"漢字"},
        {"wave dash of the Windows code page", "\x81\x60", u"\uFF5E"},
        {"lead byte cut off at the end", "A\x82", u"A\u30FB"},
        {"bad trail byte is read again", "\x82\x20Z", u"\u30FB Z"},
        {"byte with no character",
         "\x80"
         "a",
         u"\u30FBa"},
        {"NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const SjisCase& c : cases) EXPECT_EQ(platform::SjisToUtf16(c.sjis), c.utf16) << c.name;
}

TEST(SjisText, EncodesBackAndReplacesWhatHasNoForm) {
    // The literal is split because a hex escape takes in every hex digit after it, so "\xB1A"
    // would be one escape.
    EXPECT_EQ(platform::Utf16ToSjis(u"漢字\uFF71A"),
              "\x8A\xBF\x8E\x9A\xB1"
              "A");
    // A surrogate pair yields one '?', not two; the lone high half yields its own.
    EXPECT_EQ(platform::Utf16ToSjis(u"\U0001F600x\xD800"), "?x?");
}

TEST(Utf8Text, RoundTripsAndReplacesBadSequences) {
    std::u16string text = u"日本語 \U00010000 ok";
    EXPECT_EQ(platform::Utf8ToUtf16(platform::Utf16ToUtf8(text)), text);
    EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::Utf8ToUtf16(std::string("a\xC3")), u"a\uFFFD");
    // Each of the three bytes is replaced separately.
    EXPECT_EQ(platform::Utf8ToUtf16(std::string("\xE0\x80\x80")), u"\uFFFD\uFFFD\uFFFD");  // overlong
}

}  // namespace

namespace {

TEST(TextHelpers, LeadBytesAndCutsThatKeepCharactersWhole) {
    for (int c : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(platform::IsSjisLeadByte(c)) << c;
    for (int c : {0x00, 0x41, 0x80, 0xA0, 0xDF, 0xFD, 0xFF}) EXPECT_FALSE(platform::IsSjisLeadByte(c)) << c;

    const char16_t text[] = u"ab\U0001F600c";  // a, b, high, low, c
    struct Case {
        size_t size, units, kept;
    } cases[] = {
        {5, 9, 5}, {5, 5, 5},             // nothing cut
        {5, 4, 4},                        // after the pair
        {5, 3, 2},                        // inside the pair: the high half goes too
        {5, 2, 2}, {5, 0, 0}, {3, 3, 3},  // a high unit at the very end is not a cut
    };
    // With 3 of 5 units the cut would fall between the halves, so 2 are kept.
    for (const Case& c : cases)
        EXPECT_EQ(platform::CutAtCharacter(text, c.size, c.units), c.kept) << c.size << " " << c.units;
}

}  // namespace
