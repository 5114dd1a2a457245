// Both 32-bit kernel sets against a reference written from their formulas in plain integer
// arithmetic (no lookup tables), over every op, rule, mode case and a table of levels and
// pixel values; then row shapes, the rectangle helpers, the tables and the processor check.
#include "dxdraw/pixelop32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dxdraw/cpu.h"

namespace {

using namespace DxDraw;

// The arrays of this struct go straight to the kernels, so it must stay four bytes with blue first
// and T last. T measures transparency: in the formulas below 0 lets the source cover and 255
// leaves the destination.
struct Pixel {
    uint8_t b, g, r, t;
    bool operator==(const Pixel& o) const { return b == o.b && g == o.g && r == o.r && t == o.t; }
};

std::string Show(const Pixel& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d,%d T%d)", p.b, p.g, p.r, p.t);
    return text;
}

// Both divisions truncate, so a sum of two such terms can fall one short of the single exact
// quotient. S 255, D 0 at Ts 128 gives 255 * 127 / 255 = 127 plus 0.
int F255(int x, int y) { return x * y / 255; }
int F256(int x, int l) { return x * l / 256; }
// Stretches 0..255 to 0..256 by skipping 1, so that a full weight followed by a shift of 8 returns
// the value unchanged. With Nt the pair always adds up to 256: 128 gives 129 and 127, 255 gives
// 256 and 0.
int Wt(int a) { return a == 0 ? 0 : a + 1; }
int Nt(int a) { return 256 - Wt(a); }

// The toned source of each set.
int ScalarU(int s, int l) { return l <= 256 ? F256(s, l) : F256(s, 512 - l) + F256(255, l - 256); }
// One shift over the sum of both products keeps the fractions that ScalarU drops twice. At S 255
// and level 384 this gives (32640 + 32640) >> 8 = 255, where ScalarU gives 127 + 127 = 254.
int VectorU(int s, int l) { return l <= 256 ? (s * l) >> 8 : (s * (512 - l) + 255 * (l - 256)) >> 8; }

// Result for one channel with s already masked; st selects the form that weights by source
// transparency. The order in which the factors are applied matters, because each F255 or F256
// truncates on its own.
int ScalarColour(uint32_t op, int s, int d, int ts, int td, int l, int m, bool st) {
    switch (op) {
    case OpCopy: return st ? F255(s, 255 - ts) + F255(d, ts) : s;
    case OpTone: return st ? F255(ScalarU(s, l), 255 - ts) + F255(d, ts) : ScalarU(s, l);
    case OpBlend:
        // Past 256 the blend becomes a tone towards white. The two meet without a step: at 256 the
        // plain blend has already reached s, which is also what the tone gives there.
        if (l > 256) return ScalarColour(OpTone, s, d, ts, td, l, m, st);
        if (!st) return F256(s, l) + F256(d, 256 - l);
        {
            // The opacity is scaled by the level first and d takes the rest up to 255. Ts 0 at
            // level 128 gives a = 127, so S 200 over D 100 is 99 + 50 = 149, while the branch
            // without st gives 150.
            int a = F256(255 - ts, l);
            return F255(s, a) + F255(d, 255 - a);
        }
    case OpAdd: return std::min(255, d + (st ? F255(F256(s, l), 255 - ts) : F256(s, l)));
    case OpSub: return std::max(0, d - (st ? F255(F256(s, l), 255 - ts) : F256(s, l)));
    case OpXor: return d ^ (st ? F255(F256(s, l), 255 - ts) : F256(s, l));
    case OpDestBlend: {
        // The weight of s comes from the destination's own transparency: Td 0 at level 256 gives
        // 255 and s replaces d, while Td 255 gives 0 and d stays.
        int b = st ? F256(F255(255 - ts, 255 - td), l) : F256(255 - td, l);
        return F255(s, b) + F255(d, 255 - b);
    }
    case OpSoftRule: {
        // The level slides a window of 256 steps over the mask. Level 0 gives 0 for every m, 256
        // gives m itself, 512 gives 255 for every m; m 64 at level 384 gives 192.
        int w = std::clamp(m + l - 256, 0, 255);
        int b = st ? F255(255 - ts, w) : w;
        return F255(s, b) + F255(d, 255 - b);
    }
    }
    // Reached only for an op without a case; Reference would narrow it to 255.
    return -1;
}

