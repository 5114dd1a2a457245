// The mixer: every playing buffer resampled (linear, 32.32 fixed point) to the output
// rate, scaled by its volume and pan, summed in 32 bits, scaled by the master volume and
// clamped. One mutex guards the buffers; it is held for a whole Render and for each
// buffer operation, never for anything else.
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/bytes.h"

namespace platform {

// Gains are Q16: 65536 is 0 dB, so unity scaling is exact.
constexpr int32_t kUnityGain = 65536;

// Each SoundBuffer owns one of these, and Render reads it through MixerCore. position stays below
// frames, which SampleAt relies on to stay inside data. size may exceed frames * nBlockAlign,
// since CreateBuffer does not count a partial last frame.
struct BufferState {
    WAVEFORMATEX format{};
    uint32_t caps = 0;
    uint32_t size = 0;
    uint32_t frames = 0;
    std::vector<uint8_t> data;

    bool playing = false;
    bool looping = false;
    uint32_t position = 0;  // frame
    uint32_t fraction = 0;  // of a frame, in 1/2^32
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = kFrequencyOriginal;
    // Derived from volume and pan by UpdateGains, so a change to either needs a call to it.
    int32_t gainLeft = kUnityGain;
    int32_t gainRight = kUnityGain;

    bool locked = false;
    uint32_t lockOffset = 0, lockFirst = 0, lockSecond = 0;
    // Copy of the locked range that the caller writes into. data changes only when Unlock copies
    // it back, so Render keeps playing the old samples meanwhile.
    std::vector<uint8_t> staging;
};

struct MixerCore {
    std::mutex mutex;
    uint32_t rate = 44100;
    int32_t masterVolume = 0;
    int32_t masterGain = kUnityGain;
    std::vector<BufferState*> buffers;
    std::vector<int32_t> accumulator;
};

namespace {

// Attenuation is in hundredths of a decibel, so dividing by 2000 gives the power of ten for an
// amplitude: -2000 (-20 dB) gives 65536 * 0.1, rounded to 6554. At kVolumeMin and below the gain
// is exactly 0, which MixBuffer tests for.
int32_t AttenuationToGain(int32_t attenuation) {
    if (attenuation <= kVolumeMin) return 0;
    if (attenuation >= 0) return kUnityGain;
    return static_cast<int32_t>(std::lround(kUnityGain * std::pow(10.0, attenuation / 2000.0)));
}

// Pan only quietens the far side: volume -500 with pan 1000 gives -1500 on the left and -500 on
// the right.
void UpdateGains(BufferState& b) {
    b.gainLeft = AttenuationToGain(b.volume - std::max(b.pan, 0));
    b.gainRight = AttenuationToGain(b.volume - std::max(-b.pan, 0));
}

// Sample ch (0 or 1) of a frame as a signed 16-bit value; mono frames give both.
int32_t SampleAt(const BufferState& b, uint32_t frame, int ch) {
    if (b.format.nChannels == 1) ch = 0;
    const uint8_t* p = b.data.data() + static_cast<size_t>(frame) * b.format.nBlockAlign;
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    if (b.format.wBitsPerSample == 8) return (static_cast<int32_t>(p[ch]) - 128) * 256;
    p += ch * 2;
    return static_cast<int16_t>(GetLe16(p));
}

int32_t Interpolate(const BufferState& b, uint32_t frame, uint32_t next, uint32_t fraction, int ch) {
    int32_t s0 = SampleAt(b, frame, ch);
    if (fraction == 0) return s0;
    int32_t s1 = SampleAt(b, next, ch);
    // The product needs 64 bits, as the fraction alone fills 32. From 100 to 200 at fraction
    // 0x80000000 the result is 150.
    return s0 + static_cast<int32_t>((static_cast<int64_t>(s1 - s0) * fraction) >> 32);
}

uint32_t SourceRate(const BufferState& b) {
    return b.frequency != kFrequencyOriginal ? b.frequency : b.format.nSamplesPerSec;
}

// Moves the cursor on by one output frame; false when a one-shot buffer has ended.
bool Advance(BufferState& b, uint64_t step) {
    // Adding the low halves in 64 bits keeps the carry: fraction 0x80000000 plus a step of half a
    // frame gives fraction 0 and one more whole frame.
    uint64_t sum = static_cast<uint64_t>(b.fraction) + (step & 0xFFFFFFFFu);
    b.fraction = static_cast<uint32_t>(sum);
    uint64_t frame = static_cast<uint64_t>(b.position) + (step >> 32) + (sum >> 32);
    if (frame >= b.frames) {
        if (!b.looping) {
            // Rewinding here lets the next Play start from the beginning, whereas Stop leaves the
            // cursor where it is.
            b.playing = false;
            b.position = 0;
            b.fraction = 0;
            return false;
        }
        // Modulo rather than one subtraction, because a large step can pass the end of a short
        // loop more than once: frame 7 of 3 becomes 1.
        frame %= b.frames;
    }
    b.position = static_cast<uint32_t>(frame);
    return true;
}

void MixBuffer(BufferState& b, int32_t* acc, size_t frames, uint32_t outRate) {
    // Source frames per output frame in 32.32: 22050 Hz into 44100 Hz gives 0x80000000, half a
    // frame. outRate must not be 0.
    uint64_t step = (static_cast<uint64_t>(SourceRate(b)) << 32) / outRate;
    // A silent buffer skips the sampling but still advances, so it keeps its place in time and a
    // one-shot still ends.
    bool silent = b.gainLeft == 0 && b.gainRight == 0;
    for (size_t i = 0; i < frames; ++i) {
        if (!silent) {
            uint32_t next = b.position + 1;
            // When looping, the last frame blends into frame 0. A one-shot holds its last frame
            // instead of reading past the data.
            if (next >= b.frames) next = b.looping ? 0 : b.position;
            int32_t left = Interpolate(b, b.position, next, b.fraction, 0);
            int32_t right = Interpolate(b, b.position, next, b.fraction, 1);
            acc[2 * i] += static_cast<int32_t>((static_cast<int64_t>(left) * b.gainLeft) >> 16);
            acc[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(right) * b.gainRight) >> 16);
        }
        if (!Advance(b, step)) return;
    }
}

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

bool IsPlayableFormat(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels != 1 && f.nChannels != 2) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    // SampleAt steps through the data by nBlockAlign, so it must match the sample layout: 16-bit
    // stereo needs 4. nAvgBytesPerSec is not checked here; SetPrimaryFormat does that itself.
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
    return f.nSamplesPerSec >= kFrequencyMin && f.nSamplesPerSec <= kFrequencyMax;
}

