/*
 * Pins down the helpers of lib/misc with literal inputs and expected results: random numbers,
 * exceptions, assert boxes, debug output, text conversion, rectangles, memory, paths and files.
 * Most tests call one helper and compare what it returns or writes. SyncRand, the message box host
 * and the debug capture keep state outside the tests, so the order of calls matters there. A test
 * that installs a host or a capture sets it back to nullptr, because both refer to objects that
 * die with the test.
 */
#include "lib/misc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/debug.h"
#include "platform/msgbox.h"

namespace {

TEST(SyncRand, KnownSequenceFromAFreshStateAndAgainAfterTheSeed) {
    // This binary calls SyncRand nowhere else, so the state is fresh.
    EXPECT_EQ(SyncRand(), 41);
    EXPECT_EQ(SyncRand(), 18467);
    EXPECT_EQ(SyncRand(), 6334);
    // A fresh state behaves like seed 1. Three numbers have been drawn by now, so getting 41 again
    // shows that seeding restarts the sequence.
    SeedSyncRand(1);
    EXPECT_EQ(SyncRand(), 41);
    EXPECT_EQ(SyncRand(), 18467);
}

TEST(ExceptionHandle, FormatFillsTheRecordAndBoundsTheMessage) {
    std::u16string longText(1000, u'x');
    ExceptionHandle e = VELM_ERROR(u"act", kErrorTypeQuit, &longText, u"%s!", longText.c_str());
    EXPECT_EQ(std::u16string(e.Source), u"act");
    EXPECT_GT(e.Line, 0);
    EXPECT_EQ(e.Type, kErrorTypeQuit);
    EXPECT_EQ(e.Ptr, &longText);
    // The formatted text would be 1001 units long. Only the first 255 are kept, so the closing "!"
    // is lost too.
    EXPECT_EQ(std::u16string(e.Message), std::u16string(255, u'x'));

    ExceptionHandle f;
    // The 400-unit temporary dies at the end of this statement, so the next line reads Source
    // after its argument is gone.
    f.SetSource(std::u16string(400, u's').c_str(), 3);
    EXPECT_EQ(std::u16string(f.Source).size(), 255u);
}

class AssertBoxTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessageBoxHost(&m_host); }
    // The host is a member of the fixture, so the pointer has to be cleared before the fixture is
    // destroyed.
    void TearDown() override { platform::SetMessageBoxHost(nullptr); }
    platform::HeadlessMessageBoxHost m_host;
};

TEST_F(AssertBoxTest, ThreeAnswers) {
    // One answer is used up per box, in this order: ignore returns 1, retry returns 0 and abort
    // throws.
    m_host.SetAnswers("ignore,retry,abort");
    EXPECT_EQ(AssertBox("BackLog", "script/scr_gui", 12, nullptr), 1);
    EXPECT_EQ(AssertBox("BackLog", "script/scr_gui", 12, "full"), 0);
    try {
        AssertBox("x > 0", "lib/misc", 9, nullptr);
        FAIL() << "Abort must throw";
    } catch (const ExceptionHandle& e) {
        // Source gets just the last part of "lib/misc", while the message keeps the whole path.
        // The 9 passed as the line shows up in the message but not in Line.
        EXPECT_EQ(std::u16string(e.Source), u"misc");
        EXPECT_EQ(e.Line, 55);
        EXPECT_EQ(e.Type, kErrorTypeError);
        EXPECT_EQ(std::u16string(e.Message), u"Assert(x > 0);\nFile lib/misc, line 9.");
    }
    ASSERT_EQ(m_host.Shown().size(), 3u);
    EXPECT_EQ(m_host.Shown()[0].caption, u"VELM");
    // The optional text follows the period after two spaces; with nullptr the message ends at the
    // period.
    EXPECT_EQ(m_host.Shown()[1].text, u"Assert(BackLog);\nFile script/scr_gui, line 12.  full");
}

TEST(DebugPrint, LongMessagesAreBoundedAndCaptured) {
    std::u16string got;
    // Appending makes the comparison hold even if the text arrives in pieces. The whole message is
    // 31 + 1023 + 1 = 1055 units and must come through uncut.
    platform::SetDebugCapture([&](const std::u16string& s) { got += s; });
    std::u16string message(1023, u'm');
    DebugPrint(u"%s(%d): Compile Error: %s\n", u"_start.txt", 10, message.c_str());
    platform::SetDebugCapture(nullptr);
    EXPECT_EQ(got, u"_start.txt(10): Compile Error: " + message + u"\n");

    // This capture assigns, so the text of the first message does not count towards the size
    // checked below.
    platform::SetDebugCapture([&](const std::u16string& s) { got = s; });
    std::u16string huge(5000, u'h');
    DebugPrint(u"%s", huge.c_str());
    platform::SetDebugCapture(nullptr);
    EXPECT_LT(got.size(), 2048u);
}