// Takes the same arguments as ScalarColour, but sums the weighted products before a single shift
// by 8, using weights out of 256. This is why the two sets need separate expected values.
int VectorColour(uint32_t op, int s, int d, int ts, int td, int l, int m, bool st) {
    // Computed for every op but read only at levels up to 256. Above that it could exceed 255,
    // outside the range Wt expects; OpTone and OpSoftRule do not use it, and OpBlend leaves for
    // OpTone first.
    const int a = F256(255 - ts, l);
    switch (op) {
    case OpCopy: return st ? (s * Nt(ts) + d * Wt(ts)) >> 8 : s;
    case OpTone: return st ? (VectorU(s, l) * Nt(ts) + d * Wt(ts)) >> 8 : VectorU(s, l);
    case OpBlend:
        if (l > 256) return VectorColour(OpTone, s, d, ts, td, l, m, st);
        return st ? (s * Wt(a) + d * Nt(a)) >> 8 : (s * l + d * (256 - l)) >> 8;
    case OpAdd: return std::min(255, d + ((s * (st ? Wt(a) : l)) >> 8));
    // The subtraction happens before the shift, so a fraction of s still borrows from d. S 1, D
    // 100 at level 128 gives (25600 - 128) >> 8 = 99, where the scalar formula truncates s to 0
    // and keeps 100. Clamping before the shift keeps the shifted value non-negative.
    case OpSub: return std::max(0, 256 * d - s * (st ? Wt(a) : l)) >> 8;
    case OpXor: return d ^ ((s * (st ? Wt(a) : l)) >> 8);
    case OpDestBlend: {
        // The source opacity, already scaled by the level, is weighted by Nt(td), so Td 255 gives
        // weight 0 and leaves d as it was.
        int b = st ? (a * Nt(td)) >> 8 : F256(255 - td, l);
        return (s * Wt(b) + d * Nt(b)) >> 8;
    }
    case OpSoftRule: {
        int w = std::clamp(m + l - 256, 0, 255);
        // An opaque source has Wt(255) = 256, which passes the window value w through unchanged;
        // Ts 255 gives 0 and keeps d.
        int b = st ? (w * Wt(255 - ts)) >> 8 : w;
        return (s * Wt(b) + d * Nt(b)) >> 8;
    }
    }
    return -1;
}

// Expected T of the result. Rule 1 adds the two and takes off 255, with a floor of 0; rule 2 falls
// below 255 only where ts exceeds td; rule 3 keeps the destination's T.
int RuleT(uint32_t rule, int ts, int td) {
    switch (rule) {
    case 0: return ts;
    case 1: return std::max(0, ts + td - 255);
    case 2: return 255 - std::max(0, ts - td);
    default: return td;
    }
}

// The scalar set decides the mode from the whole byte; the vector set tests one bit and
// always masks (the records here are prepared as the blit prepares them).
Pixel Reference(bool vector, uint32_t op, uint32_t rule, uint32_t mode, uint32_t channelMask, int level, Pixel s,
                Pixel d, int m) {
    bool st, masked;
    if (vector) {
        st = mode & ModeSrcTransparent;
        // Masking in every mode is harmless only because Prepared supplies a mask of all ones when
        // ModeColorKey is absent.
        masked = true;
    } else if (op == OpSoftRule) {
        st = mode & ModeSrcTransparent;
        masked = true;
    } else {
        // Equality, not a bit test: any further bit in the mode makes both flags false, and the
        // pixel is then drawn plain and unmasked.
        st = mode == ModeSrcTransparent || mode == (ModeSrcTransparent | ModeColorKey);
        masked = mode == ModeColorKey || mode == (ModeSrcTransparent | ModeColorKey);
    }
    const uint8_t sc[3] = {s.b, s.g, s.r};
    const uint8_t dc[3] = {d.b, d.g, d.r};
    uint8_t out[3];
    for (int c = 0; c < 3; ++c) {
        // Channel c takes its own byte of the mask, blue from the lowest. With 0xFFF0FF0F blue
        // keeps its low four bits, green all and red its high four. The top byte is not used, so T
        // is never masked.
        int sv = masked ? (sc[c] & (channelMask >> (8 * c))) : sc[c];
        out[c] = static_cast<uint8_t>((vector ? VectorColour : ScalarColour)(op, sv, dc[c], s.t, d.t, level, m, st));
    }
    // OpDestBlend ignores the rule and keeps the destination's T.
    const int t = op == OpDestBlend ? d.t : RuleT(rule, s.t, d.t);
    return Pixel{out[0], out[1], out[2], static_cast<uint8_t>(t)};
}

