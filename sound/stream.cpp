// Stream controls. The buffer is a ring of eight segments; the first fill writes four,
// and each time the play cursor enters a new segment the update thread writes one more at
// the write position, so the writer stays about four segments (two seconds) ahead.
#include "sound/stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "lib/misc.h"

namespace {

constexpr int kSegmentsAhead = 4;
// vorbisfile reports a hole in the data with a negative result; a stream that does nothing
// else is given up after this many in a row.
constexpr int kMaxDecodeErrors = 64;

}  // namespace

// ---- CStreamControl ----

CStreamControl::~CStreamControl() {
    if (m_pReader) m_pReader->Release();
}

int CStreamControl::Close(StreamChannel* channel) {
    StopStreamBuffer(channel);
    return 1;
}

int CStreamControl::Start(StreamChannel* channel, int frequencyFactor, int attenuation, int pan, int loop) {
    channel->m_nWritePosition = 0;
    channel->m_nPlayed = 0;
    // The factor is in 1/4096: 4096 plays at the stream's own rate, 2048 an octave lower.
    channel->m_format = m_format;
    int64_t factor = frequencyFactor;
    channel->m_format.nSamplesPerSec =
        static_cast<uint32_t>(std::clamp<int64_t>((factor * m_format.nSamplesPerSec) >> 12, 0, UINT32_MAX));
    channel->m_format.nAvgBytesPerSec =
        static_cast<uint32_t>(std::clamp<int64_t>((factor * m_format.nAvgBytesPerSec) >> 12, 0, UINT32_MAX));
    PrepareBuffer(channel);
    channel->m_pBuffer = CreateStreamBuffer(channel->m_format, channel->m_nBufferSize);
    if (!channel->m_pBuffer) return 0;
    channel->m_nFlags |= kStreamPlaying;
    if (loop) channel->m_nFlags |= kStreamLoop;
    if (!FillInitial(channel)) return 0;
    channel->m_nKey = NextStreamKey();
    platform::SoundBuffer& buffer = *channel->m_pBuffer;
    buffer.SetPan(pan);
    buffer.SetVolume(attenuation);
    buffer.SetCurrentPosition(0);
    buffer.Play(platform::kPlayLooping);
    return 1;
}

int CStreamControl::FillInitial(StreamChannel* channel) {
    uint32_t bytes = kSegmentsAhead * channel->m_nSegment;
    void *first, *second;
    uint32_t firstBytes, secondBytes;
    if (!channel->m_pBuffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes)) return 0;
    if (second != nullptr) AssertFailed("lpWrite2 == NULL", "sound/stream", 340);
    if (secondBytes != 0) AssertFailed("dwLen2 == 0", "sound/stream", 341);
    Fill(channel, first, firstBytes);
    // Looping streams shorter than the request repeat inside Fill until it is full, so
    // the four segments are always written whole.
    channel->m_nWritePosition = bytes;
    channel->m_nBoundary = channel->m_nSegment - 1;
    channel->m_nPlayed = 0;
    channel->m_pBuffer->Unlock(first, firstBytes, second, secondBytes);
    return 1;
}

int CStreamControl::Refill(StreamChannel* channel, int finished) {
    if (channel->m_nFlags & kStreamStop) {
        channel->m_pBuffer->Stop();
        StopStreamBuffer(channel);  // releases this control: touch nothing after it
        return 1;
    }
    if (finished) {
        if ((channel->m_nFlags & kStreamEnd) && !(channel->m_nFlags & kStreamLoop)) {
            channel->m_pBuffer->Stop();
            StopStreamBuffer(channel);
        }
        return 1;
    }
    void* region[2];
    uint32_t regionBytes[2];
    if (!channel->m_pBuffer->Lock(channel->m_nWritePosition, channel->m_nSegment, &region[0], &regionBytes[0],
                                  &region[1], &regionBytes[1]))
        return 0;
    for (int i = 0; i < 2; ++i) {
        if (!region[i]) continue;
        if (!(channel->m_nFlags & kStreamEnd) || (channel->m_nFlags & kStreamLoop))
            Fill(channel, region[i], regionBytes[i]);
        else std::memset(region[i], Silence(), regionBytes[i]);
    }
    channel->m_pBuffer->Unlock(region[0], regionBytes[0], region[1], regionBytes[1]);
    channel->m_nWritePosition = (channel->m_nWritePosition + channel->m_nSegment) % channel->m_nBufferSize;
    return 1;
}

