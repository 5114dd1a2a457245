// The vector 32-bit kernel set: bytes widened into 16-bit words, weights out of 256, a shift
// right by 8 to divide. Its rounding differs from the scalar set on purpose (a whole sum is
// floored once), so each formula here is kept exactly; the blit hands an odd last column to
// the scalar set. Written with SSE2 integer registers, four pixels per step and a pair for the
// rest. Instead of unpacking bytes, a register is split into two planes of words, the even
// bytes (B, R) and the odd bytes (G, T) of each pixel, so a pixel's weight is the same in both
// words of its 32-bit lane and no shuffles are needed; every result word stays below 256, so
// the planes join again with a shift and an or. SSE registers do not share the x87 state, so
// nothing needs clearing.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "dxdraw/pixelop32_define.h"

namespace DxDraw {
namespace {

uint16_t g_weightRows[256][4];
uint16_t g_invWeightRows[256][4];
uint16_t g_levelRows[257][4];
uint16_t g_invLevelRows[257][4];
uint8_t g_alphaSum[65536];
uint8_t g_alphaCut[65536];
uint8_t g_ruleRamp[768];

void SetRow(uint16_t (&row)[4], int v) {
    row[0] = row[1] = row[2] = static_cast<uint16_t>(v);
    row[3] = 0;
}

struct VectorTablesInit {
    VectorTablesInit() {
        for (int a = 0; a < 256; ++a) {
            const int w = a == 0 ? 0 : a + 1;
            SetRow(g_weightRows[a], w);
            SetRow(g_invWeightRows[a], 256 - w);
        }
        for (int l = 0; l <= 256; ++l) {
            SetRow(g_levelRows[l], l);
            SetRow(g_invLevelRows[l], 256 - l);
        }
        for (int td = 0; td < 256; ++td)
            for (int ts = 0; ts < 256; ++ts) {
                g_alphaSum[ts + 256 * td] = static_cast<uint8_t>(std::max(0, ts + td - 255));
                g_alphaCut[ts + 256 * td] = static_cast<uint8_t>(std::min(255, 255 - ts + td));
            }
        for (int i = 0; i < 768; ++i) g_ruleRamp[i] = static_cast<uint8_t>(std::clamp(i - 256, 0, 255));
    }
} g_vectorTablesInit;

inline __m128i Zero() { return _mm_setzero_si128(); }

inline __m128i K255() { return _mm_set1_epi16(255); }
inline __m128i K256() { return _mm_set1_epi16(256); }
// The two word planes of four pixels: B and R, then G and T.
inline __m128i EvenBytes(__m128i x) { return _mm_and_si128(x, _mm_set1_epi16(0x00FF)); }
inline __m128i OddBytes(__m128i x) { return _mm_srli_epi16(x, 8); }
// Byte 3 (T) or byte 0 (B, the mask value) of each pixel in both words of its lane.
inline __m128i SpreadT(__m128i x) {
    const __m128i t = _mm_srli_epi32(x, 24);
    return _mm_or_si128(t, _mm_slli_epi32(t, 16));
}
inline __m128i SpreadB(__m128i x) {
    const __m128i b = _mm_and_si128(x, _mm_set1_epi32(0xFF));
    return _mm_or_si128(b, _mm_slli_epi32(b, 16));
}
// W(a) = a + 1 for a > 0, W(0) = 0; N(a) = 256 - W(a).
inline __m128i Weight(__m128i a) { return _mm_sub_epi16(a, _mm_cmpgt_epi16(a, Zero())); }
inline __m128i InvWeight(__m128i a) { return _mm_sub_epi16(K256(), Weight(a)); }
inline __m128i Mul(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }  // products < 65536
inline __m128i Shr8(__m128i a) { return _mm_srli_epi16(a, 8); }
// (s * ws + d * wd) >> 8, the sum saturated at 65535.
inline __m128i Mix(__m128i s, __m128i ws, __m128i d, __m128i wd) {
    return Shr8(_mm_adds_epu16(Mul(s, ws), Mul(d, wd)));
}
// A = floor((255 - Ts) * L / 256), the source's effective opacity.
inline __m128i Opacity(__m128i ts, __m128i level) { return Shr8(Mul(_mm_sub_epi16(K255(), ts), level)); }

// One plane of four pixels: S (masked) and D words, with Ts, Td and M spread per pixel.
struct Half {
    __m128i s, d, ts, td, m;
};

// U, the toned source: (S * L) >> 8, or (S * (512 - L) + 255 * (L - 256)) >> 8 above 256.
struct ToneWords {
    __m128i scale, lift;
    explicit ToneWords(int level) {
        if (level <= 256) {
            scale = _mm_set1_epi16(static_cast<int16_t>(g_levelRows[level][0]));
            lift = Zero();
        } else {
            scale = _mm_set1_epi16(static_cast<int16_t>(g_invLevelRows[level - 256][0]));
            lift = _mm_set1_epi16(static_cast<int16_t>(255 * g_levelRows[level - 256][0]));
        }
    }
    __m128i U(__m128i s) const { return Shr8(_mm_adds_epu16(Mul(s, scale), lift)); }
};

struct CopyV {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    explicit CopyV(const BlendRecord&) {}
    __m128i Plain(const Half& h) const { return h.s; }
    __m128i Weighted(const Half& h) const { return Mix(h.s, InvWeight(h.ts), h.d, Weight(h.ts)); }
};

struct ToneV {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    ToneWords tone;
    explicit ToneV(const BlendRecord& r) : tone(std::clamp<int>(r.level, 0, 512)) {}
    __m128i Plain(const Half& h) const { return tone.U(h.s); }
    __m128i Weighted(const Half& h) const { return Mix(tone.U(h.s), InvWeight(h.ts), h.d, Weight(h.ts)); }
};

// Ops whose level is 0-256, loaded once per call.
struct LevelWords {
    __m128i level, inverse;
    explicit LevelWords(const BlendRecord& r) {
        const int l = std::clamp<int>(r.level, 0, 256);
        level = _mm_set1_epi16(static_cast<int16_t>(g_levelRows[l][0]));
        inverse = _mm_set1_epi16(static_cast<int16_t>(g_invLevelRows[l][0]));
    }
};

// OpBlend up to 256; above 256 the kernel runs ToneV.
struct BlendV : LevelWords {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    using LevelWords::LevelWords;
    __m128i Plain(const Half& h) const { return Mix(h.s, level, h.d, inverse); }
    __m128i Weighted(const Half& h) const {
        const __m128i a = Opacity(h.ts, level);
        return Mix(h.s, Weight(a), h.d, InvWeight(a));
    }
};

// OpAdd, OpSub, OpXor: the source's scale is L, or W(A) under ModeSrcTransparent.
struct ScaledV : LevelWords {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    using LevelWords::LevelWords;
    __m128i ScalePlain(const Half&) const { return level; }
    __m128i ScaleWeighted(const Half& h) const { return Weight(Opacity(h.ts, level)); }
};

struct AddV : ScaledV {
    using ScaledV::ScaledV;
    static __m128i Apply(const Half& h, __m128i scale) {
        return Shr8(_mm_adds_epu16(_mm_slli_epi16(h.d, 8), Mul(h.s, scale)));
    }
    __m128i Plain(const Half& h) const { return Apply(h, ScalePlain(h)); }
    __m128i Weighted(const Half& h) const { return Apply(h, ScaleWeighted(h)); }
};

// max(0, 256 * D - S * scale) >> 8: the subtracted amount is rounded up.
struct SubV : ScaledV {
    using ScaledV::ScaledV;
    static __m128i Apply(const Half& h, __m128i scale) {
        return Shr8(_mm_subs_epu16(_mm_slli_epi16(h.d, 8), Mul(h.s, scale)));
    }
    __m128i Plain(const Half& h) const { return Apply(h, ScalePlain(h)); }
    __m128i Weighted(const Half& h) const { return Apply(h, ScaleWeighted(h)); }
};

struct XorV : ScaledV {
    using ScaledV::ScaledV;
    static __m128i Apply(const Half& h, __m128i scale) { return _mm_xor_si128(h.d, Shr8(Mul(h.s, scale))); }
    __m128i Plain(const Half& h) const { return Apply(h, ScalePlain(h)); }
    __m128i Weighted(const Half& h) const { return Apply(h, ScaleWeighted(h)); }
};

struct DestBlendV : LevelWords {
    static constexpr bool kWritesT = false;
    static constexpr bool kReadsMask = false;
    using LevelWords::LevelWords;
    static __m128i Apply(const Half& h, __m128i b) { return Mix(h.s, Weight(b), h.d, InvWeight(b)); }
    __m128i Plain(const Half& h) const { return Apply(h, Opacity(h.td, level)); }
    __m128i Weighted(const Half& h) const {
        return Apply(h, Shr8(Mul(Opacity(h.ts, level), InvWeight(h.td))));
    }
};

struct SoftRuleV {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = true;
    __m128i shift;  // L - 256, signed
    explicit SoftRuleV(const BlendRecord& r)
        : shift(_mm_set1_epi16(static_cast<int16_t>(std::clamp<int>(r.level, 0, 512) - 256))) {}
    __m128i Ramp(const Half& h) const {
        return _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(h.m, shift), Zero()), K255());
    }
    static __m128i Apply(const Half& h, __m128i b) { return Mix(h.s, Weight(b), h.d, InvWeight(b)); }
    __m128i Plain(const Half& h) const { return Apply(h, Ramp(h)); }
    __m128i Weighted(const Half& h) const {
        return Apply(h, Shr8(Mul(Ramp(h), Weight(_mm_sub_epi16(K255(), h.ts)))));
    }
};