// The (S, D, Ts, Td, M) table; S and D spread over the channels as v, 255 - v, v / 2.
struct Case {
    int s, d, ts, td, m;
};
// The number of entries must stay even, since the vector set gets the whole table as one row. The
// clear and opaque runs start at indexes 12 and 16; inserting entries above them by other than
// multiples of four breaks their alignment to groups of four.
const Case kCases[] = {
    {255, 0, 128, 0, 0},
    {0, 0, 0, 0, 0},
    {255, 255, 255, 255, 255},
    {200, 100, 0, 0, 128},
    {1, 100, 0, 0, 1},
    {200, 100, 100, 200, 64},
    {200, 100, 200, 100, 192},
    {17, 240, 1, 254, 255},
    {128, 128, 128, 128, 128},
    {255, 0, 255, 0, 0},
    {0, 255, 0, 255, 127},
    {99, 3, 254, 1, 250},
    // Four clear and then four opaque source pixels side by side: whole groups of either.
    {10, 20, 255, 0, 0},
    {30, 40, 255, 9, 60},
    {50, 60, 255, 255, 120},
    {70, 80, 255, 128, 180},
    {90, 100, 0, 0, 0},
    {110, 120, 0, 9, 60},
    {130, 140, 0, 255, 120},
    {150, 160, 0, 128, 180},
};

// Gives the three channels different values from one number, so swapped channels show up: 200
// becomes blue 200, green 55, red 100.
Pixel Spread(int v, int t) {
    return Pixel{static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2),
                 static_cast<uint8_t>(t)};
}
// Only blue carries the mask value that the reference uses. The other bytes are fixed at unrelated
// values, so a kernel reading the wrong one gives a different result.
Pixel Mask(int m) { return Pixel{static_cast<uint8_t>(m), 0x5A, 0xA5, 0x33}; }

// OpTone, OpBlend and OpSoftRule are defined up to 512, with values on both sides of the turn at
// 256. The other levelled ops stop at 256, and OpCopy has no level in its formula.
std::vector<int> LevelsOf(uint32_t op) {
    switch (op) {
    case OpCopy: return {0};
    case OpTone:
    case OpBlend: return {0, 1, 128, 255, 256, 257, 384, 511, 512};
    case OpSoftRule: return {0, 1, 128, 255, 256, 257, 384, 511, 512};
    default: return {0, 1, 128, 255, 256};
    }
}

const uint32_t kOps[] = {OpCopy, OpTone, OpBlend, OpAdd, OpSub, OpSoftRule, OpXor, OpDestBlend};
const uint32_t kModes[] = {0, ModeColorKey, ModeSrcTransparent, ModeSrcTransparent | ModeColorKey};

// Builds the record the kernels read. The mask differs per channel under ModeColorKey, so that a
// byte mix-up is seen, and is all ones otherwise, as the vector reference needs.
BlendRecord Prepared(uint32_t op, uint32_t rule, uint32_t mode, int level) {
    BlendRecord r;
    r.flags = MakeBlendOp(op, rule) | mode;
    r.level = static_cast<int16_t>(level);
    r.mask = (mode & ModeColorKey) ? 0xFFF0FF0Fu : 0xFFFFFFFFu;
    return r;
}

// Runs one row of all cases through a kernel and counts the pixels that differ from the
// reference; the first differences go to the failure message.
void CheckSet(bool vector) {
    const PixelOpFunc* table = vector ? PixelOpTable32Mmx : PixelOpTable32;
    const size_t n = std::size(kCases);
    // A fatal assertion returns from this function only, so an odd table stops the check before
    // any vector kernel sees it.
    ASSERT_EQ(n % 2, 0u);
    int failures = 0;
    for (uint32_t op : kOps)
        for (uint32_t rule = 0; rule < 4; ++rule)
            for (uint32_t mode : kModes)
                for (int level : LevelsOf(op)) {
                    std::vector<Pixel> src(n), dst(n), mask(n);
                    for (size_t i = 0; i < n; ++i) {
                        src[i] = Spread(kCases[i].s, kCases[i].ts);
                        dst[i] = Spread(kCases[i].d, kCases[i].td);
                        mask[i] = Mask(kCases[i].m);
                    }
                    // The kernel overwrites dst in place, and the reference needs the destination
                    // as it was.
                    const std::vector<Pixel> before = dst;
                    const BlendRecord r = Prepared(op, rule, mode, level);
                    PixelOpFunc k = table[MakeBlendOp(op, rule)];
                    ASSERT_NE(k, nullptr);
                    k(dst.data(), src.data(), mask.data(), static_cast<int32_t>(n), &r, 0, 0, 0, 1);
                    for (size_t i = 0; i < n; ++i) {
                        Pixel want = Reference(vector, op, rule, mode, r.mask, level, src[i], before[i], kCases[i].m);
                        // The increment sits behind &&, so only differing pixels are counted; all
                        // of them count, but just the first ten are printed.
                        if (!(dst[i] == want) && ++failures <= 10)
                            ADD_FAILURE() << (vector ? "vector" : "scalar") << " op " << op << " rule " << rule
                                          << " mode " << std::hex << mode << std::dec << " level " << level << " case "
                                          << i << ": got " << Show(dst[i]) << " want " << Show(want);
                    }
                }
    EXPECT_EQ(failures, 0);
}

