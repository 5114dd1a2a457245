// Text layout: the width rule and measuring, glyph placement with wrapping, newlines and
// scrolling as the callback sees them, the passes of the effects and their changed areas,
// and the assertions.
#include "dxdraw/textstate.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/error.h"
#include "platform/msgbox.h"
#include "text_fixtures.h"

namespace {

using namespace DxDraw;
using namespace text_fixtures;

// Init runs over memory filled with 0x5A, so a field that it failed to set would still hold 0x5A
// bytes and fail its check here.
TEST(TextState, InitLeavesOnlyTheTextColour) {
    TextState ts;
    std::memset(&ts, 0x5A, sizeof(ts));
    ts.Init();
    EXPECT_EQ(ts.m_crText, 0xFFFFFFu);
    // Fields joined with | give 0 only when each of them is 0, so one comparison covers the whole
    // group.
    EXPECT_EQ(ts.m_crShadow | ts.m_crOutline | ts.m_dwFlags | ts.m_dwUser[0] | ts.m_dwUser[1], 0u);
    EXPECT_EQ(ts.m_nPenX | ts.m_nPenY | ts.m_nCharSpacing | ts.m_nLineSpacing | ts.m_BeginCount, 0);
    EXPECT_EQ(ts.m_pFont, nullptr);
    EXPECT_EQ(ts.m_pfnCallback, nullptr);
    EXPECT_EQ(ts.m_Selection.m_hDC, nullptr);
}

// In the fixed rule a character takes half the cell height up to 0xFF and from 0xFF61 to 0xFF9F,
// and the full height elsewhere: 8 or 16 for this font. The cases sit on both sides of each
// border, such as 0xFF and 0x100. A newline is measured like any low code, 8 wide, and
// antialiasing changes nothing.
TEST(TextState, WidthRule) {
    FontPtr font = PinnedFont(16);
    SurfacePtr s = Surface32(8, 8, 0);
    struct Case {
        uint32_t code;
        int32_t width;
    } cases[] = {
        {u'A', 8},   {u'あ', 16}, {0xFF71, 8},  {0xFF, 8}, {0x100, 16},   {0xFF60, 16},
        {0xFF61, 8}, {0xFF9F, 8}, {0xFFA0, 16}, {10, 8},   {0x1F600, 16},
    };
    for (uint32_t flags : {0u, static_cast<uint32_t>(TS_ANTIALIAS)}) {
        TextState ts = MakeState(font.Get(), RECT{0, 0, 8, 8}, flags);
        // GetCharSize gets a null context below, which is only allowed between Begin and End;
        // outside them it raises an assertion, as TextAssertions checks.
        ts.Begin(s.Get());
        for (const Case& c : cases) {
            SIZE size;
            ts.GetCharSize(&size, nullptr, c.code);
            EXPECT_EQ(size.cx, c.width) << std::hex << c.code;
            EXPECT_EQ(size.cy, 16);
        }
        ts.End();
    }

    // Proportional widths are the face's advances: the large face's, quartered (toward
    // zero), while antialiasing.
    FontPtr prop = PinnedFont(16, kMinchoP);
    // The expected widths come from faces opened here, apart from the font under test. The large
    // one has four times the cell height (4 * 16 = 64), hence the division by 4, where an advance
    // of 27 would give 6.
    std::unique_ptr<platform::FontFace> normal = platform::FontFace::Open(kMinchoP, 16);
    std::unique_ptr<platform::FontFace> large = platform::FontFace::Open(kMinchoP, 64);
    auto widthOf = [&](uint32_t flags, uint32_t code) {
        TextState ts = MakeState(prop.Get(), RECT{}, flags);
        ts.Begin(s.Get());
        SIZE size;
        ts.GetCharSize(&size, nullptr, code);
        ts.End();
        EXPECT_EQ(size.cy, 16);
        return size.cx;
    };
    for (uint32_t code : {U'i', U'W', U'あ', U'ｱ'}) {
        EXPECT_EQ(widthOf(TS_PROPORTIONAL, code), normal->MeasureAdvance(code)) << code;
        EXPECT_EQ(widthOf(TS_PROPORTIONAL | TS_ANTIALIAS, code), large->MeasureAdvance(code) / 4) << code;
    }
    // Under the fixed rule both letters would be 8 wide, so a strict difference shows that
    // TS_PROPORTIONAL really takes effect.
    EXPECT_LT(widthOf(TS_PROPORTIONAL, U'i'), widthOf(TS_PROPORTIONAL, U'W'));
    EXPECT_LT(widthOf(TS_PROPORTIONAL | TS_ANTIALIAS, U'i'), 8);
}

// The length argument counts UTF-16 units while the spacing is added per code point. The text has
// six units but five code points, so the full sum is 56 + 5 * 2 = 66. The last character is spaced
// too, and a newline counts as an ordinary character of width 8.
TEST(TextState, MeasureStringAddsTheSpacingPerCodePoint) {
    FontPtr font = PinnedFont(16);
    SurfacePtr s = Surface32(8, 8, 0);
    TextState ts = MakeState(font.Get(), RECT{}, 0);
    ts.m_nCharSpacing = 2;
    const std::u16string text = u"Aあ\nｱ\U0001F600";  // the last is one code point of two units
    // With a context passed in, measuring needs no Begin; the context has to be given back with
    // ReleaseDC at the end.
    ImageDC* dc = s->GetDC();
    EXPECT_EQ(ts.MeasureString(dc, text.c_str(), static_cast<int32_t>(text.size())), 8 + 16 + 8 + 8 + 16 + 5 * 2);
    EXPECT_EQ(ts.MeasureString(dc, text.c_str(), 2), 8 + 16 + 2 * 2);
    EXPECT_EQ(ts.MeasureString(dc, text.c_str(), 0), 0);
    // A pair cut by the length counts its first unit alone.
    EXPECT_EQ(ts.MeasureString(dc, text.c_str() + 4, 1), 16 + 2);
    s->ReleaseDC();
}

// What the character callback saw, and what it answers.
struct Recorder {
    // Events in the order they arrived, each with the code passed along; for a scroll that code is
    // 0.
    std::vector<std::pair<int, uint32_t>> events;
    int skip = 0;     // answer to CE_BEFORE
    int keepBox = 0;  // answer to CE_SCROLL
};
// Record is a plain function without a pointer to its test, so it finds its recorder here. It must
// be set before a draw that calls back, and cleared afterwards because the recorders are locals of
// the loops.
Recorder* g_recorder = nullptr;

int Record(TextState*, DxSurface*, int event, uint32_t code) {
    g_recorder->events.emplace_back(event, code);
    if (event == CE_BEFORE) return g_recorder->skip;
    if (event == CE_SCROLL) return g_recorder->keepBox;
    return 0;
}

// The event's value is the index into names, so the list must keep the order of the CE_ constants
// and grow with them.
std::string EventText(const std::vector<std::pair<int, uint32_t>>& events) {
    static const char* names[] = {"before", "drawn", "wrap", "newline", "scroll"};
    std::string out;
    for (const auto& e : events)
        out += std::string(out.empty() ? "" : " ") + names[e.first] + ":" + std::to_string(e.second);
    return out;
}

// A character wraps when pen, spacing and width together pass the box's width of 100: 92 + 8 = 100
// still fits, while 90 + 3 + 8 = 101 wraps. A wrap moves down by cell height plus line spacing, a
// newline by the cell height alone. So a newline at x 95 with line spacing 2 first wraps to y 18
// and then ends at y 34.
TEST(TextState, PlacementWrapsNewlinesAndScrolls) {
    FontPtr font = PinnedFont(16);
    struct Case {
        const char* what;
        int32_t boxHeight;
        // Counted from the box's top left corner, not the surface's: pen {0, 0} is pixel (10, 8)
        // here.
        POINT pen;
        uint32_t flags;
        int32_t charSpacing, lineSpacing;
        uint32_t code;
        // A nonzero skip ends the call right after CE_BEFORE: the pen stays even where a wrap and
        // a scroll were due, and DrawChar still returns 1. A nonzero keepBox only stops the rows
        // from moving.
        int skip, keepBox;
        // A scroll lifts the pen by one line, cell height plus line spacing, whatever the callback
        // answers. It happens once per character, even if the line still doesn't fit: with "scroll
        // refused" 40 becomes 40 - 18 = 22, and 22 + 16 is still beyond 32.
        POINT penAfter;
        const char* events;
    } cases[] = {
        {"fits", 64, {0, 0}, 0, 0, 0, u'A', 0, 0, {8, 0}, "before:65 drawn:65"},
        {"ends at the edge", 64, {92, 0}, 0, 0, 0, u'A', 0, 0, {100, 0}, "before:65 drawn:65"},
        {"wraps", 64, {95, 0}, 0, 0, 2, u'A', 0, 0, {8, 18}, "before:65 wrap:65 drawn:65"},
        {"spacing wraps", 64, {90, 0}, 0, 3, 0, u'A', 0, 0, {8, 16}, "before:65 wrap:65 drawn:65"},
        {"full width", 64, {90, 4}, TS_ANTIALIAS, 0, 1, u'あ', 0, 0, {16, 21}, "before:12354 wrap:12354 drawn:12354"},
        {"newline", 64, {40, 0}, 0, 0, 2, 10, 0, 0, {0, 16}, "before:10 newline:10"},
        {"newline past the edge", 64, {95, 0}, 0, 0, 2, 10, 0, 0, {0, 34}, "before:10 wrap:10 newline:10"},
        {"scrolls", 32, {0, 32}, 0, 0, 0, u'A', 0, 0, {8, 16}, "before:65 scroll:0 drawn:65"},
        {"wraps and scrolls", 32, {96, 16}, 0, 0, 0, u'A', 0, 0, {8, 16}, "before:65 wrap:65 scroll:0 drawn:65"},
        {"scroll refused", 32, {0, 40}, 0, 0, 2, u'A', 0, 1, {8, 22}, "before:65 scroll:0 drawn:65"},
        {"skipped", 32, {95, 40}, 0, 0, 0, u'A', 1, 0, {95, 40}, "before:65"},
        {"effects move the pen by the width alone",
         64,
         {0, 0},
         TS_BOLD | TS_SHADOW | TS_OUTLINE | TS_ANTIALIAS,
         0,
         0,
         u'あ',
         0,
         0,
         {16, 0},
         "before:12354 drawn:12354"},
    };
    for (const Case& c : cases) {
        SurfacePtr s = Surface32(120, 80, 0xFF000000);
        TextState ts = MakeState(font.Get(), RECT{10, 8, 110, 8 + c.boxHeight}, c.flags);
        ts.m_nPenX = c.pen.x;
        ts.m_nPenY = c.pen.y;
        ts.m_nCharSpacing = c.charSpacing;
        ts.m_nLineSpacing = c.lineSpacing;
        Recorder rec;
        rec.skip = c.skip;
        rec.keepBox = c.keepBox;
        g_recorder = &rec;
        ts.m_pfnCallback = Record;
        EXPECT_EQ(s->DrawChar(&ts, c.code), 1) << c.what;
        EXPECT_EQ(ts.m_nPenX, c.penAfter.x) << c.what;
        EXPECT_EQ(ts.m_nPenY, c.penAfter.y) << c.what;
        EXPECT_EQ(EventText(rec.events), c.events) << c.what;
        // DrawChar has to leave Begin and context counts balanced on each path, the skipped one
        // included.
        EXPECT_EQ(ts.m_BeginCount, 0) << c.what;
        EXPECT_EQ(s->GetDCCount(), 0) << c.what;
    }
    g_recorder = nullptr;
}

// One line is 16 + 2 = 18 rows, so in a box of 34 rows, rows 18 to 33 move to 0 to 15 and rows 16
// to 33 are cleared. When the callback keeps the box, the upper rows stay but the strip is cleared
// all the same, and the changed area is the whole box either way.
TEST(TextState, ScrollMovesTheBoxRowsAndClearsTheBottomStrip) {
    FontPtr font = PinnedFont(16);
    for (int keepBox : {0, 1}) {
        // Every row its own colour; the box leaves columns 0-3 and 36-39 and row 34 out.
        SurfacePtr s = Surface32(40, 35, 0);
        // The row goes into the upper half and the column into the lower, so each pixel is unique
        // and a misplaced one tells where it came from: 0x00050007 is row 5, column 7.
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 40; ++x) *reinterpret_cast<uint32_t*>(s->PixelAddress(x, y)) = 0x00010000u * y + x;
        TextState ts = MakeState(font.Get(), RECT{4, 0, 36, 34}, 0);
        ts.m_nPenY = 34;
        ts.m_nLineSpacing = 2;
        Recorder rec;
        rec.keepBox = keepBox;
        g_recorder = &rec;
        ts.m_pfnCallback = Record;
        // A space leaves no ink, so any difference in the picture comes from the scroll alone.
        EXPECT_EQ(s->DrawChar(&ts, u' '), 1);
        EXPECT_EQ(ts.m_nPenY, 16);
        EXPECT_EQ(RectText(s->GetChangedRect()), "{4,0,36,34}");
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inBox = x >= 4 && x < 36 && y < 34;
                uint32_t want = 0x00010000u * y + x;
                if (inBox && y >= 34 - 18) want = 0xFF000000u;  // the cleared strip: black, transparent
                else if (inBox && !keepBox) want = 0x00010000u * (y + 18) + x;
                // ASSERT stops at the first wrong pixel instead of reporting up to 1400 of them.
                ASSERT_EQ(PixelAt(*s, x, y), want) << keepBox << " at " << x << "," << y;
            }
    }
    g_recorder = nullptr;
}

