// The sound device and its mixer. Sound buffers hold PCM in their own format (a ring the
// engine writes through Lock/Unlock), play looping or once at their own rate, with a
// volume in hundredths of a decibel and a pan; the mixer sums every playing buffer into
// one 16-bit stereo output. The device is an SDL audio device or, headless, a renderer
// driven by the caller (tests, velm-tool, the headless frame step).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A PCM format with the field names of the Win32 record the sound code is written against.
struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

enum : uint16_t { WAVE_FORMAT_PCM = 1 };

// Results, with the values the engine's messages print.
enum : uint32_t {
    kSoundOk = 0,
    kSoundErrGeneric = 0x80004005u,
    kSoundErrInvalidParam = 0x80070057u,
    kSoundErrOutOfMemory = 0x8007000Eu,
    kSoundErrBadFormat = 0x88780064u,
    kSoundErrNoDriver = 0x88780078u,
};

// Buffer capabilities (the values of the creation flags the engine passes). Volume, pan
// and frequency changes fail on a buffer made without their control.
enum : uint32_t {
    kBufferCapsPrimary = 0x1,
    kBufferCapsStatic = 0x2,
    kBufferCapsCtrlFrequency = 0x20,
    kBufferCapsCtrlPan = 0x40,
    kBufferCapsCtrlVolume = 0x80,
    kBufferCapsCtrlPositionNotify = 0x100,
    kBufferCapsGlobalFocus = 0x8000,
    kBufferCapsGetCurrentPosition2 = 0x10000,
};

enum : uint32_t { kPlayLooping = 0x1 };
enum : uint32_t { kStatusPlaying = 0x1, kStatusBufferLost = 0x2, kStatusLooping = 0x4 };

// Volumes are attenuations in hundredths of a decibel; the minimum is silence. Pan
// attenuates the far side by its magnitude (negative = left).
enum : int32_t {
    kVolumeMin = -10000,
    kVolumeMax = 0,
    kPanLeft = -10000,
    kPanCenter = 0,
    kPanRight = 10000,
};
enum : uint32_t { kFrequencyOriginal = 0, kFrequencyMin = 100, kFrequencyMax = 200000 };

// True for a format the mixer plays: PCM, 1 or 2 channels, 8 or 16 bits, block align =
// channels x bytes per sample, a rate within the frequency range.
bool IsPlayableFormat(const WAVEFORMATEX& format);

class SoundMixer;
struct MixerCore;
struct BufferState;

// One buffer of the mixer. All operations are safe from any thread; each takes the
// mixer's own short lock, never a lock of the engine. Destroying the buffer removes it
// from the mix.
class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const WAVEFORMATEX& Format() const;
    uint32_t Size() const;
    uint32_t Caps() const;

    // Locks bytes from offset (wrapping at the end into a second region at 0). The regions
    // hold the buffer's current bytes; what is written there reaches the buffer at Unlock.
    // Fails (false, regions null) for an offset past the end, 0 bytes or more than the
    // buffer, or while a lock is outstanding. second/secondBytes may be null when the
    // caller knows the lock does not wrap (then a wrapping lock fails).
    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes);
    // Ends the outstanding lock; the counts say how many bytes of each region were written.
    // False when the pointers are not those of the outstanding lock.
    bool Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);

    // Starts playing from the current position, looping with kPlayLooping, else once to the
    // end (then it stops with the position back at 0).
    bool Play(uint32_t flags);
    bool Stop();
    // Volume kVolumeMin..kVolumeMax, pan kPanLeft..kPanRight, frequency in Hz within the
    // range or kFrequencyOriginal; false outside them or without the control.
    bool SetVolume(int32_t volume);
    int32_t GetVolume() const;
    bool SetPan(int32_t pan);
    bool SetFrequency(uint32_t frequency);
    // The play cursor: the byte offset of the next frame to be mixed. The write cursor is
    // the same offset (bytes are copied at Unlock, never read while being written).
    bool GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // Moves the cursor to offset rounded down to a whole frame; false past the end.
    bool SetCurrentPosition(uint32_t offset);
    uint32_t GetStatus() const;
    // Buffers are never lost here; kept for the engine's restore path.
    bool Restore();

private:
    friend class SoundMixer;
    SoundBuffer(std::shared_ptr<MixerCore> core, std::unique_ptr<BufferState> state);
    std::shared_ptr<MixerCore> m_pCore;
    std::unique_ptr<BufferState> m_pState;
};

