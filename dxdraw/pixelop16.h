// The 16-bit pixel kernels (RGB555 with bit 15 as the transparency flag) and the blend
// tables they compute through. Two sets with one result: the scalar table PixelOpTable16
// and the vector table PixelOpTable16Mmx (SSE2). The 16-bit surfaces' blits pick a kernel by
// the BlendOp byte (rule * 16 + op); the polygon drawing calls the scalar kernels per pixel.
#pragma once

#include <cstdint>

#include "dxdraw/blend.h"

namespace DxDraw {

// The blend tables: slices of 32 x 32 bytes indexed [S][D] by two 5-bit channels.
// Empty until BuildBlendTables runs at start-up, constant afterwards.
extern uint8_t MixTable16[33][32][32];      // floor((S*l + D*(32-l)) / 32)
extern uint8_t AddToneTable16[65][32][32];  // l<=32: min(31, D + floor(S*l/32)); above: tone to white
extern uint8_t SubTable16[33][32][32];      // max(0, D - ceil(S*l/32))
extern uint32_t SpreadTable16[32768];       // r << 20 | g << 10 | b of a 15-bit colour

// Fills the four blend tables; called once before anything is drawn.
void BuildBlendTables();

// 64 entries by BlendOp byte; ops 14 and 15 are null under every rule.
extern const PixelOpFunc PixelOpTable16[kPixelOpTableSize];
extern const PixelOpFunc PixelOpTable16Mmx[kPixelOpTableSize];

// The kernel families, one kernel per transparency rule 0-3 (the template argument). The
// kernels read the blit's prepared copy of the record: mask with bit 15 set, the invert
// words 0 or all ones. Count and rows are at least 1; mask is read by ops 5 and 6 only. A
// level beyond the op's range (0-64 for OpTone and OpSoftRule, 0-32 otherwise) draws as the
// nearest end of it.
#define VELM_KERNEL16_ARGS                                                                                    \
    void *dst, const void *src, const void *mask, int32_t count, const BlendRecord *record, int32_t dstPitch, \
        int32_t srcPitch, int32_t maskPitch, int32_t rows
template <int Rule>
void PixelOpCopy16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpTone16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpBlend16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpAdd16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpSub16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpSoftRule16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpHardRule16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpFlagAdd16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpFlagSub16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpFlagBlend16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpXor16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpDestBlend16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpDestKeyBlend16(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpAndMask16(VELM_KERNEL16_ARGS);

template <int Rule>
void PixelOpCopy16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpTone16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpToneLighten16Mmx(VELM_KERNEL16_ARGS);  // OpTone above 32
template <int Rule>
void PixelOpBlend16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpAdd16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpSub16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpSoftRule16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpHardRule16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpFlagAdd16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpFlagSub16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpFlagBlend16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpXor16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpDestBlend16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpDestKeyBlend16Mmx(VELM_KERNEL16_ARGS);
template <int Rule>
void PixelOpAndMask16Mmx(VELM_KERNEL16_ARGS);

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
