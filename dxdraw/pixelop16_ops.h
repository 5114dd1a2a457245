// Inside the 16-bit kernel sets: the per-pixel table method of every op, the skip tests of
// the modes and the bit-15 stage of the rules, shared by the scalar set and by the single
// pixels at the end of the vector set's rows. Not for use outside the two kernel files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dxdraw/pixelop16.h"

namespace DxDraw::pixelop16 {

// What a kernel takes from its record, read once per call.
struct Params {
    uint32_t mode;
    uint16_t key;      // low 15 bits of the colour key
    uint16_t destKey;  // low 15 bits of the destination key
    int32_t level;     // sign-extended
    uint16_t andMask;  // low 16 bits of the mask field
    uint32_t invert1;
    uint32_t invert2;
};

inline Params ReadParams(const BlendRecord* r) {
    return Params{r->flags & kModeByteMask,
                  static_cast<uint16_t>(r->colorKey & 0x7FFF),
                  static_cast<uint16_t>(r->destKey & 0x7FFF),
                  r->level,
                  static_cast<uint16_t>(r->mask),
                  r->invert1,
                  r->invert2};
}

inline const uint8_t* MixSlice(int32_t l) { return &MixTable16[l][0][0]; }
inline const uint8_t* AddToneSlice(int32_t l) { return &AddToneTable16[l][0][0]; }
inline const uint8_t* SubSlice(int32_t l) { return &SubTable16[l][0][0]; }

// Each 10-bit field of a spread word holds S * 32 + D of one channel.
inline uint32_t Spread(uint16_t s, uint16_t d) { return SpreadTable16[s & 0x7FFF] << 5 | SpreadTable16[d & 0x7FFF]; }
inline uint32_t SpreadSource(uint16_t s) { return SpreadTable16[s & 0x7FFF] << 5; }

inline uint16_t Lookup(const uint8_t* slice, uint32_t spread) {
    return static_cast<uint16_t>(slice[(spread >> 20) & 0x3FF] << 10 | slice[(spread >> 10) & 0x3FF] << 5 |
                                 slice[spread & 0x3FF]);
}

// The mask's blue channel after the inversion of OpSoftRule and OpHardRule.
inline int32_t MaskValue(uint16_t m, uint32_t invert) { return static_cast<int32_t>((m ^ invert) & 0x1F); }

// Bit 15 of a written word by the transparency rule.
template <int Rule>
inline uint16_t FlagOf(uint16_t s, uint16_t d) {
    if constexpr (Rule == 0) return s & 0x8000;
    if constexpr (Rule == 1) return 0;
    if constexpr (Rule == 2) return 0x8000;
    if constexpr (Rule == 3) return ~d & 0x8000;
}

// Which source pixels a row loop leaves alone.
enum Skip { kSkipNone, kSkipFlag, kSkipKey, kSkipFlagOrKey, kSkipWordKey };

template <int S>
inline bool Skipped(uint16_t s, uint16_t key) {
    if constexpr (S == kSkipNone) return false;
    if constexpr (S == kSkipFlag) return (s & 0x8000) != 0;
    if constexpr (S == kSkipKey) return (s & 0x7FFF) == key;
    if constexpr (S == kSkipFlagOrKey) return (s & 0x8000) != 0 || (s & 0x7FFF) == key;
    // OpFlagBlend: an unflagged pixel of the key colour.
    if constexpr (S == kSkipWordKey) return s == key;
}

// How an op's mode byte chooses its row loop: the four mode loops; the key test only
// (the flag picks the formula of OpFlagAdd and OpFlagSub); or the op's own test.
enum Dispatch { kDispatchModes, kDispatchKeyOnly, kDispatchOwnKey };

// Calls Loop::Run<Rule, Skip, Op> with the skip test that the mode selects.
template <class Loop, int Rule, class Op, class... Args>
inline void RunForMode(const Params& p, Args... args) {
    if constexpr (Op::kDispatch == kDispatchOwnKey) {
        Loop::template Run<Rule, kSkipWordKey, Op>(p, args...);
    } else if constexpr (Op::kDispatch == kDispatchKeyOnly) {
        if (p.mode == ModeColorKey) Loop::template Run<Rule, kSkipKey, Op>(p, args...);
        else Loop::template Run<Rule, kSkipNone, Op>(p, args...);
    } else if (p.mode == (ModeSrcTransparent | ModeColorKey)) {
        Loop::template Run<Rule, kSkipFlagOrKey, Op>(p, args...);
    } else if (p.mode == ModeColorKey) {
        Loop::template Run<Rule, kSkipKey, Op>(p, args...);
    } else if (p.mode == ModeSrcTransparent) {
        Loop::template Run<Rule, kSkipFlag, Op>(p, args...);
    } else {
        Loop::template Run<Rule, kSkipNone, Op>(p, args...);
    }
}

// The ops' colour results (15 bits) by the table method. Each is built once per call.
struct Copy16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = false;
    explicit Copy16(const Params&) {}
    uint16_t Pixel(uint16_t s, uint16_t, uint16_t) const { return s & 0x7FFF; }
};