// Draws code with flags through PutGlyph, and the same passes one by one through
// DrawGlyphAt, in the order given; both pictures must match.
struct Pass {
    // Offset in pixels from the cell's normal position.
    int dx, dy;
    char colour;  // 's' shadow, 'o' outline, 't' text
};

TEST(TextState, EffectPassesAndTheirChangedArea) {
    FontPtr font = PinnedFont(16);
    // The shadow of an outlined glyph: first the plain shadow at (1, 1), then the eight rim
    // offsets below, each moved by (1, 1).
    const std::vector<Pass> shadowRim = {{1, 1, 's'}, {0, 0, 's'}, {1, 0, 's'}, {2, 0, 's'}, {0, 1, 's'},
                                         {2, 1, 's'}, {0, 2, 's'}, {1, 2, 's'}, {2, 2, 's'}};
    // The eight neighbours without the centre. TS_HOLLOW draws these and no text pass; TS_BOLD
    // adds just the column at dx 2, as its other offsets are already covered.
    const std::vector<Pass> rim = {{-1, -1, 'o'}, {0, -1, 'o'}, {1, -1, 'o'}, {-1, 0, 'o'},
                                   {1, 0, 'o'},   {-1, 1, 'o'}, {0, 1, 'o'},  {1, 1, 'o'}};
    auto join = [](std::initializer_list<std::vector<Pass>> parts) {
        std::vector<Pass> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        uint32_t flags;
        std::vector<Pass> passes;
        // The union of the cells of all passes. In the last case dx runs from -1 to 3 and dy from
        // -1 to 2, which gives left and top 10 - 1 = 9, right 26 + 3 = 29 and bottom 26 + 2 = 28.
        const char* changed;  // with the glyph's cell at (10, 10), 16 x 16
    } cases[] = {
        {0, {{0, 0, 't'}}, "{10,10,26,26}"},
        {TS_BOLD, {{0, 0, 't'}, {1, 0, 't'}}, "{10,10,27,26}"},
        {TS_SHADOW, {{1, 1, 's'}, {0, 0, 't'}}, "{10,10,27,27}"},
        {TS_SHADOW | TS_BOLD, {{1, 1, 's'}, {2, 1, 's'}, {0, 0, 't'}, {1, 0, 't'}}, "{10,10,28,27}"},
        {TS_OUTLINE, join({rim, {{0, 0, 't'}}}), "{9,9,27,27}"},
        {TS_OUTLINE | TS_BOLD, join({rim, {{2, -1, 'o'}, {2, 0, 'o'}, {2, 1, 'o'}, {0, 0, 't'}, {1, 0, 't'}}}),
         "{9,9,28,27}"},
        {TS_HOLLOW, rim, "{9,9,27,27}"},
        {TS_SHADOW | TS_OUTLINE, join({shadowRim, rim, {{0, 0, 't'}}}), "{9,9,28,28}"},
        {TS_SHADOW | TS_HOLLOW | TS_BOLD,
         join({shadowRim, {{3, 0, 's'}, {3, 1, 's'}, {3, 2, 's'}}, rim, {{2, -1, 'o'}, {2, 0, 'o'}, {2, 1, 'o'}}}),
         "{9,9,29,28}"},
    };
    for (const Case& c : cases) {
        for (uint32_t aa : {0u, static_cast<uint32_t>(TS_ANTIALIAS)}) {
            SurfacePtr s = Surface32(40, 40, 0xFF000000);
            SurfacePtr want = Surface32(40, 40, 0xFF000000);
            TextState ts = MakeState(font.Get(), RECT{8, 6, 40, 40}, c.flags | aa);
            // The box's corner (8, 6) plus the pen (2, 4) puts the cell at (10, 10).
            ts.m_nPenX = 2;
            ts.m_nPenY = 4;
            // Three colours with no bits in common, so passes drawn in the wrong colour or order
            // show up where glyphs overlap.
            ts.m_crText = 0x0000FF;
            ts.m_crShadow = 0x00FF00;
            ts.m_crOutline = 0xFF0000;
            EXPECT_EQ(s->PutGlyph(&ts, u'あ', SIZE{16, 16}), 1);
            // The pen moves by the size passed in, 2 + 16, however far the effects reach.
            EXPECT_EQ(ts.m_nPenX, 18);
            EXPECT_EQ(RectText(s->GetChangedRect()), c.changed) << c.flags;

            // The copy carries the pen already moved to 18, which doesn't matter because
            // DrawGlyphAt is given its position.
            TextState ref = ts;
            for (const Pass& p : c.passes) {
                const uint32_t colour = p.colour == 's'   ? ts.m_crShadow
                                        : p.colour == 'o' ? ts.m_crOutline
                                                          : ts.m_crText;
                want->DrawGlyphAt(&ref, 10 + p.dx, 10 + p.dy, u'あ', colour, SIZE{16, 16});
            }
            EXPECT_TRUE(SamePixels(*s, *want)) << "flags " << c.flags << " antialias " << aa;
        }
    }
}

