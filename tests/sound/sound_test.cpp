/*
 * Checks the sound manager through its public calls: start and shutdown, stream keys and channels,
 * volumes, wave parsing and effect slots. The tests built on the fixture start sound on the
 * headless device, and several of them render encoded tones and compare the samples with
 * vorbisfile's decode of the same file. The manager's state is global, so these tests rely on the
 * fixture's teardown to shut sound down before the next one starts it.
 */
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/bytes.h"
#include "platform/debug.h"
#include "tests/sound/sound_fixture.h"

namespace {

// The expected values fit 1000 * log10(volume / 255) cut toward zero: 128 gives -299.3 and so
// -299, and 1 gives -2406.5 and so -2406. Volumes of 0 or less give the floor of -10000, and those
// above 255 count as 255.
TEST(VolumeToAttenuation, FollowsTheLogarithmTruncated) {
    const struct {
        int volume, attenuation;
    } cases[] = {{0, -10000}, {-5, -10000}, {255, 0}, {300, 0}, {128, -299}, {1, -2406}, {25, -1008}, {254, -1}};
    for (const auto& c : cases) EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

// With the first config field 0, starting succeeds but creates no device, and the stream calls
// must still answer with their refusal values.
TEST(SoundInit, DisabledStartsWithoutSound) {
    SoundConfig config = {0, 44100, 2, 16, 2, 0, 0};
    EXPECT_EQ(SoundInit(nullptr, config), 0u);
    EXPECT_EQ(IsSoundEnabled(), 0);
    EXPECT_EQ(GetSoundDevice(), nullptr);
    EXPECT_EQ(PlayStream(nullptr, u"any.ogg", -1, 0, 4096, 0, 0), -1);
    EXPECT_EQ(IsStreamPlaying(0), 0);
    EXPECT_EQ(SetStreamVolume(0, 0), 0);
    SoundShutdown();
}

TEST(SoundInit, AnUnplayablePrimaryFormatShowsTheBoxAndFails) {
    platform::UseHeadlessSound(true);
    platform::HeadlessMessageBoxHost host;
    platform::SetMessageBoxHost(&host);
    SoundConfig config = {1, 44100, 6, 16, 2, 0, 0};
    EXPECT_EQ(SoundInit(nullptr, config), platform::kSoundErrBadFormat);
    // The host is a local object, so it is unregistered before the ASSERT below, which could leave
    // the test early.
    platform::SetMessageBoxHost(nullptr);
    EXPECT_EQ(IsSoundEnabled(), 0);
    ASSERT_EQ(host.Shown().size(), 1u);
    EXPECT_EQ(host.Shown()[0].caption, u"DirectSound");
    EXPECT_EQ(host.Shown()[0].text, u"SetPrimaryFormat(88780064)");
}

TEST_F(SoundTest, FourChannelsPlayAtOnceAndABusyChannelIsNotTakenOver) {
    StartSound(22050);
    std::string path = MakeTone("four.ogg", 2, 22050, 30000);
    int keys[4];
    for (int c = 0; c < 4; ++c) {
        // Channel -1 asks for a free channel, and the lowest one is taken, so pass c lands on
        // channel c. The streams loop so that none ends and frees its channel during the test.
        keys[c] = Play(path, -1, 1, 4096, -2000);
        ASSERT_NE(keys[c], -1);
        EXPECT_EQ(GetChannelKey(c), keys[c]);
        if (c > 0) {
            EXPECT_EQ(keys[c], keys[c - 1] + 1);
        }
    }
    // With all four channels busy, both the search for a free one and a request for a particular
    // one are refused, and the stream already there keeps its key.
    EXPECT_EQ(Play(path, -1), -1);
    EXPECT_EQ(Play(path, 2), -1);
    EXPECT_EQ(GetChannelKey(2), keys[2]);

    // Four copies of the same stream at -20 dB each sum to about 0.4 of it.
    std::vector<int16_t> once = ogg_fixture::Decode(path);
    std::vector<int16_t> out = Render(22050);
    double gain = 4 * 0.1;
    // The odd step of 97 visits left and right samples in turn, and the tolerance of 6 leaves room
    // for rounding in four scaled copies.
    for (size_t i = 0; i < out.size(); i += 97) ASSERT_NEAR(out[i], once[i] * gain, 6) << i;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(IsStreamPlaying(keys[c]), 1);
}

TEST_F(SoundTest, AStoppedKeyIsFreedAtOnceAndRefusedAfterwards) {
    StartSound(22050);
    std::string path = MakeTone("stop.ogg", 2, 22050, 20000);
    int key = Play(path, 1, 1);
    ASSERT_NE(key, -1);
    Render(5000);
    EXPECT_EQ(GetStreamState(key), 1);
    StopStream(key);
    EXPECT_EQ(GetChannelKey(1), -1);
    EXPECT_EQ(GetStreamState(key), 0);
    EXPECT_EQ(IsStreamPlaying(key), 0);
    EXPECT_EQ(SetStreamVolume(key, 0), 0);
    // Stopping a key a second time must do nothing.
    StopStream(key);

    // The channel plays again under a new key, which the old one cannot touch.
    int next = Play(path, 1, 1);
    ASSERT_NE(next, -1);
    EXPECT_NE(next, key);
    StopStream(key);
    EXPECT_EQ(IsStreamPlaying(next), 1);
    // The call returns the channel number it was given, whether or not such a channel exists: 1,
    // -1 and 7 all come back unchanged.
    EXPECT_EQ(StopStreamChannel(1), 1);
    EXPECT_EQ(IsStreamPlaying(next), 0);
    EXPECT_EQ(StopStreamChannel(-1), -1);
    EXPECT_EQ(StopStreamChannel(7), 7);
    EXPECT_EQ(GetChannelKey(-1), -1);
    StopStream(-1);
}

TEST_F(SoundTest, VolumesAndTheMasterVolumeAttenuateTheMix) {
    StartSound(22050);
    std::string path = MakeTone("volume.ogg", 2, 22050, 30000);
    std::vector<int16_t> once = ogg_fixture::Decode(path);
    int key = Play(path, 0, 1, 4096, VolumeToAttenuation(25));
    ASSERT_NE(key, -1);
    {
        SoundLockGuard guard;
        EXPECT_EQ(GetStreamChannel(0)->m_pBuffer->GetVolume(), -1008);
    }

    // Attenuations are hundredths of a decibel, so the gain is 10^(a / 2000): -1008 gives
    // 10^-0.504, about 0.31. At -10000 on either control the mix is expected to be fully silent.
    const struct {
        int attenuation, master;
        double gain;
    } cases[] = {{-1008, 0, std::pow(10.0, -0.504)},
                 {0, 0, 1},
                 {0, -600, std::pow(10.0, -0.3)},
                 {VolumeToAttenuation(0), 0, 0},
                 {0, -10000, 0}};
    // Playback runs on from case to case, so this offset follows it through the decode. Five
    // renders of 4410 samples reach 22050, within the 60000 of one pass.
    size_t at = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(SetStreamVolume(key, c.attenuation), 1);
        SetMasterVolume(c.master);
        std::vector<int16_t> out = Render(2205);
        for (size_t i = 0; i < out.size(); i += 31)
            ASSERT_NEAR(out[i], once[at + i] * c.gain, 3) << c.attenuation << " " << c.master << " " << i;
        at += out.size();
    }
    // A positive attenuation would amplify, and is refused.
    EXPECT_EQ(SetStreamVolume(key, 5), 0);
}

TEST_F(SoundTest, ShutdownWithAStreamPlayingJoinsTheThreadAndFreesEverything) {
    StartSound(11025);
    std::string path = MakeTone("shutdown.ogg", 1, 11025, 20000);
    int key = Play(path, 3, 1);
    ASSERT_NE(key, -1);
    Render(3000);
    SoundShutdown();
    EXPECT_EQ(IsSoundEnabled(), 0);
    EXPECT_EQ(GetSoundDevice(), nullptr);
    EXPECT_EQ(GetChannelKey(3), -1);
    EXPECT_EQ(IsStreamPlaying(key), 0);
    // And sound starts again.
    StartSound(11025);
    EXPECT_NE(Play(path, 3), -1);
}

// Builds a wave image in memory. fmtBytes sets the length of the format chunk, so a value below 16
// gives a truncated one, and bytes past 16 are zero.
std::vector<uint8_t> Wave(uint32_t fmtBytes, const std::vector<uint8_t>& samples, bool oddChunkFirst = false) {
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    auto put32 = [&](uint32_t v) {
        uint8_t bytes[4];
        platform::PutLe32(bytes, v);
        w.insert(w.end(), bytes, bytes + 4);
    };
    if (oddChunkFirst) {
        w.insert(w.end(), {'L', 'I', 'S', 'T'});
        // The size says 3 although 4 bytes follow: RIFF pads odd chunks to an even offset without
        // counting the pad byte, and a parser that ignores this misses the next chunk.
        put32(3);
        w.insert(w.end(), {1, 2, 3, 0});
    }
    w.insert(w.end(), {'f', 'm', 't', ' '});
    put32(fmtBytes);
    const uint8_t pcm8[16] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
    for (uint32_t i = 0; i < fmtBytes; ++i) w.push_back(i < 16 ? pcm8[i] : 0);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    put32(static_cast<uint32_t>(samples.size()));
    w.insert(w.end(), samples.begin(), samples.end());
    // The RIFF size leaves out the first 8 bytes and is known only now. With 10 samples and a
    // 16-byte format the image has 54 bytes and the field holds 46.
    uint32_t riff = static_cast<uint32_t>(w.size() - 8);
    std::memcpy(&w[4], &riff, 4);
    return w;
}

TEST(ParseWave, FindsTheFormatAndTheDataOrSaysWhyNot) {
    std::u16string debug;
    platform::SetDebugCapture([&](const std::u16string& text) { debug += text; });
    std::vector<uint8_t> samples(10, 0x90);
    WAVEFORMATEX format;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    for (bool odd : {false, true}) {
        std::vector<uint8_t> wave = Wave(16, samples, odd);
        ASSERT_EQ(ParseWave(wave.data(), static_cast<int>(wave.size()), &format, &data, &size), 1);
        EXPECT_EQ(format.nSamplesPerSec, 8000u);
        EXPECT_EQ(format.wBitsPerSample, 8);
        EXPECT_EQ(size, 10u);
        // The result points into the caller's image rather than at a copy, so the image must
        // outlive it.
        EXPECT_EQ(data, wave.data() + wave.size() - 10);
    }
    EXPECT_EQ(debug, u"");

    std::vector<uint8_t> shortFormat = Wave(12, samples);
    std::vector<uint8_t> cut = Wave(16, samples);
    cut.resize(cut.size() - 4);  // the data chunk says more than the image holds
    std::vector<uint8_t> notWave = Wave(16, samples);
    // Byte 8 starts the form type after the RIFF tag and size, so the chunks stay intact and only
    // the type is wrong.
    notWave[8] = 'X';
    for (const std::vector<uint8_t>* bad : {&shortFormat, &cut, &notWave}) {
        debug.clear();
        EXPECT_EQ(ParseWave(bad->data(), static_cast<int>(bad->size()), &format, &data, &size), 0);
        EXPECT_EQ(debug, u"Could not parse wave resource!\n");
    }
    // Asking for the data only does not need a format chunk that is whole.
    EXPECT_EQ(ParseWave(shortFormat.data(), static_cast<int>(shortFormat.size()), nullptr, &data, &size), 1);
    debug.clear();
    EXPECT_EQ(FillSoundBuffer(0, nullptr, samples.data()), 0);
    EXPECT_EQ(debug, u"Could not fill sound buffer!\n");
    // The capture writes to the local debug string, so it must be removed before that string goes
    // away.
    platform::SetDebugCapture(nullptr);
}

TEST_F(SoundTest, LoadSeKeepsTheEffectInAStaticBuffer) {
    StartSound(8000);
    std::vector<uint8_t> samples(100);
    for (int i = 0; i < 100; ++i) samples[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> wave = Wave(16, samples);
    LoadSe(1, wave.data(), static_cast<int>(wave.size()));
    platform::SoundBuffer* buffer = GetEffectBuffer(1);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Size(), 100u);
    EXPECT_EQ(buffer->Caps(), 0x100E2u);
    void* p;
    uint32_t n;
    ASSERT_TRUE(buffer->Lock(0, 100, &p, &n, nullptr, nullptr));
    EXPECT_EQ(std::memcmp(p, samples.data(), 100), 0);
    // Nothing was written, so zero bytes are reported for the region.
    buffer->Unlock(p, 0, nullptr, 0);
    // A bad image leaves the slot empty; slots outside 0..127 are ignored.
    LoadSe(1, wave.data(), 20);
    // The 20 bytes end right after the format chunk's header. The failed load also drops the
    // effect that the slot held before.
    EXPECT_EQ(GetEffectBuffer(1), nullptr);
    LoadSe(128, wave.data(), static_cast<int>(wave.size()));
    EXPECT_EQ(GetEffectBuffer(128), nullptr);
}

}  // namespace
