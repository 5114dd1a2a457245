/*
 * Tests how streams are decoded, cut into segments, looped, padded and stopped, by comparing what
 * the headless device renders with the decoded source. Most tests encode a tone, start it on a
 * channel and render; where they look at a channel's fields they hold the sound lock, and the
 * guard's scope ends before they render again. With a stream size of 1 a segment lasts an eighth
 * of a second at the source rate, which keeps the byte positions small enough to check by hand.
 * One test replaces the Ogg decoder with a control that makes its own 8-bit samples.
 */
#include "sound/stream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "lib/archive.h"
#include "lib/archivewriter.h"
#include "tests/sound/sound_fixture.h"

namespace {

struct PcmCase {
    int channels;
    long rate;
    long frames;
};

TEST_F(SoundTest, ThePcmThatReachesTheMixerIsVorbisfilesOwnDecode) {
    // The output runs at each stream's own rate, so nothing is resampled and the samples can be
    // compared for equality.
    const PcmCase cases[] = {{2, 44100, 60000}, {1, 22050, 14000}};
    for (const PcmCase& c : cases) {
        StartSound(static_cast<int>(c.rate));
        std::string path = MakeTone("pcm_" + std::to_string(c.channels) + ".ogg", c.channels, c.rate, c.frames);
        std::vector<int16_t> expected = AsStereo(ogg_fixture::Decode(path), c.channels);
        ASSERT_EQ(expected.size(), static_cast<size_t>(c.frames) * 2);

        int key = Play(path);
        ASSERT_NE(key, -1);
        // The limit of ten seconds only keeps a stream that never stops from hanging the test; the
        // longer tone lasts about 1.4 seconds.
        std::vector<int16_t> out = RenderUntilStopped(key, 10 * c.rate);
        ASSERT_GE(out.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(out[i], expected[i]) << c.channels << " " << i;
        // Rendering goes on in slices until the stream is seen to stop, so output beyond the
        // decode is normal but must be silence.
        for (size_t i = expected.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
        EXPECT_EQ(GetChannelKey(0), -1);
        // The next case starts sound again at another rate, so this one has to be shut down here
        // and not just in the teardown.
        SoundShutdown();
    }
}

// From a DPK member and from a folder archive: the member counts origin 2 from its last
// byte, and the decoder must still find the last page (the stream's true length).
TEST_F(SoundTest, StreamsPlayWholeFromArchiveMembers) {
    StartSound(22050);
    std::string path = MakeTone("member.ogg", 2, 22050, 25000);
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(platform::ReadFileBytes(path, &ogg));
    std::vector<int16_t> expected = ogg_fixture::Decode(path);

    std::string folder = ::testing::TempDir() + "sound_folder";
    ASSERT_TRUE(platform::CreateDirectories(folder + "/bgm"));
    ASSERT_TRUE(ogg_fixture::WriteFile(folder + "/bgm/b01.ogg", ogg));
    DpkNode root;
    root.directory = true;
    AddDpkMember(&root, "bgm/b01.ogg", ogg);
    std::vector<uint8_t> dpk;
    std::string error;
    // The member is stored uncompressed, so the Ogg bytes lie in the archive as they are.
    ASSERT_TRUE(WriteDpkArchive(root, DpkWriteOptions{6, DpkCompression::None, false}, &dpk, &error)) << error;
    std::string dpkPath = ::testing::TempDir() + "sound.dpk";
    ASSERT_TRUE(ogg_fixture::WriteFile(dpkPath, dpk));

    IArchive* archives[] = {OpenArchiveFile(platform::Utf8ToUtf16(dpkPath).c_str()),
                            OpenFolderArchive(platform::Utf8ToUtf16(folder).c_str())};
    for (IArchive* archive : archives) {
        ASSERT_NE(archive, nullptr);
        int key = PlayStream(archive, u"bgm/b01.ogg", 0, 0, 4096, 0, 0);
        ASSERT_NE(key, -1);
        {
            SoundLockGuard guard;
            // The total is in bytes: 25000 frames of two 16-bit channels make 100000. A decoder
            // that missed the last page could not know it.
            EXPECT_EQ(GetStreamChannel(0)->m_nTotal, 25000u * 4);
        }
        // A missing member is refused on another channel while the first stream plays on.
        EXPECT_EQ(PlayStream(archive, u"bgm/none.ogg", 1, 0, 4096, 0, 0), -1);
        // The channel holds its own reference to the archive.
        archive->Release();
        std::vector<int16_t> out = RenderUntilStopped(key, 5 * 22050);
        ASSERT_GE(out.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    }
}

// Segments of 1000 frames (8000 Hz mono, an eighth of a second). A stream of three
// segments, or of two and a half, stops once the cursor has left the segment holding its
// end: the pass after the slice ending at frame 3040.
TEST_F(SoundTest, AStreamThatDoesNotLoopStopsAfterTheSegmentHoldingItsEnd) {
    StartSound(8000, 1);
    for (long frames : {3000L, 2500L}) {
        std::string path = MakeTone("short.ogg", 1, 8000, frames);
        std::vector<int16_t> expected = AsStereo(ogg_fixture::Decode(path), 1);
        int key = Play(path);
        ASSERT_NE(key, -1);
        {
            SoundLockGuard guard;
            StreamChannel* channel = GetStreamChannel(0);
            // At 16000 bytes per second an eighth of a second is 2000 bytes, and the buffer holds
            // eight such segments.
            EXPECT_EQ(channel->m_nSegment, 2000u);
            EXPECT_EQ(channel->m_nBufferSize, 16000u);
            EXPECT_EQ(channel->m_nTotal, static_cast<uint32_t>(frames * 2));
            // The initial fill has written the whole stream and reached its end.
            EXPECT_EQ(channel->m_nFlags, kStreamPlaying | kStreamEnd);
            // Four segments are filled at the start for either length: 6000 or 5000 bytes of
            // sound, then silence up to byte 8000.
            EXPECT_EQ(channel->m_nWritePosition, 8000u);
        }
        // After 3000 frames the cursor is at byte 6000, just where the third segment ends, and the
        // stream must still count as playing. The next 40 frames take it into the fourth.
        std::vector<int16_t> out = Render(3000);
        EXPECT_EQ(IsStreamPlaying(key), 1);
        std::vector<int16_t> tail = Render(40);
        out.insert(out.end(), tail.begin(), tail.end());
        EXPECT_EQ(IsStreamPlaying(key), 0) << frames;
        EXPECT_EQ(GetChannelKey(0), -1);
        ASSERT_EQ(out.size(), 3040u * 2);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
        // For 2500 frames the decode covers 5000 of the 6080 samples, and the other 1080 must be
        // zero.
        EXPECT_TRUE(std::all_of(out.begin() + expected.size(), out.end(), [](int16_t s) { return s == 0; }));
    }
}

// Looping rewinds inside a fill and goes on from the first sample in the same segment;
// a stream shorter than a segment repeats as often as the request needs.
TEST_F(SoundTest, ALoopIsSeamlessAcrossFillsAndSegments) {
    StartSound(8000, 1);
    for (long frames : {2500L, 300L}) {
        std::string path = MakeTone("loop.ogg", 1, 8000, frames);
        std::vector<int16_t> once = AsStereo(ogg_fixture::Decode(path), 1);
        int key = Play(path, 0, 1);
        ASSERT_NE(key, -1);
        // 14000 frames are more than the 8000 the buffer holds, so the ring wraps and refilled
        // segments are heard too. The 300-frame tone fits three and a third times into one
        // segment.
        std::vector<int16_t> out = Render(14000);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], once[i % once.size()]) << frames << " " << i;
        {
            SoundLockGuard guard;
            // The bytes left before the next rewind must stay within one pass of the stream,
            // however often it has looped.
            EXPECT_GE(GetStreamChannel(0)->m_nLeft, 0);
            EXPECT_LE(GetStreamChannel(0)->m_nLeft, frames * 2);
        }
        EXPECT_EQ(IsStreamPlaying(key), 1);
        StopStream(key);
        EXPECT_EQ(GetChannelKey(0), -1);
    }
}

TEST_F(SoundTest, FactorOf2048HalvesTheRateButNotTheSegment) {
    StartSound(8000, 1);
    std::string path = MakeTone("octave.ogg", 1, 8000, 4000);
    std::vector<int16_t> once = AsStereo(ogg_fixture::Decode(path), 1);
    int key = Play(path, 1, 0, 2048);
    ASSERT_NE(key, -1);
    StreamChannel* channel = GetStreamChannel(1);
    {
        SoundLockGuard guard;
        // A factor of 4096 means the original rate, so 2048 gives 8000 * 2048 / 4096 = 4000 Hz.
        EXPECT_EQ(channel->m_format.nSamplesPerSec, 4000u);
        EXPECT_EQ(channel->m_format.nAvgBytesPerSec, 8000u);
        // The segment keeps the size computed for 8000 Hz, so at half the rate it lasts a quarter
        // of a second.
        EXPECT_EQ(channel->m_nSegment, 2000u);
        EXPECT_EQ(channel->m_pBuffer->Format().nSamplesPerSec, 4000u);
    }
    // Each source frame lasts two output frames; the even ones are the samples themselves.
    std::vector<int16_t> out = Render(1600);
    // Output frame 10 plays source frame 5. Its left sample is out[20], and once is already
    // stereo, so source frame 5 starts at once[10]; hence the same index on the right.
    for (size_t frame = 0; frame < 1600; frame += 2) ASSERT_EQ(out[2 * frame], once[frame]) << frame;
    uint32_t cursor = 0;
    {
        SoundLockGuard guard;
        channel->m_pBuffer->GetCurrentPosition(&cursor, nullptr);
    }
    // The cursor counts source bytes: 1600 output frames use up 800 source frames of 2 bytes.
    EXPECT_EQ(cursor, 800u * 2);
}

// An 8-bit stream (the format's own decoder stands in) is padded with 0x80, also where
// its decoder delivers less than its length promised.
class EightBitControl : public CStreamControl {
public:
    // total is the length the control promises and decodable is what Decode really delivers; a
    // smaller decodable makes the decoder run dry early.
    EightBitControl(uint32_t total, uint32_t decodable)
        : CStreamControl(nullptr), m_nTotal(total), m_nDecodable(decodable) {}
    int Open(const char16_t*) override {
        m_format = {platform::WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
        return 1;
    }
    int Rewind(StreamChannel*) override {
        m_nAt = 0;
        return 1;
    }
    uint32_t Fill(StreamChannel* channel, void* destination, uint32_t bytes) override {
        return FillDecoded(channel, static_cast<uint8_t*>(destination), bytes);
    }
    uint32_t GetTotalBytes() override { return m_nTotal; }
    int PrepareBuffer(StreamChannel* channel) override {
        PrepareSegments(channel);
        return 1;
    }

protected:
    uint32_t Decode(void* destination, uint32_t bytes) override {
        // m_nAt never passes m_nDecodable, so the unsigned difference cannot wrap, and at the end
        // n is 0.
        uint32_t n = std::min(bytes, m_nDecodable - m_nAt);
        // The samples run from 1 to 100 and never reach 0x80, so padding cannot be mistaken for
        // sound.
        for (uint32_t i = 0; i < n; ++i)
            static_cast<uint8_t*>(destination)[i] = static_cast<uint8_t>(1 + (m_nAt + i) % 100);
        m_nAt += n;
        return n;
    }

private:
    uint32_t m_nTotal, m_nDecodable, m_nAt = 0;
};

TEST_F(SoundTest, EightBitStreamsArePaddedWith0x80) {
    StartSound(8000, 1);
    for (uint32_t decodable : {1500u, 1200u}) {
        auto* control = new EightBitControl(1500, decodable);
        // Open is called by hand because it sets the format, which has to be in place before the
        // channel starts.
        control->Open(u"");
        int key = StartStreamChannel(2, control, 4096, 0, 0, 0);
        ASSERT_NE(key, -1);
        {
            SoundLockGuard guard;
            StreamChannel* channel = GetStreamChannel(2);
            ASSERT_EQ(channel->m_nSegment, 1000u);
            void *p1, *p2;
            uint32_t n1, n2;
            // At 8000 bytes per second a segment is 1000 bytes, so the range covers the four
            // segments filled at the start. It begins at 0 and does not wrap, so p1 reaches all of
            // it.
            ASSERT_TRUE(channel->m_pBuffer->Lock(0, 4000, &p1, &n1, &p2, &n2));
            const uint8_t* bytes = static_cast<const uint8_t*>(p1);
            for (uint32_t i = 0; i < decodable; ++i) ASSERT_EQ(bytes[i], 1 + i % 100) << i;
            for (uint32_t i = decodable; i < 4000; ++i) ASSERT_EQ(bytes[i], 0x80) << i;
            channel->m_pBuffer->Unlock(p1, 0, p2, 0);
        }
        // 0x80 is silence in the mix.
        std::vector<int16_t> out = Render(2000);
        // Both lengths end on the sample value 100, which becomes (100 - 128) * 256 = -7168 at 16
        // bits.
        EXPECT_EQ(out[2 * (decodable - 1)], (1 + static_cast<int>(decodable - 1) % 100 - 128) * 256);
        EXPECT_TRUE(std::all_of(out.begin() + 2 * decodable, out.end(), [](int16_t s) { return s == 0; }));
        StopStreamChannel(2);
        EXPECT_EQ(GetChannelKey(2), -1);
    }
}

TEST_F(SoundTest, StreamsThatDoNotOpenOrStartLeaveNoTrace) {
    StartSound(44100);
    platform::HeadlessMessageBoxHost host;
    platform::SetMessageBoxHost(&host);
    std::string garbage = ::testing::TempDir() + "garbage.ogg";
    ASSERT_TRUE(ogg_fixture::WriteFile(garbage, std::vector<uint8_t>(5000, 0x4F)));
    // Three channels decode, but no buffer plays them.
    std::string surround = MakeTone("three.ogg", 3, 44100, 5000);
    EXPECT_EQ(Play(::testing::TempDir() + "missing.ogg"), -1);
    EXPECT_EQ(Play(garbage), -1);
    EXPECT_EQ(Play(surround), -1);
    platform::SetMessageBoxHost(nullptr);
    // Only the three-channel stream gets as far as creating a buffer, so the missing and the
    // garbage file must fail without a box.
    ASSERT_EQ(host.Shown().size(), 1u);
    EXPECT_EQ(host.Shown()[0].caption, u"DirectSound");
    // The derived fields follow from three 16-bit channels: 6 bytes a frame, and 44100 * 6 =
    // 264600 bytes a second.
    EXPECT_EQ(host.Shown()[0].text,
              u"CreateStreamBuffer(88780064)\r\n  wFormatTag=   1\r\n  nChannels=3\r\n  nSamplesPerSec=44100\r\n"
              u"  nAvgBytesPerSec=264600\r\n  nBlockAlign=6\r\n  wBitsPerSample=16\r\n  cbSize=0\r\n");
    for (int c = 0; c < kStreamChannelCount; ++c) EXPECT_EQ(GetChannelKey(c), -1);
}

}  // namespace
