// The vector 16-bit kernel set: the same words as the scalar set, computed eight (then
// four) pixels at a time in 16-bit elements without table look-ups; the last one to three
// pixels of a row go through the scalar set's table method. Channels are pre-shifted so
// that every product and sum fits 16 bits: at most 992 in the weighted mix and 63488 in
// the saturating sum, which then clamps exactly at the channel limits 31 and 0.
#include <emmintrin.h>

#include "dxdraw/pixelop16.h"
#include "dxdraw/pixelop16_ops.h"

namespace DxDraw {
namespace pixelop16 {
namespace {

// The cast keeps the low 16 bits, so patterns with bit 15 set, such as 0x8000, reach every element
// unchanged.
inline __m128i Splat(int v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }

// (a AND sel) OR (b AND NOT sel), per element.
inline __m128i Select(__m128i sel, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(sel, a), _mm_andnot_si128(sel, b));
}

// The arithmetic shift copies bit 15 over the whole element, so a flagged word becomes 0xFFFF and
// any other 0, ready to use as a selector in Select.
inline __m128i Flagged(__m128i x) { return _mm_srai_epi16(x, 15); }

// floor((S * ws + D * wd) / 32) per channel, with ws + wd = 32.
inline __m128i Mix(__m128i s, __m128i d, __m128i ws, __m128i wd) {
    const __m128i c1F = Splat(0x1F), c3E0 = Splat(0x3E0), c7C00 = Splat(0x7C00);
    // Each channel's weighted sum holds its result in bits 5-9 and the fraction in bits 0-4. With
    // source 31, destination 0 and ws 20 the sum is 620, and 620 >> 5 gives 19.
    __m128i blue = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, c1F), ws), _mm_mullo_epi16(_mm_and_si128(d, c1F), wd)), 5);
    // The channel's result already lies in bits 5-9, green's own place, so masking off the
    // fraction replaces the shift down and back: 620 & 0x3E0 is 608, which is 19 << 5.
    __m128i green = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(_mm_and_si128(s, c3E0), 5), ws),
                                                _mm_mullo_epi16(_mm_srli_epi16(_mm_and_si128(d, c3E0), 5), wd)),
                                  c3E0);
    // Shifting the sum left by 5 puts the result in bits 10-14. The mask then removes the fraction
    // below it, and bit 15 stays clear for the flag to be ORed in later.
    __m128i red =
        _mm_and_si128(_mm_slli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(_mm_and_si128(s, c7C00), 10), ws),
                                                   _mm_mullo_epi16(_mm_srli_epi16(_mm_and_si128(d, c7C00), 10), wd)),
                                     5),
                      c7C00);
    return _mm_or_si128(_mm_or_si128(blue, green), red);
}

// Mix with the source weighted by ws and the destination by 32 - ws.
inline __m128i MixBy(__m128i s, __m128i d, __m128i ws) { return Mix(s, d, ws, _mm_sub_epi16(Splat(32), ws)); }

// The saturating sum: each channel moved to bits 6-10 (times 64), the source term times
// the level, the destination term times 32; Combine(pd, ps) gives r, whose bits 11-15 are
// the channel's result.
template <class Combine>
inline __m128i SaturatingSum(__m128i s, __m128i d, __m128i level, Combine combine) {
    const __m128i c1F = Splat(0x1F), c3E0 = Splat(0x3E0), c7C00 = Splat(0x7C00);
    // With a level up to 32 both products stay within 63488. For source 20, destination 20 and
    // level 16 the terms are 20480 and 40960; their sum 61440 >> 11 is 30. At level 32 the sum
    // would be 81920, which an unsigned saturating add holds at 65535, giving 31.
    auto channel = [&](__m128i ts, __m128i td) { return combine(_mm_slli_epi16(td, 5), _mm_mullo_epi16(ts, level)); };
    __m128i blue = channel(_mm_slli_epi16(_mm_and_si128(s, c1F), 6), _mm_slli_epi16(_mm_and_si128(d, c1F), 6));
    __m128i green = channel(_mm_slli_epi16(_mm_and_si128(s, c3E0), 1), _mm_slli_epi16(_mm_and_si128(d, c3E0), 1));
    __m128i red = channel(_mm_srli_epi16(_mm_and_si128(s, c7C00), 4), _mm_srli_epi16(_mm_and_si128(d, c7C00), 4));
    // Bits 11-15 of each sum go to the channel's place: blue down by 11, green by 6, red by 1.
    // Green and red need a mask to drop the fraction; for blue the shift itself discards it.
    return _mm_or_si128(_mm_or_si128(_mm_srli_epi16(blue, 11), _mm_and_si128(_mm_srli_epi16(green, 6), c3E0)),
                        _mm_and_si128(_mm_srli_epi16(red, 1), c7C00));
}