// ---- SoundBuffer ----

SoundBuffer::SoundBuffer(std::shared_ptr<MixerCore> core, std::unique_ptr<BufferState> state)
    : m_pCore(std::move(core)), m_pState(std::move(state)) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    m_pCore->buffers.push_back(m_pState.get());
}

// The state leaves the list under the lock before it is freed, so a Render on another thread
// cannot follow a dangling pointer.
SoundBuffer::~SoundBuffer() {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    auto& list = m_pCore->buffers;
    list.erase(std::remove(list.begin(), list.end(), m_pState.get()), list.end());
}

const WAVEFORMATEX& SoundBuffer::Format() const { return m_pState->format; }
uint32_t SoundBuffer::Size() const { return m_pState->size; }
uint32_t SoundBuffer::Caps() const { return m_pState->caps; }

bool SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                       uint32_t* secondBytes) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    BufferState& b = *m_pState;
    *first = nullptr;
    *firstBytes = 0;
    if (second) *second = nullptr;
    if (secondBytes) *secondBytes = 0;
    if (b.locked || offset >= b.size || bytes == 0 || bytes > b.size) return false;
    // A range past the end wraps to the start: size 1000, offset 900 and bytes 300 give 100 bytes
    // in first and 200 in second. A caller without second pointers is refused when the range
    // wraps.
    uint32_t n1 = std::min(bytes, b.size - offset);
    uint32_t n2 = bytes - n1;
    if (n2 > 0 && (!second || !secondBytes)) return false;
    b.staging.resize(bytes);
    std::memcpy(b.staging.data(), b.data.data() + offset, n1);
    if (n2 > 0) std::memcpy(b.staging.data() + n1, b.data.data(), n2);
    b.locked = true;
    b.lockOffset = offset;
    b.lockFirst = n1;
    b.lockSecond = n2;
    *first = b.staging.data();
    *firstBytes = n1;
    if (n2 > 0) {
        *second = b.staging.data() + n1;
        *secondBytes = n2;
    }
    return true;
}

bool SoundBuffer::Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    BufferState& b = *m_pState;
    if (!b.locked || first != b.staging.data()) return false;
    if (b.lockSecond > 0 ? second != b.staging.data() + b.lockFirst : (second != nullptr && secondBytes != 0))
        return false;
    // Counts smaller than the locked parts copy only that much and drop the rest; larger ones are
    // cut to what was locked.
    firstBytes = std::min(firstBytes, b.lockFirst);
    secondBytes = std::min(secondBytes, b.lockSecond);
    std::memcpy(b.data.data() + b.lockOffset, b.staging.data(), firstBytes);
    if (secondBytes > 0) std::memcpy(b.data.data(), b.staging.data() + b.lockFirst, secondBytes);
    b.locked = false;
    return true;
}

