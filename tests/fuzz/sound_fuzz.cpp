// Sound files from arbitrary bytes: the WAV chunk parser, and the Ogg stream control opening
// and decoding a stream read from memory as the stream readers deliver it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/sound.h"
#include "sound/stream.h"

namespace {

// A reader over bytes in memory, seeking as a file does.
class MemoryReader : public CStreamObject<IStreamReader> {
public:
    MemoryReader(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}
    int Open(const char16_t*) override {
        m_nAt = 0;
        return 1;
    }
    int Close() override { return 1; }
    int Read(void* buffer, int bytes) override {
        if (bytes <= 0 || m_nAt >= m_nSize) return 0;
        size_t n = std::min(static_cast<size_t>(bytes), m_nSize - m_nAt);
        std::memcpy(buffer, m_pData + m_nAt, n);
        m_nAt += n;
        return static_cast<int>(n);
    }
    int Seek(int offset, int origin) override {
        int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(m_nAt) : static_cast<int64_t>(m_nSize);
        int64_t target = base + offset;
        if (origin < 0 || origin > 2 || target < 0) return -1;
        m_nAt = static_cast<size_t>(target);
        return static_cast<int>(target);
    }
    int Tell() override { return static_cast<int>(m_nAt); }
    uint64_t GetSize() override { return m_nSize; }

private:
    const uint8_t* m_pData;
    size_t m_nSize, m_nAt = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    WAVEFORMATEX format;
    const uint8_t* samples;
    uint32_t bytes;
    if (ParseWave(data, static_cast<int>(size), &format, &samples, &bytes) == 1 && bytes > 0) {
        volatile uint8_t last = samples[bytes - 1];  // the data chunk lies inside the input
        (void)last;
    }

    IStreamControl* control = CreateOggStreamControl(new MemoryReader(data, size));
    if (control->Open(u"fuzz")) {
        StreamChannel channel;
        control->PrepareBuffer(&channel);
        channel.m_nFlags |= kStreamLoop;
        std::vector<uint8_t> pcm(1 << 16);
        for (int i = 0; i < 8; ++i) control->Fill(&channel, pcm.data(), static_cast<uint32_t>(pcm.size()));
    }
    control->Release();
    return 0;
}
