// The blend record that tells a blit how a source pixel meets a destination pixel, its
// BlendOp byte and mode bits, and the one kernel signature every pixel-kernel table holds.
// Used by the surfaces (their blits prepare a copy of the record) and by every kernel set.
#pragma once

#include <cstdint>

namespace DxDraw {

class DxSurface;

// The parameter block of a blit or a textured polygon. The caller owns it; drawing works on
// a prepared copy and never changes the caller's record.
struct BlendRecord {
    uint32_t flags = 0;                // bits 0-7 the BlendOp byte, 16-23 the mode bits, 28 ModeNoShortcut
    int16_t level = 0;                 // strength of the operation; range per op and depth
    uint32_t colorKey = 0;             // 16-bit: low 15 bits compared with the source's colour bits
    uint32_t destKey = 0;              // 16-bit OpDestKeyBlend: compared with the destination's
    uint32_t mask = 0;                 // 16-bit: AND mask; 32-bit: bytes 0-2 mask the source's B, G, R
    DxSurface* maskSurface = nullptr;  // transition mask of OpSoftRule/OpHardRule, not owned
    uint32_t invert1 = 0;              // set by the 16-bit blit from ModeInvertMask; callers' values ignored
    uint32_t invert2 = 0;
};

// Operations: bits 0-3 of the BlendOp byte.
enum BlendOpCode : uint32_t {
    OpCopy = 0,
    OpTone = 1,
    OpBlend = 2,
    OpAdd = 3,
    OpSub = 4,
    OpSoftRule = 5,
    OpHardRule = 6,
    OpFlagAdd = 7,
    OpFlagSub = 8,
    OpFlagBlend = 9,
    OpXor = 10,
    OpDestBlend = 11,
    OpDestKeyBlend = 12,
    OpAndMask = 13,
};

// Transparency rules: bits 4-5 of the BlendOp byte, what the written pixel's flag or T becomes.
enum BlendRule : uint32_t {
    RuleSource = 0,    // the source's flag / Ts
    RuleOpaque = 1,    // 16-bit flag cleared; 32-bit opacities add
    RuleCut = 2,       // 16-bit flag set; 32-bit the source's opacity cuts the destination's
    RuleKeepDest = 3,  // 16-bit the inverse of the destination's flag; 32-bit Td kept
};

// Mode bits of the flags word.
constexpr uint32_t ModeSrcTransparent = 0x10000;
constexpr uint32_t ModeInvertMask = 0x20000;
constexpr uint32_t ModeColorKey = 0x40000;
constexpr uint32_t ModeNoShortcut = 0x10000000;
constexpr uint32_t kModeByteMask = 0xFF0000;
constexpr uint32_t kBlendOpByteMask = 0xFF;

// The BlendOp byte of an operation under a rule: the index into every kernel table.
constexpr uint32_t MakeBlendOp(uint32_t op, uint32_t rule) { return rule * 16 + op; }

// One kernel: (dst, src, mask, pixels per row, prepared record, dst pitch, src pitch, mask
// pitch, rows). Pitches are signed byte steps between row starts; mask is read by ops 5 and 6
// only. A kernel clips and checks nothing.
using PixelOpFunc = void (*)(void* dst, const void* src, const void* mask, int32_t count, const BlendRecord* record,
                             int32_t dstPitch, int32_t srcPitch, int32_t maskPitch, int32_t rows);

constexpr int kPixelOpTableSize = 64;

}  // namespace DxDraw