TEST(PixelOp32, ScalarSetMatchesItsFormulas) { CheckSet(false); }
TEST(PixelOp32, VectorSetMatchesItsFormulas) { CheckSet(true); }

// One pixel pair through a slot of a set; the second pixel repeats the first.
Pixel RunPair(bool vector, uint32_t op, uint32_t rule, uint32_t mode, int level, Pixel s, Pixel d) {
    // Two equal pixels satisfy the even count of the vector set. The mask pointer passed is null,
    // so this helper is only for ops whose formulas do not read m.
    Pixel src[2] = {s, s}, dst[2] = {d, d};
    const BlendRecord r = Prepared(op, rule, mode, level);
    (vector ? PixelOpTable32Mmx : PixelOpTable32)[MakeBlendOp(op, rule)](dst, src, nullptr, 2, &r, 0, 0, 0, 1);
    EXPECT_EQ(dst[0], dst[1]);
    return dst[0];
}

TEST(PixelOp32, WorkedExamplesWhereTheSetsRoundApart) {
    struct Example {
        uint32_t op, mode;
        int level, s, d, ts, scalar, vector;
    };
    // Columns after the level are S, D, Ts, then the scalar and vector results. In the first row
    // the scalar set gives 255 * 127 / 255 = 127 and the vector set (255 * 127) >> 8 = 126. The
    // OpAdd row clamps 300 to 255.
    const Example examples[] = {
        {OpCopy, ModeSrcTransparent, 0, 255, 0, 128, 127, 126},
        {OpCopy, ModeSrcTransparent, 0, 77, 200, 0, 77, 77},
        {OpCopy, ModeSrcTransparent, 0, 77, 200, 255, 200, 200},
        {OpTone, 0, 384, 0, 0, 0, 127, 127},
        {OpTone, 0, 384, 255, 0, 0, 254, 255},
        {OpTone, 0, 512, 0, 0, 0, 255, 255},
        {OpTone, 0, 0, 200, 0, 0, 0, 0},
        {OpSub, 0, 128, 1, 100, 0, 100, 99},
        {OpSub, 0, 256, 200, 100, 0, 0, 0},
        {OpAdd, 0, 256, 200, 100, 0, 255, 255},
        {OpBlend, 0, 128, 200, 100, 0, 150, 150},
    };
    for (const Example& e : examples) {
        const Pixel s{static_cast<uint8_t>(e.s), static_cast<uint8_t>(e.s), static_cast<uint8_t>(e.s),
                      static_cast<uint8_t>(e.ts)};
        const Pixel d{static_cast<uint8_t>(e.d), static_cast<uint8_t>(e.d), static_cast<uint8_t>(e.d), 0};
        SCOPED_TRACE(testing::Message() << "op " << e.op << " level " << e.level << " S " << e.s);
        // Checking blue alone is enough here, because all three channels were given the same
        // values.
        EXPECT_EQ(RunPair(false, e.op, 0, e.mode, e.level, s, d).b, e.scalar);
        EXPECT_EQ(RunPair(true, e.op, 0, e.mode, e.level, s, d).b, e.vector);
    }
}

