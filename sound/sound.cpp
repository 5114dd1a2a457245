// The sound manager's global state, its update thread and the effect slots.
#include "sound/sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "lib/misc.h"
#include "platform/bytes.h"
#include "platform/debug.h"
#include "platform/format.h"
#include "platform/lock.h"
#include "platform/msgbox.h"
#include "sound/stream.h"

namespace {

using platform::SoundBuffer;

constexpr uint32_t kStreamBufferCaps = 0x181E0;
constexpr uint32_t kStaticBufferCaps = 0x100E2;
// With the smallest StreamSize of 1, a segment lasts an eighth of a second at the stream's own
// rate. That is about 12 passes of 10 ms, so one segment per pass keeps up.
constexpr uint32_t kUpdatePeriodMs = 10;
constexpr int kDefaultStreamSize = 4;

// The image is kept after the buffer is made because a lost buffer has to be filled again from it.
// A slot can hold an image and no buffer, when the image did not parse or the buffer could not be
// made.
struct EffectSlot {
    std::vector<uint8_t> copy;  // the WAV image
    uint32_t size = 0;
    std::unique_ptr<SoundBuffer> buffer;
};

// The lock here is the sound lock. SoundShutdown sets stop; the thread answers with exited once it
// has finished its pass and its last call on the device.
struct SoundThreadControl {
    platform::CriticalSection lock;
    std::atomic<int32_t> stop{0};
    std::atomic<int32_t> exited{0};
    int32_t priority = 0;
};

std::unique_ptr<platform::SoundDevice> g_pDevice;
// Set once the device has its format and its output runs, and cleared last in SoundShutdown. While
// it is 0 there is no update thread to join.
std::atomic<int32_t> g_nEnabled{0};
std::atomic<int32_t> g_nKeyCounter{0};
std::atomic<int32_t> g_nStreamSize{kDefaultStreamSize};
StreamChannel g_channels[kStreamChannelCount];
EffectSlot g_effects[kEffectSlotCount];
SoundThreadControl g_thread;
std::thread g_updateThread;

bool IsChannelIndex(int channel) { return channel >= 0 && channel < kStreamChannelCount; }

// The key's channel, read without the lock; null for -1 or a key no channel holds.
StreamChannel* FindKeyChannel(int key) {
    // Free channels hold key -1, so without this test a lookup of -1 would return the first free
    // channel.
    if (key == -1) return nullptr;
    // The answer may be out of date as soon as it is returned. Callers take the sound lock and
    // compare the key again before they act on the channel.
    for (StreamChannel& channel : g_channels)
        if (channel.m_nKey == key) return &channel;
    return nullptr;
}

// Drops the control pointer without releasing a reference, so a stream has to be released before
// this. SoundInit calls it after SoundShutdown.
void ResetChannel(StreamChannel& channel, int index) {
    channel.m_nIndex = index;
    channel.m_pBuffer.reset();
    channel.m_pControl = nullptr;
    channel.m_pfnFill = nullptr;
    channel.m_nFlags = 0;
    channel.m_nKey = -1;
}

void FreeEffectSlot(EffectSlot& slot) {
    slot.buffer.reset();
    slot.copy.clear();
    slot.size = 0;
}

void SoundThreadProc() {
    // The priority asked for is kept but not applied: raising a thread's priority needs
    // privileges a game does not have here, and the 10 ms period asks little.
    while (!g_thread.stop) {
        // The lock is re-entrant, so UpdateStreams can take it again. It is left before the wait
        // so that other threads can reach the channels between passes.
        g_thread.lock.Enter();
        RestoreEffectBuffers();
        UpdateStreams();
        g_thread.lock.Leave();
        g_pDevice->WaitPeriod(kUpdatePeriodMs);
    }
    g_pDevice->EndPacing();
    g_thread.exited = 1;
}

// The cursor has moved into a segment other than the boundary's: one segment played, one
// written. At most one per pass, so a cursor that ran ahead is caught up pass by pass.
void AdvanceBoundary(StreamChannel& channel, uint32_t cursor) {
    uint32_t segment = channel.m_nSegment;
    // The boundary is the last byte of a segment. With segments of 1000 in a buffer of 8000,
    // boundary 999 and cursor 1000 give 1 against 0, so the boundary moves to 1999; from 7999 it
    // wraps to 999. Testing for a difference, not for greater, makes the wrap work. A zero segment
    // would divide by zero.
    if (segment == 0 || cursor / segment == channel.m_nBoundary / segment) return;
    channel.m_nPlayed += segment;
    channel.m_pfnFill(&channel, 0);
    // The fill callback can release the channel, so the buffer is tested again after it.
    if (channel.m_pBuffer) channel.m_nBoundary = (channel.m_nBoundary + segment) % channel.m_nBufferSize;
}

uint32_t ShowSetupFailure(const char16_t* format, uint32_t result) {
    MessageBoxFormat(nullptr, u"DirectSound", format, result);
    g_pDevice.reset();
    return result;
}

}  // namespace

