// Edge stepping and the span scan of textured triangles and quadrilaterals, watched
// through the pixels and texels that the scan hands out.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "dxdraw/polygon.h"

namespace DxDraw {
namespace {

using Texels = std::map<std::pair<int, int>, std::pair<int, int>>;  // (x, y) -> (u, v)

void Record(void* context, int32_t x, int32_t y, int32_t u, int32_t v) {
    auto& seen = *static_cast<Texels*>(context);
    EXPECT_EQ(seen.count({x, y}), 0u) << "pixel " << x << "," << y << " drawn twice";
    seen[{x, y}] = {u, v};
}

const RECT kWide{0, 0, 100, 100};

TEST(EdgeStepper, SlopesAndXAt) {
    EdgeStepper e;
    e.Clear();
    e.Set(0, 0, 10, 20);
    EXPECT_EQ(e.XAt(10), 5);
    EXPECT_EQ(e.m_nFlags, 0);
    e.Set(0, 5, 10, 5);
    EXPECT_EQ(e.m_nFlags, EdgeStepper::kHorizontal);
    for (int y : {-3, 5, 40}) EXPECT_EQ(e.XAt(y), 0);
    e.Set(7, 0, 7, 9);
    EXPECT_EQ(e.m_nFlags, EdgeStepper::kVertical);
    EXPECT_EQ(e.XAt(4), 7);
    e.Set(10, 0, 0, 3);  // truncated towards zero: 10 - 10/3
    EXPECT_EQ(e.XAt(1), 6);
}

TEST(ScanQuad, SquareFillsElevenByEleven) {
    const POINTS dst[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    Texels seen;
    RECT box = ScanQuad(dst, dst, kWide, Record, &seen);
    EXPECT_EQ(seen.size(), 121u);
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10; ++x) EXPECT_EQ(seen.count({x, y}), 1u) << x << "," << y;
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 11);
    EXPECT_EQ(box.bottom, 11);
}

TEST(ScanQuad, ClipCutsRowsAndColumns) {
    const POINTS dst[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    Texels seen;
    RECT box = ScanQuad(dst, dst, RECT{2, 3, 5, 9}, Record, &seen);
    EXPECT_EQ(seen.size(), 3u * 6u);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.bottom, 9);
}

TEST(ScanTriangle, BottomRowNeverDrawnBothEndsAre) {
    // Right triangle: rows 0-7 of the 9 rows of its box; row y spans x = 0..y.
    const POINTS dst[3] = {{0, 8}, {0, 0}, {8, 8}};
    Texels seen;
    ScanTriangle(dst, dst, kWide, Record, &seen);
    for (int y = 0; y <= 8; ++y) {
        for (int x = 0; x <= 8; ++x) {
            bool inside = y < 8 && x <= y;
            EXPECT_EQ(seen.count({x, y}), inside ? 1u : 0u) << x << "," << y;
        }
    }
}

TEST(ScanTriangle, FlatTriangleDrawsNothingButReportsItsBox) {
    const POINTS dst[3] = {{2, 5}, {9, 5}, {20, 5}};
    Texels seen;
    RECT box = ScanTriangle(dst, dst, RECT{0, 0, 15, 50}, Record, &seen);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 15);  // 21, clipped
    EXPECT_EQ(box.bottom, 6);
}

// The texture is twice the size of the triangle: each pixel step advances two texels in
// 16.16, and spans walked right to left step backwards.
TEST(ScanTriangle, TexelsSteppedInFixedPoint) {
    const POINTS dst[3] = {{0, 0}, {8, 0}, {0, 8}};
    const POINTS src[3] = {{0, 0}, {16, 0}, {0, 16}};
    Texels seen;
    ScanTriangle(dst, src, kWide, Record, &seen);
    EXPECT_EQ((seen[{0, 0}]), (std::pair<int, int>{0, 0}));
    EXPECT_EQ((seen[{3, 0}]), (std::pair<int, int>{6, 0}));
    EXPECT_EQ((seen[{8, 0}]), (std::pair<int, int>{16, 0}));
    EXPECT_EQ((seen[{2, 4}]), (std::pair<int, int>{4, 8}));

    // Mirrored: the long edge lies left of the short one.
    const POINTS dstM[3] = {{8, 0}, {0, 0}, {8, 8}};
    const POINTS srcM[3] = {{16, 0}, {0, 0}, {16, 16}};
    Texels mirrored;
    ScanTriangle(dstM, srcM, kWide, Record, &mirrored);
    EXPECT_EQ((mirrored[{5, 0}]), (std::pair<int, int>{10, 0}));
    EXPECT_EQ((mirrored[{6, 4}]), (std::pair<int, int>{12, 8}));
}

TEST(ScanTriangle, FlatTopSkipsItsFirstPass) {
    const POINTS dst[3] = {{6, 0}, {0, 0}, {0, 6}};
    Texels seen;
    ScanTriangle(dst, dst, kWide, Record, &seen);
    EXPECT_EQ(seen.size(), 7u + 6 + 5 + 4 + 3 + 2);
    EXPECT_EQ(seen.count({6, 0}), 1u);
    EXPECT_EQ(seen.count({0, 6}), 0u);
}

}  // namespace
}  // namespace DxDraw
