// The stretch passes over raw rows: nearest sample when enlarging, truncated box average
// (T included) when shrinking, at any ratio against the definition.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dxdraw/scale32.h"

namespace DxDraw {
namespace {

using Pixels = std::vector<uint32_t>;  // little-endian B, G, R, T

uint32_t Px(uint8_t b, uint8_t g, uint8_t r, uint8_t t) {
    return uint32_t{t} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

const uint8_t* Bytes(const Pixels& p) { return reinterpret_cast<const uint8_t*>(p.data()); }
uint8_t* Bytes(Pixels& p) { return reinterpret_cast<uint8_t*>(p.data()); }

TEST(ScaleRows32, EnlargingPicksTheNearestColumn) {
    const Pixels src = {Px(1, 2, 3, 4), Px(9, 8, 7, 6)};
    Pixels dst(5);
    ScaleRows32(Bytes(src), 8, 2, 1, Bytes(dst), 20, 5);
    EXPECT_EQ(dst, (Pixels{src[0], src[0], src[0], src[1], src[1]}));
}

TEST(ScaleRows32, ShrinkingAveragesEveryByteTruncated) {
    const Pixels src = {Px(10, 0, 255, 0), Px(11, 1, 254, 255), Px(0, 0, 0, 1), Px(1, 2, 3, 2), Px(3, 2, 1, 2)};
    Pixels dst(2);
    ScaleRows32(Bytes(src), 20, 5, 1, Bytes(dst), 8, 2);
    EXPECT_EQ(dst[0], Px(10, 0, 254, 127));  // columns 0-1
    EXPECT_EQ(dst[1], Px(1, 1, 1, 1));       // columns 2-4
}

TEST(ScaleColumns32, BothWaysAndBottomUpPitch) {
    // Rows 0-4 of one pixel, stored bottom-up: row y at index 4 - y.
    const Pixels src = {Px(3, 2, 1, 2), Px(1, 2, 3, 2), Px(0, 0, 0, 1), Px(11, 1, 254, 255), Px(10, 0, 255, 0)};
    Pixels dst(2);
    ScaleColumns32(Bytes(src) + 16, -4, 1, 5, Bytes(dst) + 4, -4, 2);
    EXPECT_EQ(dst[1], Px(10, 0, 254, 127));
    EXPECT_EQ(dst[0], Px(1, 1, 1, 1));
    Pixels big(5);
    ScaleColumns32(Bytes(src), 4, 1, 2, Bytes(big), 4, 5);
    EXPECT_EQ(big, (Pixels{src[0], src[0], src[0], src[1], src[1]}));
}

// One pass along an axis by the definition, with products formed directly.
uint8_t Sample(const std::vector<uint8_t>& line, int w, int n, int i) {
    const int64_t start = int64_t{i} * w / n, end = int64_t{i + 1} * w / n;
    if (n > w) return line[static_cast<size_t>(start)];
    unsigned sum = 0;
    for (int64_t k = start; k < end; ++k) sum += line[static_cast<size_t>(k)];
    return static_cast<uint8_t>(sum / (end - start));
}

// Boxes of hundreds of samples, and sizes whose boxes differ by one sample.
TEST(ScaleRows32, AnyRatioMatchesTheDefinition) {
    std::mt19937 rng(9);
    for (int w : {600, 257, 97}) {
        std::vector<uint8_t> line(static_cast<size_t>(w) * 4);
        for (auto& b : line) b = static_cast<uint8_t>(rng());
        for (int n : {1, 2, 3, 7, w - 1, w, w + 1, 3 * w}) {
            Pixels out(static_cast<size_t>(n));
            ScaleRows32(line.data(), w * 4, w, 1, Bytes(out), n * 4, n);
            for (int c = 0; c < 4; ++c) {
                std::vector<uint8_t> channel(static_cast<size_t>(w));
                for (int k = 0; k < w; ++k) channel[static_cast<size_t>(k)] = line[static_cast<size_t>(k * 4 + c)];
                for (int x = 0; x < n; ++x)
                    ASSERT_EQ(out[static_cast<size_t>(x)] >> (8 * c) & 0xFF, Sample(channel, w, n, x))
                        << w << " to " << n << " at " << x;
            }
        }
    }
}

}  // namespace
}  // namespace DxDraw