TEST(Utf16, EncodeAndDecodeEdges) {
    char16_t out[2];
    EXPECT_EQ(EncodeUtf16(out, 0xFFFF), 1);
    EXPECT_EQ(out[0], 0xFFFF);
    // A pair encodes the code point minus 0x10000, ten bits in each half: 0x10000 gives zero bits
    // in both, 0x10FFFF gives 0x3FF in both.
    EXPECT_EQ(EncodeUtf16(out, 0x10000), 2);
    EXPECT_EQ(out[0], 0xD800);
    EXPECT_EQ(out[1], 0xDC00);
    EXPECT_EQ(EncodeUtf16(out, 0x10FFFF), 2);
    EXPECT_EQ(out[0], 0xDBFF);
    EXPECT_EQ(out[1], 0xDFFF);

    struct Case {
        std::u16string text;
        // Units that may be read; -1 reads up to the terminator.
        int length;
        uint32_t cp;
        int advance;
    };
    const Case cases[] = {
        {u"\xD800\xDC00", 2, 0x10000, 2},
        {u"\xD800\xDC00", -1, 0x10000, 2},
        {u"\xD800\xDC00", 1, 0xD800, 1},                // pair cut by the length
        {std::u16string(1, u'\xD800'), -1, 0xD800, 1},  // the terminator is not swallowed
        {u"\xD800"
         u"A",
         2, 0xD800, 1},  // high surrogate before a plain unit
        {std::u16string(1, u'\xDC00'), 1, 0xDC00, 1},
        {u"A", 5, 'A', 1},
    };
    // An unpaired surrogate comes back as its own value with a step of one unit, so a caller's
    // loop still moves forward.
    for (const Case& c : cases) {
        uint32_t cp = 0;
        const char16_t* next = DecodeUtf16(c.text.c_str(), c.length, &cp);
        EXPECT_EQ(cp, c.cp);
        EXPECT_EQ(next - c.text.c_str(), c.advance);
    }
    EXPECT_EQ(DecodeUtf16(u"A", 0, nullptr), nullptr);
}

TEST(GetDisplayWidth, CountsHalfAndFullWidthCells) {
    EXPECT_EQ(GetDisplayWidth(u"abc"), 3);
    EXPECT_EQ(GetDisplayWidth(u"日本語"), 6);
    EXPECT_EQ(GetDisplayWidth(u"\uFF71\uFF72\uFF9F"), 3);
    // The surrogate pair is one character of two cells, and "x" adds one. In the next case the
    // lone surrogate also takes two cells.
    EXPECT_EQ(GetDisplayWidth(u"\U00020000x"), 3);
    EXPECT_EQ(GetDisplayWidth(u"a\xD800"), 3);
    EXPECT_EQ(GetDisplayWidth(u""), 0);
}

TEST(SjisToWide, SizesAndBoundedWrites) {
    // With no buffer the call only reports the size needed: one unit for the two-byte character,
    // one for "a" and the NUL.
    EXPECT_EQ(SjisToWide(nullptr, 0,
                         "\x8A\xBF"
                         "a",
                         -1),
              3);  // with the NUL
    char16_t buf[2] = {u'?', u'?'};
    // Three characters do not fit in two units, so the text is cut and no terminator is written.
    EXPECT_EQ(SjisToWide(buf, 2, "abc", 3), 2);
    EXPECT_EQ(buf[1], u'b');
}

TEST(FindRectAt, EdgesAreExclusive) {
    // The first rectangle lies inside the second, so a point in both must give the lower index.
    const RECT rects[] = {{10, 10, 20, 20}, {0, 0, 100, 100}};
    EXPECT_EQ(FindRectAt(rects, 2, 10, 10), 0);
    EXPECT_EQ(FindRectAt(rects, 2, 19, 19), 0);
    EXPECT_EQ(FindRectAt(rects, 2, 20, 15), 1);
    EXPECT_EQ(FindRectAt(rects, 2, 15, 20), 1);
    EXPECT_EQ(FindRectAt(rects, 2, 100, 5), -1);
    EXPECT_EQ(FindRectAt(rects, 0, 15, 15), -1);
}

TEST(SwapMemory, WordsAndTail) {
    char a[] = "abcdefg", b[] = "1234567";
    // Seven is no multiple of a word size, so the odd bytes at the end are covered as well. The
    // terminators are not swapped.
    SwapMemory(a, b, 7);
    EXPECT_STREQ(a, "1234567");
    EXPECT_STREQ(b, "abcdefg");
}

TEST(MakePathFromParts, ReplacesParts) {
    // After the path come drive, directory, name and extension. A null keeps the part of the path,
    // an empty string drops it, and other text replaces it.
    EXPECT_EQ(MakePathFromParts(u"/d/game/save.dat", u"", u"", nullptr, u""), u"save");
    EXPECT_EQ(MakePathFromParts(u"/d/game/save.dat", nullptr, nullptr, u"", u""), u"/d/game/");
    EXPECT_EQ(MakePathFromParts(u"/d/game/save.dat", nullptr, nullptr, u"quick", nullptr), u"/d/game/quick.dat");
    // The dot in the directory "a.b" does not start an extension, and the missing slash and dot
    // are supplied.
    EXPECT_EQ(MakePathFromParts(u"a.b/c", nullptr, u"x", nullptr, u"txt"), u"x/c.txt");
}

TEST(Files, ReadWholeFileAndSeek) {
    std::string path = ::testing::TempDir() + "misc_file.bin";
    std::u16string wide(path.begin(), path.end());
    {
        platform::File f = CreateFileForWrite(wide.c_str());
        ASSERT_TRUE(f.IsOpen());
        ASSERT_TRUE(f.Write("0123456789", 10));
        // Origin 2 counts from the end: 10 - 3 = 7. Origin 1 then counts from 7, and a target
        // below zero gives all ones.
        EXPECT_EQ(SeekFile64(f, -3, 2), 7u);
        EXPECT_EQ(SeekFile64(f, -100, 1), ~0ull);
    }
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadWholeFile(wide.c_str(), &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "0123456789");
    EXPECT_FALSE(ReadWholeFile(u"/nonexistent/file", &data));
    // A failed read leaves the ten bytes of the earlier one in place.
    EXPECT_EQ(data.size(), 10u);
}

}  // namespace
