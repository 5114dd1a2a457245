// The surfaces' scaled blit and textured polygons: StretchBlt through its two passes and
// the thumbnail size, DrawQuad and DrawTriangle through the scalar kernels at both depths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dxdraw/pixelop16.h"
#include "dxdraw/scale32.h"
#include "dxdraw/surface.h"
#include "lib/refptr.h"

namespace DxDraw {
namespace {

using SurfacePtr = RefPtr<DxSurface>;

// The pointer takes over the reference that CreateSurface returns and adds none of its own. The
// pixels of a new surface read as 0, which the tests below use as the mark of an undrawn pixel.
SurfacePtr Make(int bpp, int w, int h) {
    SurfacePtr s(CreateSurface(bpp));
    s->Create(w, h);
    return s;
}

// At 16 bits the copy fills two bytes of v, so v has to start at 0 for the upper half to compare
// equal to a Texel value.
uint32_t Get(const DxSurface& s, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, s.PixelAddress(x, y), static_cast<size_t>(s.GetBitsPerPixel() / 8));
    return v;
}
// Writes straight into the pixel store, so the changed area stays as it was. A 16-bit surface
// takes the low two bytes of v and drops the rest.
void Set(DxSurface& s, int x, int y, uint32_t v) {
    std::memcpy(s.PixelAddress(x, y), &v, static_cast<size_t>(s.GetBitsPerPixel() / 8));
}

// Every pixel its own texel address, so a drawn pixel tells which texel it took.
uint32_t Texel(int u, int v) { return static_cast<uint32_t>(v << 7 | u); }
// The address keeps u in the low seven bits, so u must stay below 128; with v below 256 it also
// fits the 15 colour bits of a 16-bit pixel. Texel (20, 20) gives 20 * 128 + 20 = 2580. Texel (0,
// 0) gives 0 and cannot be told from an undrawn pixel.
SurfacePtr TexelSurface(int bpp, int w, int h) {
    SurfacePtr s = Make(bpp, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Set(*s, x, y, Texel(x, y));
    return s;
}

void ExpectRect(const RECT& r, int left, int top, int right, int bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

// The parameter is the depth in bits per pixel, used for the destination and, unless a test wants
// a mismatch, for the source.
class PolygonTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { BuildBlendTables(); }
};

// The square quad on a texture twice its size: pixel (x, y) takes texel (2x, 2y).
TEST_P(PolygonTest, QuadFillsItsSquareWithSteppedTexels) {
    const int bpp = GetParam();
    SurfacePtr dst = Make(bpp, 16, 16), src = TexelSurface(bpp, 21, 21);
    // A mark one column right of the square. It must survive, since the scan includes column 10
    // but ends there.
    Set(*dst, 11, 5, 0x1111);
    const POINTS corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const POINTS texels[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    // Both end corners are drawn, so the square covers 11 x 11 pixels and reads texels up to 20 *
    // 10 / 10 = 20. That is why the source is 21 texels wide and high.
    ASSERT_EQ(dst->DrawQuad(corners, src.Get(), texels, nullptr, nullptr), 1);
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10; ++x) ASSERT_EQ(Get(*dst, x, y), Texel(2 * x, 2 * y)) << x << "," << y;
    EXPECT_EQ(Get(*dst, 11, 5), 0x1111u);
    EXPECT_EQ(Get(*dst, 3, 11), 0u);
    ExpectRect(dst->GetChangedRect(), 0, 0, 11, 11);
}

TEST_P(PolygonTest, TriangleSkipsItsBottomRowAndFlatOnesOnlyMarkTheirBox) {
    const int bpp = GetParam();
    SurfacePtr dst = Make(bpp, 16, 16), src = TexelSurface(bpp, 16, 16);
    // Row y spans x = 0 to y, so (0, 7) and (7, 7) are the two ends of the last drawn row. Row 8
    // stays at 0, yet the changed area runs to 9 because it is the box of the corners plus one.
    const POINTS tri[3] = {{0, 8}, {0, 0}, {8, 8}};
    ASSERT_EQ(dst->DrawTriangle(tri, src.Get(), tri, nullptr, nullptr), 1);
    EXPECT_EQ(Get(*dst, 0, 7), Texel(0, 7));
    EXPECT_EQ(Get(*dst, 7, 7), Texel(7, 7));
    EXPECT_EQ(Get(*dst, 0, 8), 0u);
    ExpectRect(dst->GetChangedRect(), 0, 0, 9, 9);

    // With all corners in row 5 there is nothing to fill, but the call still returns 1 and marks
    // the box: columns 2 to 21, cut to 12 by the clip, and the single row 5 to 6.
    SurfacePtr flat = Make(bpp, 16, 16);
    const POINTS line[3] = {{2, 5}, {9, 5}, {20, 5}};
    const RECT clip{0, 0, 12, 16};
    ASSERT_EQ(flat->DrawTriangle(line, src.Get(), tri, &clip, nullptr), 1);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(Get(*flat, x, 5), 0u);
    ExpectRect(flat->GetChangedRect(), 2, 5, 12, 6);
}

// The record goes through the kernel of its byte: here the exclusive or of the colours.
TEST_P(PolygonTest, DrawsThroughTheKernelOfTheByte) {
    const int bpp = GetParam();
    SurfacePtr dst = Make(bpp, 8, 8), src = TexelSurface(bpp, 8, 8);
    const POINTS square[4] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    BlendRecord record;
    record.flags = MakeBlendOp(OpXor, 1);
    record.level = 256;  // 32-bit: the source unscaled; 16-bit: not read
    Set(*dst, 2, 2, 0x00FF);
    ASSERT_EQ(dst->DrawQuad(square, src.Get(), square, nullptr, &record), 1);
    // The comparison leaves out the bits above the colours, since the kernel may treat them
    // differently. Pixel (2, 2) held 0xFF and takes texel 0x102, which gives 0x1FD; pixel (1, 3)
    // held 0, so the exclusive or yields the texel itself.
    const uint32_t colour = bpp == 16 ? 0x7FFF : 0xFFFFFF;
    EXPECT_EQ(Get(*dst, 2, 2) & colour, (Texel(2, 2) ^ 0xFF) & colour);
    EXPECT_EQ(Get(*dst, 1, 3) & colour, Texel(1, 3) & colour);
}

TEST_P(PolygonTest, EmptyKernelsAndUnusableSourcesDrawNothing) {
    const int bpp = GetParam();
    SurfacePtr dst = Make(bpp, 8, 8), src = TexelSurface(bpp, 8, 8);
    SurfacePtr other = TexelSurface(bpp == 16 ? 32 : 16, 8, 8);
    const POINTS tri[3] = {{0, 0}, {7, 0}, {0, 7}};
    BlendRecord record;
    record.flags = MakeBlendOp(14, 0);
    EXPECT_EQ(dst->DrawTriangle(tri, src.Get(), tri, nullptr, &record), 0);
    // The two depths need different operations here: OpHardRule has no kernel for this rule at 32
    // bits, while at 16 bits operation 15 stands for the empty entry.
    record.flags = MakeBlendOp(bpp == 16 ? 15u : uint32_t{OpHardRule}, 2);
    // The corner arrays are null, so the missing kernel has to be noticed before a point is read.
    EXPECT_EQ(dst->DrawQuad(nullptr, src.Get(), nullptr, nullptr, &record), 0);
    EXPECT_EQ(dst->DrawTriangle(tri, nullptr, tri, nullptr, nullptr), 0);
    EXPECT_EQ(dst->DrawTriangle(tri, other.Get(), tri, nullptr, nullptr), 0);
    record.flags = MakeBlendOp(OpSoftRule, 0);  // no mask surface
    EXPECT_EQ(dst->DrawTriangle(tri, src.Get(), tri, nullptr, &record), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Get(*dst, x, y), 0u);
}

// Texels beyond the source are left undrawn instead of read.
TEST_P(PolygonTest, TexelsOutsideTheSourceAreNotDrawn) {
    const int bpp = GetParam();
    SurfacePtr dst = Make(bpp, 12, 12), src = TexelSurface(bpp, 4, 4);
    const POINTS square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Texel u is x - 5 and v is y, so the 4 x 4 source covers pixels x = 5 to 8 and y = 0 to 3.
    // The checks step just over its left, right and bottom edges. The call returns 1 all the same,
    // because part of the square is drawn.
    const POINTS texels[4] = {{-5, 0}, {5, 0}, {5, 10}, {-5, 10}};
    ASSERT_EQ(dst->DrawQuad(square, src.Get(), texels, nullptr, nullptr), 1);
    EXPECT_EQ(Get(*dst, 4, 0), 0u);  // texel (-1, 0)
    EXPECT_EQ(Get(*dst, 6, 1), Texel(1, 1));
    EXPECT_EQ(Get(*dst, 8, 3), Texel(3, 3));
    EXPECT_EQ(Get(*dst, 9, 3), 0u);  // texel (4, 3)
    EXPECT_EQ(Get(*dst, 6, 4), 0u);  // texel (1, 4)
}

INSTANTIATE_TEST_SUITE_P(BothDepths, PolygonTest, ::testing::Values(16, 32));

// A plain test in a suite of its own: GoogleTest does not let TEST and TEST_P share a suite name.
// The fixture's SetUp does not run here, so the tables are built by hand.
TEST(PolygonTest16, HardRuleReadsTheMaskAtTheTexel) {
    BuildBlendTables();
    SurfacePtr dst = Make(16, 8, 8), src = TexelSurface(16, 8, 8), mask = Make(16, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) Set(*mask, x, y, static_cast<uint32_t>(x * 4));  // 0, 4, ..., 28
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) Set(*dst, x, y, 0x0421);
    BlendRecord record;
    record.flags = MakeBlendOp(OpHardRule, 1);
    // The raw mask pixel is compared with the level: column 2 holds 8 and is drawn, column 3 holds
    // 12 and keeps the background.
    record.level = 10;  // texels whose mask value is below 10: columns 0-2
    record.maskSurface = mask.Get();
    const POINTS square[4] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
    ASSERT_EQ(dst->DrawQuad(square, src.Get(), square, nullptr, &record), 1);
    EXPECT_EQ(Get(*dst, 2, 4), Texel(2, 4));
    EXPECT_EQ(Get(*dst, 3, 4), 0x0421u);
}

// --- StretchBlt ---

uint8_t ByteOf(uint32_t p, int c) { return static_cast<uint8_t>(p >> (8 * c)); }

// One pass by the definition, over values a[0..w) to n samples.
std::vector<uint8_t> Pass(const std::vector<uint8_t>& a, int n) {
    const int w = static_cast<int>(a.size());
    std::vector<uint8_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The bounds are formed in 64 bits so that the product cannot overflow. From 5 samples to
        // 2, the boxes are [0, 2) and [2, 5); neighbouring boxes meet without a gap or an overlap.
        const int64_t start = int64_t{i} * w / n, end = int64_t{i + 1} * w / n;
        // When enlarging, a box can be empty: from 2 samples to 5, sample 0 runs from 0 to 0, and
        // averaging it would divide by zero. Equal sizes take the averaging path with boxes of one
        // sample, which is a copy.
        if (n > w) {
            out[static_cast<size_t>(i)] = a[static_cast<size_t>(start)];
            continue;
        }
        unsigned sum = 0;
        for (int64_t k = start; k < end; ++k) sum += a[static_cast<size_t>(k)];
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(sum / (end - start));
    }
    return out;
}

