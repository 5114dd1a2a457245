// The 16-bit pixel kernels (RGB555 with bit 15 as the transparency flag) and the blend
// tables they compute through. Two sets with one result: the scalar table PixelOpTable16
// and the vector table PixelOpTable16Mmx (SSE2). The 16-bit surfaces' blits pick a kernel by
// the BlendOp byte (rule * 16 + op); the polygon drawing calls the scalar kernels per pixel.
#pragma once

#include <cstdint>

namespace DxDraw {

// The fields of the blend record that the 16-bit kernels read, in the record's order.
// The kernels only ever see the blit's prepared copy: mask has bit 15 set, and the invert
// words are 0 or all ones.
struct PixelRecord16 {
    uint32_t flags;      // bits 0-7 the BlendOp byte, bits 16-23 the mode bits
    int16_t level;
    uint32_t colorKey;   // low 15 bits compared with the source's colour bits
    uint32_t destKey;    // low 15 bits compared with the destination's (OpDestKeyBlend)
    uint32_t mask;       // AND mask of OpAndMask
    void* maskSurface;   // not read by the kernels: the mask pixels come as an argument
    uint32_t invert1;    // the mask inversion of OpSoftRule and OpHardRule
    uint32_t invert2;    // second half of the 64-bit invert value of the vector set
};

// One kernel: (dst, src, mask, pixels per row, record, dst pitch, src pitch, mask pitch,
// rows). Pitches are signed byte steps between row starts; count and rows are at least 1;
// mask is read only by ops 5 and 6. Kernels check nothing.
using PixelOp16 = void (*)(void* dst, const void* src, const void* mask, int32_t count,
                           const PixelRecord16* record, int32_t dstPitch, int32_t srcPitch,
                           int32_t maskPitch, int32_t rows);

// Mode values as the kernels compare them (the whole mode byte, kept in place).
constexpr uint32_t kMode16Mask = 0xFF0000;
constexpr uint32_t kMode16SrcTransparent = 0x10000;
constexpr uint32_t kMode16ColorKey = 0x40000;
constexpr uint32_t kMode16SrcTransparentColorKey = 0x50000;

// The blend tables: slices of 32 x 32 bytes indexed [S][D] by two 5-bit channels.
// Empty until BuildBlendTables runs at start-up, constant afterwards.
extern uint8_t MixTable16[33][32][32];      // floor((S*l + D*(32-l)) / 32)
extern uint8_t AddToneTable16[65][32][32];  // l<=32: min(31, D + floor(S*l/32)); above: tone to white
extern uint8_t SubTable16[33][32][32];      // max(0, D - ceil(S*l/32))
extern uint32_t SpreadTable16[32768];       // r << 20 | g << 10 | b of a 15-bit colour

// Fills the four blend tables; called once before anything is drawn.
void BuildBlendTables();

// 64 entries by BlendOp byte; ops 14 and 15 are null under every rule.
extern const PixelOp16 PixelOpTable16[64];
extern const PixelOp16 PixelOpTable16Mmx[64];

// The kernel families, one kernel per transparency rule 0-3 (the template argument).
#define VELM_KERNEL16_ARGS                                                                 \
    void *dst, const void *src, const void *mask, int32_t count,                          \
        const PixelRecord16 *record, int32_t dstPitch, int32_t srcPitch, int32_t maskPitch, \
        int32_t rows
template <int Rule> void PixelOpCopy16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpTone16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpBlend16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpAdd16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpSub16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpSoftRule16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpHardRule16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpFlagAdd16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpFlagSub16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpFlagBlend16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpXor16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpDestBlend16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpDestKeyBlend16(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpAndMask16(VELM_KERNEL16_ARGS);

template <int Rule> void PixelOpCopy16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpTone16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpToneLighten16Mmx(VELM_KERNEL16_ARGS);  // OpTone above 32
template <int Rule> void PixelOpBlend16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpAdd16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpSub16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpSoftRule16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpHardRule16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpFlagAdd16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpFlagSub16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpFlagBlend16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpXor16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpDestBlend16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpDestKeyBlend16Mmx(VELM_KERNEL16_ARGS);
template <int Rule> void PixelOpAndMask16Mmx(VELM_KERNEL16_ARGS);

// Rectangle routines of the 16-bit fill and opacity operations: count pixels per row (0
// allowed for the scalar forms, at least 1 for the vector forms), rows >= 1, rows pitch
// bytes apart. The flag routines change bit 15 only.
void FillRect16(void* dst, int32_t count, int32_t pitch, uint16_t value, int32_t rows);
void SetFlagBitRect16(void* dst, int32_t count, int32_t pitch, int32_t rows);
void ClearFlagBitRect16(void* dst, int32_t count, int32_t pitch, int32_t rows);
void FillRect16Mmx(void* dst, int32_t count, int32_t pitch, uint16_t value, int32_t rows);
void SetFlagBitRect16Mmx(void* dst, int32_t count, int32_t pitch, int32_t rows);
void ClearFlagBitRect16Mmx(void* dst, int32_t count, int32_t pitch, int32_t rows);

}  // namespace DxDraw