template <class Op, bool kWeighted>
inline __m128i PlaneColour(const Op& op, const Half& h) {
    return kWeighted ? op.Weighted(h) : op.Plain(h);
}

// Groups of wholly clear or wholly opaque pixels (most of a text layer) need no arithmetic in
// the transparent copy: N(255) = 0 and W(255) = 256 give D exactly, Ts = 0 gives S. One branch.
inline bool WholeGroup(__m128i s, __m128i d, __m128i* colour) {
    const __m128i tMask = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m128i ts = _mm_and_si128(s, tMask);
    const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(ts, tMask));
    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(ts, Zero()));
    if (!((clear == 0xFFFF) | (opaque == 0xFFFF))) return false;
    *colour = clear == 0xFFFF ? d : s;
    return true;
}

// The T bytes by the rule, computed bytewise over all 16 bytes; only bytes 3, 7, 11, 15 count.
template <int Rule>
inline __m128i RuleBytes(__m128i s, __m128i d) {
    if (Rule == 0) return s;
    if (Rule == 1) return _mm_subs_epu8(s, _mm_xor_si128(d, _mm_set1_epi8(-1)));  // max(0, Ts + Td - 255)
    if (Rule == 2) return _mm_xor_si128(_mm_subs_epu8(s, d), _mm_set1_epi8(-1));  // 255 - max(0, Ts - Td)
    return d;
}