// The vector forms: each op's scalar table method plus Group, the 15 colour bits of a
// group of elements.
struct Copy16Vec : Copy16 {
    explicit Copy16Vec(const Params& p) : Copy16(p) {}
    // The flag is removed here because DrawGroup ORs in the one chosen by the rule.
    __m128i Group(__m128i s, __m128i, __m128i) const { return _mm_and_si128(s, Splat(0x7FFF)); }
};

struct Tone16Vec : Tone16 {
    __m128i level;
    explicit Tone16Vec(const Params& p) : Tone16(p), level(Splat(p.level)) {}
    __m128i Group(__m128i s, __m128i, __m128i) const {
        const __m128i zero = _mm_setzero_si128();
        // With black as the destination and weight 0, Mix reduces to floor(S * level / 32). The
        // level must not exceed 32, which PixelOpTone16Mmx ensures before choosing this op.
        return Mix(s, zero, level, zero);
    }
};

struct ToneLighten16Vec : ToneLighten16 {
    __m128i ws, wd;
    // The two weights sum to 32 for every level, and both stay non-negative for levels 32 to 64.
    // At level 48 they are 16 and 16, so a channel of 10 becomes (160 + 496) / 32 = 20, part of
    // the way to white.
    explicit ToneLighten16Vec(const Params& p) : ToneLighten16(p), ws(Splat(64 - p.level)), wd(Splat(p.level - 32)) {}
    __m128i Group(__m128i s, __m128i, __m128i) const { return Mix(s, Splat(0x7FFF), ws, wd); }
};

struct Blend16Vec : Blend16 {
    __m128i ws, wd;
    // Both weights are worked out once per call; a level from 0 to 32 keeps them non-negative, as
    // Mix needs.
    explicit Blend16Vec(const Params& p) : Blend16(p), ws(Splat(p.level)), wd(Splat(32 - p.level)) {}
    __m128i Group(__m128i s, __m128i d, __m128i) const { return Mix(s, d, ws, wd); }
};

struct Add16Vec : Add16 {
    __m128i level;
    explicit Add16Vec(const Params& p) : Add16(p), level(Splat(p.level)) {}
    __m128i Group(__m128i s, __m128i d, __m128i) const {
        return SaturatingSum(s, d, level, [](__m128i pd, __m128i ps) { return _mm_adds_epu16(pd, ps); });
    }
};

struct Sub16Vec : Sub16 {
    __m128i level;
    explicit Sub16Vec(const Params& p) : Sub16(p), level(Splat(p.level)) {}
    __m128i Group(__m128i s, __m128i d, __m128i) const {
        // Unsigned saturation stops a channel at 0 instead of wrapping. The floor is taken after
        // the subtraction: destination 10, source 5 and level 16 give (20480 - 5120) >> 11 = 7.
        return SaturatingSum(s, d, level, [](__m128i pd, __m128i ps) { return _mm_subs_epu16(pd, ps); });
    }
};

// The mask's blue channel with the 64-bit invert value in each half of the register.
inline __m128i InvertValue(const Params& p) {
    // invert1 lands in the low half, so it covers pixels 0-1 and invert2 covers pixels 2-3,
    // repeating every four pixels. Vector groups start at multiples of four from the row start,
    // which keeps this pattern in phase. Widening comes before the shift, since a 32-bit value
    // can't be shifted by 32.
    const auto v = static_cast<int64_t>(static_cast<uint64_t>(p.invert2) << 32 | p.invert1);
    return _mm_set1_epi64x(v);
}

// Inverts first and masks second, so whatever the invert value holds above bit 4 has no effect and
// the result is 0 to 31.
inline __m128i MaskValues(__m128i m, __m128i invert) { return _mm_and_si128(_mm_xor_si128(m, invert), Splat(0x1F)); }

