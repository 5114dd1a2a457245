// Inside the two forms of the vector 32-bit kernel set only (pixelop32_sse2.cpp and
// pixelop32_avx2.cpp): the ops, the step and the row loop, written once over a register
// type V (four pixels a step with SSE2, eight with AVX2). Bytes are widened into 16-bit words,
// weights are out of 256 and a shift right by 8 divides; each formula is kept exactly, as the
// results must not depend on the form. Instead of unpacking bytes, a register is split into
// two planes of words, the even bytes (B, R) and the odd bytes (G, T) of each pixel, so a
// pixel's weight is the same in both words of its 32-bit lane and no shuffles are needed;
// every result word stays below 256, so the planes join again with a shift and an or.
// Everything here has internal linkage: each form keeps its own copy, compiled for its own
// instruction set, and nothing of the wider form can be picked up by the narrower one.
//
// V gives: Reg, kPixels, Zero, Set16, Set32, Load, Store, LoadPart and StorePart (an even
// number of pixels below kPixels), And, Or, AndNot, Xor, Srl16/Sll16/Srl32/Sll32<n>, Mul16
// (low half), AddSat16 and SubSat16 (unsigned), Sub16, Add16, Gt16, Min16, Max16 (signed),
// SubSat8 (unsigned), Eq32, AllSet (every byte of a comparison set), First32 (the first
// 32-bit lane), BroadcastFirst32 (it in every lane) and HighWordsDown (each lane's high word
// in both of its words).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dxdraw/pixelop32_define.h"