// Four pixels (or two, in the low half) of one row: s is already masked.
template <class Op, int Rule, bool kWeighted>
inline __m128i Step(const Op& op, __m128i s, __m128i d, __m128i m) {
    const __m128i tMask = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    __m128i colour;
    const bool copy = std::is_same<Op, CopyV>::value;
    if (copy && !kWeighted) {
        colour = s;
    } else if (!(copy && WholeGroup(s, d, &colour))) {
        const __m128i tsw = SpreadT(s), tdw = SpreadT(d), mw = Op::kReadsMask ? SpreadB(m) : Zero();
        const __m128i even = PlaneColour<Op, kWeighted>(op, Half{EvenBytes(s), EvenBytes(d), tsw, tdw, mw});
        const __m128i odd = PlaneColour<Op, kWeighted>(op, Half{OddBytes(s), OddBytes(d), tsw, tdw, mw});
        colour = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
    }
    const __m128i t = Op::kWritesT ? RuleBytes<Rule>(s, d) : d;
    return _mm_or_si128(_mm_andnot_si128(tMask, colour), _mm_and_si128(tMask, t));
}

struct RowsV {
    uint8_t* dst;
    const uint8_t* src;
    const uint8_t* mask;
    int32_t count, dstPitch, srcPitch, maskPitch, rows;
};