struct SoftRule16Vec : SoftRule16 {
    __m128i level, invert;
    explicit SoftRule16Vec(const Params& p) : SoftRule16(p), level(Splat(p.level)), invert(InvertValue(p)) {}
    __m128i Group(__m128i s, __m128i d, __m128i m) const {
        const __m128i c32 = Splat(32);
        __m128i v = MaskValues(m, invert);
        // The comparison yields -1 where v is above 0, so subtracting it adds 1. Zero stays 0 and
        // 31 reaches the full weight of 32.
        v = _mm_sub_epi16(v, _mm_cmpgt_epi16(v, _mm_setzero_si128()));  // 1-31 become 2-32
        // The weight is v + level - 32 held to 0-32; the unsigned saturating subtraction supplies
        // the lower limit. Level 32 uses v as it is, level 40 turns 2 into 10, and level 16 turns
        // 10 into 0.
        __m128i a = _mm_min_epi16(_mm_subs_epu16(_mm_add_epi16(v, level), c32), c32);
        return MixBy(s, d, a);
    }
};

struct HardRule16Vec : HardRule16 {
    __m128i level, invert;
    explicit HardRule16Vec(const Params& p) : HardRule16(p), level(Splat(p.level)), invert(InvertValue(p)) {}
    __m128i Group(__m128i s, __m128i d, __m128i m) const {
        // The weight is all or nothing: 32 takes the source where the mask value is below the
        // level, and 0 keeps the destination colour, also when the two are equal. Level 0 thus
        // takes no source pixel and level 32 takes all of them.
        __m128i ws = _mm_and_si128(_mm_cmpgt_epi16(level, MaskValues(m, invert)), Splat(32));
        return MixBy(s, d, ws);
    }
};

struct FlagAdd16Vec : FlagAdd16 {
    __m128i level;
    explicit FlagAdd16Vec(const Params& p) : FlagAdd16(p), level(Splat(p.level)) {}
    __m128i Group(__m128i s, __m128i d, __m128i) const {
        const __m128i flagged = Flagged(s);
        // Clearing the destination term where the source is unflagged leaves just the scaled
        // source there, so those pixels replace the destination colour while flagged ones add to
        // it.
        return SaturatingSum(
            s, d, level, [flagged](__m128i pd, __m128i ps) { return _mm_adds_epu16(_mm_and_si128(pd, flagged), ps); });
    }
};

struct FlagSub16Vec : FlagSub16 {
    __m128i level;
    explicit FlagSub16Vec(const Params& p) : FlagSub16(p), level(Splat(p.level)) {}
    __m128i Group(__m128i s, __m128i d, __m128i) const {
        const __m128i flagged = Flagged(s);
        // Flagged source pixels are subtracted from the destination; unflagged ones replace it
        // with the scaled source, hence the choice between the difference and ps alone.
        return SaturatingSum(s, d, level,
                             [flagged](__m128i pd, __m128i ps) { return Select(flagged, _mm_subs_epu16(pd, ps), ps); });
    }
};

struct FlagBlend16Vec : FlagBlend16 {
    __m128i level, key;
    explicit FlagBlend16Vec(const Params& p) : FlagBlend16(p), level(Splat(p.level)), key(Splat(p.key)) {}
    __m128i Group(__m128i s, __m128i d, __m128i) const {
        // The key is compared with the 15 colour bits, so a key with bit 15 set matches no pixel.
        __m128i mixed = _mm_or_si128(Flagged(s), _mm_cmpeq_epi16(_mm_and_si128(s, Splat(0x7FFF)), key));
        // Weight 32 makes Mix return the source colour exactly, so pixels that are neither flagged
        // nor key-coloured are plain copies.
        return MixBy(s, d, Select(mixed, level, Splat(32)));
    }
};

struct Xor16Vec : Xor16 {
    explicit Xor16Vec(const Params& p) : Xor16(p) {}
    __m128i Group(__m128i s, __m128i d, __m128i) const { return _mm_and_si128(_mm_xor_si128(s, d), Splat(0x7FFF)); }
};

struct DestBlend16Vec : DestBlend16 {
    __m128i level;
    explicit DestBlend16Vec(const Params& p) : DestBlend16(p), level(Splat(p.level)) {}
    // The destination's flag decides here: where it is set the source colour replaces the pixel,
    // elsewhere the level sets the mix. The flag read is the one held before this group is stored.
    __m128i Group(__m128i s, __m128i d, __m128i) const { return MixBy(s, d, Select(Flagged(d), Splat(32), level)); }
};