// The two calls answer differently on a 16-bit surface: DrawChar reports 0, while PutGlyph returns
// 1 although no pixel changes.
TEST(TextState, SurfacesWithoutGlyphsDrawNothing) {
    FontPtr font = PinnedFont(16);
    TextState ts = MakeState(font.Get(), RECT{0, 0, 32, 32}, TS_ANTIALIAS);
    SurfacePtr s16(CreateSurface(16));
    s16->Create(32, 32);
    EXPECT_EQ(s16->DrawChar(&ts, u'あ'), 0);
    // Glyph passes asked of a 16-bit surface leave its pixels alone.
    EXPECT_EQ(s16->PutGlyph(&ts, u'あ', SIZE{16, 16}), 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(*reinterpret_cast<uint16_t*>(s16->PixelAddress(x, y)), 0);

    // A surface without pixels: no context, result 0, the pen stays.
    SurfacePtr empty(CreateSurface(32));
    // A fresh state, so that pen and count start at zero and the checks below see only this call.
    TextState e = MakeState(font.Get(), RECT{0, 0, 32, 32}, 0);
    EXPECT_EQ(empty->DrawChar(&e, u'A'), 0);
    EXPECT_EQ(e.m_nPenX, 0);
    EXPECT_EQ(e.m_BeginCount, 0);
}

// Failed assertions show message boxes, which m_host answers and records instead of a screen. The
// host is a member of the fixture, so TearDown unregisters it before it is destroyed.
class TextAssertions : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessageBoxHost(&m_host); }
    void TearDown() override { platform::SetMessageBoxHost(nullptr); }
    // The expression and source of each box shown, "expr@source".
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& box : m_host.Shown()) {
            const std::string text(box.text.begin(), box.text.end());
            const size_t close = text.find(");\nFile ");
            const size_t comma = text.find(", line ");
            // Skips the seven characters before the expression, then the eight of the separator,
            // and stops before the line number, so that edits to the sources don't break the
            // expected lists.
            out.push_back(text.substr(7, close - 7) + "@" + text.substr(close + 8, comma - close - 8));
        }
        return out;
    }
    platform::HeadlessMessageBoxHost m_host;
};

