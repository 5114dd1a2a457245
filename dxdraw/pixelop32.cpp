// The scalar 32-bit kernel set: every product is one byte of MulDiv255Table32 or
// MulDiv256Table32, floors taken in the order the formulas are written, so a sum of two
// products is not the floor of the sum. Also the two product tables and the rectangle helpers.
#include "dxdraw/pixelop32.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "dxdraw/pixelop32_define.h"

namespace DxDraw {
namespace {

uint8_t g_mulDiv255[65536];
uint8_t g_mulDiv256[257 * 256];

struct ProductTablesInit {
    ProductTablesInit() {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) g_mulDiv255[x + 256 * y] = static_cast<uint8_t>(x * y / 255);
        for (int l = 0; l <= 256; ++l)
            for (int x = 0; x < 256; ++x) g_mulDiv256[x + 256 * l] = static_cast<uint8_t>(x * l / 256);
    }
} g_productTablesInit;

inline uint8_t Mul255(int x, int y) { return g_mulDiv255[x + 256 * y]; }
inline const uint8_t* Row256(int l) { return g_mulDiv256 + 256 * l; }

inline int ClampLevel(int level, int high) { return std::clamp(level, 0, high); }

// The written T byte under each rule (rule 3 writes none).
template <int Rule>
inline uint8_t RuleT(int ts, int td) {
    if (Rule == 0) return static_cast<uint8_t>(ts);
    if (Rule == 1) return static_cast<uint8_t>(std::max(0, ts + td - 255));
    return static_cast<uint8_t>(255 - std::max(0, ts - td));
}

// Each op: Plain (ModeSrcTransparent clear) and Weighted (set) give one colour byte from
// S (masked), D, Ts, Td and M. The constructor fixes everything that depends on the level.

// U, the toned source: darkened below 256, lightened towards white above.
struct ToneRows {
    const uint8_t* scale;  // row L, or row 512 - L when lightening
    uint8_t lift = 0;      // floor(255 * (L - 256) / 256)
    explicit ToneRows(int level) {
        if (level <= 256) {
            scale = Row256(level);
        } else {
            scale = Row256(512 - level);
            lift = Row256(level - 256)[255];
        }
    }
    int U(int s) const { return scale[s] + lift; }
};

struct CopyOp {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    explicit CopyOp(const BlendRecord&) {}
    int Plain(int s, int, int, int) const { return s; }
    int Weighted(int s, int d, int ts, int, int) const { return Mul255(s, 255 - ts) + Mul255(d, ts); }
};

struct ToneOp {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    ToneRows tone;
    explicit ToneOp(const BlendRecord& r) : tone(ClampLevel(r.level, 512)) {}
    int Plain(int s, int, int, int) const { return tone.U(s); }
    int Weighted(int s, int d, int ts, int, int) const { return Mul255(tone.U(s), 255 - ts) + Mul255(d, ts); }
};

// OpBlend up to 256; above 256 the kernel runs ToneOp instead.
struct BlendMixOp {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    const uint8_t* level;
    const uint8_t* inverse;
    explicit BlendMixOp(const BlendRecord& r) {
        int l = ClampLevel(r.level, 256);
        level = Row256(l);
        inverse = Row256(256 - l);
    }
    int Plain(int s, int d, int, int) const { return level[s] + inverse[d]; }
    int Weighted(int s, int d, int ts, int, int) const {
        int a = level[255 - ts];
        return Mul255(s, a) + Mul255(d, 255 - a);
    }
};

// OpAdd, OpSub and OpXor: the source scaled by L, then by its opacity when weighted.
struct ScaledSource {
    const uint8_t* level;
    explicit ScaledSource(const BlendRecord& r) : level(Row256(ClampLevel(r.level, 256))) {}
    int Plain(int s) const { return level[s]; }
    int Weighted(int s, int ts) const { return Mul255(level[s], 255 - ts); }
};

struct AddOp : ScaledSource {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    using ScaledSource::ScaledSource;
    int Plain(int s, int d, int, int) const { return std::min(255, d + ScaledSource::Plain(s)); }
    int Weighted(int s, int d, int ts, int, int) const { return std::min(255, d + ScaledSource::Weighted(s, ts)); }
};

struct SubOp : ScaledSource {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    using ScaledSource::ScaledSource;
    int Plain(int s, int d, int, int) const { return std::max(0, d - ScaledSource::Plain(s)); }
    int Weighted(int s, int d, int ts, int, int) const { return std::max(0, d - ScaledSource::Weighted(s, ts)); }
};

struct XorOp : ScaledSource {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = false;
    using ScaledSource::ScaledSource;
    int Plain(int s, int d, int, int) const { return d ^ ScaledSource::Plain(s); }
    int Weighted(int s, int d, int ts, int, int) const { return d ^ ScaledSource::Weighted(s, ts); }
};

struct DestBlendOp {
    static constexpr bool kWritesT = false;
    static constexpr bool kReadsMask = false;
    const uint8_t* level;
    explicit DestBlendOp(const BlendRecord& r) : level(Row256(ClampLevel(r.level, 256))) {}
    static int Mix(int s, int d, int b) { return Mul255(s, b) + Mul255(d, 255 - b); }
    int Plain(int s, int d, int td, int) const { return Mix(s, d, level[255 - td]); }
    int Weighted(int s, int d, int ts, int td, int) const { return Mix(s, d, level[Mul255(255 - ts, 255 - td)]); }
};

struct SoftRuleOp {
    static constexpr bool kWritesT = true;
    static constexpr bool kReadsMask = true;
    int shift;  // L - 256
    explicit SoftRuleOp(const BlendRecord& r) : shift(ClampLevel(r.level, 512) - 256) {}
    int Weight(int m) const { return std::clamp(m + shift, 0, 255); }
    int Plain(int s, int d, int, int m) const {
        int w = Weight(m);
        return Mul255(s, w) + Mul255(d, 255 - w);
    }
    int Weighted(int s, int d, int ts, int, int m) const {
        int b = Mul255(255 - ts, Weight(m));
        return Mul255(s, b) + Mul255(d, 255 - b);
    }
};

struct Rows {
    uint8_t* dst;
    const uint8_t* src;
    const uint8_t* mask;
    int32_t count, dstPitch, srcPitch, maskPitch, rows;
};

// One loop per mode case: the mode is fixed by the template arguments, so the inner loop
// has no dispatch. Pixels go in increasing address order, each read before it is written.
template <class Op, int Rule, bool kWeighted, bool kMasked>
void RunRows(const Op& op, const Rows& r, uint32_t channelMask) {
    const uint8_t cm[3] = {static_cast<uint8_t>(channelMask), static_cast<uint8_t>(channelMask >> 8),
                           static_cast<uint8_t>(channelMask >> 16)};
    uint8_t* dst = r.dst;
    const uint8_t* src = r.src;
    const uint8_t* mask = r.mask;
    for (int32_t y = 0; y < r.rows; ++y) {
        for (int32_t x = 0; x < r.count; ++x) {
            const uint8_t* s = src + 4 * x;
            uint8_t* d = dst + 4 * x;
            const int ts = s[3], td = d[3];
            const int m = Op::kReadsMask ? mask[4 * x] : 0;
            for (int c = 0; c < 3; ++c) {
                const int sc = kMasked ? (s[c] & cm[c]) : s[c];
                const int v = kWeighted ? op.Weighted(sc, d[c], ts, td, m) : op.Plain(sc, d[c], td, m);
                d[c] = static_cast<uint8_t>(v);
            }
            if (Op::kWritesT && Rule != 3) d[3] = RuleT<Rule>(ts, td);
        }
        dst += r.dstPitch;
        src += r.srcPitch;
        if (Op::kReadsMask) mask += r.maskPitch;
    }
}

// A plain copy under rule 0 moves whole pixels.
void CopyWholeRows(const Rows& r) {
    for (int32_t y = 0; y < r.rows; ++y)
        std::memmove(r.dst + static_cast<intptr_t>(r.dstPitch) * y, r.src + static_cast<intptr_t>(r.srcPitch) * y,
                     4 * static_cast<size_t>(r.count));
}

template <class Op, int Rule>
void RunOp(const Op& op, const Rows& r, const BlendRecord& record, bool softRule) {
    const uint32_t mode = record.flags & kModeByteMask;
    const uint32_t cm = record.mask;
    if (softRule) {
        // The soft rule tests one bit and always masks (the blit widens the mask to all ones).
        if (mode & ModeSrcTransparent) RunRows<Op, Rule, true, true>(op, r, cm);
        else RunRows<Op, Rule, false, true>(op, r, cm);
        return;
    }
    switch (mode) {
    case ModeSrcTransparent | ModeColorKey: RunRows<Op, Rule, true, true>(op, r, cm); break;
    case ModeColorKey: RunRows<Op, Rule, false, true>(op, r, cm); break;
    case ModeSrcTransparent: RunRows<Op, Rule, true, false>(op, r, cm); break;
    default:
        if (std::is_same<Op, CopyOp>::value && Rule == 0) CopyWholeRows(r);
        else RunRows<Op, Rule, false, false>(op, r, cm);
        break;
    }
}

template <class Op, int Rule>
void Kernel(VELM_KERNEL32_ARGS) {
    if (count <= 0 || rows <= 0) return;
    const Rows r{static_cast<uint8_t*>(dst),
                 static_cast<const uint8_t*>(src),
                 static_cast<const uint8_t*>(mask),
                 count,
                 dstPitch,
                 srcPitch,
                 maskPitch,
                 rows};
    RunOp<Op, Rule>(Op(*record), r, *record, std::is_same<Op, SoftRuleOp>::value);
}

}  // namespace

const uint8_t (&MulDiv255Table32)[65536] = g_mulDiv255;
const uint8_t (&MulDiv256Table32)[257 * 256] = g_mulDiv256;

VELM_KERNEL32_FAMILIES(, Kernel, CopyOp, ToneOp, BlendMixOp, AddOp, SubOp, SoftRuleOp, XorOp, DestBlendOp)

const PixelOpFunc PixelOpTable32[kPixelOpTableSize] = VELM_KERNEL32_TABLE();

void FillRect32(void* dst, int32_t count, int32_t pitch, uint32_t value, int32_t rows) {
    auto* row = static_cast<uint8_t*>(dst);
    for (int32_t y = 0; y < rows; ++y, row += pitch) {
        auto* p = reinterpret_cast<uint32_t*>(row);
        std::fill(p, p + std::max(count, 0), value);
    }
}

void SetAlphaRect32(void* dst, int32_t count, int32_t pitch, int32_t rows, uint8_t value) {
    auto* row = static_cast<uint8_t*>(dst);
    for (int32_t y = 0; y < rows; ++y, row += pitch)
        for (int32_t x = 0; x < count; ++x) row[4 * x + 3] = value;
}

}  // namespace DxDraw
