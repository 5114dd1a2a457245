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

}  // namespace

void ScaleRows32(const uint8_t* src, int32_t srcPitch, int32_t w, int32_t rows, uint8_t* dst,
                 int32_t dstPitch, int32_t n) {
    const std::vector<Box> boxes = Boxes(w, n);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* in = src + static_cast<intptr_t>(y) * srcPitch;
        uint8_t* out = dst + static_cast<intptr_t>(y) * dstPitch;
        for (const Box& box : boxes) {
            const uint8_t* p = in + static_cast<intptr_t>(box.start) * 4;
            if (box.count == 1) {
                std::memcpy(out, p, 4);
            } else {
                for (int c = 0; c < 4; ++c) {
                    uint32_t sum = 0;
                    for (int32_t k = 0; k < box.count; ++k) sum += p[k * 4 + c];
                    out[c] = static_cast<uint8_t>(sum / static_cast<uint32_t>(box.count));
                }
            }
            out += 4;
        }
    }
}

void ScaleColumns32(const uint8_t* src, int32_t srcPitch, int32_t w, int32_t h, uint8_t* dst,
                    int32_t dstPitch, int32_t n) {
    const size_t bytes = static_cast<size_t>(w) * 4;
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
        for (size_t i = 0; i < bytes; ++i)
            out[i] = static_cast<uint8_t>(sums[i] / static_cast<uint32_t>(box.count));
    }
}

}  // namespace DxDraw