TEST_F(TextAssertions, ReportedWithTheirExpressionsAndSources) {
    m_host.SetAnswers("ignore,ignore,ignore,ignore,ignore,ignore,ignore,ignore");
    FontPtr font = PinnedFont(16);
    SurfacePtr s = Surface32(32, 32, 0xFF000000);

    TextState ts = MakeState(font.Get(), RECT{0, 0, 32, 32}, 0);
    // An End without a Begin is reported and, once ignored, leaves the count at 0 instead of
    // taking it to -1.
    ts.End();
    EXPECT_EQ(ts.m_BeginCount, 0);
    SIZE size;
    // Ignoring the missing context still yields the fixed width.
    ts.GetCharSize(&size, nullptr, u'A');
    EXPECT_EQ(size.cx, 8);
    FontSelection sel{};
    font->Deselect(&sel);
    EXPECT_EQ(font->GetBeginCount(), 0);

    // Without a font: the character's check, then each pass's two.
    TextState none = MakeState(nullptr, RECT{0, 0, 32, 32}, 0);
    EXPECT_EQ(s->DrawChar(&none, u'A'), 1);
    EXPECT_EQ(none.m_BeginCount, 0);
    EXPECT_EQ(PixelAt(*s, 4, 8), 0xFF000000u);

    // The lists are compared in order, so this also fixes the sequence of the checks: three boxes
    // from the calls above and three from the one DrawChar.
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"m_BeginCount@dxdraw/dxdraw", "hdc!=NULL || m_BeginCount!=0@dxdraw/dxdraw",
                                        "m_nBeginCount@dxdraw/dxdraw", "pData->pFont@dxdraw/dxsurface",
                                        "pData->pFont@dxdraw/dxsurface", "0@dxdraw/dxsurface"}));
}