// ---- start and end ----

uint32_t SoundInit(void* /*mainWindow*/, const SoundConfig& config) {
    // Stops an earlier update thread first, so the slots and channels below are reset with no
    // thread working on them.
    SoundShutdown();
    for (EffectSlot& slot : g_effects) FreeEffectSlot(slot);
    for (int i = 0; i < kStreamChannelCount; ++i) ResetChannel(g_channels[i], i);
    // A previous shutdown leaves both flags at 1. If stop were still set, the new thread would
    // leave its loop at once.
    g_thread.stop = 0;
    g_thread.exited = 0;
    g_thread.priority = config.highPriorityThread;
    if (!config.enabled) return 0;
    // No output at all (no audio driver, no device) is a machine without sound: the game
    // runs silently.
    g_pDevice = platform::CreateSoundDevice();
    // The enabled flag stays 0 here, so PlayStream answers -1 and GetSoundDevice null, while the
    // caller sees success.
    if (!g_pDevice) return 0;
    // There is no cooperative level or primary buffer object to make: the device's own
    // output stands for the primary buffer.
    uint16_t channels = static_cast<uint16_t>(config.channels);
    uint16_t bits = static_cast<uint16_t>(config.bitsPerSample);
    WAVEFORMATEX primary{};
    primary.wFormatTag = platform::WAVE_FORMAT_PCM;
    primary.nChannels = channels;
    primary.nSamplesPerSec = static_cast<uint32_t>(config.samplesPerSec);
    primary.wBitsPerSample = bits;
    // For 2 channels of 16 bits this is 2 * 2 = 4 bytes a frame, and at 44100 frames a second the
    // next line gives 176400 bytes.
    primary.nBlockAlign = static_cast<uint16_t>(channels * (bits / 8));
    primary.nAvgBytesPerSec = primary.nSamplesPerSec * primary.nBlockAlign;
    uint32_t result = g_pDevice->SetPrimaryFormat(primary);
    if (result != platform::kSoundOk) return ShowSetupFailure(u"SetPrimaryFormat(%x)", result);
    result = g_pDevice->StartOutput();
    if (result != platform::kSoundOk) return ShowSetupFailure(u"SetPrimaryFormat(%x)", result);
    g_nEnabled = 1;
    g_pDevice->BeginPacing();
    g_updateThread = std::thread(SoundThreadProc);
    return 0;
}

