// Output sample i of a pass covers the source samples floor(i * W / n) up to, not
// including, floor((i + 1) * W / n); enlarging takes the first of them alone. The products
// are running sums, kept in 64 bits.
#include "dxdraw/scale32.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace DxDraw {
namespace {

struct Box {
    int32_t start, count;
};

// The source box of every output sample: count 1 when enlarging.
std::vector<Box> Boxes(int32_t w, int32_t n) {
    std::vector<Box> boxes(static_cast<size_t>(n));
    int64_t sum = 0;  // i * w
    for (auto& box : boxes) {
        const auto start = static_cast<int32_t>(sum / n);
        sum += w;
        const auto end = static_cast<int32_t>(sum / n);
        box = Box{start, n > w ? 1 : end - start};
    }
    return boxes;
}

// A pass's boxes hold floor(W / n) or one more samples, so small counts divide through a
// table of quotients rather than one division per byte.
class Divider {
public:
    explicit Divider(int32_t count) : m_nCount(static_cast<uint32_t>(count)) {
        if (count > 1 && count <= 256) {
            m_vQuotients.resize(255 * m_nCount + 1);
            for (uint32_t s = 0; s < m_vQuotients.size(); ++s) m_vQuotients[s] = static_cast<uint8_t>(s / m_nCount);
        }
    }
    uint32_t Count() const { return m_nCount; }
    uint8_t operator()(uint32_t sum) const {
        return m_vQuotients.empty() ? static_cast<uint8_t>(sum / m_nCount) : m_vQuotients[sum];
    }

private:
    uint32_t m_nCount;
    std::vector<uint8_t> m_vQuotients;
};

struct Dividers {
    Divider low, high;
    Dividers(int32_t w, int32_t n) : low(std::max(1, w / n)), high(w / n + 1) {}
    const Divider& For(int32_t count) const { return static_cast<uint32_t>(count) == low.Count() ? low : high; }
};

}  // namespace

void ScaleRows32(const uint8_t* src, int32_t srcPitch, int32_t w, int32_t rows, uint8_t* dst, int32_t dstPitch,
                 int32_t n) {
    const std::vector<Box> boxes = Boxes(w, n);
    const Dividers dividers(w, n);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* in = src + static_cast<intptr_t>(y) * srcPitch;
        uint8_t* out = dst + static_cast<intptr_t>(y) * dstPitch;
        for (const Box& box : boxes) {
            const uint8_t* p = in + static_cast<intptr_t>(box.start) * 4;
            if (box.count == 1) {
                std::memcpy(out, p, 4);
            } else {
                uint32_t b = 0, g = 0, r = 0, t = 0;
                for (int32_t k = 0; k < box.count; ++k, p += 4) {
                    b += p[0];
                    g += p[1];
                    r += p[2];
                    t += p[3];
                }
                const Divider& divide = dividers.For(box.count);
                out[0] = divide(b);
                out[1] = divide(g);
                out[2] = divide(r);
                out[3] = divide(t);
            }
            out += 4;
        }
    }
}

void ScaleColumns32(const uint8_t* src, int32_t srcPitch, int32_t w, int32_t h, uint8_t* dst, int32_t dstPitch,
                    int32_t n) {
    const size_t bytes = static_cast<size_t>(w) * 4;
    const Dividers dividers(h, n);
    std::vector<uint32_t> sums(bytes);
    int32_t y = 0;
    for (const Box& box : Boxes(h, n)) {
        uint8_t* out = dst + static_cast<intptr_t>(y++) * dstPitch;
        const uint8_t* in = src + static_cast<intptr_t>(box.start) * srcPitch;
        if (box.count == 1) {
            std::memcpy(out, in, bytes);
            continue;
        }
        std::fill(sums.begin(), sums.end(), 0u);
        for (int32_t k = 0; k < box.count; ++k, in += srcPitch)
            for (size_t i = 0; i < bytes; ++i) sums[i] += in[i];
        const Divider& divide = dividers.For(box.count);
        for (size_t i = 0; i < bytes; ++i) out[i] = divide(sums[i]);
    }
}

}  // namespace DxDraw