TEST_F(TextAssertions, FontReleasedWhileSelectedLivesUntilTheSelectionEnds) {
    m_host.SetAnswers("ignore");
    SurfacePtr s = Surface32(32, 32, 0xFF000000);
    // Detach takes the pointer out of its RefPtr, so the test itself now owns the single
    // reference.
    Font* font = PinnedFont(16).Detach();
    TextState ts = MakeState(font, RECT{0, 0, 32, 32}, TS_ANTIALIAS);
    ts.Begin(s.Get());
    // Releasing the last reference during a selection raises the assertion, yet the object must
    // survive because ts still draws with it.
    EXPECT_EQ(font->Release(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"m_nBeginCount==0@dxdraw/dxdraw"});
    EXPECT_EQ(font->Release(), 0);  // a count of 0 does nothing
    // The open selection still draws; its end frees the font (the sanitizers watch).
    EXPECT_EQ(s->DrawChar(&ts, u'あ'), 1);
    EXPECT_NE(PixelAt(*s, 8, 8), 0xFF000000u);
    // This frees the font, so neither the pointer nor ts.m_pFont may be used afterwards.
    ts.End();
    EXPECT_EQ(m_host.Shown().size(), 1u);
}

TEST_F(TextAssertions, AbortThrowsTheErrorRecord) {
    m_host.SetAnswers("abort");
    // A state fresh from Init has no open Begin, so End is enough to fail an assertion without any
    // font or surface.
    TextState ts;
    ts.Init();
    EXPECT_THROW(ts.End(), ExceptionHandle);
}

}  // namespace
