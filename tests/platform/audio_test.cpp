/*
 * Checks the sound mixer and the devices around it by playing small known buffers and comparing
 * output samples and play cursors. A typical test creates a buffer, fills it between Lock and
 * Unlock, calls Play, and then pulls frames out with Render. Render counts stereo output frames,
 * while cursors and buffer sizes are in bytes, so the expected values convert between the two. The
 * headless device adds pacing threads and a sound file on top of the mixer, and the SDL device
 * runs on its dummy driver. Each test declares its mixer or device before the buffers, which are
 * therefore destroyed first.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/sdl/audio_sdl.h"

namespace {

using namespace platform;

// The control flags decide which setters work: a buffer created without them refuses changes of
// volume, pan and frequency.
constexpr uint32_t kStreamCaps = kBufferCapsGetCurrentPosition2 | kBufferCapsGlobalFocus |
                                 kBufferCapsCtrlPositionNotify | kBufferCapsCtrlVolume | kBufferCapsCtrlPan |
                                 kBufferCapsCtrlFrequency;

// Derives the dependent fields so that the format is consistent: 2 channels of 16 bits give an
// alignment of 4, and at 44100 Hz 176400 bytes per second.
WAVEFORMATEX Pcm(uint16_t channels, uint16_t bits, uint32_t rate) {
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

std::unique_ptr<SoundBuffer> MakeBuffer(SoundMixer& mixer, const WAVEFORMATEX& format, uint32_t bytes,
                                        uint32_t caps = kStreamCaps) {
    std::unique_ptr<SoundBuffer> buffer;
    // EXPECT is used because ASSERT needs a void function. After a failure the caller may
    // therefore get a null buffer.
    EXPECT_EQ(mixer.CreateBuffer(format, bytes, caps, &buffer), kSoundOk);
    return buffer;
}

// Copies data into the buffer from offset on. A range that runs past the end comes back from Lock
// as two regions, and the second one continues at the start of the buffer. A failed ASSERT here
// leaves this helper but not the test that called it.
void Write(SoundBuffer& buffer, uint32_t offset, const void* data, uint32_t bytes) {
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_TRUE(buffer.Lock(offset, bytes, &p1, &n1, &p2, &n2));
    std::memcpy(p1, data, n1);
    if (n2) std::memcpy(p2, static_cast<const uint8_t*>(data) + n1, n2);
    ASSERT_TRUE(buffer.Unlock(p1, n1, p2, n2));
}

uint32_t PlayCursor(const SoundBuffer& buffer) {
    uint32_t play = 0, write = 0;
    EXPECT_TRUE(buffer.GetCurrentPosition(&play, &write));
    return play;
}

TEST(SoundMixer, SixteenBitStereoAtTheOutputRateComesOutUnchanged) {
    SoundMixer mixer(44100);
    std::vector<int16_t> pcm(2 * 256);
    // The cast keeps the low 16 bits, so the ramp wraps through both signs: index 0 gives -30000,
    // and index 63 gives 32811, stored as -32725.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i * 997 - 30000);
    auto buffer = MakeBuffer(mixer, Pcm(2, 16, 44100), 256 * 4);
    Write(*buffer, 0, pcm.data(), 256 * 4);
    ASSERT_TRUE(buffer->Play(kPlayLooping));

    std::vector<int16_t> out(2 * 300);
    mixer.Render(out.data(), 300);
    // The buffer holds 256 frames and 300 are rendered, so the last 44 frames repeat its start and
    // the cursor ends at 44 * 4 = 176 bytes.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pcm[i % pcm.size()]) << i;
    EXPECT_EQ(PlayCursor(*buffer), (300 - 256) * 4u);
    EXPECT_EQ(buffer->GetStatus(), kStatusPlaying | kStatusLooping);
}

TEST(SoundMixer, LockGivesOneOrTwoRegionsHoldingTheCurrentBytes) {
    SoundMixer mixer(44100);
    auto buffer = MakeBuffer(mixer, Pcm(1, 8, 22050), 100);
    std::vector<uint8_t> bytes(100);
    for (int i = 0; i < 100; ++i) bytes[i] = static_cast<uint8_t>(i);
    Write(*buffer, 0, bytes.data(), 100);

    void *p1, *p2;
    uint32_t n1, n2;
    // 90 + 20 passes the end at 100, so the lock splits into bytes 90 to 99 and 0 to 9. Each byte
    // holds its own offset, which shows where a region begins.
    ASSERT_TRUE(buffer->Lock(90, 20, &p1, &n1, &p2, &n2));
    EXPECT_EQ(n1, 10u);
    EXPECT_EQ(n2, 10u);
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 90);
    EXPECT_EQ(static_cast<uint8_t*>(p2)[0], 0);
    // A second lock while one is outstanding, and foreign pointers, are refused.
    void *q1, *q2;
    uint32_t m1, m2;
    EXPECT_FALSE(buffer->Lock(0, 4, &q1, &m1, &q2, &m2));
    // q1 had no value before the call, so a refused Lock must itself set the pointer to null.
    EXPECT_EQ(q1, nullptr);
    // The refused Unlock leaves the lock outstanding, so the matching Unlock below can still
    // succeed.
    EXPECT_FALSE(buffer->Unlock(bytes.data(), 10, p2, 10));
    // Byte 9 of the second region is offset 9 of the buffer, where the one-byte lock below reads
    // it back.
    static_cast<uint8_t*>(p2)[9] = 0xEE;
    ASSERT_TRUE(buffer->Unlock(p1, n1, p2, n2));
    ASSERT_TRUE(buffer->Lock(9, 1, &p1, &n1, nullptr, nullptr));
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 0xEE);
    EXPECT_TRUE(buffer->Unlock(p1, n1, nullptr, 0));

    struct Case {
        uint32_t offset, bytes;
        bool withSecond;
    };
    // In turn: an offset at the end, no bytes, more bytes than the buffer holds, and a wrapping
    // range with nowhere to return the second region.
    const Case refused[] = {{100, 1, true}, {0, 0, true}, {0, 101, true}, {90, 20, false}};
    for (const Case& c : refused)
        EXPECT_FALSE(
            buffer->Lock(c.offset, c.bytes, &p1, &n1, c.withSecond ? &p2 : nullptr, c.withSecond ? &n2 : nullptr))
            << c.offset << " " << c.bytes;
}

TEST(SoundMixer, OneShotStopsAtTheEndAndLoopingWraps) {
    SoundMixer mixer(8000);
    std::vector<int16_t> ones(50, 1000);
    // 100 bytes are 50 mono frames of 16 bits.
    auto once = MakeBuffer(mixer, Pcm(1, 16, 8000), 100);
    Write(*once, 0, ones.data(), 100);
    once->Play(0);
    std::vector<int16_t> out(2 * 80);
    mixer.Render(out.data(), 80);
    // Output is stereo, so frame n starts at index 2 * n. Frame 49 is the last one with sound, and
    // the rest of the output must be zeroed.
    EXPECT_EQ(out[2 * 49], 1000);
    EXPECT_EQ(out[2 * 50], 0);
    EXPECT_EQ(once->GetStatus(), 0u);
    // Running off the end clears the status and returns the cursor to the start.
    EXPECT_EQ(PlayCursor(*once), 0u);

    once->SetCurrentPosition(60);
    once->Play(kPlayLooping);
    mixer.Render(out.data(), 80);
    // Byte 60 is frame 30. After 80 more frames the position is 110, which wraps to frame 10, or
    // byte 20.
    EXPECT_EQ(PlayCursor(*once), (30 + 80) % 50 * 2u);
    EXPECT_EQ(out[2 * 79 + 1], 1000);
}

// Volume, pan and master volume are hundredths of a decibel, so the gain is 10 to the power of
// value / 2000: -600 gives about 0.501 and -2000 gives 0.1. A negative pan lowers the right side
// and a positive one the left.
TEST(SoundMixer, VolumePanAndMasterAttenuateInHundredthsOfADecibel) {
    SoundMixer mixer(8000);
    // 8-bit mono: 0x80 + 64 is +64 << 8 in 16 bits, on both sides.
    std::vector<uint8_t> pcm(64, 0x80 + 64);
    auto buffer = MakeBuffer(mixer, Pcm(1, 8, 8000), 64);
    Write(*buffer, 0, pcm.data(), 64);
    buffer->Play(kPlayLooping);

    struct Case {
        int32_t volume, pan, master;
        double left, right;
    };
    const double full = 64 * 256;
    const Case cases[] = {
        {0, 0, 0, full, full},          {-600, 0, 0, full * std::pow(10, -0.3), full * std::pow(10, -0.3)},
        {-10000, 0, 0, 0, 0},           {0, 10000, 0, 0, full},
        {0, -2000, 0, full, full / 10}, {0, 0, -2000, full / 10, full / 10},
        {0, 0, -10000, 0, 0},
    };
    std::vector<int16_t> out(2 * 4);
    for (const Case& c : cases) {
        // Each case sets all three values, so nothing carries over from the case before.
        ASSERT_TRUE(buffer->SetVolume(c.volume));
        ASSERT_TRUE(buffer->SetPan(c.pan));
        ASSERT_TRUE(mixer.SetMasterVolume(c.master));
        mixer.Render(out.data(), 4);
        // Samples 6 and 7 are the left and right of the fourth and last frame. The tolerance
        // leaves room for rounding.
        EXPECT_NEAR(out[6], c.left, 1.5) << c.volume << " " << c.pan << " " << c.master;
        EXPECT_NEAR(out[7], c.right, 1.5) << c.volume << " " << c.pan << " " << c.master;
    }
    // Zero is the loudest volume and -10000 the quietest, while pan may go up to 10000. Values
    // outside are refused, not clamped.
    EXPECT_FALSE(buffer->SetVolume(1));
    EXPECT_FALSE(buffer->SetVolume(-10001));
    EXPECT_FALSE(buffer->SetPan(10001));
    EXPECT_FALSE(mixer.SetMasterVolume(5));

    // Without the control the change is refused.
    auto plain = MakeBuffer(mixer, Pcm(1, 8, 8000), 64, kBufferCapsStatic);
    EXPECT_FALSE(plain->SetVolume(-100));
    EXPECT_FALSE(plain->SetPan(100));
    EXPECT_FALSE(plain->SetFrequency(4000));
}

TEST(SoundMixer, TheCursorMovesAtTheBufferRateAndTheSumIsClamped) {
    SoundMixer mixer(44100);
    std::vector<int16_t> loud(2 * 1000, 30000);
    auto a = MakeBuffer(mixer, Pcm(2, 16, 22050), 4000);
    auto b = MakeBuffer(mixer, Pcm(2, 16, 44100), 4000);
    Write(*a, 0, loud.data(), 4000);
    Write(*b, 0, loud.data(), 4000);
    a->Play(kPlayLooping);
    b->Play(kPlayLooping);
    std::vector<int16_t> out(2 * 600);
    mixer.Render(out.data(), 600);
    // At half the output rate, 600 output frames consume 300 frames of this buffer, while the
    // other one advances by all 600.
    EXPECT_EQ(PlayCursor(*a), 300 * 4u);
    EXPECT_EQ(PlayCursor(*b), 600 * 4u);
    // The two buffers add up to 60000, which must stop at the 16-bit maximum and not wrap to a
    // negative sample.
    EXPECT_EQ(out[100], 32767);

    ASSERT_TRUE(a->SetFrequency(11025));
    mixer.Render(out.data(), 400);
    // A quarter of the output rate turns 400 output frames into 100 more source frames: 300 + 100
    // = 400.
    EXPECT_EQ(PlayCursor(*a), 400 * 4u);
    EXPECT_FALSE(a->SetFrequency(50));
    ASSERT_TRUE(a->SetFrequency(kFrequencyOriginal));

    // A stopped or destroyed buffer leaves the mix.
    b.reset();
    a->Stop();
    mixer.Render(out.data(), 10);
    EXPECT_EQ(out[0], 0);
    // Stop keeps the position, unlike reaching the end of a one-shot buffer.
    EXPECT_EQ(PlayCursor(*a), 400 * 4u);
}

TEST(SoundMixer, RefusesFormatsAndSizesItCannotPlay) {
    SoundMixer mixer(44100);
    std::unique_ptr<SoundBuffer> buffer;
    WAVEFORMATEX badAlign = Pcm(2, 16, 44100);
    // Two channels of 16 bits need an alignment of 4, so this format contradicts itself.
    badAlign.nBlockAlign = 2;
    WAVEFORMATEX float32 = Pcm(2, 16, 44100);
    float32.wFormatTag = 3;
    // The last three have consistent fields but a channel count, sample size or rate that the
    // mixer does not accept.
    const WAVEFORMATEX badFormats[] = {badAlign, float32, Pcm(3, 16, 44100), Pcm(1, 24, 44100), Pcm(1, 8, 50)};
    for (const WAVEFORMATEX& f : badFormats) {
        EXPECT_EQ(mixer.CreateBuffer(f, 1024, kStreamCaps, &buffer), kSoundErrBadFormat);
        EXPECT_EQ(buffer, nullptr);
    }
    // Here the format is good and the size or the capability flags are at fault, which gives a
    // different error code.
    EXPECT_EQ(mixer.CreateBuffer(Pcm(1, 8, 8000), 3, kStreamCaps, &buffer), kSoundErrInvalidParam);
    EXPECT_EQ(mixer.CreateBuffer(Pcm(1, 8, 8000), 64, kBufferCapsPrimary, &buffer), kSoundErrInvalidParam);
}

// A pacing thread that notes the cursor at every pass, as the engine's update thread does.
TEST(HeadlessSoundDevice, EverySliceOfOutputIsFollowedByAPass) {
    HeadlessSoundDevice device;
    ASSERT_EQ(device.SetPrimaryFormat(Pcm(2, 16, 8000)), kSoundOk);
    device.StartOutput();
    auto buffer = MakeBuffer(device.Mixer(), Pcm(2, 16, 8000), 8000 * 4);
    buffer->Play(kPlayLooping);

    std::atomic<bool> stop{false};
    std::vector<uint32_t> seen;
    // Pacing begins here and not inside the thread, so it is in force before the first Render
    // however late the thread starts. The thread ends it itself on its way out.
    device.BeginPacing();
    std::thread pacer([&] {
        while (!stop) {
            uint32_t cursor = PlayCursor(*buffer);
            // Only changes are noted, so extra passes at the same position do no harm. No lock is
            // needed because the test reads the list after the join.
            if (seen.empty() || seen.back() != cursor) seen.push_back(cursor);
            device.WaitPeriod(10);
        }
        device.EndPacing();
    });
    // 10 ms at 8000 Hz is 80 frames; render in pieces that do not fit the slices.
    for (int i = 0; i < 8; ++i) device.Render(130, nullptr);
    stop = true;
    pacer.join();

    // 8 * 130 = 1040 frames, which is exactly 13 slices of 80.
    EXPECT_EQ(device.FramesRendered(), 1040u);
    // The thread's first pass may come before or after the first slice.
    if (!seen.empty() && seen.front() == 0) seen.erase(seen.begin());
    std::vector<uint32_t> expected;
    // The thread must have seen every slice boundary once, from byte 320 to 4160. The buffer is
    // 32000 bytes long, so the cursor does not wrap.
    for (uint32_t frames = 80; frames <= 1040; frames += 80) expected.push_back(frames * 4);
    EXPECT_EQ(seen, expected);
}

TEST(HeadlessSoundDevice, WritesWhatItPlaysToTheSoundOutFile) {
    std::string path = ::testing::TempDir() + "sound_out.wav";
    setenv("VELM_SOUND_OUT", path.c_str(), 1);
    std::vector<int16_t> mixed;
    {
        HeadlessSoundDevice device;
        // The variable can go at once, so the device must have read it while being constructed.
        unsetenv("VELM_SOUND_OUT");
        ASSERT_EQ(device.SetPrimaryFormat(Pcm(2, 16, 11025)), kSoundOk);
        std::vector<int16_t> pcm(2 * 100);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i * 200 - 20000);
        auto buffer = MakeBuffer(device.Mixer(), Pcm(2, 16, 11025), 400);
        Write(*buffer, 0, pcm.data(), 400);
        buffer->Play(0);
        // Render appends to the vector, so these 50 frames fill samples 0 to 99 and what is played
        // after StartOutput begins at index 100.
        device.Render(50, &mixed);  // output not started yet: silence, not in the file
        device.StartOutput();
        device.Render(150, &mixed);
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadFileBytes(path, &file));
    // The file is read after the device is gone: a 44-byte header and 150 frames of 4 bytes.
    ASSERT_EQ(file.size(), 44u + 150 * 4);
    auto u32 = [&](size_t at) { return GetLe32(&file[at]); };
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 644 - 8 = 636. Offset 24 holds the sample
    // rate and offset 40 the length of the data.
    EXPECT_EQ(u32(4), 36u + 600);
    EXPECT_EQ(u32(24), 11025u);
    EXPECT_EQ(u32(40), 600u);
    EXPECT_EQ(std::memcmp(file.data() + 44, mixed.data() + 100, 600), 0);
    // This is the first sample of the ramp, so the render before StartOutput did not use up any of
    // the buffer.
    EXPECT_EQ(mixed[100], -20000);
    EXPECT_EQ(mixed[300], 0);  // the one-shot buffer ended after 100 frames
}

TEST(SdlSoundDevice, TheDummyDriverPlaysABuffer) {
    // SDL reads the driver name from the environment, so it has to be set before the device is
    // created.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<SoundDevice> device = CreateSdlSoundDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->SetPrimaryFormat(Pcm(2, 16, 22050)), kSoundOk);
    ASSERT_EQ(device->StartOutput(), kSoundOk);
    auto buffer = MakeBuffer(device->Mixer(), Pcm(2, 16, 22050), 22050 * 4);
    buffer->Play(kPlayLooping);
    // The test does not call Render here; the device advances the cursor by itself. The five
    // seconds bound the wait in case it never moves.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (PlayCursor(*buffer) == 0 && std::chrono::steady_clock::now() < until) device->WaitPeriod(10);
    EXPECT_GT(PlayCursor(*buffer), 0u);
    device->StopOutput();
}

}  // namespace