void CStreamControl::PrepareSegments(StreamChannel* channel) {
    channel->m_nFlags = 0;
    channel->m_nTotal = GetTotalBytes();
    channel->m_nLeft = static_cast<int32_t>(channel->m_nTotal);
    uint64_t align = m_format.nBlockAlign;
    uint64_t segment = (align * m_format.nSamplesPerSec * static_cast<uint64_t>(GetStreamSize())) >> 3;
    if (align > 0) segment = (segment + align - 1) / align * align;
    // Eight segments of an absurd format would not fit 32 bits; the buffer is then refused.
    if (segment > UINT32_MAX / 8) segment = 0;
    channel->m_nSegment = static_cast<uint32_t>(segment);
    channel->m_nBufferSize = static_cast<uint32_t>(segment * 8);
}

uint32_t CStreamControl::DecodePadded(uint8_t* destination, uint32_t bytes) {
    uint32_t done = Decode(destination, bytes);
    if (done < bytes) std::memset(destination + done, Silence(), bytes - done);
    return done;
}

uint32_t CStreamControl::FillDecoded(StreamChannel* channel, uint8_t* destination, uint32_t bytes) {
    int32_t& flags = channel->m_nFlags;
    int32_t& left = channel->m_nLeft;
    if (flags & kStreamEnd) {
        if (!(flags & kStreamLoop)) return 0;
        left = static_cast<int32_t>(channel->m_nTotal);
        flags &= ~kStreamEnd;
        Rewind(channel);
    }
    if (static_cast<uint32_t>(left) >= bytes) {
        uint32_t written = DecodePadded(destination, bytes);
        left -= static_cast<int32_t>(bytes);
        if (left == 0) flags |= kStreamEnd;
        return written;
    }
    uint32_t done = static_cast<uint32_t>(left);
    uint32_t written = DecodePadded(destination, done);
    if (!(flags & kStreamLoop) || channel->m_nTotal == 0) {
        std::memset(destination + done, Silence(), bytes - done);
        flags |= kStreamEnd;
        left = 0;
        return written;
    }
    // Looping: from the first sample again in the same request, as often as it takes for
    // a stream shorter than the request.
    while (done < bytes) {
        Rewind(channel);
        uint32_t n = std::min(channel->m_nTotal, bytes - done);
        written += DecodePadded(destination + done, n);
        done += n;
        left = static_cast<int32_t>(channel->m_nTotal - n);
    }
    return written;
}

// ---- CStreamControl_Ogg ----

// The data source vorbisfile hands to the callbacks: the decoder and, last, its control.
struct OggDecoderRecord {
    OggVorbis_File file;
    CStreamControl_Ogg* control;
};

namespace {

IStreamReader* ReaderOf(void* source) { return static_cast<OggDecoderRecord*>(source)->control->GetReader(); }

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    size_t bytes = std::min<size_t>(size * count, INT_MAX);
    int n = ReaderOf(source)->Read(buffer, static_cast<int>(bytes));
    return n > 0 ? static_cast<size_t>(n) / size : 0;
}

// vorbisfile finds the stream's length by seeking to the end and asking the position. An
// archive member refuses its own size as a target and counts origin 2 from its last byte,
// so every target is made absolute here, and the end itself is reached by reading the last
// byte; otherwise the last page would be cut off.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    IStreamReader* reader = ReaderOf(source);
    int64_t size = static_cast<int64_t>(reader->GetSize());
    int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = reader->Tell() + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return -1;
    }
    if (target < 0 || target > size || target > INT_MAX) return -1;
    if (reader->Seek(static_cast<int>(target), 0) == target) return 0;
    uint8_t last;
    if (target == size && size > 0 && reader->Seek(static_cast<int>(size - 1), 0) == size - 1 &&
        reader->Read(&last, 1) == 1)
        return 0;
    return -1;
}

