// The blend tables and the scalar 16-bit kernel set: one pixel at a time, each colour by
// two spread look-ups and three slice look-ups.
#include "dxdraw/pixelop16.h"

#include <cstring>

#include "dxdraw/pixelop16_ops.h"

namespace DxDraw {

// Builds the 16-bit blend tables and draws rows of pixels through them, one pixel or one pair at a
// time. A kernel reads its record into clamped parameters, picks a row loop by mode, and the loop
// hands each pixel to the op and the rule's bit-15 stage. Plain copies leave that path for a
// faster row routine. The tables are shared by every table-based op and hold zeros until
// BuildBlendTables has run, so it must come before any drawing. The rectangle fills and flag
// changes at the end need no tables.
alignas(64) uint8_t MixTable16[33][32][32];
alignas(64) uint8_t AddToneTable16[65][32][32];
alignas(64) uint8_t SubTable16[33][32][32];
alignas(64) uint32_t SpreadTable16[32768];

// Every value is a small integer times a multiple of 1/32, so integer division is exact.
void BuildBlendTables() {
    for (int l = 0; l <= 32; ++l) {
        for (int s = 0; s < 32; ++s) {
            for (int d = 0; d < 32; ++d) {
                MixTable16[l][s][d] = static_cast<uint8_t>((s * l + d * (32 - l)) / 32);
                int sum = d + s * l / 32;
                AddToneTable16[l][s][d] = static_cast<uint8_t>(sum > 31 ? 31 : sum);
                // Adding 31 rounds the amount up, so any non-zero product takes off at least 1: s
                // = 1, l = 1 gives 32 / 32 = 1, while s = 0 gives 31 / 32 = 0.
                int diff = d - (s * l + 31) / 32;
                SubTable16[l][s][d] = static_cast<uint8_t>(diff < 0 ? 0 : diff);
            }
        }
    }
    // From 33 up the source fades to white and d has no influence. For s = 10, l = 48: (160 + 496)
    // / 32 = 20; at l = 64 every s gives 31.
    for (int l = 33; l <= 64; ++l) {
        for (int s = 0; s < 32; ++s) {
            auto v = static_cast<uint8_t>((s * (64 - l) + 31 * (l - 32)) / 32);
            for (int d = 0; d < 32; ++d) AddToneTable16[l][s][d] = v;
        }
    }
    // Channels sit 10 bits apart, which leaves 5 free bits above each one for the other pixel's
    // channel, shifted left by 5.
    for (uint32_t c = 0; c < 32768; ++c) SpreadTable16[c] = (c >> 10 & 0x1F) << 20 | (c >> 5 & 0x1F) << 10 | (c & 0x1F);
}

namespace pixelop16 {
namespace {

struct ScalarLoop {
    template <int Rule, int S, class Op>
    static void Run(const Params& p, uint16_t* dst, const uint16_t* src, const uint16_t* mask, int32_t count,
                    int32_t dstPitch, int32_t srcPitch, int32_t maskPitch, int32_t rows) {
        const Op op(p);
        // The body runs before rows is tested, so rows must be at least 1.
        do {
            for (int32_t i = 0; i < count; ++i)
                DrawPixel<Rule, S>(op, p.key, dst + i, src + i, Op::kReadsMask ? mask + i : nullptr);
            dst = Step(dst, dstPitch);
            src = Step(src, srcPitch);
            // Ops that read no mask may be given a null one, so it is neither indexed nor stepped.
            if constexpr (Op::kReadsMask) mask = Step(mask, maskPitch);
        } while (--rows > 0);
    }
};

// OpCopy without a mode byte copies whole rows under rule 0, and works on two pixels per
// 32-bit word under rules 1 and 2.
template <int Rule>
void CopyRows(uint16_t* dst, const uint16_t* src, int32_t count, int32_t dstPitch, int32_t srcPitch, int32_t rows) {
    const auto n = static_cast<size_t>(count);
    do {
        // Rule 3 never comes here, since its flag depends on the destination's old bit 15.
        if constexpr (Rule == 0) {
            std::memmove(dst, src, n * 2);
        } else {
            const uint32_t flag = Rule == 2 ? 0x80008000u : 0;
            size_t i = 0;
            for (; i + 2 <= n; i += 2) {
                uint32_t pair;
                std::memcpy(&pair, src + i, 4);
                pair = (pair & 0x7FFF7FFFu) | flag;
                std::memcpy(dst + i, &pair, 4);
            }
            // With 5 pixels, the pairs start at 0 and 2 and pixel 4 lands here; the cast keeps the
            // low half of flag.
            if (i < n) dst[i] = static_cast<uint16_t>((src[i] & 0x7FFF) | flag);
        }
        dst = Step(dst, dstPitch);
        src = Step(src, srcPitch);
    } while (--rows > 0);
}

template <int Rule, class Op>
void Kernel(VELM_KERNEL16_ARGS) {
    const Params p = ReadParamsFor<Op>(record);
    auto* d = static_cast<uint16_t*>(dst);
    auto* s = static_cast<const uint16_t*>(src);
    if constexpr (std::is_same_v<Op, Copy16> && Rule != 3) {
        // These are the three modes that RunForMode gives a skip test for Copy16; any other value
        // draws every pixel, so whole rows can be copied.
        if (p.mode != ModeSrcTransparent && p.mode != ModeColorKey && p.mode != (ModeSrcTransparent | ModeColorKey)) {
            CopyRows<Rule>(d, s, count, dstPitch, srcPitch, rows);
            return;
        }
    }
    RunForMode<ScalarLoop, Rule, Op>(p, d, s, static_cast<const uint16_t*>(mask), count, dstPitch, srcPitch, maskPitch,
                                     rows);
}

}  // namespace
}  // namespace pixelop16

VELM_KERNEL16_FAMILY(PixelOpCopy16, Copy16)
VELM_KERNEL16_FAMILY(PixelOpTone16, Tone16)
VELM_KERNEL16_FAMILY(PixelOpBlend16, Blend16)
VELM_KERNEL16_FAMILY(PixelOpAdd16, Add16)
VELM_KERNEL16_FAMILY(PixelOpSub16, Sub16)
VELM_KERNEL16_FAMILY(PixelOpSoftRule16, SoftRule16)
VELM_KERNEL16_FAMILY(PixelOpHardRule16, HardRule16)
VELM_KERNEL16_FAMILY(PixelOpFlagAdd16, FlagAdd16)
VELM_KERNEL16_FAMILY(PixelOpFlagSub16, FlagSub16)
VELM_KERNEL16_FAMILY(PixelOpFlagBlend16, FlagBlend16)
VELM_KERNEL16_FAMILY(PixelOpXor16, Xor16)
VELM_KERNEL16_FAMILY(PixelOpDestBlend16, DestBlend16)
VELM_KERNEL16_FAMILY(PixelOpDestKeyBlend16, DestKeyBlend16)
VELM_KERNEL16_FAMILY(PixelOpAndMask16, AndMask16)
#undef VELM_KERNEL16_FAMILY

#define VELM_RULE16(R)                                                                                             \
    PixelOpCopy16<R>, PixelOpTone16<R>, PixelOpBlend16<R>, PixelOpAdd16<R>, PixelOpSub16<R>, PixelOpSoftRule16<R>, \
        PixelOpHardRule16<R>, PixelOpFlagAdd16<R>, PixelOpFlagSub16<R>, PixelOpFlagBlend16<R>, PixelOpXor16<R>,    \
        PixelOpDestBlend16<R>, PixelOpDestKeyBlend16<R>, PixelOpAndMask16<R>, nullptr, nullptr

const PixelOpFunc PixelOpTable16[kPixelOpTableSize] = {VELM_RULE16(0), VELM_RULE16(1), VELM_RULE16(2), VELM_RULE16(3)};
#undef VELM_RULE16

namespace {

// Walks count pixels of each row two at a time with 32-bit words, an odd last one alone.
template <class Word>
void EachPair(void* dst, int32_t count, int32_t pitch, int32_t rows, Word word) {
    auto* row = static_cast<uint16_t*>(dst);
    const auto n = static_cast<size_t>(count);
    do {
        size_t i = 0;
        for (; i + 2 <= n; i += 2) {
            uint32_t pair;
            std::memcpy(&pair, row + i, 4);
            pair = word(pair);
            std::memcpy(row + i, &pair, 4);
        }
        // The last pixel arrives zero-extended and only the low 16 bits of the result are kept.
        if (i < n) row[i] = static_cast<uint16_t>(word(row[i]));
        row = pixelop16::Step(row, pitch);
    } while (--rows > 0);
}

}  // namespace

void FillRect16(void* dst, int32_t count, int32_t pitch, uint16_t value, int32_t rows) {
    // The product repeats the value in both halves: 0x1234 becomes 0x12341234.
    const uint32_t pair = static_cast<uint32_t>(value) * 0x10001u;
    EachPair(dst, count, pitch, rows, [pair](uint32_t) { return pair; });
}

void SetFlagBitRect16(void* dst, int32_t count, int32_t pitch, int32_t rows) {
    EachPair(dst, count, pitch, rows, [](uint32_t w) { return w | 0x80008000u; });
}

void ClearFlagBitRect16(void* dst, int32_t count, int32_t pitch, int32_t rows) {
    EachPair(dst, count, pitch, rows, [](uint32_t w) { return w & 0x7FFF7FFFu; });
}

}  // namespace DxDraw
