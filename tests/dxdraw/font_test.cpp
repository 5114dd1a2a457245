// The text engine's fonts: the description and the counted objects, coverage of antialiased
// glyphs, the blend, the plain path's colour and clipping.
#include "dxdraw/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "text_fixtures.h"

namespace {

using namespace DxDraw;
using namespace text_fixtures;

TEST(Font, DescriptionAndObjects) {
    FontPtr font(new Font);
    EXPECT_EQ(font->GetRefCount(), 1);
    EXPECT_EQ(font->GetHeight(), 16);
    EXPECT_EQ(font->GetLogFont().lfPitchAndFamily, 1);
    EXPECT_EQ(std::u16string(font->GetLogFont().lfFaceName), u"ＭＳ 明朝");
    EXPECT_EQ(font->GetScratch(), nullptr);

    // Create cuts the face to 31 units and resets pitch and family; the stored name stays
    // as given even where another face is drawn.
    const std::u16string longName = u"ＭＳ ゴシック" + std::u16string(40, u'x');
    EXPECT_EQ(font->Create(longName.c_str(), 24), 1);
    EXPECT_EQ(std::u16string(font->GetLogFont().lfFaceName), longName.substr(0, 31));
    EXPECT_EQ(font->GetLogFont().lfWeight, 400);
    EXPECT_EQ(font->GetLogFont().lfCharSet, 1);
    EXPECT_EQ(font->GetLogFont().lfPitchAndFamily, 0);
    // The scratch: (h + h / 2) * 4 by h * 4, 8 bits with a grey table.
    ASSERT_NE(font->GetScratch(), nullptr);
    EXPECT_EQ(font->GetScratch()->GetWidth(), 36 * 4);
    EXPECT_EQ(std::abs(font->GetScratch()->GetHeight()), 24 * 4);
    EXPECT_EQ(font->GetScratch()->GetBitsPerPixel(), 8);
    EXPECT_EQ(font->GetScratch()->GetColorTable()[15].rgbRed, 15);

    // Names no installed face carries still give a face; heights the engine cannot draw give
    // none, and such a font draws nothing.
    EXPECT_EQ(font->Create(u"No Such Face 123", 17), 1);
    EXPECT_EQ(font->Create(u"ＭＳ 明朝", 0), 0);
    EXPECT_EQ(font->GetScratch(), nullptr);
    SurfacePtr s = Surface32(32, 32, 0xFF000000);
    TextState ts = MakeState(font.Get(), RECT{0, 0, 32, 32}, TS_ANTIALIAS);
    EXPECT_EQ(s->DrawChar(&ts, u'あ'), 1);
    EXPECT_EQ(PixelAt(*s, 4, 4), 0xFF000000u);

    EXPECT_EQ(font->AddRef(), 2);
    EXPECT_EQ(font->Release(), 1);
}

TEST(Font, SelectionsNestAndGiveTheContextsBack) {
    FontPtr font = PinnedFont(16);
    SurfacePtr s = Surface32(16, 16, 0);
    FontSelection plain{}, aa{};
    font->SelectInto(&plain, s.Get(), 0);
    font->SelectInto(&plain, s.Get(), 0);
    EXPECT_EQ(s->GetDCCount(), 1);
    ASSERT_NE(plain.m_hDC, nullptr);
    EXPECT_NE(plain.m_hDC->pFont, nullptr);
    font->Deselect(&plain);
    EXPECT_EQ(s->GetDCCount(), 1);
    font->Deselect(&plain);
    EXPECT_EQ(s->GetDCCount(), 0);
    EXPECT_EQ(font->GetBeginCount(), 0);

    // The font keeps the scratch's context; a selection counts it once more.
    EXPECT_EQ(font->GetScratch()->GetDCCount(), 1);
    font->SelectInto(&aa, s.Get(), 1);
    EXPECT_EQ(font->GetScratch()->GetDCCount(), 2);
    EXPECT_EQ(s->GetDCCount(), 0);
    font->Deselect(&aa);
    EXPECT_EQ(font->GetScratch()->GetDCCount(), 1);
}

// Opacity of each pixel of a glyph drawn over a fully transparent surface: the blend makes
// the coverage the opacity, so this reads the coverage the walk produced.
std::vector<int> CoverageOf(Font* font, uint32_t code, int32_t x, int32_t w, int32_t h, int32_t surfaceWidth) {
    SurfacePtr s = Surface32(surfaceWidth, h, 0xFF000000);
    TextState ts = MakeState(font, RECT{0, 0, surfaceWidth, h}, TS_ANTIALIAS);
    s->DrawGlyphAt(&ts, x, 0, code, 0xFFFFFF, SIZE{w, h});
    std::vector<int> cover;
    for (int32_t py = 0; py < h; ++py)
        for (int32_t px = 0; px < surfaceWidth; ++px)
            cover.push_back(255 - static_cast<int>(PixelAt(*s, px, py) >> 24));
    return cover;
}

TEST(Font, AntialiasedCoverageStaysInItsRange) {
    FontPtr font = PinnedFont(24);
    std::vector<int> cover = CoverageOf(font.Get(), u'■', 0, 24, 24, 24);
    EXPECT_EQ(*std::max_element(cover.begin(), cover.end()), 240);
    EXPECT_EQ(*std::min_element(cover.begin(), cover.end()), 0);
    // Partly covered edge pixels exist, and the square's inside is fully covered.
    EXPECT_TRUE(std::any_of(cover.begin(), cover.end(), [](int c) { return c > 0 && c < 240; }));
    EXPECT_EQ(cover[12 * 24 + 12], 240);

    // The antialiased glyph lies where the plain one does.
    SurfacePtr plain = Surface32(24, 24, 0xFF000000);
    TextState ts = MakeState(font.Get(), RECT{0, 0, 24, 24}, 0);
    plain->DrawGlyphAt(&ts, 0, 0, u'■', 0xFFFFFF, SIZE{24, 24});
    int plainCount = 0, fullCount = 0, outside = 0;
    for (int i = 0; i < 24 * 24; ++i) {
        const bool inPlain = PixelAt(*plain, i % 24, i / 24) == 0x00FFFFFFu;
        plainCount += inPlain;
        fullCount += cover[i] == 240;
        outside += !inPlain && cover[i] == 240;
    }
    EXPECT_GT(plainCount, 200);
    EXPECT_NEAR(fullCount, plainCount, plainCount / 5);
    EXPECT_LT(outside, 24);
}

TEST(Font, BlankGlyphChangesNothing) {
    FontPtr font = PinnedFont(24);
    for (uint32_t flags : {0u, static_cast<uint32_t>(TS_ANTIALIAS)}) {
        SurfacePtr s = Surface32(48, 30, 0x40336699);
        SurfacePtr before = Surface32(48, 30, 0x40336699);
        TextState ts = MakeState(font.Get(), RECT{0, 0, 48, 30}, flags | TS_SHADOW | TS_OUTLINE);
        EXPECT_EQ(s->DrawChar(&ts, u' '), 1);
        EXPECT_EQ(s->DrawChar(&ts, u'　'), 1);
        EXPECT_TRUE(SamePixels(*s, *before)) << flags;
    }
}

TEST(BlendGlyphAlpha, MixesByCoverage) {
    // One scratch 4 x 4 block per target pixel: full (16 x 15 = 240), half (8 x 15) and
    // one sixteenth (15); the colour 0x00336699 is blue 0x33, green 0x66, red 0x99.
    struct Case {
        int covered;        // scratch bytes of value 15 in the block
        uint8_t before[4];  // blue, green, red, T
        uint8_t after[4];
    } cases[] = {
        {16, {200, 100, 50, 0}, {59, 101, 146, 0}},
        {8, {200, 100, 50, 0}, {129, 100, 98, 0}},
        {8, {200, 100, 50, 255}, {51, 102, 153, 135}},  // over nothing: the colour whole
        {16, {200, 100, 50, 255}, {51, 102, 153, 15}},
        {8, {200, 100, 50, 100}, {71, 101, 138, 53}},
        {1, {10, 20, 30, 0}, {12, 24, 37, 0}},
        {0, {10, 20, 30, 77}, {10, 20, 30, 77}},  // no coverage: untouched
    };
    const int n = sizeof(cases) / sizeof(cases[0]);
    std::vector<uint8_t> scratch(static_cast<size_t>(n) * 4 * 4, 0);
    std::vector<uint8_t> target(static_cast<size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < cases[i].covered; ++k) scratch[(k / 4) * n * 4 + i * 4 + (k % 4)] = 15;
        std::copy(cases[i].before, cases[i].before + 4, target.begin() + i * 4);
    }
    BlendGlyphAlpha(0x00336699, 1, target.data(), n * 4, scratch.data(), n * 4, n);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(target[i * 4 + c], cases[i].after[c]) << "case " << i << " byte " << c;
}

