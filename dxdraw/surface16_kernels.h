// What the 16-bit surface calls of the 16-bit pixel layer: the two kernel tables, the
// rectangle routines and the blend-table build. The kernels and tables live with the 16-bit
// kernel sets; until those are in, the tables are empty and every 16-bit blit returns 0.
#pragma once

#include <cstdint>

#include "dxdraw/blend.h"

namespace DxDraw {

// 64 entries by BlendOp byte; count and rows at least 1.
extern const PixelOpFunc PixelOpTable16[kPixelOpTableSize];
extern const PixelOpFunc PixelOpTable16Mmx[kPixelOpTableSize];

// Fills the 16-bit blend tables; once, at start-up, before anything is drawn.
void BuildBlendTables();

// value into count pixels of each of rows rows, pitch bytes apart; count may be 0.
void FillRect16(void* dst, int32_t count, int32_t pitch, uint16_t value, int32_t rows);
void FillRect16Mmx(void* dst, int32_t count, int32_t pitch, uint16_t value, int32_t rows);
// Bit 15 of count pixels of each of rows rows set or cleared; colours stay.
void SetFlagBitRect16(void* dst, int32_t count, int32_t pitch, int32_t rows);
void ClearFlagBitRect16(void* dst, int32_t count, int32_t pitch, int32_t rows);
void SetFlagBitRect16Mmx(void* dst, int32_t count, int32_t pitch, int32_t rows);
void ClearFlagBitRect16Mmx(void* dst, int32_t count, int32_t pitch, int32_t rows);

}  // namespace DxDraw