void SoundShutdown() {
    if (!g_nEnabled) return;
    // The sound lock is not held during the wait, because the thread needs it to finish its pass.
    // After the join the update thread no longer touches the channels, the slots or the device.
    g_thread.stop = 1;
    while (!g_thread.exited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_updateThread.join();
    // Streams still playing are released with their controls and readers.
    for (StreamChannel& channel : g_channels)
        if (channel.m_pBuffer || channel.m_pControl) ReleaseChannel(&channel);
    // Buffers go before the device whose mixer made them.
    for (EffectSlot& slot : g_effects) FreeEffectSlot(slot);
    g_pDevice->StopOutput();
    g_pDevice.reset();
    g_nEnabled = 0;
}

int IsSoundEnabled() { return g_nEnabled ? 1 : 0; }

platform::SoundDevice* GetSoundDevice() { return g_nEnabled ? g_pDevice.get() : nullptr; }

// A stream reads this when its buffer is prepared, so a change affects later streams and not those
// already playing. At 4, a 16-bit stereo stream of 44100 Hz gets segments of 176400 * 4 / 8 =
// 88200 bytes, half a second.
void SetStreamSize(int eighths) { g_nStreamSize = std::clamp(eighths, 1, 64); }

int GetStreamSize() { return g_nStreamSize; }

// ---- streams ----

int NextStreamKey() {
    int32_t key = g_nKeyCounter;
    // The unsigned sum and the mask take 0x7FFFFFFF back to 0 and keep keys from going negative.
    // The read and the store are separate steps; the sound lock held by StartStreamChannel keeps
    // two starting streams from getting the same key.
    g_nKeyCounter = static_cast<int32_t>((static_cast<uint32_t>(key) + 1) & 0x7FFFFFFFu);
    return key;
}

int PlayStream(IArchive* archive, const char16_t* name, int channel, int loop, int frequencyFactor, int attenuation,
               int pan) {
    platform::ScopedLock lock(g_thread.lock);
    if (!g_nEnabled) return -1;
    IStreamReader* reader = archive ? CreateStreamArchiveReader(archive) : CreateStreamFileReader();
    // The control takes over the reader. If the control cannot be allocated the reader is released
    // there, so a null control leaves nothing to clean up here.
    IStreamControl* control = CreateOggStreamControl(reader);
    if (!control) return -1;
    int key = -1;
    if (control->Open(name)) key = StartStreamChannel(channel, control, frequencyFactor, attenuation, pan, loop);
    // On success this reference now belongs to the channel, and ReleaseChannel gives it up when
    // the stream ends.
    if (key == -1) control->Release();
    return key;
}

int StartStreamChannel(int channel, IStreamControl* control, int frequencyFactor, int attenuation, int pan, int loop) {
    platform::ScopedLock lock(g_thread.lock);
    StreamChannel* record = nullptr;
    // A channel asked for by number is not taken over while it has a buffer: the call fails, and
    // the caller must stop the old stream first.
    if (channel == -1) {
        for (StreamChannel& c : g_channels)
            if (!c.m_pBuffer) {
                record = &c;
                break;
            }
    } else if (IsChannelIndex(channel) && !g_channels[channel].m_pBuffer) {
        record = &g_channels[channel];
    }
    if (!record) return -1;
    record->m_pfnFill = OnStreamRefill;
    record->m_pControl = control;
    if (control->Start(record, frequencyFactor, attenuation, pan, loop)) return record->m_nKey;
    // Start can fail after making the buffer, when the first fill cannot lock it. A buffer left
    // behind would mark the channel as busy. ReleaseChannel is not used here because it would also
    // release the control, which is still the caller's.
    if (record->m_pBuffer) {
        record->m_pBuffer->Stop();
        record->m_pBuffer.reset();
    }
    record->m_pControl = nullptr;
    record->m_pfnFill = nullptr;
    record->m_nFlags = 0;
    record->m_nKey = -1;
    return -1;
}

namespace {

// Stops the stream on a channel that is still the key's (or any stream when key is -1).
void StopChannelStream(StreamChannel* channel, int key) {
    platform::ScopedLock lock(g_thread.lock);
    // Between the lookup and the lock the stream may have ended and the channel been given to
    // another. The key comparison keeps that newer stream from being stopped.
    if (key != -1 && channel->m_nKey != key) return;
    if (!channel->m_pBuffer || !(channel->m_nFlags & kStreamPlaying)) return;
    channel->m_nFlags |= kStreamStop;
    // Running a pass at once, instead of waiting for the thread's next one, is what frees the
    // channel before the caller continues. The pass serves the other channels too.
    UpdateStreams();
}

int QueryPlaying(int key) {
    StreamChannel* channel = FindKeyChannel(key);
    if (!channel) return 0;
    platform::ScopedLock lock(g_thread.lock);
    // Stays 1 after the decoder reaches the end, until the last segment has played and the channel
    // is released.
    return channel->m_nKey == key && channel->m_pBuffer && (channel->m_nFlags & kStreamPlaying) ? 1 : 0;
}

}  // namespace

void StopStream(int key) {
    if (StreamChannel* channel = FindKeyChannel(key)) StopChannelStream(channel, key);
}

int StopStreamChannel(int channel) {
    if (IsChannelIndex(channel)) StopChannelStream(&g_channels[channel], -1);
    return channel;
}

int IsStreamPlaying(int key) { return QueryPlaying(key); }

int GetStreamState(int key) { return QueryPlaying(key); }

int SetStreamVolume(int key, int attenuation) {
    StreamChannel* channel = FindKeyChannel(key);
    if (!channel) return 0;
    platform::ScopedLock lock(g_thread.lock);
    if (channel->m_nKey != key || !channel->m_pBuffer) return 0;
    return channel->m_pBuffer->SetVolume(attenuation) ? 1 : 0;
}

// Reads the key without the lock, which its atomic type allows; the stream may end right after.
int GetChannelKey(int channel) { return IsChannelIndex(channel) ? g_channels[channel].m_nKey.load() : -1; }

void SetMasterVolume(int attenuation) {
    platform::ScopedLock lock(g_thread.lock);
    if (g_nEnabled) g_pDevice->Mixer().SetMasterVolume(attenuation);
}

// Each call needs a matching UnlockSound. No segment is written while another thread holds the
// lock, and the writer is only about four segments ahead, so a long hold lets the play cursor
// catch up with it.
void LockSound() { g_thread.lock.Enter(); }

void UnlockSound() { g_thread.lock.Leave(); }

int VolumeToAttenuation(int volume) {
    if (volume <= 0) return platform::kVolumeMin;
    if (volume >= 255) return 0;
    // Volume 128 gives 1000 * log10(0.502) = -299 and volume 1 gives -2406. The tests above keep
    // zero and negative volumes away from the logarithm.
    return static_cast<int>(1000.0 * std::log10(volume / 255.0));
}

StreamChannel* GetStreamChannel(int channel) { return IsChannelIndex(channel) ? &g_channels[channel] : nullptr; }

std::unique_ptr<SoundBuffer> CreateStreamBuffer(const WAVEFORMATEX& format, uint32_t bytes) {
    std::unique_ptr<SoundBuffer> buffer;
    // With no device, the no-driver code takes the same path as a refused format: the box is shown
    // and null is returned.
    uint32_t result = g_pDevice ? g_pDevice->Mixer().CreateBuffer(format, bytes, kStreamBufferCaps, &buffer)
                                : platform::kSoundErrNoDriver;
    if (result == platform::kSoundOk) return buffer;
    std::u16string text = platform::FormatString(
        u"CreateStreamBuffer(%X)\r\n  wFormatTag=%4X\r\n  nChannels=%d\r\n  nSamplesPerSec=%d\r\n"
        u"  nAvgBytesPerSec=%d\r\n  nBlockAlign=%d\r\n  wBitsPerSample=%d\r\n  cbSize=%d\r\n",
        result, format.wFormatTag, format.nChannels, format.nSamplesPerSec, format.nAvgBytesPerSec, format.nBlockAlign,
        format.wBitsPerSample, format.cbSize);
    platform::ShowMessageBox(nullptr, u"DirectSound", text, platform::MB_OK);
    return nullptr;
}

void ReleaseChannel(StreamChannel* channel) {
    if (channel->m_pBuffer) {
        channel->m_pBuffer->Stop();
        channel->m_pBuffer.reset();
    }
    // The control is released last, through a local copy. The release can destroy the control
    // whose Refill is still running further up the call chain, and by then the channel must
    // already read as free.
    IStreamControl* control = channel->m_pControl;
    channel->m_pControl = nullptr;
    channel->m_nFlags = 0;
    channel->m_nKey = -1;
    if (control) control->Release();
}

void StopStreamBuffer(StreamChannel* channel) {
    if (channel->m_pBuffer) {
        void *first, *second;
        uint32_t firstBytes, secondBytes;
        // Half of the eight-segment ring, limited to the buffer's real size so that the lock
        // cannot ask for more than there is.
        uint32_t bytes = std::min(4 * channel->m_nSegment, channel->m_pBuffer->Size());
        if (channel->m_pBuffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes)) {
            std::memset(first, 0, firstBytes);
            if (second) std::memset(second, 0, secondBytes);
            channel->m_pBuffer->Unlock(first, firstBytes, second, secondBytes);
        }
    }
    ReleaseChannel(channel);
}