namespace DxDraw {
namespace {

inline int ClampLevel(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

template <class V>
struct VectorMath {
    using Reg = typename V::Reg;
    static Reg K255() { return V::Set16(255); }
    static Reg K256() { return V::Set16(256); }
    static Reg TMask() { return V::Set32(0xFF000000u); }
    // The two word planes: B and R, then G and T.
    static Reg EvenBytes(Reg x) { return V::And(x, V::Set16(0x00FF)); }
    static Reg OddBytes(Reg x) { return V::template Srl16<8>(x); }
    // Byte 3 (T) or byte 0 (B, the mask value) of each pixel in both words of its lane.
    static Reg SpreadT(Reg x) { return V::HighWordsDown(OddBytes(x)); }
    static Reg SpreadB(Reg x) {
        const Reg b = V::And(x, V::Set32(0xFF));
        return V::Or(b, V::template Sll32<16>(b));
    }
    // W(a) = a + 1 for a > 0, W(0) = 0; N(a) = 256 - W(a).
    static Reg Weight(Reg a) { return V::Sub16(a, V::Gt16(a, V::Zero())); }
    static Reg InvWeight(Reg a) { return V::Sub16(K256(), Weight(a)); }
    static Reg Shr8(Reg a) { return V::template Srl16<8>(a); }
    // (s * ws + d * wd) >> 8, the sum saturated at 65535.
    static Reg Mix(Reg s, Reg ws, Reg d, Reg wd) { return Shr8(V::AddSat16(V::Mul16(s, ws), V::Mul16(d, wd))); }
    // A = floor((255 - Ts) * L / 256), the source's effective opacity.
    static Reg Opacity(Reg ts, Reg level) { return Shr8(V::Mul16(V::Sub16(K255(), ts), level)); }
};

// One plane of a step's pixels: S (masked) and D words, with Ts, Td and M spread per pixel.
template <class V>
struct Half {
    typename V::Reg s, d, ts, td, m;
};

// U, the toned source: (S * L) >> 8, or (S * (512 - L) + 255 * (L - 256)) >> 8 above 256.
template <class V>
struct ToneWords {
    using Reg = typename V::Reg;
    Reg scale, lift;
    explicit ToneWords(int level)
        : scale(V::Set16(level <= 256 ? level : 512 - level)), lift(V::Set16(level <= 256 ? 0 : 255 * (level - 256))) {}
    Reg U(Reg s) const { return VectorMath<V>::Shr8(V::AddSat16(V::Mul16(s, scale), lift)); }
};

// What the step needs to know of an op besides its colour formulas.
template <class V, bool WritesT = true, bool ReadsMask = false, bool IsCopy = false>
struct OpKind {
    using M = VectorMath<V>;
    using Reg = typename V::Reg;
    static constexpr bool kWritesT = WritesT;
    static constexpr bool kReadsMask = ReadsMask;
    static constexpr bool kIsCopy = IsCopy;
};

// Groups of wholly clear or wholly opaque pixels (most of a text layer) need no arithmetic in
// the transparent copy: N(255) = 0 and W(255) = 256 give D exactly, Ts = 0 gives S. One
// comparison tells whether the group's T bytes are all alike (rare in a varied picture); only
// then is the one value looked at.
template <class V>
inline bool WholeGroup(typename V::Reg s, typename V::Reg d, typename V::Reg* colour) {
    const typename V::Reg ts = V::And(s, VectorMath<V>::TMask());
    if (!V::AllSet(V::Eq32(ts, V::BroadcastFirst32(ts)))) return false;
    const uint32_t t = V::First32(ts);
    if (t != 0 && t != 0xFF000000u) return false;
    *colour = t ? d : s;
    return true;
}

// The copy's colour needs no op record: S, a whole step of S or D, or the weighted sum.
template <class V>
struct CopyV : OpKind<V, true, false, true> {
    using typename OpKind<V, true, false, true>::M;
    using typename OpKind<V, true, false, true>::Reg;
    explicit CopyV(const BlendRecord&) {}
    // (S * N(Ts) + D * W(Ts)) >> 8 in both planes at once, as 256 S + (D - S) W(Ts): the
    // product may wrap in its 16-bit word but the sum, 0 to 65280, does not, so the word holds
    // it exactly; the odd plane's result stays in its high byte. With a weight of 0 in the T
    // word (kKeepTs) the T byte comes out as Ts, which is what rule 0 writes.
    template <bool kKeepTs>
    static Reg Joined(Reg s, Reg d) {
        const Reg w = M::Weight(M::SpreadT(s)), low = V::Set16(0x00FF);
        const Reg wOdd = kKeepTs ? V::And(w, V::Set32(0x0000FFFF)) : w;
        const Reg even = V::Add16(V::Mul16(V::Sub16(V::And(d, low), V::And(s, low)), w), V::template Sll16<8>(s));
        const Reg odd = V::Add16(V::Mul16(V::Sub16(M::OddBytes(d), M::OddBytes(s)), wOdd), V::AndNot(low, s));
        return V::Or(M::Shr8(even), V::AndNot(low, odd));
    }
    // The colour of a step into *colour; true when its T bytes are already rule 0's.
    template <bool kWeighted, bool kKeepTs>
    static bool Colour(Reg s, Reg d, Reg* colour) {
        if (!kWeighted) {
            *colour = s;
            return false;
        }
        if (WholeGroup<V>(s, d, colour)) return false;
        *colour = Joined<kKeepTs>(s, d);
        return kKeepTs;
    }
};

template <class V>
struct ToneV : OpKind<V> {
    using typename OpKind<V>::M;
    using typename OpKind<V>::Reg;
    ToneWords<V> tone;
    explicit ToneV(const BlendRecord& r) : tone(ClampLevel(r.level, 0, 512)) {}
    Reg Plain(const Half<V>& h) const { return tone.U(h.s); }
    Reg Weighted(const Half<V>& h) const { return M::Mix(tone.U(h.s), M::InvWeight(h.ts), h.d, M::Weight(h.ts)); }
};

// Ops whose level is 0-256, loaded once per call.
template <class V, bool WritesT = true>
struct LevelWords : OpKind<V, WritesT> {
    using typename OpKind<V, WritesT>::Reg;
    Reg level, inverse;
    explicit LevelWords(const BlendRecord& r)
        : level(V::Set16(ClampLevel(r.level, 0, 256))), inverse(V::Set16(256 - ClampLevel(r.level, 0, 256))) {}
};

// OpBlend up to 256; above 256 the kernel runs ToneV.
template <class V>
struct BlendV : LevelWords<V> {
    using typename LevelWords<V>::M;
    using typename LevelWords<V>::Reg;
    using LevelWords<V>::LevelWords;
    Reg Plain(const Half<V>& h) const { return M::Mix(h.s, this->level, h.d, this->inverse); }
    Reg Weighted(const Half<V>& h) const {
        const Reg a = M::Opacity(h.ts, this->level);
        return M::Mix(h.s, M::Weight(a), h.d, M::InvWeight(a));
    }
};

// OpAdd, OpSub, OpXor: the source's scale is L, or W(A) under ModeSrcTransparent; Apply is
// the op's own combination of D with the scaled source.
template <class V, class Apply>
struct ScaledV : LevelWords<V> {
    using typename LevelWords<V>::M;
    using typename LevelWords<V>::Reg;
    using LevelWords<V>::LevelWords;
    Reg Plain(const Half<V>& h) const { return Apply::Of(h, this->level); }
    Reg Weighted(const Half<V>& h) const { return Apply::Of(h, M::Weight(M::Opacity(h.ts, this->level))); }
};

template <class V>
struct AddApply {
    static typename V::Reg Of(const Half<V>& h, typename V::Reg scale) {
        return VectorMath<V>::Shr8(V::AddSat16(V::template Sll16<8>(h.d), V::Mul16(h.s, scale)));
    }
};

// max(0, 256 * D - S * scale) >> 8: the subtracted amount is rounded up.
template <class V>
struct SubApply {
    static typename V::Reg Of(const Half<V>& h, typename V::Reg scale) {
        return VectorMath<V>::Shr8(V::SubSat16(V::template Sll16<8>(h.d), V::Mul16(h.s, scale)));
    }
};

template <class V>
struct XorApply {
    static typename V::Reg Of(const Half<V>& h, typename V::Reg scale) {
        return V::Xor(h.d, VectorMath<V>::Shr8(V::Mul16(h.s, scale)));
    }
};

template <class V>
using AddV = ScaledV<V, AddApply<V>>;
template <class V>
using SubV = ScaledV<V, SubApply<V>>;
template <class V>
using XorV = ScaledV<V, XorApply<V>>;

template <class V>
struct DestBlendV : LevelWords<V, false> {
    using typename LevelWords<V, false>::M;
    using typename LevelWords<V, false>::Reg;
    using LevelWords<V, false>::LevelWords;
    static Reg Apply(const Half<V>& h, Reg b) { return M::Mix(h.s, M::Weight(b), h.d, M::InvWeight(b)); }
    Reg Plain(const Half<V>& h) const { return Apply(h, M::Opacity(h.td, this->level)); }
    Reg Weighted(const Half<V>& h) const {
        return Apply(h, M::Shr8(V::Mul16(M::Opacity(h.ts, this->level), M::InvWeight(h.td))));
    }
};

template <class V>
struct SoftRuleV : OpKind<V, true, true> {
    using typename OpKind<V, true, true>::M;
    using typename OpKind<V, true, true>::Reg;
    Reg shift;  // L - 256, signed
    explicit SoftRuleV(const BlendRecord& r) : shift(V::Set16(ClampLevel(r.level, 0, 512) - 256)) {}
    Reg Ramp(const Half<V>& h) const { return V::Min16(V::Max16(V::Add16(h.m, shift), V::Zero()), M::K255()); }
    static Reg Apply(const Half<V>& h, Reg b) { return M::Mix(h.s, M::Weight(b), h.d, M::InvWeight(b)); }
    Reg Plain(const Half<V>& h) const { return Apply(h, Ramp(h)); }
    Reg Weighted(const Half<V>& h) const {
        return Apply(h, M::Shr8(V::Mul16(Ramp(h), M::Weight(V::Sub16(M::K255(), h.ts)))));
    }
};

// The T bytes by the rule, computed bytewise over the whole register; only every fourth byte
// counts.
template <class V, int Rule>
inline typename V::Reg RuleBytes(typename V::Reg s, typename V::Reg d) {
    const typename V::Reg ones = V::Set32(0xFFFFFFFFu);
    if (Rule == 0) return s;
    if (Rule == 1) return V::SubSat8(s, V::Xor(d, ones));  // max(0, Ts + Td - 255)
    if (Rule == 2) return V::Xor(V::SubSat8(s, d), ones);  // 255 - max(0, Ts - Td)
    return d;
}

// One step of pixels of one row: s is already masked.
template <class V, class Op, int Rule, bool kWeighted>
inline typename V::Reg Step(const Op& op, typename V::Reg s, typename V::Reg d, typename V::Reg m) {
    using M = VectorMath<V>;
    typename V::Reg colour;
    if constexpr (Op::kIsCopy) {
        if (Op::template Colour<kWeighted, Rule == 0>(s, d, &colour)) return colour;
    } else {
        const typename V::Reg tsw = M::SpreadT(s), tdw = M::SpreadT(d), mw = Op::kReadsMask ? M::SpreadB(m) : V::Zero();
        const Half<V> even{M::EvenBytes(s), M::EvenBytes(d), tsw, tdw, mw};
        const Half<V> odd{M::OddBytes(s), M::OddBytes(d), tsw, tdw, mw};
        const typename V::Reg e = kWeighted ? op.Weighted(even) : op.Plain(even);
        const typename V::Reg o = kWeighted ? op.Weighted(odd) : op.Plain(odd);
        colour = V::Or(e, V::template Sll16<8>(o));
    }
    const typename V::Reg tMask = M::TMask(), t = Op::kWritesT ? RuleBytes<V, Rule>(s, d) : d;
    return V::Or(V::AndNot(tMask, colour), V::And(tMask, t));
}

struct RowsV {
    uint8_t* dst;
    const uint8_t* src;
    const uint8_t* mask;
    int32_t count, dstPitch, srcPitch, maskPitch, rows;
};

// The op and the counts are copied into locals: the vector stores may alias anything, so
// values read through a reference would be fetched again after every store. An even rest
// of a row shorter than a step goes through partial loads and stores; an odd last pixel is
// never touched (the blit gives it to the scalar set).
template <class V, class Op, int Rule, bool kWeighted>
void RunRowsV(const Op& opRef, const RowsV& r, typename V::Reg channelMask) {
    const Op op = opRef;
    const int32_t count = r.count, rows = r.rows;
    const int32_t whole = count - count % V::kPixels, rest = (count - whole) & ~1;
    uint8_t* dstRow = r.dst;
    const uint8_t* srcRow = r.src;
    const uint8_t* maskRow = r.mask;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < whole; x += V::kPixels) {
            const typename V::Reg s = V::And(V::Load(srcRow + 4 * x), channelMask), d = V::Load(dstRow + 4 * x);
            const typename V::Reg m = Op::kReadsMask ? V::Load(maskRow + 4 * x) : V::Zero();
            V::Store(dstRow + 4 * x, Step<V, Op, Rule, kWeighted>(op, s, d, m));
        }
        if (rest) {
            const typename V::Reg s = V::And(V::LoadPart(srcRow + 4 * whole, rest), channelMask);
            const typename V::Reg d = V::LoadPart(dstRow + 4 * whole, rest);
            const typename V::Reg m = Op::kReadsMask ? V::LoadPart(maskRow + 4 * whole, rest) : V::Zero();
            V::StorePart(dstRow + 4 * whole, Step<V, Op, Rule, kWeighted>(op, s, d, m), rest);
        }
        dstRow += r.dstPitch;
        srcRow += r.srcPitch;
        if (Op::kReadsMask) maskRow += r.maskPitch;
    }
}

template <class V>
struct KernelsV {
    template <class Op, int Rule>
    static void Run(VELM_KERNEL32_ARGS) {
        if (count <= 0 || rows <= 0) return;
        const RowsV r{static_cast<uint8_t*>(dst),
                      static_cast<const uint8_t*>(src),
                      static_cast<const uint8_t*>(mask),
                      count,
                      dstPitch,
                      srcPitch,
                      maskPitch,
                      rows};
        // The channel mask is always applied; Ts is used whole.
        const typename V::Reg channelMask = V::Set32(record->mask | 0xFF000000u);
        const Op op(*record);
        if (record->flags & ModeSrcTransparent) RunRowsV<V, Op, Rule, true>(op, r, channelMask);
        else RunRowsV<V, Op, Rule, false>(op, r, channelMask);
    }