// Source rectangle (sx, sy, sw, sh) of a surface to dw x dh: rows first, then columns.
std::vector<uint32_t> Reference(const DxSurface& s, int sx, int sy, int sw, int sh, int dw, int dh) {
    // The order of the passes matters because each one truncates. Rows {1, 2} and {1, 0} give 1
    // and 0 when averaged across first, then 0; averaged down first they give 1 and 1, then 1. The
    // output starts at zero so that the four channels can be combined with or.
    std::vector<uint32_t> out(static_cast<size_t>(dw * dh));
    for (int c = 0; c < 4; ++c) {
        std::vector<std::vector<uint8_t>> rows;
        for (int y = 0; y < sh; ++y) {
            std::vector<uint8_t> row(static_cast<size_t>(sw));
            for (int x = 0; x < sw; ++x) row[static_cast<size_t>(x)] = ByteOf(Get(s, sx + x, sy + y), c);
            rows.push_back(Pass(row, dw));
        }
        for (int x = 0; x < dw; ++x) {
            std::vector<uint8_t> column(static_cast<size_t>(sh));
            for (int y = 0; y < sh; ++y)
                column[static_cast<size_t>(y)] = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            std::vector<uint8_t> scaled = Pass(column, dh);
            for (int y = 0; y < dh; ++y)
                out[static_cast<size_t>(y * dw + x)] |= uint32_t{scaled[static_cast<size_t>(y)]} << (8 * c);
        }
    }
    return out;
}