// The mixer: the buffers and the output format (16-bit stereo at a rate).
class SoundMixer {
public:
    explicit SoundMixer(uint32_t rate);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // A new silent, stopped buffer of bytes in format, at volume 0, pan 0. Returns
    // kSoundOk, kSoundErrBadFormat or kSoundErrInvalidParam (size 0, below 4 bytes or above
    // 256 MiB, or the primary capability asked for); out is null on failure.
    uint32_t CreateBuffer(const WAVEFORMATEX& format, uint32_t bytes, uint32_t caps, std::unique_ptr<SoundBuffer>* out);

    uint32_t Rate() const;
    void SetRate(uint32_t rate);
    // Attenuation of the whole mix (the primary buffer's volume); false outside the range.
    bool SetMasterVolume(int32_t volume);
    int32_t GetMasterVolume() const;

    // Mixes frames of output into out (interleaved left, right) and moves every playing
    // buffer's cursor on. At 0 dB, centre pan and the output's own rate a 16-bit buffer's
    // samples come out unchanged.
    void Render(int16_t* out, size_t frames);

private:
    std::shared_ptr<MixerCore> m_pCore;
};

class HeadlessSoundDevice;

// The output the mixer plays into. Made by CreateSoundDevice; one per process at a time.
class SoundDevice {
public:
    virtual ~SoundDevice();

    SoundMixer& Mixer() { return m_mixer; }
    // Sets the output rate from the primary format: kSoundOk, or kSoundErrBadFormat for a
    // format that is not playable, or an error of the output. Channels and bits of the
    // primary format are checked; the mix itself is always 16-bit stereo.
    uint32_t SetPrimaryFormat(const WAVEFORMATEX& format);
    // Starts and stops the output (the primary buffer playing).
    virtual uint32_t StartOutput() = 0;
    virtual void StopOutput() = 0;
    // Pacing of the engine's update thread: BeginPacing before the thread starts,
    // WaitPeriod between its passes (about one period of output), EndPacing as it ends.
    virtual void BeginPacing() {}
    virtual void WaitPeriod(uint32_t milliseconds) = 0;
    virtual void EndPacing() {}
    virtual HeadlessSoundDevice* AsHeadless() { return nullptr; }

protected:
    SoundDevice();
    // Reopens the output at a new rate; the mixer's rate is already set.
    virtual uint32_t ApplyRate(uint32_t rate) = 0;
    // Mixes frames into out and copies them to the VELM_SOUND_OUT file when one is set.
    void MixOutput(int16_t* out, size_t frames);

private:
    SoundMixer m_mixer;
    struct Tee;
    std::unique_ptr<Tee> m_pTee;
};

// The headless output: nothing plays until Render is called. Render works in slices of
// the pacing period; after each slice it waits (bounded) until a thread pacing itself with
// WaitPeriod has run once more, so that thread sees every period of output as on a real
// device and runs are the same every time. Never call Render while holding a lock that
// the pacing thread takes.
class HeadlessSoundDevice : public SoundDevice {
public:
    HeadlessSoundDevice();
    ~HeadlessSoundDevice() override;

    // Mixes frames (at the mixer's rate) and appends them to out when it is not null.
    void Render(size_t frames, std::vector<int16_t>* out);
    // Output frames mixed so far.
    uint64_t FramesRendered() const;

    uint32_t StartOutput() override;
    void StopOutput() override;
    void BeginPacing() override;
    void WaitPeriod(uint32_t milliseconds) override;
    void EndPacing() override;
    HeadlessSoundDevice* AsHeadless() override { return this; }

protected:
    uint32_t ApplyRate(uint32_t rate) override;

private:
    struct Pacing;
    std::unique_ptr<Pacing> m_pPacing;
};

// The sound output: headless when UseHeadlessSound(true) was called or VELM_HEADLESS=1,
// else the SDL audio device. Null when there is no output (no audio driver or device).
std::unique_ptr<SoundDevice> CreateSoundDevice();
void UseHeadlessSound(bool headless);

// A 16-bit PCM WAV file written as it goes; the header's sizes are made right at Close
// (and at destruction). Opened to replace atomically, the file is written beside its
// place and put there only by a Close that succeeds; otherwise the old file stays.
class WavFileWriter {
public:
    WavFileWriter();
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates or truncates path (or, replacing atomically, prepares its replacement); false
    // when it cannot be written.
    bool Open(const std::string& path, uint32_t rate, uint16_t channels, bool replaceAtomically = false);
    // Appends frames of interleaved samples; false on a write error.
    bool Append(const int16_t* samples, size_t frames);
    // Writes the final sizes and closes (putting an atomic replacement in place); false on
    // a write error.
    bool Close();
    // Closes without finishing: an atomic replacement is dropped (the old file stays), a
    // plain file is left as far as it was written. A replacement that is destroyed open is
    // dropped the same way.
    void Abandon();
    // Bytes of samples a WAV file holds at most (its sizes are 32-bit).
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - 36;
    bool IsOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace platform
