// WAV files written as they go: a 44-byte header whose RIFF and data sizes are patched
// every second of audio and at the end, so a run that dies still leaves a readable file.
#include <algorithm>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/audio.h"
#include "platform/bytes.h"
#include "platform/file.h"

namespace platform {

// Impl exists only from a successful Open until Close or Abandon, so a null m_pImpl means that no
// file is open. The shared code writes through out, which points either at plain or at the output
// of replacement. As out may point into Impl itself, an Impl must stay at one address; only the
// pointer to it is moved.
struct WavFileWriter::Impl {
    File plain;
    AtomicFileWriter replacement;
    File* out = &plain;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint64_t dataBytes = 0;
    uint64_t sincePatch = 0;
    bool ok = true;
    std::vector<uint8_t> scratch;

    // Sizes stop at what 32 bits hold; the samples go on being written.
    bool PatchSizes() {
        uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, kMaxDataBytes));
        uint8_t v[4];
        // The RIFF size counts what follows its own field: the 44-byte header less 8, plus the
        // samples. 1000 data bytes give 1036 at offset 4 and 1000 at offset 40.
        PutLe32(v, data + 36);
        bool good = out->Seek(4, SeekOrigin::Begin) == 4 && out->Write(v, 4);
        PutLe32(v, data);
        good = good && out->Seek(40, SeekOrigin::Begin) == 40 && out->Write(v, 4);
        // Back to the end, or the next Append would write over the samples from offset 44.
        good = good && out->Seek(0, SeekOrigin::End) >= 0;
        sincePatch = 0;
        return good;
    }
};

WavFileWriter::WavFileWriter() = default;
WavFileWriter::~WavFileWriter() {
    // A replacement that nobody closed is dropped without Commit; a plain file is finished by
    // Close.
    if (m_pImpl && m_pImpl->out == &m_pImpl->replacement.Output()) Abandon();
    Close();
}

void WavFileWriter::Abandon() { m_pImpl.reset(); }

bool WavFileWriter::Open(const std::string& path, uint32_t rate, uint16_t channels, bool replaceAtomically) {
    Close();
    auto impl = std::make_unique<Impl>();
    if (replaceAtomically) {
        if (!impl->replacement.Open(path)) return false;
        impl->out = &impl->replacement.Output();
    } else if (!impl->plain.Open(path, File::Mode::WriteCreate)) {
        return false;
    }
    impl->rate = rate;
    impl->channels = channels;
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    PutLe32(h + 4, 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe32(h + 16, 16);
    PutLe16(h + 20, WAVE_FORMAT_PCM);
    PutLe16(h + 22, channels);
    PutLe32(h + 24, rate);
    // Bytes per second: 44100 Hz in stereo gives 176400, in blocks of 4 bytes.
    PutLe32(h + 28, rate * channels * 2);
    PutLe16(h + 32, channels * 2);
    PutLe16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutLe32(h + 40, 0);
    if (!impl->out->Write(h, sizeof h)) return false;
    m_pImpl = std::move(impl);
    return true;
}

bool WavFileWriter::Append(const int16_t* samples, size_t frames) {
    if (!m_pImpl) return false;
    Impl& w = *m_pImpl;
    size_t count = frames * w.channels;
    w.scratch.resize(count * 2);
    for (size_t i = 0; i < count; ++i) PutLe16(&w.scratch[2 * i], static_cast<uint16_t>(samples[i]));
    // The write stands first so that it is tried even after an earlier failure; ok, once false,
    // stays false until Close reports it.
    w.ok = w.out->Write(w.scratch.data(), w.scratch.size()) && w.ok;
    w.dataBytes += w.scratch.size();
    w.sincePatch += frames;
    // sincePatch counts frames, not samples, so rate of them make one second whatever the channel
    // count.
    if (w.sincePatch >= w.rate) w.ok = w.PatchSizes() && w.ok;
    return w.ok;
}

bool WavFileWriter::Close() {
    if (!m_pImpl) return true;
    bool ok = m_pImpl->PatchSizes() && m_pImpl->ok;
    // Commit runs only when every write and the last patch succeeded.
    if (m_pImpl->out == &m_pImpl->replacement.Output()) ok = ok && m_pImpl->replacement.Commit();
    m_pImpl.reset();
    return ok;
}

bool WavFileWriter::IsOpen() const { return m_pImpl != nullptr; }

}  // namespace platform