// OpTone through the add/tone table with the destination's channels taken as 0.
struct Tone16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = false;
    const uint8_t* slice;
    explicit Tone16(const Params& p) : slice(AddToneSlice(p.level)) {}
    uint16_t Pixel(uint16_t s, uint16_t, uint16_t) const { return Lookup(slice, SpreadSource(s)); }
};

// OpTone above 32 as a mix with white: the same bytes as the tone table.
struct ToneLighten16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = false;
    const uint8_t* slice;
    explicit ToneLighten16(const Params& p) : slice(MixSlice(64 - p.level)) {}
    uint16_t Pixel(uint16_t s, uint16_t, uint16_t) const { return Lookup(slice, Spread(s, 0x7FFF)); }
};

// Blend, add and subtract: one look-up of the spread pair in the level's slice of a table.
template <const uint8_t* (*SliceOf)(int32_t)>
struct TableOp16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = false;
    const uint8_t* slice;
    explicit TableOp16(const Params& p) : slice(SliceOf(p.level)) {}
    uint16_t Pixel(uint16_t s, uint16_t d, uint16_t) const { return Lookup(slice, Spread(s, d)); }
};
using Blend16 = TableOp16<MixSlice>;
using Add16 = TableOp16<AddToneSlice>;
using Sub16 = TableOp16<SubSlice>;

// The source's weight is the raised mask value + level - 32, kept within 0-32.
struct SoftRule16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = true;
    int32_t level;
    uint32_t invert;
    explicit SoftRule16(const Params& p) : level(p.level), invert(p.invert1) {}
    uint16_t Pixel(uint16_t s, uint16_t d, uint16_t m) const {
        int32_t v = MaskValue(m, invert);
        v += v != 0;
        int32_t w = v + level - 32;
        w = w < 0 ? 0 : w > 32 ? 32 : w;
        return Lookup(MixSlice(w), Spread(s, d));
    }
};

struct HardRule16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = true;
    int32_t level;
    uint32_t invert;
    explicit HardRule16(const Params& p) : level(p.level), invert(p.invert1) {}
    uint16_t Pixel(uint16_t s, uint16_t d, uint16_t m) const {
        return Lookup(MixSlice(MaskValue(m, invert) < level ? 32 : 0), Spread(s, d));
    }
};

struct FlagAdd16 {
    static constexpr Dispatch kDispatch = kDispatchKeyOnly;
    static constexpr bool kReadsMask = false;
    const uint8_t* slice;
    explicit FlagAdd16(const Params& p) : slice(AddToneSlice(p.level)) {}
    uint16_t Pixel(uint16_t s, uint16_t d, uint16_t) const {
        return Lookup(slice, (s & 0x8000) ? Spread(s, d) : SpreadSource(s));
    }
};

struct FlagSub16 {
    static constexpr Dispatch kDispatch = kDispatchKeyOnly;
    static constexpr bool kReadsMask = false;
    const uint8_t* sub;
    const uint8_t* tone;
    explicit FlagSub16(const Params& p) : sub(SubSlice(p.level)), tone(AddToneSlice(p.level)) {}
    uint16_t Pixel(uint16_t s, uint16_t d, uint16_t) const {
        return (s & 0x8000) ? Lookup(sub, Spread(s, d)) : Lookup(tone, SpreadSource(s));
    }
};

