// Small pictures built in memory for the image tests, the fuzz seeds and the benchmark:
// BMP files by hand, PNG, JPEG and TIFF files through the libraries' own encoders.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "dxdraw/dib.h"

namespace velm_test {

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(i < 4 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
}

// A BMP file: rows are given top row first without padding; `gap` bytes of 0xEE lie between
// the colour table and the rows (bfOffBits points past them).
inline std::vector<uint8_t> MakeBmp(int width, int height, int bits, const std::vector<DxDraw::RGBQUAD>& palette,
                                    const std::vector<std::vector<uint8_t>>& rowsTopFirst, size_t gap = 0,
                                    bool topDown = false) {
    const size_t stride = DxDraw::DibStride(width, bits);
    const uint32_t offBits = static_cast<uint32_t>(54 + 4 * palette.size() + gap);
    std::vector<uint8_t> out = {'B', 'M'};
    PutLe(out, static_cast<uint32_t>(offBits + stride * height), 4);
    PutLe(out, 0, 4);
    PutLe(out, offBits, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(width), 4);
    PutLe(out, static_cast<uint32_t>(topDown ? -height : height), 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<uint32_t>(bits), 2);
    PutLe(out, 0, 4);
    PutLe(out, static_cast<uint32_t>(stride * height), 4);
    PutLe(out, 0, 8);
    PutLe(out, static_cast<uint32_t>(palette.size()), 4);
    PutLe(out, 0, 4);
    for (const DxDraw::RGBQUAD& c : palette) out.insert(out.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, c.rgbReserved});
    out.insert(out.end(), gap, 0xEE);
    for (int i = 0; i < height; ++i) {
        const std::vector<uint8_t>& row = rowsTopFirst[topDown ? i : height - 1 - i];
        std::vector<uint8_t> padded(stride, 0);
        std::memcpy(padded.data(), row.data(), row.size() < stride ? row.size() : stride);
        out.insert(out.end(), padded.begin(), padded.end());
    }
    return out;
}

}  // namespace velm_test