struct DestKeyBlend16Vec : DestKeyBlend16 {
    __m128i level, destKeys;
    explicit DestKeyBlend16Vec(const Params& p)
        : DestKeyBlend16(p), level(Splat(p.level)), destKeys(Splat(p.destKey)) {}
    __m128i Group(__m128i s, __m128i d, __m128i) const {
        // The destination's flag is left out of the comparison. Matching pixels are mixed by the
        // level; the others take the source colour whole.
        __m128i keyed = _mm_cmpeq_epi16(_mm_and_si128(d, Splat(0x7FFF)), destKeys);
        return MixBy(s, d, Select(keyed, level, Splat(32)));
    }
};

struct AndMask16Vec : AndMask16 {
    __m128i maskv;
    // The base class is constructed before maskv, so mask already has its value here and both the
    // vector and the scalar path use the same one.
    explicit AndMask16Vec(const Params& p) : AndMask16(p), maskv(Splat(mask)) {}
    __m128i Group(__m128i s, __m128i, __m128i) const { return _mm_and_si128(s, maskv); }
};

// The flag bit written under each rule: 0 takes the source's, 1 clears it, 2 sets it, and 3 writes
// the inverse of the destination's.
template <int Rule>
inline __m128i FlagOfGroup(__m128i s, __m128i d) {
    const __m128i flag = Splat(0x8000);
    if constexpr (Rule == 0) return _mm_and_si128(s, flag);
    if constexpr (Rule == 1) return _mm_setzero_si128();
    if constexpr (Rule == 2) return flag;
    if constexpr (Rule == 3) return _mm_andnot_si128(d, flag);
}

// All ones in the elements whose source pixel the loop leaves alone.
template <int S>
inline __m128i SkipOfGroup(__m128i s, __m128i key) {
    const __m128i colour = _mm_and_si128(s, Splat(0x7FFF));
    if constexpr (S == kSkipFlag) return Flagged(s);
    if constexpr (S == kSkipKey) return _mm_cmpeq_epi16(colour, key);
    if constexpr (S == kSkipFlagOrKey) return _mm_or_si128(Flagged(s), _mm_cmpeq_epi16(colour, key));
    // Unlike the colour key cases, this one compares the whole word, so the flag bit must match
    // too.
    if constexpr (S == kSkipWordKey) return _mm_cmpeq_epi16(s, key);
    return _mm_setzero_si128();
}

struct Wide {  // eight pixels, one 16-byte access per operand
    static constexpr int kPixels = 8;
    static __m128i Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
};