int OnStreamRefill(StreamChannel* channel, int finished) {
    platform::ScopedLock lock(g_thread.lock);
    // ReleaseChannel leaves the callback pointer set, so a call can still arrive for a channel
    // without a control.
    if (!channel->m_pControl) return 0;
    return channel->m_pControl->Refill(channel, finished);
}

void UpdateStreams() {
    platform::ScopedLock lock(g_thread.lock);
    for (StreamChannel& channel : g_channels) {
        if (!channel.m_pBuffer) continue;
        if (channel.m_pBuffer->GetStatus() & platform::kStatusBufferLost) channel.m_pBuffer->Restore();
        // A requested stop is handled before the cursor is read, so no further segment is decoded
        // for a stream that is about to go.
        if (channel.m_nFlags & kStreamStop) {
            ReleaseChannel(&channel);
            continue;
        }
        uint32_t cursor, write;
        if (!channel.m_pBuffer->GetCurrentPosition(&cursor, &write)) continue;
        AdvanceBoundary(channel, cursor);
        // After the data ends, silence is written until all of it has been heard. Played bytes
        // count whole segments: with 10000 bytes in segments of 4000, the stream finishes at
        // 12000, on the third crossing. The buffer is tested again because the fill above may have
        // released the channel.
        if (channel.m_pBuffer && (channel.m_nFlags & kStreamEnd) && !(channel.m_nFlags & kStreamLoop) &&
            channel.m_nPlayed >= channel.m_nTotal)
            channel.m_pfnFill(&channel, 1);
    }
}

