/*
 * Checks wide formatting by its exact output, first the conversions and then the cut to a fixed
 * buffer.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

namespace {

TEST(Format, ConversionsOfTheWidePrintf) {
    // The two bytes given to %hs are the Shift-JIS code of one character, so narrow text is
    // decoded, not widened byte by byte.
    EXPECT_EQ(platform::FormatString(u"%s(%d): %hs", u"a.txt", 12, "\x8A\xBF"), u"a.txt(12): 漢");
    EXPECT_EQ(platform::FormatString(u"[%5d|%-4d|%04X|%x]", 42, 7, 0xBEEF, 255u), u"[   42|7   |BEEF|ff]");
    EXPECT_EQ(platform::FormatString(u"%c%hc%%%.2s", u'日', 'x', u"abc"), u"日x%ab");
    EXPECT_EQ(platform::FormatString(u"%I64d %lld", -5ll, 1ll << 40), u"-5 1099511627776");
    EXPECT_EQ(platform::FormatString(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
    EXPECT_EQ(platform::FormatString(u"%p", reinterpret_cast<void*>(0x1234)), u"0000000000001234");
}

TEST(Format, CutsToTheBufferWithoutSplittingAPair) {
    char16_t buf[6];
    EXPECT_EQ(platform::Format(buf, 6, u"%s", u"abcdefgh"), 5u);
    EXPECT_EQ(std::u16string(buf), u"abcde");
    // Five units fit before the terminator and "abcd" takes four. The pair needs two, so both
    // halves are dropped and the count is 4.
    EXPECT_EQ(platform::Format(buf, 6, u"abcd%s", u"\U00010000"), 4u);
    EXPECT_EQ(std::u16string(buf), u"abcd");
    char16_t one[1] = {u'x'};
    EXPECT_EQ(platform::Format(one, 1, u"long text"), 0u);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(platform::Format(buf, 0, u"x"), 0u);
}

}  // namespace