// The op and the counts are copied into locals: the vector stores may alias anything, so
// values read through a reference would be fetched again after every store.
template <class Op, int Rule, bool kWeighted>
void RunRowsV(const Op& opRef, const RowsV& r, __m128i channelMask) {
    const Op op = opRef;
    const int32_t count = r.count, rows = r.rows;
    uint8_t* dstRow = r.dst;
    const uint8_t* srcRow = r.src;
    const uint8_t* maskRow = r.mask;
    for (int32_t y = 0; y < rows; ++y) {
        int32_t x = 0;
        for (; x + 4 <= count; x += 4) {
            const __m128i s = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + 4 * x)), channelMask);
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dstRow + 4 * x));
            const __m128i m = Op::kReadsMask ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(maskRow + 4 * x)) : Zero();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dstRow + 4 * x), Step<Op, Rule, kWeighted>(op, s, d, m));
        }
        for (; x + 2 <= count; x += 2) {
            const __m128i s = _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(srcRow + 4 * x)), channelMask);
            const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dstRow + 4 * x));
            const __m128i m = Op::kReadsMask ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(maskRow + 4 * x)) : Zero();
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dstRow + 4 * x), Step<Op, Rule, kWeighted>(op, s, d, m));
        }
        dstRow += r.dstPitch;
        srcRow += r.srcPitch;
        if (Op::kReadsMask) maskRow += r.maskPitch;
    }
}

template <class Op, int Rule>
void KernelV(VELM_KERNEL32_ARGS) {
    if (count <= 0 || rows <= 0) return;
    const RowsV r{static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src),
                  static_cast<const uint8_t*>(mask), count, dstPitch, srcPitch, maskPitch, rows};
    // The channel mask is always applied; Ts is used whole.
    const __m128i channelMask = _mm_set1_epi32(static_cast<int32_t>(record->mask | 0xFF000000u));
    const Op op(*record);
    if (record->flags & ModeSrcTransparent) RunRowsV<Op, Rule, true>(op, r, channelMask);
    else RunRowsV<Op, Rule, false>(op, r, channelMask);
}

}  // namespace

const uint16_t (&WeightRows32)[256][4] = g_weightRows;
const uint16_t (&InvWeightRows32)[256][4] = g_invWeightRows;
const uint16_t (&LevelRows32)[257][4] = g_levelRows;
const uint16_t (&InvLevelRows32)[257][4] = g_invLevelRows;
const uint8_t (&AlphaSumTable32)[65536] = g_alphaSum;
const uint8_t (&AlphaCutTable32)[65536] = g_alphaCut;
const uint8_t (&RuleRampTable32)[768] = g_ruleRamp;

VELM_KERNEL32_FAMILIES(Mmx, KernelV, CopyV, ToneV, BlendV, AddV, SubV, SoftRuleV, XorV, DestBlendV)

const PixelOpFunc PixelOpTable32Mmx[kPixelOpTableSize] = VELM_KERNEL32_TABLE(Mmx);

void FillRect32Mmx(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows) {
    const __m128i v = _mm_set1_epi32(static_cast<int32_t>(value));
    auto* row = static_cast<uint8_t*>(dst);
    for (int32_t y = 0; y < rows; ++y, row += pitch) {
        int32_t x = 0;
        for (; x + 8 <= count; x += 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x + 16), v);
        }
        for (; x + 4 <= count; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x), v);
        for (; x + 2 <= count; x += 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(row + 4 * x), v);
    }
}

}  // namespace DxDraw