TEST(PixelOp32, TransparencyRulesAndDestBlendKeepingT) {
    const Pixel s{10, 20, 30, 100}, d{40, 50, 60, 200};
    // For Ts 100 and Td 200: rule 0 takes 100, rule 1 gives 100 + 200 - 255 = 45, rule 2 stays at
    // 255 because Ts is not above Td, and rule 3 keeps 200.
    const int want[4] = {100, 45, 255, 200};
    for (bool vector : {false, true})
        for (uint32_t rule = 0; rule < 4; ++rule) {
            EXPECT_EQ(RunPair(vector, OpCopy, rule, 0, 0, s, d).t, want[rule]);
            EXPECT_EQ(RunPair(vector, OpDestBlend, rule, 0, 256, s, d).t, 200);
        }
    // With the two T values swapped, Ts exceeds Td by 100 and rule 2 leaves its ceiling: 255 - 100
    // = 155.
    const Pixel s2{10, 20, 30, 200}, d2{40, 50, 60, 100};
    EXPECT_EQ(RunPair(false, OpCopy, 2, 0, 0, s2, d2).t, 155);
    EXPECT_EQ(RunPair(true, OpCopy, 2, 0, 0, s2, d2).t, 155);
    // Over a fully transparent destination OpDestBlend changes nothing.
    const Pixel clear{40, 50, 60, 255};
    EXPECT_EQ(RunPair(false, OpDestBlend, 0, 0, 256, s, clear), clear);
    EXPECT_EQ(RunPair(true, OpDestBlend, 0, 0, 256, s, clear), clear);
}

TEST(PixelOp32, RulesOneAndTwoAgreeBetweenSetsForEveryTsAndTd) {
    // The step of 3 for Td saves time and still reaches both ends, since 255 is a multiple of 3.
    // Rules 0 and 3 merely pick one of the inputs, so they are left out.
    for (int ts = 0; ts < 256; ++ts)
        for (int td = 0; td < 256; td += 3) {
            const Pixel s{1, 2, 3, static_cast<uint8_t>(ts)}, d{4, 5, 6, static_cast<uint8_t>(td)};
            for (uint32_t rule : {1u, 2u})
                ASSERT_EQ(RunPair(false, OpCopy, rule, 0, 0, s, d).t, RunPair(true, OpCopy, rule, 0, 0, s, d).t)
                    << "Ts " << ts << " Td " << td << " rule " << rule;
        }
}

TEST(PixelOp32, ChannelMaskUnderColorKeyAndScalarIgnoresUnknownModes) {
    Pixel src[2] = {{200, 150, 100, 7}, {200, 150, 100, 7}}, dst[2] = {};
    BlendRecord r = Prepared(OpCopy, 0, ModeColorKey, 0);
    r.mask = 0xFF0000FF;  // keep blue only
    PixelOpTable32[0](dst, src, nullptr, 2, &r, 0, 0, 0, 1);
    EXPECT_EQ(dst[0], (Pixel{200, 0, 0, 7}));
    // A mode byte with a bit of no meaning draws as if no mode bit were set.
    r.flags = ModeSrcTransparent | 0x80000;
    std::memset(dst, 0, sizeof dst);
    // A fully clear source tells the two paths apart: a transparent copy would leave the zeroed
    // destination colours, a plain copy writes the source.
    src[0].t = 255;
    PixelOpTable32[0](dst, src, nullptr, 1, &r, 0, 0, 0, 1);
    EXPECT_EQ(dst[0], (Pixel{200, 150, 100, 255}));
}

// A rectangle inside a larger buffer with guard pixels, walked with a negative pitch from a
// start that is not 16-byte aligned.
struct Canvas {
    static constexpr int kStride = 16;  // pixels per buffer row
    static constexpr int kRows = 5;
    std::vector<Pixel> pixels;
    // The seed shifts the pattern, so source, destination and mask differ, while two canvases with
    // the same seed are identical and can be compared after a call.
    explicit Canvas(int seed) : pixels(kStride * kRows) {
        for (size_t i = 0; i < pixels.size(); ++i) {
            int v = static_cast<int>((i * 37 + seed * 11) % 256);
            pixels[i] = Pixel{static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v ^ 0x5A),
                              static_cast<uint8_t>((v * 7) % 256)};
        }
    }
    // First pixel of the rectangle: last buffer row, column 1; rows step upwards.
    Pixel* Start() { return &pixels[(kRows - 1) * kStride + 1]; }
    // Counted in bytes, not pixels: 16 pixels of 4 bytes, negative, give -64.
    static int32_t Pitch() { return -kStride * 4; }
    // Coordinates are relative to Start, with y growing towards the buffer's beginning; (0, 0) is
    // index 65. An x of -1 is the guard pixel in column 0, and x up to 14 stays in the same buffer
    // row.
    Pixel& At(int x, int y) { return pixels[(kRows - 1 - y) * kStride + 1 + x]; }
};

