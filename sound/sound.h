// The sound manager: the sound device, four streaming channels kept filled by an update
// thread every 10 ms, 128 WAV effect slots, and the conversion of volumes to attenuation.
// A set of functions over global state guarded by one re-entrant lock, the sound lock.
// The game plays music on channel 0, effects on 1 and 2, voices on 3.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio.h"

struct IArchive;
struct IStreamControl;

using platform::WAVEFORMATEX;

// Given to SoundInit; all 32-bit, in this order.
struct SoundConfig {
    int32_t enabled;             // 0 starts without sound
    int32_t samplesPerSec;       // of the output: 44100, 22050 or 11025
    int32_t channels;            // low 16 bits used (the game passes 2)
    int32_t bitsPerSample;       // low 16 bits used (the game passes 16)
    int32_t cooperativeLevel;    // the game passes 2 (priority)
    int32_t highPriorityThread;  // not 0: the update thread asks for a higher priority
    int32_t useDirectMusic;      // there is no such player here: it stays absent
};

constexpr int kStreamChannelCount = 4;
constexpr int kEffectSlotCount = 128;

// Channel flags.
enum : int32_t {
    kStreamPlaying = 1,
    kStreamEnd = 2,  // the decoder reached the end of the data
    kStreamLoop = 4,
    kStreamStop = 8,  // stop requested
};

// One streaming channel. Free while it has no buffer. Guarded by the sound lock, except
// the key, which lookups read without it.
struct StreamChannel {
    int32_t m_nIndex = 0;
    uint32_t m_nTotal = 0;          // decoded length of the stream in bytes
    int32_t m_nLeft = 0;            // bytes left in the current pass through the stream
    uint32_t m_nWritePosition = 0;  // where the next segment is written
    uint32_t m_nBoundary = 0;       // last byte of the segment the play cursor was last seen in
    uint64_t m_nPlayed = 0;         // bytes played, in whole segments
    uint32_t m_nSegment = 0;
    uint32_t m_nBufferSize = 0;  // 8 segments
    int32_t m_nFlags = 0;
    WAVEFORMATEX m_format{};  // rate and bytes per second scaled by the frequency factor
    std::unique_ptr<platform::SoundBuffer> m_pBuffer;
    int (*m_pfnFill)(StreamChannel* channel, int finished) = nullptr;
    IStreamControl* m_pControl = nullptr;  // one reference while a stream plays
    std::atomic<int32_t> m_nKey{-1};
};

// Start and end. SoundInit returns 0 (also when sound stays off: disabled, or no output)
// or the failing result after a "DirectSound" message box.
uint32_t SoundInit(void* mainWindow, const SoundConfig& config);
void SoundShutdown();
int IsSoundEnabled();
// The device while sound is on, else null (tests and the headless frame step render
// through its AsHeadless()).
platform::SoundDevice* GetSoundDevice();
// Eighths of a second per stream segment (the "StreamSize" setting; default 4), kept
// within 1..64.
void SetStreamSize(int eighths);
int GetStreamSize();

// Streams. Keys count 0, 1, ... 0x7FFFFFFF, 0, ...; -1 is never a key.
int NextStreamKey();
// Plays a stream of the archive (or a file when archive is null) on a channel (-1: the
// first free one); the key, or -1 when sound is off or it does not open or start.
int PlayStream(IArchive* archive, const char16_t* name, int channel, int loop, int frequencyFactor, int attenuation,
               int pan);
// Binds an opened control to a channel and starts it; the key, or -1 (the control stays
// the caller's). On success the channel keeps the caller's reference.
int StartStreamChannel(int channel, IStreamControl* control, int frequencyFactor, int attenuation, int pan, int loop);
// Stops the key's stream; its channel is free when the call returns.
void StopStream(int key);
int StopStreamChannel(int channel);
int IsStreamPlaying(int key);
int GetStreamState(int key);
int SetStreamVolume(int key, int attenuation);
int GetChannelKey(int channel);
void SetMasterVolume(int attenuation);
void LockSound();
void UnlockSound();
// 0 or less -10000, 255 or more 0, else 1000 x log10(v / 255) truncated toward zero.
int VolumeToAttenuation(int volume);

// Used by the stream controls. The channel record of an index 0..3 (null otherwise).
StreamChannel* GetStreamChannel(int channel);
// A streaming buffer, or null after the "DirectSound" box describing the format.
std::unique_ptr<platform::SoundBuffer> CreateStreamBuffer(const WAVEFORMATEX& format, uint32_t bytes);
// Stops and releases the buffer and the control; flags 0, key -1.
void ReleaseChannel(StreamChannel* channel);
// Writes zeros over the first four segments, then ReleaseChannel.
void StopStreamBuffer(StreamChannel* channel);
// The channel's fill callback: its control's Refill under the sound lock, else 0.
int OnStreamRefill(StreamChannel* channel, int finished);
// One pass over the channels (the update thread's, under the sound lock).
void UpdateStreams();

// Effects. LoadSe keeps a copy of a WAV image in a slot 0..127 with a static buffer made
// from it (only while sound is on).
void LoadSe(int slot, const void* image, int bytes);
// The slot's buffer, or null.
platform::SoundBuffer* GetEffectBuffer(int slot);
std::unique_ptr<platform::SoundBuffer> CreateStaticBuffer(platform::SoundMixer& mixer, const void* image, int bytes);
// Finds the "fmt " and "data" chunks of a WAV image of bytes bytes; each output may be
// null. 1, or 0 after "Could not parse wave resource!\n" on the debug output.
int ParseWave(const void* image, int bytes, WAVEFORMATEX* format, const uint8_t** data, uint32_t* size);
// Copies bytes of data into the start of the buffer; 1, or 0 after "Could not fill sound
// buffer!\n".
int FillSoundBuffer(uint32_t bytes, platform::SoundBuffer* buffer, const void* data);
void RestoreEffectBuffers();