// The load zeroes the upper four elements and the store writes only the lower 8 bytes, so a group
// never touches memory past its four pixels.
struct Narrow {  // four pixels, one 8-byte access per operand
    static constexpr int kPixels = 4;
    static __m128i Load(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
};

// A skipped element is written back with the value it held.
template <class Access, int Rule, int S, class Op>
inline void DrawGroup(const Op& op, __m128i key, uint16_t* d, const uint16_t* s, const uint16_t* m) {
    // Source, destination and mask are all loaded before the single store, so drawing a surface
    // onto itself at the same address works. With a shifted overlap, the pixels of one group don't
    // see each other's results.
    const __m128i sv = Access::Load(s), dv = Access::Load(d);
    // An op that reads no mask is given a null m, so the load must stay behind this test.
    const __m128i mv = Op::kReadsMask ? Access::Load(m) : _mm_setzero_si128();
    __m128i out = _mm_or_si128(op.Group(sv, dv, mv), FlagOfGroup<Rule>(sv, dv));
    if constexpr (S != kSkipNone) {
        const __m128i skip = SkipOfGroup<S>(sv, key);
        out = Select(skip, dv, out);
    }
    Access::Store(d, out);
}

struct VectorLoop {
    template <int Rule, int S, class Op>
    static void Run(const Params& p, uint16_t* dst, const uint16_t* src, const uint16_t* mask, int32_t count,
                    int32_t dstPitch, int32_t srcPitch, int32_t maskPitch, int32_t rows) {
        const Op op(p);
        const __m128i key = Splat(p.key);
        // The row count is tested after the row is drawn, so rows must be at least 1. A count of 0
        // or less draws nothing.
        do {
            const uint16_t* m = nullptr;
            int32_t i = 0;
            // A count of 15 is split into 8, then 4, then 3 single pixels. Fewer than eight pixels
            // remain after this loop, so the four-pixel step needs to run at most once.
            for (; i + Wide::kPixels <= count; i += Wide::kPixels) {
                if constexpr (Op::kReadsMask) m = mask + i;
                DrawGroup<Wide, Rule, S>(op, key, dst + i, src + i, m);
            }
            if (i + Narrow::kPixels <= count) {
                if constexpr (Op::kReadsMask) m = mask + i;
                DrawGroup<Narrow, Rule, S>(op, key, dst + i, src + i, m);
                i += Narrow::kPixels;
            }
            for (; i < count; ++i) {
                if constexpr (Op::kReadsMask) m = mask + i;
                // The tail uses the scalar method that the op inherits, with the unsplatted key,
                // so both paths must give the same words or the right edge of a row would differ.
                DrawPixel<Rule, S>(op, p.key, dst + i, src + i, m);
            }
            // The row pointers were only indexed, not advanced, so the pitch is applied from one
            // row start to the next.
            dst = Step(dst, dstPitch);
            src = Step(src, srcPitch);
            // The mask pointer moves only for ops that read it; for the others it may be null.
            if constexpr (Op::kReadsMask) mask = Step(mask, maskPitch);
        } while (--rows > 0);
    }
};

template <int Rule, class Op>
void Kernel(VELM_KERNEL16_ARGS) {
    // From here on the pointers are typed as 16-bit words, so count and the loop index are in
    // pixels.
    RunForMode<VectorLoop, Rule, Op>(ReadParamsFor<Op>(record), static_cast<uint16_t*>(dst),
                                     static_cast<const uint16_t*>(src), static_cast<const uint16_t*>(mask), count,
                                     dstPitch, srcPitch, maskPitch, rows);
}

}  // namespace
}  // namespace pixelop16

// Tone16Vec is absent from this list because its entry point has to test the level first;
// PixelOpTone16Mmx below is written out for that reason and calls the lightening kernel defined
// here.
VELM_KERNEL16_FAMILY(PixelOpCopy16Mmx, Copy16Vec)
VELM_KERNEL16_FAMILY(PixelOpToneLighten16Mmx, ToneLighten16Vec)
VELM_KERNEL16_FAMILY(PixelOpBlend16Mmx, Blend16Vec)
VELM_KERNEL16_FAMILY(PixelOpAdd16Mmx, Add16Vec)
VELM_KERNEL16_FAMILY(PixelOpSub16Mmx, Sub16Vec)
VELM_KERNEL16_FAMILY(PixelOpSoftRule16Mmx, SoftRule16Vec)
VELM_KERNEL16_FAMILY(PixelOpHardRule16Mmx, HardRule16Vec)
VELM_KERNEL16_FAMILY(PixelOpFlagAdd16Mmx, FlagAdd16Vec)
VELM_KERNEL16_FAMILY(PixelOpFlagSub16Mmx, FlagSub16Vec)
VELM_KERNEL16_FAMILY(PixelOpFlagBlend16Mmx, FlagBlend16Vec)
VELM_KERNEL16_FAMILY(PixelOpXor16Mmx, Xor16Vec)
VELM_KERNEL16_FAMILY(PixelOpDestBlend16Mmx, DestBlend16Vec)
VELM_KERNEL16_FAMILY(PixelOpDestKeyBlend16Mmx, DestKeyBlend16Vec)
VELM_KERNEL16_FAMILY(PixelOpAndMask16Mmx, AndMask16Vec)
#undef VELM_KERNEL16_FAMILY

