// The sound manager on the headless output, with helpers to play Ogg fixtures and hear
// exactly what the mixer would play.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/misc.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "sound/sound.h"
#include "tests/sound/ogg_fixture.h"

// Holds the sound lock for a scope, so that a failed assertion cannot leave it taken.
struct SoundLockGuard {
    SoundLockGuard() { LockSound(); }
    ~SoundLockGuard() { UnlockSound(); }
};

// The attenuation of what plays on a stream channel now; 1 when the channel has no buffer.
inline int ChannelVolume(int channel) {
    SoundLockGuard guard;
    StreamChannel* c = GetStreamChannel(channel);
    return c->m_pBuffer ? c->m_pBuffer->GetVolume() : 1;
}

class SoundTest : public ::testing::Test {
protected:
    void StartSound(int rate, int streamSize = 4) {
        platform::UseHeadlessSound(true);
        SetStreamSize(streamSize);
        SoundConfig config = {1, rate, 2, 16, 2, 0, 0};
        ASSERT_EQ(SoundInit(nullptr, config), 0u);
        ASSERT_EQ(IsSoundEnabled(), 1);
        m_pDevice = GetSoundDevice()->AsHeadless();
        ASSERT_NE(m_pDevice, nullptr);
    }

    void TearDown() override {
        SoundShutdown();
        SetStreamSize(4);
    }

    // Writes an Ogg file of the PCM and returns its path.
    std::string MakeOgg(const std::string& name, const std::vector<int16_t>& pcm, int channels, long rate) {
        std::string path = ::testing::TempDir() + name;
        EXPECT_TRUE(ogg_fixture::WriteFile(path, ogg_fixture::Encode(pcm, channels, rate)));
        return path;
    }

    std::string MakeTone(const std::string& name, int channels, long rate, long frames) {
        return MakeOgg(name, ogg_fixture::Tone(channels, rate, frames), channels, rate);
    }

    static int Play(const std::string& path, int channel = 0, int loop = 0, int factor = 4096, int attenuation = 0) {
        std::u16string name = platform::Utf8ToUtf16(path);
        return PlayStream(nullptr, name.c_str(), channel, loop, factor, attenuation, 0);
    }

    std::vector<int16_t> Render(size_t frames) {
        std::vector<int16_t> out;
        m_pDevice->Render(frames, &out);
        return out;
    }

    // Renders until the key's stream has stopped (at most limit frames).
    std::vector<int16_t> RenderUntilStopped(int key, size_t limit) {
        std::vector<int16_t> out;
        size_t slice = m_pDevice->Mixer().Rate() / 100;
        while (IsStreamPlaying(key) && out.size() / 2 < limit) m_pDevice->Render(slice, &out);
        return out;
    }

    platform::HeadlessSoundDevice* m_pDevice = nullptr;
};

// The stereo output a decoded stream gives at its own rate: mono goes to both sides.
inline std::vector<int16_t> AsStereo(const std::vector<int16_t>& pcm, int channels) {
    if (channels == 2) return pcm;
    std::vector<int16_t> out;
    for (int16_t s : pcm) {
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}
