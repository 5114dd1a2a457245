// What the game's tests share: archives built in the test from a few members, small
// pictures of one colour, and the shared record put back before each test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "game/media/picture.h"
#include "game/program/game_reset.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "lib/archive.h"
#include "lib/archivewriter.h"
#include "lib/combase.h"
#include "platform/text.h"
#include "tests/dxdraw/picture_fixtures.h"
#include "tests/sound/ogg_fixture.h"

namespace game_test {

using Members = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// A DPK archive (version 6) of the members, written to the test's temp folder under a name
// of this process's own (tests run in parallel processes) and opened.
inline ComPtr<IArchive> MakeArchive(const std::string& fileName, const Members& members,
                                    DpkCompression compression = DpkCompression::None) {
    DpkNode root;
    root.directory = true;
    for (const auto& [path, bytes] : members) AddDpkMember(&root, path, bytes);
    std::vector<uint8_t> dpk;
    std::string error;
    EXPECT_TRUE(WriteDpkArchive(root, DpkWriteOptions{6, compression, false}, &dpk, &error)) << error;
    std::string path = ::testing::TempDir() + "game_" + std::to_string(getpid()) + "_" + fileName;
    EXPECT_TRUE(ogg_fixture::WriteFile(path, dpk));
    return ComPtr<IArchive>(OpenArchiveFile(platform::Utf8ToUtf16(path).c_str()));
}

// A PNG of width x height in one RGBA colour; the columns from clearFrom on are fully
// transparent.
inline std::vector<uint8_t> SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, int clearFrom = 1 << 30) {
    velm_test::PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height), std::vector<uint8_t>(4 * size_t(width)));
    for (auto& row : rows) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &row[4 * size_t(x)];
            pixel[0] = r, pixel[1] = g, pixel[2] = b, pixel[3] = x < clearFrom ? 255 : 0;
        }
    }
    return velm_test::EncodePng(picture, rows);
}

inline std::vector<uint8_t> SolidJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
    return velm_test::EncodeJpeg(width, height, 3, rgb, false, 100);
}

// A story command in place of the table's for as long as the holder lives: the one it
// replaced is put back however the test ends. Holders nest (the inner one goes first).
class StoryCommandSwap {
public:
    StoryCommandSwap(int type, StoryCommand command) : m_type(type), m_old(SetStoryCommand(type, command)) {}
    ~StoryCommandSwap() { SetStoryCommand(m_type, m_old); }
    StoryCommandSwap(const StoryCommandSwap&) = delete;
    StoryCommandSwap& operator=(const StoryCommandSwap&) = delete;

private:
    int m_type;
    StoryCommand m_old;
};

// Every test starts from the state of a fresh process and leaves it so, no picture decoded
// ahead or kept included.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGameAndShell(); }
    void TearDown() override { ResetGameAndShell(); }
};

}  // namespace game_test