// Every width up to maxWidth (even widths only for the vector set) over three rows.
void CheckRowShapes(bool vector, int maxWidth) {
    const int rows = 3;
    for (int width = 1; width <= maxWidth; ++width) {
        // The vector kernels are called with even counts only.
        if (vector && width % 2) continue;
        for (uint32_t op : {OpCopy, OpBlend, OpSoftRule, OpDestBlend})
            for (uint32_t mode : {0u, ModeSrcTransparent}) {
                Canvas dst(1), src(2), mask(3);
                const Canvas before = dst;
                const BlendRecord r = Prepared(op, 1, mode, 200);
                (vector ? PixelOpTable32Mmx : PixelOpTable32)[MakeBlendOp(op, 1)](
                    dst.Start(), src.Start(), mask.Start(), width, &r, Canvas::Pitch(), Canvas::Pitch(),
                    Canvas::Pitch(), rows);
                // Starting from the untouched contents makes every pixel outside the rectangle
                // expect its old value.
                Canvas expect = before;
                // The old destination is found through the index of the same pixel in expect,
                // because At is not const and cannot be called on before.
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < width; ++x)
                        expect.At(x, y) =
                            Reference(vector, op, 1, mode, r.mask, 200, src.At(x, y),
                                      before.pixels[&expect.At(x, y) - expect.pixels.data()], mask.At(x, y).b);
                // Compares the whole buffer, not just the rectangle, so a write beside, above or
                // below it fails too.
                for (size_t i = 0; i < dst.pixels.size(); ++i)
                    ASSERT_EQ(dst.pixels[i], expect.pixels[i])
                        << (vector ? "vector" : "scalar") << " width " << width << " op " << op << " index " << i;
            }
    }
}

TEST(PixelOp32, RowShapesNegativePitchAndUntouchedSurroundings) {
    for (bool vector : {false, true}) CheckRowShapes(vector, 9);
}

TEST(PixelOp32, EmptyCountOrRowsChangesNothing) {
    Canvas dst(1), src(2);
    const Canvas before = dst;
    const BlendRecord r = Prepared(OpBlend, 0, 0, 128);
    // First no pixels over three rows, then four pixels over no rows: either count being zero must
    // end the call without a write.
    PixelOpTable32[2](dst.Start(), src.Start(), nullptr, 0, &r, Canvas::Pitch(), Canvas::Pitch(), 0, 3);
    PixelOpTable32[2](dst.Start(), src.Start(), nullptr, 4, &r, Canvas::Pitch(), Canvas::Pitch(), 0, 0);
    EXPECT_TRUE(dst.pixels == before.pixels);
}

TEST(PixelOp32, TablesHoldExactlyTheirOps) {
    for (uint32_t i = 0; i < 64; ++i) {
        // A slot index holds the op in its low four bits and the rule in the two above. Slots of
        // ops without a kernel must be null in both tables.
        const uint32_t op = i & 15;
        const bool filled = op <= 5 || op == 10 || op == 11;
        EXPECT_EQ(PixelOpTable32[i] != nullptr, filled) << i;
        EXPECT_EQ(PixelOpTable32Mmx[i] != nullptr, filled) << i;
    }
    // OpDestBlend does not depend on the rule, so its four slots share one kernel.
    for (uint32_t rule = 1; rule < 4; ++rule) {
        EXPECT_EQ(PixelOpTable32[MakeBlendOp(OpDestBlend, rule)], PixelOpTable32[OpDestBlend]);
        EXPECT_EQ(PixelOpTable32Mmx[MakeBlendOp(OpDestBlend, rule)], PixelOpTable32Mmx[OpDestBlend]);
    }
}

