// The parts of the sound device both outputs share: the primary format, the copy of the
// mix into the VELM_SOUND_OUT file, and the choice between the SDL and headless outputs.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/audio.h"
#include "platform/sdl/audio_sdl.h"

namespace platform {
namespace {

std::atomic<bool> g_forceHeadless{false};

bool HeadlessFromEnvironment() {
    const char* headless = std::getenv("VELM_HEADLESS");
    return headless && std::strcmp(headless, "1") == 0;
}

}  // namespace

struct SoundDevice::Tee {
    std::mutex mutex;
    std::string path;
    uint32_t rate = 0;
    WavFileWriter writer;
};

SoundDevice::SoundDevice() : m_mixer(44100) {
    const char* path = std::getenv("VELM_SOUND_OUT");
    if (path && *path) {
        m_pTee = std::make_unique<Tee>();
        m_pTee->path = path;
    }
}

SoundDevice::~SoundDevice() = default;

uint32_t SoundDevice::SetPrimaryFormat(const WAVEFORMATEX& format) {
    if (!IsPlayableFormat(format) || format.nAvgBytesPerSec != format.nSamplesPerSec * format.nBlockAlign)
        return kSoundErrBadFormat;
    uint32_t rate = format.nSamplesPerSec;
    if (rate != m_mixer.Rate()) {
        m_mixer.SetRate(rate);
        uint32_t result = ApplyRate(rate);
        if (result != kSoundOk) return result;
    }
    if (m_pTee) {
        std::lock_guard<std::mutex> lock(m_pTee->mutex);
        // The file is at the device rate; a new rate starts it again.
        if (m_pTee->rate != rate) {
            m_pTee->writer.Close();
            m_pTee->writer.Open(m_pTee->path, rate, 2);
            m_pTee->rate = rate;
        }
    }
    return kSoundOk;
}

void SoundDevice::MixOutput(int16_t* out, size_t frames) {
    m_mixer.Render(out, frames);
    if (!m_pTee) return;
    std::lock_guard<std::mutex> lock(m_pTee->mutex);
    if (m_pTee->writer.IsOpen()) m_pTee->writer.Append(out, frames);
}

void UseHeadlessSound(bool headless) { g_forceHeadless = headless; }

std::unique_ptr<SoundDevice> CreateSoundDevice() {
    if (g_forceHeadless || HeadlessFromEnvironment()) return std::make_unique<HeadlessSoundDevice>();
    return CreateSdlSoundDevice();
}

}  // namespace platform