bool SoundBuffer::Play(uint32_t flags) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    // The cursor is not touched, so Play after Stop resumes, and Play on a sounding buffer only
    // sets its looping.
    m_pState->playing = true;
    m_pState->looping = (flags & kPlayLooping) != 0;
    return true;
}

bool SoundBuffer::Stop() {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    m_pState->playing = false;
    return true;
}

bool SoundBuffer::SetVolume(int32_t volume) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    BufferState& b = *m_pState;
    if (!(b.caps & kBufferCapsCtrlVolume) || volume < kVolumeMin || volume > kVolumeMax) return false;
    b.volume = volume;
    UpdateGains(b);
    return true;
}

int32_t SoundBuffer::GetVolume() const {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    return m_pState->volume;
}

bool SoundBuffer::SetPan(int32_t pan) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    BufferState& b = *m_pState;
    if (!(b.caps & kBufferCapsCtrlPan) || pan < kPanLeft || pan > kPanRight) return false;
    b.pan = pan;
    UpdateGains(b);
    return true;
}

bool SoundBuffer::SetFrequency(uint32_t frequency) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    BufferState& b = *m_pState;
    if (!(b.caps & kBufferCapsCtrlFrequency)) return false;
    // kFrequencyOriginal is exempt from the range, since it makes SourceRate use the format's own
    // rate.
    if (frequency != kFrequencyOriginal && (frequency < kFrequencyMin || frequency > kFrequencyMax)) return false;
    b.frequency = frequency;
    return true;
}

bool SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    uint32_t offset = m_pState->position * m_pState->format.nBlockAlign;
    if (play) *play = offset;
    if (write) *write = offset;
    return true;
}

bool SoundBuffer::SetCurrentPosition(uint32_t offset) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    BufferState& b = *m_pState;
    if (offset >= b.size) return false;
    // Rounds down to a whole frame: offset 10 with 4-byte frames gives frame 2. The min covers a
    // partial frame at the end: size 10 has 2 frames, so offset 9 gives frame 1.
    b.position = std::min(offset / b.format.nBlockAlign, b.frames - 1);
    b.fraction = 0;
    return true;
}

uint32_t SoundBuffer::GetStatus() const {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    if (!m_pState->playing) return 0;
    return kStatusPlaying | (m_pState->looping ? kStatusLooping : 0u);
}

bool SoundBuffer::Restore() { return true; }

// ---- SoundMixer ----

SoundMixer::SoundMixer(uint32_t rate) : m_pCore(std::make_shared<MixerCore>()) { m_pCore->rate = rate; }

// Buffers share ownership of the core, so they may outlive the mixer.
SoundMixer::~SoundMixer() = default;

uint32_t SoundMixer::CreateBuffer(const WAVEFORMATEX& format, uint32_t bytes, uint32_t caps,
                                  std::unique_ptr<SoundBuffer>* out) {
    out->reset();
    if (!IsPlayableFormat(format)) return kSoundErrBadFormat;
    // 4 bytes is the largest frame, so a buffer has at least one frame; without that, the modulo
    // in Advance could divide by zero and frames - 1 in SetCurrentPosition could wrap.
    if ((caps & kBufferCapsPrimary) || bytes < 4 || bytes > (256u << 20)) return kSoundErrInvalidParam;
    auto state = std::make_unique<BufferState>();
    state->format = format;
    state->caps = caps;
    state->size = bytes;
    state->frames = bytes / format.nBlockAlign;
    state->data.assign(bytes, format.wBitsPerSample == 8 ? 0x80 : 0);
    out->reset(new SoundBuffer(m_pCore, std::move(state)));
    return kSoundOk;
}

uint32_t SoundMixer::Rate() const {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    return m_pCore->rate;
}

void SoundMixer::SetRate(uint32_t rate) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    // Cursors count source frames, so they need no change; the next Render works out new steps.
    m_pCore->rate = rate;
}

bool SoundMixer::SetMasterVolume(int32_t volume) {
    if (volume < kVolumeMin || volume > kVolumeMax) return false;
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    m_pCore->masterVolume = volume;
    m_pCore->masterGain = AttenuationToGain(volume);
    return true;
}

int32_t SoundMixer::GetMasterVolume() const {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    return m_pCore->masterVolume;
}

void SoundMixer::Render(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(m_pCore->mutex);
    MixerCore& core = *m_pCore;
    core.accumulator.assign(frames * 2, 0);
    for (BufferState* b : core.buffers)
        if (b->playing) MixBuffer(*b, core.accumulator.data(), frames, core.rate);
    // The master gain comes before the clamp, so it can bring a loud sum back into range: 40000 at
    // gain 32768 gives 20000, unclipped.
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = Clamp16((static_cast<int64_t>(core.accumulator[i]) * core.masterGain) >> 16);
}

}  // namespace platform