// The generator's sequence is fixed by the C++ standard, so a seed yields the same picture on
// every run. T is random too, which lets the tests see that it is scaled like a colour.
SurfacePtr Random32(int w, int h, uint32_t seed) {
    SurfacePtr s = Make(32, w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Set(*s, x, y, static_cast<uint32_t>(rng()));
    return s;
}

TEST(StretchBlt, ScreenToThumbnailMatchesTheDefinition) {
    // The ratio is 40 to 7 on both axes, so the boxes are 5 or 6 samples long and their uneven
    // spread is tested as well.
    SurfacePtr screen = Random32(800, 600, 1), thumb = Make(32, 140, 105);
    thumb->StretchBlt(nullptr, screen.Get(), nullptr);
    const std::vector<uint32_t> want = Reference(*screen, 0, 0, 800, 600, 140, 105);
    for (int y = 0; y < 105; ++y)
        for (int x = 0; x < 140; ++x)
            ASSERT_EQ(Get(*thumb, x, y), want[static_cast<size_t>(y * 140 + x)]) << x << "," << y;
    ExpectRect(thumb->GetChangedRect(), 0, 0, 140, 105);
}

// Each size pair: equal sizes copy, enlarging repeats, shrinking averages; T included.
TEST(StretchBlt, RectanglesEveryWay) {
    SurfacePtr src = Random32(20, 12, 2);
    struct {
        RECT from, to;
    } cases[] = {
        {{3, 2, 8, 6}, {1, 1, 6, 5}},    // equal: a plain copy
        {{0, 0, 2, 3}, {2, 2, 7, 9}},    // both enlarge
        {{0, 0, 20, 12}, {0, 0, 7, 5}},  // both shrink
        {{4, 1, 9, 11}, {5, 3, 15, 5}},  // wider and shorter
    };
    for (const auto& c : cases) {
        SurfacePtr dst = Make(32, 16, 16);
        dst->StretchBlt(&c.to, src.Get(), &c.from);
        const int dw = c.to.right - c.to.left, dh = c.to.bottom - c.to.top;
        const std::vector<uint32_t> want =
            Reference(*src, c.from.left, c.from.top, c.from.right - c.from.left, c.from.bottom - c.from.top, dw, dh);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                ASSERT_EQ(Get(*dst, c.to.left + x, c.to.top + y), want[static_cast<size_t>(y * dw + x)]);
        // The pixel just right of the target must still be 0. The widest target ends at column 15,
        // so this stays inside the 16-pixel surface.
        EXPECT_EQ(Get(*dst, c.to.right, c.to.top), 0u);
        ExpectRect(dst->GetChangedRect(), c.to.left, c.to.top, c.to.right, c.to.bottom);
    }
}

TEST(StretchBlt, ClippedAtTheEdgeAndRefusedForBadInput) {
    SurfacePtr src = Random32(4, 4, 3), dst = Make(32, 6, 6);
    // The cut at the edge must not move the mapping: pixel 0 is the third of 8 target columns and
    // takes source column 2 * 4 / 8 = 1, and pixel 5 takes 7 * 4 / 8 = 3.
    const RECT out{-2, -2, 6, 6};  // 2x enlargement, partly off the surface
    dst->StretchBlt(&out, src.Get(), nullptr);
    EXPECT_EQ(Get(*dst, 0, 0), Get(*src, 1, 1));
    EXPECT_EQ(Get(*dst, 5, 5), Get(*src, 3, 3));

    SurfacePtr fresh = Make(32, 6, 6);
    // A source rectangle that crosses the source's edge is refused outright, not trimmed as Blt
    // does. The changed area checked after the four calls shows that none of them drew.
    const RECT outside{2, 2, 9, 3}, empty{1, 1, 1, 4};
    fresh->StretchBlt(&out, src.Get(), &outside);
    fresh->StretchBlt(&empty, src.Get(), nullptr);
    fresh->StretchBlt(&out, nullptr, nullptr);
    SurfacePtr src16 = Make(16, 4, 4);
    fresh->StretchBlt(&out, src16.Get(), nullptr);
    ExpectRect(fresh->GetChangedRect(), 0, 0, 0, 0);

    // The 16-bit surface has no stretch.
    SurfacePtr dst16 = Make(16, 6, 6);
    dst16->StretchBlt(nullptr, src16.Get(), nullptr);
    ExpectRect(dst16->GetChangedRect(), 0, 0, 0, 0);
}

TEST(ScaleSurface, PassesMakeSurfacesOfTheNewSize) {
    SurfacePtr src = Random32(5, 3, 4);
    const RECT r{1, 0, 5, 3};
    SurfacePtr wide(ScaleSurfaceX(9, src.Get(), &r));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetWidth(), 9);
    EXPECT_EQ(wide->GetHeight(), 3);
    EXPECT_EQ(wide->GetRefCount(), 1);
    // The rectangle is 4 columns wide and starts at 1, so the last of 9 columns takes 8 * 4 / 9 =
    // 3, which is source column 4.
    EXPECT_EQ(Get(*wide, 8, 2), Get(*src, 4, 2));
    SurfacePtr tall(ScaleSurfaceY(nullptr, 1, wide.Get()));
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->GetWidth(), 9);
    EXPECT_EQ(tall->GetHeight(), 1);
    // A size of zero and a rectangle reaching past the source both give null instead of a surface.
    EXPECT_EQ(ScaleSurfaceX(0, src.Get(), nullptr), nullptr);
    const RECT beyond{0, 0, 6, 3};
    EXPECT_EQ(ScaleSurfaceY(&beyond, 2, src.Get()), nullptr);
}

}  // namespace
}  // namespace DxDraw
