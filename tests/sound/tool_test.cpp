// velm-tool sound play, run as a program: what it writes is what the engine mixes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bytes.h"
#include "platform/file.h"
#include "tests/sound/ogg_fixture.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return platform::GetLe32(&b[at]); }

// Reads the sample rate at byte 24 and the data size at byte 40, and takes everything after the
// 44-byte header as 16-bit samples. A shorter file gives an empty vector and leaves *rate as it
// was.
std::vector<int16_t> WavSamples(const std::string& path, uint32_t* rate) {
    std::vector<uint8_t> file;
    EXPECT_TRUE(platform::ReadFileBytes(path, &file));
    if (file.size() < 44) return {};
    *rate = Le32(file, 24);
    EXPECT_EQ(Le32(file, 40), file.size() - 44);
    std::vector<int16_t> samples((file.size() - 44) / 2);
    std::memcpy(samples.data(), file.data() + 44, samples.size() * 2);
    return samples;
}

// The shell parses args, so callers can append a redirection such as 2>/dev/null. Zero means that
// the tool ran and exited with 0.
int RunTool(const std::string& args) {
    return std::system((std::string(VELM_TOOL_PATH) + " sound play " + args).c_str());
}

TEST(VelmToolSound, PlaysAMemberIntoAWavFile) {
    std::string folder = ::testing::TempDir() + "tool_sound";
    ASSERT_TRUE(platform::CreateDirectories(folder + "/se"));
    std::vector<int16_t> tone = ogg_fixture::Tone(1, 11025, 9000);
    ASSERT_TRUE(ogg_fixture::WriteFile(folder + "/se/a.ogg", ogg_fixture::Encode(tone, 1, 11025)));
    // Vorbis is lossy, so the expected samples come from decoding the written file, not from tone.
    std::vector<int16_t> once = ogg_fixture::Decode(folder + "/se/a.ogg");
    std::string out = folder + "/out.wav";

    ASSERT_EQ(RunTool(folder + " se/a.ogg " + out), 0);
    uint32_t rate = 0;
    std::vector<int16_t> mix = WavSamples(out, &rate);
    EXPECT_EQ(rate, 11025u);
    // Two output samples per mono input sample; this also keeps the indices of the loop below in
    // range.
    ASSERT_GE(mix.size(), 2 * once.size());
    for (size_t i = 0; i < once.size(); ++i) ASSERT_EQ(mix[2 * i], once[i]) << i;
    for (size_t i = 2 * once.size(); i < mix.size(); ++i) ASSERT_EQ(mix[i], 0) << i;
    // Played once: it ends within the segment after its last one.
    EXPECT_LT(mix.size(), 2 * (once.size() + 11025));

    ASSERT_EQ(RunTool(folder + " se/a.ogg " + out + " --loop 2.5 --rate 22050"), 0);
    mix = WavSamples(out, &rate);
    EXPECT_EQ(rate, 22050u);
    // 2.5 s at 22050 Hz is 55125 frames of two samples each.
    EXPECT_EQ(mix.size(), 2u * 55125);
    // 9000 input samples last 18000 frames at the doubled rate, so the second pass starts at
    // sample 36000.
    EXPECT_EQ(mix[2 * 2 * 9000], once[0]);  // the loop's second pass, twice the rate

    EXPECT_NE(RunTool(folder + " se/none.ogg " + out + " 2>/dev/null"), 0);
    EXPECT_NE(RunTool(folder + "/missing se/a.ogg " + out + " 2>/dev/null"), 0);
    EXPECT_NE(RunTool(folder + " se/a.ogg " + out + " --rate 5 2>/dev/null"), 0);
}

}  // namespace