TEST(PixelOp32, ConstantTablesFollowTheirDefinitions) {
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(MulDiv255Table32[x + 256 * y], x * y / 255);
            // This table and the next are rules 1 and 2 with x as Ts and y as Td; 255 - x + y
            // capped at 255 equals 255 - max(0, x - y).
            ASSERT_EQ(AlphaSumTable32[x + 256 * y], std::max(0, x + y - 255));
            ASSERT_EQ(AlphaCutTable32[x + 256 * y], std::min(255, 255 - x + y));
        }
    // Levels include 256, so these tables have 257 rows, one more than those indexed by a byte.
    for (int l = 0; l <= 256; ++l) {
        for (int x = 0; x < 256; ++x) ASSERT_EQ(MulDiv256Table32[x + 256 * l], x * l / 256);
        EXPECT_EQ(LevelRows32[l][0], l);
        EXPECT_EQ(InvLevelRows32[l][2], 256 - l);
        EXPECT_EQ(LevelRows32[l][3], 0);
    }
    // These rows hold Wt and its complement to 256 per channel: 1 gives 2 and 255 gives 256. The
    // fourth entry is 0, which keeps T out of the weighted sum.
    EXPECT_EQ(WeightRows32[0][0], 0);
    EXPECT_EQ(WeightRows32[1][1], 2);
    EXPECT_EQ(WeightRows32[255][2], 256);
    EXPECT_EQ(InvWeightRows32[0][0], 256);
    EXPECT_EQ(InvWeightRows32[255][0], 0);
    EXPECT_EQ(WeightRows32[255][3], 0);
    // The ramp is indexed by mask plus level and holds that sum less 256, clamped to 0..255: 300
    // gives 44. The largest index is 255 + 512 = 767.
    EXPECT_EQ(RuleRampTable32[255], 0);
    EXPECT_EQ(RuleRampTable32[300], 44);
    EXPECT_EQ(RuleRampTable32[767], 255);
}

// The vector fill of the form in use over every even width up to maxWidth.
void CheckVectorFill(int maxWidth) {
    for (int width = 2; width <= maxWidth; width += 2) {
        Canvas v(4);
        const Canvas before = v;
        FillRect32Mmx(v.Start(), width, Canvas::Pitch(), 0x11223344, 2);
        for (int y = 0; y < Canvas::kRows; ++y)
            for (int x = -1; x < Canvas::kStride - 1; ++x) {
                // Only two rows are filled, so the remaining rows and the columns on both sides
                // serve as guards.
                const bool inside = y < 2 && x < width && x >= 0;
                ASSERT_EQ(v.At(x, y), inside ? (Pixel{0x44, 0x33, 0x22, 0x11}) : const_cast<Canvas&>(before).At(x, y))
                    << "width " << width << " x " << x << " y " << y;
            }
    }
}

TEST(RectHelpers32, FillAndAlphaKeepTheirBounds) {
    for (int width = 0; width <= 9; ++width) {
        Canvas c(4);
        const Canvas before = c;
        FillRect32(c.Start(), width, Canvas::Pitch(), 0x11223344, 2);
        Canvas v(4);
        // The width is rounded down to even, 7 to 6. Widths 0 and 1 leave nothing to fill, so the
        // call is skipped and the canvas must stay unchanged.
        if (width >= 2) FillRect32Mmx(v.Start(), width & ~1, Canvas::Pitch(), 0x11223344, 2);
        Canvas a(4);
        SetAlphaRect32(a.Start(), width, Canvas::Pitch(), 2, 0);
        for (int y = 0; y < Canvas::kRows; ++y)
            for (int x = -1; x < Canvas::kStride - 1; ++x) {
                const bool inside = y < 2 && x >= 0 && x < width;
                const Pixel& old = const_cast<Canvas&>(before).At(x, y);
                EXPECT_EQ(c.At(x, y), inside ? (Pixel{0x44, 0x33, 0x22, 0x11}) : old);
                const bool insideEven = y < 2 && x >= 0 && x < (width & ~1);
                EXPECT_EQ(v.At(x, y), insideEven ? (Pixel{0x44, 0x33, 0x22, 0x11}) : old);
                // SetAlphaRect32 may change T only; the three colours must survive.
                EXPECT_EQ(a.At(x, y), inside ? (Pixel{old.b, old.g, old.r, 0}) : old);
            }
    }
}

TEST(Cpu, MmxCheckFromIdentificationValues) {
    struct Row {
        CpuIdentification id;
        int want;
    };
    // Each row gives whether the identification instruction exists, the highest leaf, and the
    // feature bits, where bit 23 stands for MMX. The first three rows each lack exactly one of
    // these conditions.
    const Row rows[] = {
        {{false, 13, 1u << 23}, 0},  // no identification instruction
        {{true, 0, 1u << 23}, 0},    // leaf 1 not supported
        {{true, 1, 0x7FFFFFu}, 0},   // every feature but MMX
        {{true, 1, 1u << 23}, 1},   {{true, 22, 0xFFFFFFFFu}, 1},
    };
    for (const Row& r : rows) EXPECT_EQ(MmxFromIdentification(r.id), r.want);
#if defined(__x86_64__)
    // MMX is part of every x86-64 processor, so the live check has a known answer there.
    EXPECT_EQ(IsMmxAvailable(), 1);
#endif
}

