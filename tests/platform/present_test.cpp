/*
 * Draws into a headless window and reads back its pixels, its list of copies and a captured bitmap
 * file.
 */
#include "platform/present.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/file.h"

namespace {

TEST(HeadlessPresent, CopiesClippedRectanglesFromBottomUpPictures) {
    platform::HeadlessPresentTarget window(8, 4);
    // A bottom-up 8x4 picture: row y holds the value y * 16 + x.
    std::vector<uint32_t> rows(8 * 4);
    // Row 0 is stored last: y = 0 lands at index 24, y = 3 at index 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) rows[static_cast<size_t>(3 - y) * 8 + x] = static_cast<uint32_t>(y * 16 + x);
    const uint8_t* top = reinterpret_cast<const uint8_t*>(&rows[3 * 8]);
    // Starting at the last stored row, a stride of -32 bytes (8 pixels of 4 bytes) walks backwards
    // through memory. The rectangle is clipped from 20, 20 to the window's 8, 4.
    window.CopyRect(top, -32, 8, 4, {6, 2, 20, 20});
    window.CopyRect(top, -32, 8, 4, {3, 3, 3, 4});  // empty: not recorded
    ASSERT_EQ(window.GetCopies().size(), 1u);
    EXPECT_EQ(window.GetCopies()[0].right, 8);
    EXPECT_EQ(window.GetCopies()[0].bottom, 4);
    EXPECT_EQ(window.PixelAt(7, 3), 3u * 16 + 7);
    EXPECT_EQ(window.PixelAt(6, 2), 2u * 16 + 6);
    EXPECT_EQ(window.PixelAt(5, 2), 0u);
}

TEST(HeadlessPresent, CapturesTheAskedFrames) {
    std::string dir = ::testing::TempDir();
    setenv("VELM_CAPTURE", dir.c_str(), 1);
    setenv("VELM_CAPTURE_FRAMES", "3,12", 1);
    platform::HeadlessPresentTarget window(2, 2);
    EXPECT_FALSE(window.CaptureFrame(4));
    EXPECT_TRUE(window.CaptureFrame(12));
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(platform::ReadFileBytes(dir + "/frame_000012.bmp", &bmp));
    // 54 bytes of headers and 2 x 2 pixels of 4 bytes; byte 28 holds the bits per pixel.
    EXPECT_EQ(bmp.size(), 54u + 16u);
    EXPECT_EQ(bmp[28], 32);
    unsetenv("VELM_CAPTURE");
    unsetenv("VELM_CAPTURE_FRAMES");
}

}  // namespace