// ---- effects ----

void LoadSe(int slot, const void* image, int bytes) {
    if (slot < 0 || slot >= kEffectSlotCount || !image || bytes <= 0 || !g_pDevice) return;
    // The update thread restores the slots; the lock keeps it off a slot being replaced.
    platform::ScopedLock lock(g_thread.lock);
    EffectSlot& s = g_effects[slot];
    FreeEffectSlot(s);
    const uint8_t* p = static_cast<const uint8_t*>(image);
    // The buffer is made from this copy, so the caller's image is not needed after the call.
    s.copy.assign(p, p + bytes);
    s.size = static_cast<uint32_t>(bytes);
    s.buffer = CreateStaticBuffer(g_pDevice->Mixer(), s.copy.data(), bytes);
}

// The slot keeps ownership. The pointer is good until LoadSe replaces the slot or sound is shut
// down or started again.
SoundBuffer* GetEffectBuffer(int slot) {
    if (slot < 0 || slot >= kEffectSlotCount) return nullptr;
    return g_effects[slot].buffer.get();
}

std::unique_ptr<SoundBuffer> CreateStaticBuffer(platform::SoundMixer& mixer, const void* image, int bytes) {
    WAVEFORMATEX format;
    const uint8_t* data;
    uint32_t size;
    if (!ParseWave(image, bytes, &format, &data, &size)) return nullptr;
    std::unique_ptr<SoundBuffer> buffer;
    if (mixer.CreateBuffer(format, size, kStaticBufferCaps, &buffer) != platform::kSoundOk) return nullptr;
    if (!FillSoundBuffer(size, buffer.get(), data)) return nullptr;
    return buffer;
}