TEST(Cpu, FloatingPointIsIntactAfterTheVectorSet) {
    Canvas dst(1), src(2);
    const BlendRecord r = Prepared(OpBlend, 0, ModeSrcTransparent, 100);
    // Volatile forces the arithmetic to run after the kernels instead of being folded at compile
    // time. MMX registers overlap the x87 stack, so a kernel that left them in use could spoil
    // later x87 results.
    volatile double x = 1.5;
    PixelOpTable32Mmx[2](dst.Start(), src.Start(), nullptr, 8, &r, Canvas::Pitch(), Canvas::Pitch(), 0, 3);
    FillRect32Mmx(dst.Start(), 8, Canvas::Pitch(), 0, 3);
    volatile double y = x * 3.0 + std::sqrt(2.25);
    EXPECT_DOUBLE_EQ(y, 6.0);
    EXPECT_FLOAT_EQ(static_cast<float>(y) / 4.0f, 1.5f);
}

// Each form of the vector set against the same reference, over rows long enough for whole
// steps of either form and every even rest; the form chosen at start-up is put back.
class VectorForms32 : public testing::TestWithParam<VectorForm32> {
protected:
    // Selecting a form the processor cannot run returns false, and the test is skipped rather than
    // failed.
    void SetUp() override {
        if (!UseVectorForm32(GetParam())) GTEST_SKIP() << "this processor has no AVX2: the AVX2 form is not tested";
    }
    // Runs after a skip as well, so later tests find the form that was in use before.
    void TearDown() override { UseVectorForm32(m_started); }

private:
    // Initialised when the fixture is constructed, before SetUp switches the form; reading it any
    // later would record the wrong one.
    VectorForm32 m_started = VectorFormInUse32();
};

// The transparent copy over whole steps of clear, of opaque and of mixed clear and opaque
// source pixels, under every rule, against the reference.
void CheckWholeGroups() {
    std::vector<Pixel> src(32), dst(32);
    for (int i = 0; i < 32; ++i) {
        // Four runs of eight pixels: all clear, all opaque, alternating, and opaque only at 24, 27
        // and 30. Eight pixels fill one 256-bit register, so uniform and mixed groups occur for
        // either form.
        const int t = i < 8 ? 255 : i < 16 ? 0 : i < 24 ? (i % 2) * 255 : 255 - (i % 3 == 0) * 255;
        src[static_cast<size_t>(i)] = Spread((i * 53) % 256, t);
        dst[static_cast<size_t>(i)] = Spread((i * 29 + 7) % 256, (i * 41) % 256);
    }
    for (uint32_t rule = 0; rule < 4; ++rule) {
        // Every rule starts from a fresh copy, so dst stays the old destination for the reference.
        std::vector<Pixel> out = dst;
        const BlendRecord r = Prepared(OpCopy, rule, ModeSrcTransparent, 0);
        PixelOpTable32Mmx[MakeBlendOp(OpCopy, rule)](out.data(), src.data(), nullptr, 32, &r, 0, 0, 0, 1);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], Reference(true, OpCopy, rule, ModeSrcTransparent, r.mask, 0, src[i], dst[i], 0))
                << "rule " << rule << " pixel " << i;
    }
}

TEST_P(VectorForms32, MatchTheirFormulasOverEveryRowShape) {
    // Confirms that the switch in SetUp took effect; otherwise the checks below would test the
    // other form.
    EXPECT_EQ(VectorFormInUse32(), GetParam());
    CheckSet(true);
    CheckWholeGroups();
    // Start lies in column 1, so a width of 14 is the widest that leaves a guard pixel at both
    // ends of the 16-pixel row.
    CheckRowShapes(true, Canvas::kStride - 2);
    CheckVectorFill(Canvas::kStride - 2);
}

INSTANTIATE_TEST_SUITE_P(PixelOp32, VectorForms32, testing::Values(VectorForm32::Sse2, VectorForm32::Avx2),
                         [](const testing::TestParamInfo<VectorForm32>& form) {
                             return form.param == VectorForm32::Sse2 ? "Sse2" : "Avx2";
                         });

TEST(PixelOp32, WidestFormIsInUseFromTheStart) {
    // Holds in any test order only because the parameterised fixture restores the form it found.
    EXPECT_EQ(VectorFormInUse32(), HasAvx2() ? VectorForm32::Avx2 : VectorForm32::Sse2);
}

}  // namespace