long TellCallback(void* source) { return ReaderOf(source)->Tell(); }

int CloseCallback(void*) { return 0; }

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

}  // namespace

CStreamControl_Ogg::CStreamControl_Ogg(IStreamReader* reader)
    : CStreamControl(reader), m_pDecoder(new OggDecoderRecord()) {}

CStreamControl_Ogg::~CStreamControl_Ogg() {
    CloseDecoder();
    delete m_pDecoder;
}

int CStreamControl_Ogg::Open(const char16_t* name) {
    CloseDecoder();
    if (!m_pReader->Open(name)) return 0;
    m_pDecoder->control = this;
    if (ov_open_callbacks(m_pDecoder, &m_pDecoder->file, nullptr, 0, kCallbacks) != 0) {
        // A failed open has already cleared the decoder.
        m_pReader->Close();
        return 0;
    }
    m_bDecoderOpen = true;
    vorbis_info* info = ov_info(&m_pDecoder->file, -1);
    uint16_t channels = info ? static_cast<uint16_t>(std::clamp(info->channels, 0, 0xFFFF)) : 0;
    uint32_t rate = info && info->rate > 0 ? static_cast<uint32_t>(std::min<long>(info->rate, INT_MAX)) : 0;
    m_format.wFormatTag = platform::WAVE_FORMAT_PCM;
    m_format.nChannels = channels;
    m_format.nSamplesPerSec = rate;
    m_format.wBitsPerSample = 16;
    m_format.nBlockAlign = static_cast<uint16_t>(2 * channels);
    m_format.nAvgBytesPerSec = m_format.nBlockAlign * rate;
    m_format.cbSize = 0;
    // The channel counts bytes in 32 bits (and what is left in 31): longer streams stop there.
    ogg_int64_t samples = ov_pcm_total(&m_pDecoder->file, -1);
    int64_t total = samples > 0 ? samples * m_format.nBlockAlign : 0;
    m_nTotal = static_cast<uint32_t>(std::min<int64_t>(total, INT32_MAX / 4 * 4));
    return 1;
}

int CStreamControl_Ogg::Rewind(StreamChannel*) {
    if (m_bDecoderOpen) ov_pcm_seek(&m_pDecoder->file, 0);
    return 1;
}

uint32_t CStreamControl_Ogg::Fill(StreamChannel* channel, void* destination, uint32_t bytes) {
    return FillDecoded(channel, static_cast<uint8_t*>(destination), bytes);
}

int CStreamControl_Ogg::PrepareBuffer(StreamChannel* channel) {
    PrepareSegments(channel);
    return 1;
}

void CStreamControl_Ogg::CloseDecoder() {
    if (m_bDecoderOpen) ov_clear(&m_pDecoder->file);
    m_bDecoderOpen = false;
    m_pReader->Close();
}

uint32_t CStreamControl_Ogg::Decode(void* destination, uint32_t bytes) {
    if (!m_bDecoderOpen) return 0;
    char* out = static_cast<char*>(destination);
    uint32_t done = 0;
    int errors = 0;
    while (done < bytes) {
        int section = 0;
        int want = static_cast<int>(std::min<uint32_t>(bytes - done, INT_MAX));
        long n = ov_read(&m_pDecoder->file, out + done, want, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) {
            if (++errors >= kMaxDecodeErrors) break;
            continue;
        }
        errors = 0;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

IStreamControl* CreateOggStreamControl(IStreamReader* reader) {
    if (!reader) return nullptr;
    IStreamControl* control = new (std::nothrow) CStreamControl_Ogg(reader);
    if (!control) reader->Release();
    return control;
}
