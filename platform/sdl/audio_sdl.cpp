// The SDL audio output: one device at 16-bit stereo whose callback runs the mixer. SDL
// converts to whatever the hardware takes. The device is opened when it is made (so a
// machine without sound is found at once) and again when the primary rate changes.
#include "platform/sdl/audio_sdl.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

// About 23 ms at 44100 Hz: short next to the engine's two seconds of buffered sound.
constexpr Uint16 kCallbackFrames = 1024;

class SdlSoundDevice : public SoundDevice {
public:
    ~SdlSoundDevice() override {
        Close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(uint32_t rate) {
        Close();
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kCallbackFrames;
        want.callback = &SdlSoundDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) return false;
        if (m_running) SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    uint32_t StartOutput() override {
        m_running = true;
        SDL_PauseAudioDevice(m_device, 0);
        return kSoundOk;
    }

    void StopOutput() override {
        m_running = false;
        SDL_PauseAudioDevice(m_device, 1);
    }

    void WaitPeriod(uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

protected:
    uint32_t ApplyRate(uint32_t rate) override { return Open(rate) ? kSoundOk : kSoundErrNoDriver; }

private:
    static void Callback(void* user, Uint8* stream, int bytes) {
        static_cast<SdlSoundDevice*>(user)->MixOutput(reinterpret_cast<int16_t*>(stream),
                                                      static_cast<size_t>(bytes) / 4);
    }

    void Close() {
        if (m_device != 0) SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }

    SDL_AudioDeviceID m_device = 0;
    bool m_running = false;
};

}  // namespace

std::unique_ptr<SoundDevice> CreateSdlSoundDevice() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // see platform/terminate.h
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    auto device = std::make_unique<SdlSoundDevice>();
    if (!device->Open(device->Mixer().Rate())) return nullptr;
    return device;
}

}  // namespace platform