namespace {

using platform::GetLe16;
using platform::GetLe32;

// The fields a "fmt " chunk of size bytes holds; the rest stay 0.
WAVEFORMATEX ReadWaveFormat(const uint8_t* p, uint32_t size) {
    // The first 14 bytes are read without a test, so the caller must have checked the size, as
    // ParseWave does.
    WAVEFORMATEX f{};
    f.wFormatTag = GetLe16(p);
    f.nChannels = GetLe16(p + 2);
    f.nSamplesPerSec = GetLe32(p + 4);
    f.nAvgBytesPerSec = GetLe32(p + 8);
    f.nBlockAlign = GetLe16(p + 12);
    if (size >= 16) f.wBitsPerSample = GetLe16(p + 14);
    if (size >= 18) f.cbSize = GetLe16(p + 16);
    return f;
}

int WaveFailure() {
    platform::DebugOutput(u"Could not parse wave resource!\n");
    return 0;
}

}  // namespace

int ParseWave(const void* image, int bytes, WAVEFORMATEX* format, const uint8_t** data, uint32_t* size) {
    const uint8_t* p = static_cast<const uint8_t*>(image);
    if (!p || bytes < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return WaveFailure();
    // Chunks end where the RIFF size says, and never past the image.
    uint64_t end = std::min<uint64_t>(8ull + GetLe32(p + 4), static_cast<uint64_t>(bytes));
    // Only chunks with an output to fill are looked for, so a missing "fmt " chunk is no failure
    // when format is null.
    bool wantFormat = format != nullptr, wantData = data != nullptr || size != nullptr;
    // Positions are 64-bit because a chunk size near 4 GB would wrap a 32-bit sum and send the
    // walk backwards.
    uint64_t at = 12;
    while (at + 8 <= end && (wantFormat || wantData)) {
        uint32_t chunk = GetLe32(p + at + 4);
        const uint8_t* body = p + at + 8;
        uint64_t available = end - (at + 8);
        if (wantFormat && std::memcmp(p + at, "fmt ", 4) == 0) {
            if (chunk < 14 || chunk > available) return WaveFailure();
            *format = ReadWaveFormat(body, chunk);
            wantFormat = false;
        } else if (wantData && std::memcmp(p + at, "data", 4) == 0) {
            // A data chunk that runs past the end is refused, not shortened.
            if (chunk > available) return WaveFailure();
            if (data) *data = body;
            if (size) *size = chunk;
            wantData = false;
        }
        // Chunks start at even offsets: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8ull + chunk + (chunk & 1);
    }
    return wantFormat || wantData ? WaveFailure() : 1;
}

int FillSoundBuffer(uint32_t bytes, SoundBuffer* buffer, const void* data) {
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // Zero bytes count as a failure, so a WAV with an empty data chunk gets no static buffer.
    if (!buffer || !data || bytes == 0 || !buffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes)) {
        platform::DebugOutput(u"Could not fill sound buffer!\n");
        return 0;
    }
    std::memcpy(first, data, firstBytes);
    // A lock can return its range in two pieces; the second continues the data where the first
    // stopped.
    if (second) std::memcpy(second, static_cast<const uint8_t*>(data) + firstBytes, secondBytes);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return 1;
}

void RestoreEffectBuffers() {
    for (EffectSlot& slot : g_effects) {
        // Runs on the update thread under the sound lock, which keeps LoadSe from replacing a slot
        // during the refill.
        if (!slot.buffer || !(slot.buffer->GetStatus() & platform::kStatusBufferLost)) continue;
        slot.buffer->Restore();
        const uint8_t* data;
        uint32_t size;
        // The buffer already has its format, so only the data chunk is looked up in the kept
        // image.
        if (ParseWave(slot.copy.data(), static_cast<int>(slot.size), nullptr, &data, &size))
            FillSoundBuffer(size, slot.buffer.get(), data);
    }
}