// Darkening in place; above the neutral level the whole call goes to the lightening kernel.
template <int Rule>
void PixelOpTone16Mmx(VELM_KERNEL16_ARGS) {
    // Level 32 stays with the darkening op, where S * 32 / 32 returns the source unchanged. Above
    // it, that op's products could pass the channel limit, while the lightening weights are valid
    // from 32 upwards.
    if (record->level > 32) {
        PixelOpToneLighten16Mmx<Rule>(dst, src, mask, count, record, dstPitch, srcPitch, maskPitch, rows);
        return;
    }
    pixelop16::Kernel<Rule, pixelop16::Tone16Vec>(dst, src, mask, count, record, dstPitch, srcPitch, maskPitch, rows);
}
// The template body exists only in this file, so these instantiations give other files the four
// rule versions to link to.
template void PixelOpTone16Mmx<0>(VELM_KERNEL16_ARGS);
template void PixelOpTone16Mmx<1>(VELM_KERNEL16_ARGS);
template void PixelOpTone16Mmx<2>(VELM_KERNEL16_ARGS);
template void PixelOpTone16Mmx<3>(VELM_KERNEL16_ARGS);

// One rule's block of 16 slots: 14 kernels in op order, then two null entries that must not be
// called. The lightening kernel has no slot, being reached through the tone kernel.
#define VELM_RULE16(R)                                                                                       \
    PixelOpCopy16Mmx<R>, PixelOpTone16Mmx<R>, PixelOpBlend16Mmx<R>, PixelOpAdd16Mmx<R>, PixelOpSub16Mmx<R>,  \
        PixelOpSoftRule16Mmx<R>, PixelOpHardRule16Mmx<R>, PixelOpFlagAdd16Mmx<R>, PixelOpFlagSub16Mmx<R>,    \
        PixelOpFlagBlend16Mmx<R>, PixelOpXor16Mmx<R>, PixelOpDestBlend16Mmx<R>, PixelOpDestKeyBlend16Mmx<R>, \
        PixelOpAndMask16Mmx<R>, nullptr, nullptr

// The index is 16 * rule + op, so the add kernel, op 3, under rule 2 is entry 35. Changing the
// order within a block would send callers to the wrong kernel.
const PixelOpFunc PixelOpTable16Mmx[kPixelOpTableSize] = {VELM_RULE16(0), VELM_RULE16(1), VELM_RULE16(2),
                                                          VELM_RULE16(3)};
#undef VELM_RULE16

namespace {

// Walks each row eight, then four pixels at a time, the rest one by one.
template <class Word>
void EachGroup(void* dst, int32_t count, int32_t pitch, int32_t rows, Word word) {
    using pixelop16::Narrow;
    using pixelop16::Wide;
    auto* row = static_cast<uint16_t*>(dst);
    // As in VectorLoop, the first row is handled before rows is tested, so callers must pass at
    // least 1.
    do {
        int32_t i = 0;
        // Each group is loaded even when word ignores its argument, as the fill does, so one walk
        // serves fills and bit changes alike.
        for (; i + Wide::kPixels <= count; i += Wide::kPixels) Wide::Store(row + i, word(Wide::Load(row + i)));
        if (i + Narrow::kPixels <= count) {
            Narrow::Store(row + i, word(Narrow::Load(row + i)));
            i += Narrow::kPixels;
        }
        // A single pixel travels in the lowest element of a register, so the same word function
        // serves the tail. The cast keeps one element of the 32 bits taken out: a fill with 0x1234
        // yields 0x12341234 there and stores 0x1234.
        for (; i < count; ++i) row[i] = static_cast<uint16_t>(_mm_cvtsi128_si32(word(_mm_cvtsi32_si128(row[i]))));
        row = pixelop16::Step(row, pitch);
    } while (--rows > 0);
}

}  // namespace

void FillRect16Mmx(void* dst, int32_t count, int32_t pitch, uint16_t value, int32_t rows) {
    const __m128i v = pixelop16::Splat(value);
    EachGroup(dst, count, pitch, rows, [v](__m128i) { return v; });
}

void SetFlagBitRect16Mmx(void* dst, int32_t count, int32_t pitch, int32_t rows) {
    // Only bit 15 is ORed in, so the colour bits of every pixel survive.
    const __m128i flag = pixelop16::Splat(0x8000);
    EachGroup(dst, count, pitch, rows, [flag](__m128i x) { return _mm_or_si128(x, flag); });
}

void ClearFlagBitRect16Mmx(void* dst, int32_t count, int32_t pitch, int32_t rows) {
    const __m128i colour = pixelop16::Splat(0x7FFF);
    EachGroup(dst, count, pitch, rows, [colour](__m128i x) { return _mm_and_si128(x, colour); });
}

}  // namespace DxDraw