    // Whole rows of one value: an unaligned first step, aligned steps (four at a time) from
    // the first aligned address, and an unaligned last step that may overlap the one before.
    static void Fill(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows) {
        constexpr int32_t kBytes = 4 * V::kPixels;
        const typename V::Reg v = V::Set32(value);
        auto* row = static_cast<uint8_t*>(dst);
        for (int32_t y = 0; y < rows; ++y, row += pitch) {
            const int32_t rest = count < V::kPixels ? count & ~1 : 0;
            if (rest) {
                V::StorePart(row, v, rest);
                continue;
            }
            if (count < V::kPixels) continue;
            uint8_t* const end = row + 4 * static_cast<ptrdiff_t>(count & ~1);
            V::Store(row, v);
            uint8_t* p = row + (kBytes - (reinterpret_cast<uintptr_t>(row) & (kBytes - 1)));
            for (; p + 4 * kBytes <= end; p += 4 * kBytes) {
                V::StoreAligned(p, v);
                V::StoreAligned(p + kBytes, v);
                V::StoreAligned(p + 2 * kBytes, v);
                V::StoreAligned(p + 3 * kBytes, v);
            }
            for (; p + kBytes <= end; p += kBytes) V::StoreAligned(p, v);
            if (p < end) V::Store(end - kBytes, v);
        }
    }
};

}  // namespace
}  // namespace DxDraw
