// The 32-bit pixel kernels (bytes B, G, R, T; T 0 opaque, 255 transparent) in their two sets:
// the scalar table PixelOpTable32, exact to its floors through two product tables, and the
// vector table PixelOpTable32Mmx (weights out of 256), which exists in two forms with the same
// results: SSE2, four pixels a step, and AVX2, eight, chosen at start-up by the processor.
// The 32-bit surface's blit picks a kernel by the BlendOp byte; the polygon drawing calls the
// scalar kernels.
#pragma once

#include <cstdint>

#include "dxdraw/blend.h"

namespace DxDraw {

// The constant tables, filled before main runs.
// floor(x * y / 255) at x + 256 * y, x and y 0-255.
extern const uint8_t (&MulDiv255Table32)[65536];
// floor(x * l / 256) at x + 256 * l, x 0-255, l 0-256 (row 256 is the identity).
extern const uint8_t (&MulDiv256Table32)[257 * 256];

// 64 entries by BlendOp byte (rule * 16 + op): ops 0-5, 10, 11 under every rule; the rest null.
extern const PixelOpFunc PixelOpTable32[kPixelOpTableSize];
// The vector set in the form in use; its two forms, filled alike.
extern const PixelOpFunc (&PixelOpTable32Mmx)[kPixelOpTableSize];
extern const PixelOpFunc PixelOpTable32Sse2[kPixelOpTableSize];
extern const PixelOpFunc PixelOpTable32Avx2[kPixelOpTableSize];

// The forms of the vector set. At start-up the widest one the processor has is in use.
enum class VectorForm32 { Sse2, Avx2 };
// Puts a form in use (PixelOpTable32Mmx and FillRect32Mmx); false, and nothing changes, when
// the processor lacks it.
bool UseVectorForm32(VectorForm32 form);
VectorForm32 VectorFormInUse32();

// Rows of four 16-bit words lining up with a widened pixel's B, G, R, T; the T word is 0.
extern const uint16_t (&WeightRows32)[256][4];     // W(a): 0 for 0, else a + 1
extern const uint16_t (&InvWeightRows32)[256][4];  // N(a) = 256 - W(a)
extern const uint16_t (&LevelRows32)[257][4];      // l
extern const uint16_t (&InvLevelRows32)[257][4];   // 256 - l
// Transparency rules 1 and 2 at Ts + 256 * Td; the OpSoftRule weight at M + L.
extern const uint8_t (&AlphaSumTable32)[65536];  // max(0, Ts + Td - 255)
extern const uint8_t (&AlphaCutTable32)[65536];  // min(255, 255 - Ts + Td)
extern const uint8_t (&RuleRampTable32)[768];    // clamp(i - 256, 0, 255)

#define VELM_KERNEL32_ARGS                                                                                    \
    void *dst, const void *src, const void *mask, int32_t count, const BlendRecord *record, int32_t dstPitch, \
        int32_t srcPitch, int32_t maskPitch, int32_t rows

// Scalar kernels, one per transparency rule 0-3. count or rows of 0 or less does nothing.
template <int Rule>
void PixelOpCopy32(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpTone32(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpBlend32(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpAdd32(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpSub32(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpSoftRule32(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpXor32(VELM_KERNEL32_ARGS);
void PixelOpDestBlend32(VELM_KERNEL32_ARGS);  // never writes T: one kernel for all rules

// Vector kernels: count even and at least 2, rows at least 1 (the blit gives an odd last
// column to the scalar kernel of the same index). These are the SSE2 form; the AVX2 form
// has the same kernels with the suffix Avx2.
template <int Rule>
void PixelOpCopy32Mmx(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpTone32Mmx(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpBlend32Mmx(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpAdd32Mmx(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpSub32Mmx(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpSoftRule32Mmx(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpXor32Mmx(VELM_KERNEL32_ARGS);
void PixelOpDestBlend32Mmx(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpCopy32Avx2(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpTone32Avx2(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpBlend32Avx2(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpAdd32Avx2(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpSub32Avx2(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpSoftRule32Avx2(VELM_KERNEL32_ARGS);
template <int Rule>
void PixelOpXor32Avx2(VELM_KERNEL32_ARGS);
void PixelOpDestBlend32Avx2(VELM_KERNEL32_ARGS);

// Writes value into count pixels of each of rows rows, pitch bytes apart; count may be 0.
void FillRect32(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows);
// The same with count even and at least 2, in the vector form in use; and each form itself.
void FillRect32Mmx(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows);
void FillRect32Sse2(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows);
void FillRect32Avx2(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows);
// Sets the T byte of count pixels of each of rows rows to value; colours stay.
void SetAlphaRect32(void* dst, int32_t count, int32_t pitch, int32_t rows, uint8_t value);

}  // namespace DxDraw