TEST(Font, PlainGlyphTakesTheColourOpaque) {
    FontPtr font = PinnedFont(24);
    SurfacePtr s = Surface32(24, 24, 0xFF000000);
    TextState ts = MakeState(font.Get(), RECT{0, 0, 24, 24}, 0);
    s->DrawGlyphAt(&ts, 0, 0, u'■', 0x00336699, SIZE{24, 24});
    EXPECT_EQ(PixelAt(*s, 12, 12), 0x00996633u);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const uint32_t p = PixelAt(*s, x, y);
            EXPECT_TRUE(p == 0x00996633u || p == 0xFF000000u) << x << "," << y;
        }
}

TEST(Font, GlyphsCutAtTheLeftEdgeKeepTheirPlace) {
    FontPtr font = PinnedFont(16);
    for (uint32_t flags : {0u, static_cast<uint32_t>(TS_ANTIALIAS)}) {
        SurfacePtr cut = Surface32(20, 16, 0xFF000000);
        SurfacePtr whole = Surface32(23, 16, 0xFF000000);
        TextState a = MakeState(font.Get(), RECT{0, 0, 20, 16}, flags);
        TextState b = MakeState(font.Get(), RECT{0, 0, 23, 16}, flags);
        cut->DrawGlyphAt(&a, -3, 0, u'あ', 0xFFFFFF, SIZE{16, 16});
        whole->DrawGlyphAt(&b, 0, 0, u'あ', 0xFFFFFF, SIZE{16, 16});
        EXPECT_EQ(RectText(cut->GetChangedRect()), "{0,0,13,16}");
        int changed = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                ASSERT_EQ(PixelAt(*cut, x, y), PixelAt(*whole, x + 3, y)) << flags << " at " << x << "," << y;
                changed += PixelAt(*cut, x, y) != 0xFF000000u;
            }
        EXPECT_GT(changed, 10);
    }
}

TEST(Font, CellWiderThanTheScratchIsWalkedOnlyAsFarAsTheScratch) {
    // A 16-pixel font's scratch holds 24 target columns; a proportional glyph's cell may
    // be wider. The walk stops at the scratch's edge, and nothing beyond it changes.
    FontPtr font = PinnedFont(16);
    SurfacePtr s = Surface32(64, 16, 0xFF000000);
    TextState ts = MakeState(font.Get(), RECT{0, 0, 64, 16}, TS_ANTIALIAS | TS_PROPORTIONAL);
    ts.Begin(s.Get());
    RECT drawn;
    font->DrawGlyph(&ts.m_Selection, 2, 0, u'■', 0xFFFFFF, SIZE{48, 16}, &drawn);
    ts.End();
    EXPECT_EQ(RectText(drawn), "{2,0,50,16}");
    for (int y = 0; y < 16; ++y)
        for (int x = 26; x < 64; ++x) ASSERT_EQ(PixelAt(*s, x, y), 0xFF000000u) << x << "," << y;
    EXPECT_NE(PixelAt(*s, 8, 8), 0xFF000000u);
}

}  // namespace
