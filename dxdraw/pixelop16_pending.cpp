// Stand-ins for the 16-bit pixel layer until its kernel sets arrive: empty kernel tables and
// plain rectangle routines, so the 16-bit surface links and fills. Replaced as a whole by the
// 16-bit kernels.
#include "dxdraw/surface16_kernels.h"

#include <algorithm>

namespace DxDraw {
namespace {

template <class F>
void EachRow(void* dst, int32_t count, int32_t pitch, int32_t rows, F f) {
    auto* row = static_cast<uint8_t*>(dst);
    for (int32_t y = 0; y < rows; ++y, row += pitch) {
        auto* p = reinterpret_cast<uint16_t*>(row);
        for (int32_t x = 0; x < count; ++x) p[x] = f(p[x]);
    }
}

}  // namespace

const PixelOpFunc PixelOpTable16[kPixelOpTableSize] = {};
const PixelOpFunc PixelOpTable16Mmx[kPixelOpTableSize] = {};

void BuildBlendTables() {}

void FillRect16(void* dst, int32_t count, int32_t pitch, uint16_t value, int32_t rows) {
    EachRow(dst, count, pitch, rows, [value](uint16_t) { return value; });
}
void FillRect16Mmx(void* dst, int32_t count, int32_t pitch, uint16_t value, int32_t rows) {
    FillRect16(dst, count, pitch, value, rows);
}
void SetFlagBitRect16(void* dst, int32_t count, int32_t pitch, int32_t rows) {
    EachRow(dst, count, pitch, rows, [](uint16_t p) { return static_cast<uint16_t>(p | 0x8000); });
}
void ClearFlagBitRect16(void* dst, int32_t count, int32_t pitch, int32_t rows) {
    EachRow(dst, count, pitch, rows, [](uint16_t p) { return static_cast<uint16_t>(p & 0x7FFF); });
}
void SetFlagBitRect16Mmx(void* dst, int32_t count, int32_t pitch, int32_t rows) {
    SetFlagBitRect16(dst, count, pitch, rows);
}
void ClearFlagBitRect16Mmx(void* dst, int32_t count, int32_t pitch, int32_t rows) {
    ClearFlagBitRect16(dst, count, pitch, rows);
}

}  // namespace DxDraw