// Unflagged pixels of the key colour are skipped by the loop; other unflagged ones copied.
struct FlagBlend16 {
    static constexpr Dispatch kDispatch = kDispatchOwnKey;
    static constexpr bool kReadsMask = false;
    const uint8_t* slice;
    explicit FlagBlend16(const Params& p) : slice(MixSlice(p.level)) {}
    uint16_t Pixel(uint16_t s, uint16_t d, uint16_t) const {
        return (s & 0x8000) ? Lookup(slice, Spread(s, d)) : s & 0x7FFF;
    }
};

struct Xor16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = false;
    explicit Xor16(const Params&) {}
    uint16_t Pixel(uint16_t s, uint16_t d, uint16_t) const { return (s ^ d) & 0x7FFF; }
};

struct DestBlend16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = false;
    const uint8_t* slice;
    explicit DestBlend16(const Params& p) : slice(MixSlice(p.level)) {}
    uint16_t Pixel(uint16_t s, uint16_t d, uint16_t) const {
        return (d & 0x8000) ? s & 0x7FFF : Lookup(slice, Spread(s, d));
    }
};

struct DestKeyBlend16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = false;
    const uint8_t* slice;
    uint16_t destKey;
    explicit DestKeyBlend16(const Params& p) : slice(MixSlice(p.level)), destKey(p.destKey) {}
    uint16_t Pixel(uint16_t s, uint16_t d, uint16_t) const {
        return (d & 0x7FFF) == destKey ? Lookup(slice, Spread(s, d)) : s & 0x7FFF;
    }
};

struct AndMask16 {
    static constexpr Dispatch kDispatch = kDispatchModes;
    static constexpr bool kReadsMask = false;
    uint16_t mask;
    explicit AndMask16(const Params& p) : mask(p.andMask & 0x7FFF) {}
    uint16_t Pixel(uint16_t s, uint16_t, uint16_t) const { return s & mask; }
};

// The record as an op reads it. A level beyond the op's range (64 for the tone and the
// soft rule, 32 for the others) counts as the nearest end of it, so that no slice outside
// the tables is ever indexed; OpHardRule's comparison gives the same result either way.
template <class Op>
inline Params ReadParamsFor(const BlendRecord* r) {
    constexpr int32_t top =
        std::is_base_of_v<Tone16, Op> || std::is_base_of_v<ToneLighten16, Op> || std::is_base_of_v<SoftRule16, Op> ? 64
                                                                                                                   : 32;
    Params p = ReadParams(r);
    p.level = std::clamp(p.level, 0, top);
    return p;
}

// One pixel by the table method, with the skip test and the rule's flag.
template <int Rule, int S, class Op>
inline void DrawPixel(const Op& op, uint16_t key, uint16_t* d, const uint16_t* s, const uint16_t* m) {
    uint16_t sv = *s;
    if (Skipped<S>(sv, key)) return;
    uint16_t dv = *d;
    uint16_t mv = Op::kReadsMask ? *m : 0;
    *d = op.Pixel(sv, dv, mv) | FlagOf<Rule>(sv, dv);
}

template <class T>
inline T* Step(T* p, int32_t pitch) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + pitch);
}

}  // namespace DxDraw::pixelop16

// Defines the kernel family `name` (in namespace DxDraw) over the including file's
// pixelop16::Kernel<Rule, Op> and instantiates it for the four rules.
#define VELM_KERNEL16_FAMILY(name, Op)                                                                              \
    template <int Rule>                                                                                             \
    void name(VELM_KERNEL16_ARGS) {                                                                                 \
        pixelop16::Kernel<Rule, pixelop16::Op>(dst, src, mask, count, record, dstPitch, srcPitch, maskPitch, rows); \
    }                                                                                                               \
    template void name<0>(VELM_KERNEL16_ARGS);                                                                      \
    template void name<1>(VELM_KERNEL16_ARGS);                                                                      \
    template void name<2>(VELM_KERNEL16_ARGS);                                                                      \
    template void name<3>(VELM_KERNEL16_ARGS);
