// The two 16-bit kernel sets against a reference written straight from the channel
// formulas (no tables), over every table entry, mode, legal level, widths 1-9 and three
// row layouts; plus the blend tables' corner values and the rectangle routines.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "dxdraw/pixelop16.h"

namespace DxDraw {
namespace {

constexpr uint16_t kKey = 0x1234;      // colour key, low 15 bits
constexpr uint16_t kDestKey = 0x2D6B;  // destination key, low 15 bits

struct Tables {
    Tables() { BuildBlendTables(); }
};
// A namespace-scope object, so the tables are built during start-up, before main runs any test.
// The kernels and the CornerValues test both depend on that.
const Tables g_tables;

// Weights out of 32, for levels 0 to 32: level 0 gives the destination, 32 the source. The
// division drops the fraction.
int Mix(int s, int d, int l) { return (s * l + d * (32 - l)) / 32; }
int AddTone(int s, int d, int l) {
    // Above 32 the destination no longer counts and the source fades to white: s = 3 at level 48
    // gives (3 * 16 + 31 * 16) / 32 = 17, and level 64 always gives 31.
    if (l > 32) return (s * (64 - l) + 31 * (l - 32)) / 32;
    int v = d + s * l / 32;
    return v > 31 ? 31 : v;
}
int Sub(int s, int d, int l) {
    // Adding 31 rounds the amount up, so any non-zero product takes away at least 1: s = 1 at
    // level 1 turns 5 into 4.
    int v = d - (s * l + 31) / 32;
    return v < 0 ? 0 : v;
}

// Applies f to each channel pair of two colours.
template <class F>
uint16_t PerChannel(uint16_t s, uint16_t d, F f) {
    uint16_t out = 0;
    // The shifts pick blue, green and red. Bit 15 is never read, so the result has it clear and
    // the flag can be added later. f must return 0 to 31, or it would spill into the next channel.
    for (int shift : {0, 5, 10}) out |= static_cast<uint16_t>(f(s >> shift & 31, d >> shift & 31) << shift);
    return out;
}

// op picks the colour formula (0 to 13), rule what happens to bit 15 (0 to 3), and mode which
// source pixels are skipped. invert is XORed into the mask word and affects only ops 5 and 6.
struct Case {
    int op, rule;
    uint32_t mode;
    int level;
    uint32_t invert;
};

// The word a drawn pixel becomes, or nothing when the pixel is left alone.
std::optional<uint16_t> Reference(const Case& c, uint16_t s, uint16_t d, uint16_t m) {
    const bool flagged = s & 0x8000;
    const bool isKey = (s & 0x7FFF) == kKey;
    const int l = c.level;
    // Op 9 ignores the mode and skips only unflagged key pixels. Ops 7 and 8 use bit 15 to choose
    // a formula, so they never skip because of it. For the others the mode is compared as a whole
    // value, not bit by bit, so 0x80000 skips nothing.
    bool skip;
    if (c.op == 9) skip = !flagged && isKey;
    else if (c.op == 7 || c.op == 8) skip = c.mode == 0x40000 && isKey;
    else if (c.mode == 0x50000) skip = flagged || isKey;
    else if (c.mode == 0x40000) skip = isKey;
    else if (c.mode == 0x10000) skip = flagged;
    else skip = false;
    if (skip) return std::nullopt;

    auto mix = [&](int w) { return PerChannel(s, d, [w](int a, int b) { return Mix(a, b, w); }); };
    auto tone = [&] { return PerChannel(s, 0, [l](int a, int) { return AddTone(a, 0, l); }); };
    const uint16_t sc = s & 0x7FFF, dc = d & 0x7FFF;
    // Only the low five bits of the mask count, and an invert of all ones turns v into 31 - v.
    int v = static_cast<int>((m ^ c.invert) & 0x1F);
    uint16_t colour = 0;
    switch (c.op) {
    case 0: colour = sc; break;
    case 1: colour = tone(); break;
    case 2: colour = mix(l); break;
    case 3: colour = PerChannel(s, d, [l](int a, int b) { return AddTone(a, b, l); }); break;
    case 4: colour = PerChannel(s, d, [l](int a, int b) { return Sub(a, b, l); }); break;
    case 5: {
        // Values 1 to 31 become 2 to 32, so a full mask gives the whole source and an empty one
        // nothing. The level then shifts the weight: v = 15 at level 40 gives 16 + 8 = 24. Level 0
        // leaves no source anywhere, level 64 only source.
        int w = (v ? v + 1 : 0) + l - 32;
        colour = mix(w < 0 ? 0 : w > 32 ? 32 : w);
        break;
    }
    // A threshold: level 0 never takes the source colour, level 32 always does. Even where the
    // destination colour stays, the pixel counts as drawn and its flag follows the rule.
    case 6: colour = v < l ? sc : dc; break;
    case 7: colour = flagged ? PerChannel(s, d, [l](int a, int b) { return AddTone(a, b, l); }) : tone(); break;
    case 8: colour = flagged ? PerChannel(s, d, [l](int a, int b) { return Sub(a, b, l); }) : tone(); break;
    case 9: colour = flagged ? mix(l) : sc; break;
    case 10: colour = (s ^ d) & 0x7FFF; break;
    // Here the destination's flag decides, not the source's.
    case 11: colour = (d & 0x8000) ? sc : mix(l); break;
    case 12: colour = dc == kDestKey ? mix(l) : sc; break;
    // The same constant as in record.mask of RunAndCompare; the two must be changed together. Bit
    // 15 is removed because the rule supplies the flag.
    case 13: colour = s & 0x5A5A & 0x7FFF; break;
    }
    // Indexed by rule: 0 takes the source's flag, 1 clears it, 2 sets it and 3 inverts the
    // destination's. Every colour above has bit 15 clear, so a plain OR is enough.
    const uint16_t flag[4] = {static_cast<uint16_t>(s & 0x8000), 0, 0x8000, static_cast<uint16_t>(~d & 0x8000)};
    return colour | flag[c.rule];
}

int MaxLevel(int op) {
    switch (op) {
    case 0:
    case 10:
    case 13: return 0;  // the level is not read
    case 1:
    case 5: return 64;
    default: return 32;
    }
}

// A picture of rows x stride words with guard pixels round the drawn rectangle.
struct Image {
    std::vector<uint16_t> words;
    int stride;
};

uint16_t RandomPixel(std::mt19937& rng, uint16_t keyColour) {
    uint16_t p = static_cast<uint16_t>(rng());
    // A random word would hit the key about once in 32768 tries, so about a quarter of the pixels
    // get it on purpose. Their bit 15 stays random, giving both flagged and unflagged key pixels.
    if (rng() % 4 == 0) p = static_cast<uint16_t>((p & 0x8000) | keyColour);
    return p;
}

// Layout 0: rows top-down; 1: bottom-up (negative pitch); 2: start not divisible by 8.
struct Layout {
    int offset;     // pixels from the buffer start to the first drawn pixel
    int32_t pitch;  // bytes
};
Layout MakeLayout(int kind, int stride, int rows) {
    // Starts in the last row, one pixel in, and walks upwards: stride 8 and 3 rows give offset 17
    // and a pitch of -16 bytes.
    if (kind == 1) return {stride * (rows - 1) + 1, -stride * 2};
    if (kind == 2) return {3, stride * 2};
    return {0, stride * 2};
}

void RunAndCompare(const PixelOpFunc* table, const char* name, const Case& c, int width, int layoutKind,
                   uint32_t seed) {
    constexpr int kRows = 3;
    const int stride = width + 7;
    std::mt19937 rng(seed);
    // The 8 extra words leave room for layout 2, which starts 3 pixels in. The buffers are the
    // same size, so one index serves source, destination and mask.
    std::vector<uint16_t> src(static_cast<size_t>(stride * kRows + 8));
    std::vector<uint16_t> dst(src.size()), msk(src.size());
    for (auto& p : src) p = RandomPixel(rng, kKey);
    for (auto& p : dst) p = RandomPixel(rng, kDestKey);
    for (auto& p : msk) p = static_cast<uint16_t>(rng());
    const Layout lay = MakeLayout(layoutKind, stride, kRows);

    // Begins as a copy of the destination, so skipped pixels and the guard words between rows are
    // expected to stay as they were.
    std::vector<uint16_t> expect = dst;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pitch is in bytes and is halved to count words. In layout 1 with stride 8, row 1
            // starts at 17 - 8 = 9.
            size_t i = static_cast<size_t>(lay.offset + y * lay.pitch / 2 + x);
            if (auto w = Reference(c, src[i], dst[i], msk[i])) expect[i] = *w;
        }
    }

    BlendRecord record{};
    // The low byte, rule * 16 + op, is also the index into the kernel table, so the two must
    // agree.
    record.flags = c.mode | static_cast<uint32_t>(c.rule * 16 + c.op);
    record.level = static_cast<int16_t>(c.level);
    record.colorKey = 0xABCD8000u | kKey;  // only the low 15 bits count
    record.destKey = 0x12348000u | kDestKey;
    record.mask = 0xFFFF0000u | 0x5A5A | 0x8000;  // bit 15 as the blit sets it
    record.invert1 = record.invert2 = c.invert;
    const bool masked = c.op == 5 || c.op == 6;
    // Only ops 5 and 6 get a mask. The others receive a null pointer and a mask pitch of 0, which
    // shows that they do not read one.
    table[c.rule * 16 + c.op](dst.data() + lay.offset, src.data() + lay.offset,
                              masked ? msk.data() + lay.offset : nullptr, width, &record, lay.pitch, lay.pitch,
                              masked ? lay.pitch : 0, kRows);
    // The whole buffer is compared, not just the rectangle, so a write outside it is caught too.
    // Only the first differing word is reported.
    for (size_t i = 0; i < dst.size(); ++i) {
        if (dst[i] != expect[i]) {
            ADD_FAILURE() << name << " op " << c.op << " rule " << c.rule << " mode " << std::hex << c.mode << std::dec
                          << " level " << c.level << " invert " << c.invert << " width " << width << " layout "
                          << layoutKind << " word " << i << std::hex << ": got " << dst[i] << " want " << expect[i];
            return;
        }
    }
}

TEST(PixelOp16, BothSetsMatchTheFormulas) {
    const uint32_t modes[] = {0, 0x10000, 0x40000, 0x50000, 0x80000};
    uint32_t seed = 1;
    for (int op = 0; op < 14; ++op) {
        for (int rule = 0; rule < 4; ++rule) {
            for (uint32_t mode : modes) {
                for (int level = 0; level <= MaxLevel(op); ++level) {
                    for (uint32_t invert : {0u, 0xFFFFFFFFu}) {
                        // The other ops never look at invert, so a second run would only repeat
                        // the first.
                        if (invert && op != 5 && op != 6) continue;
                        for (int width = 1; width <= 9; ++width) {
                            Case c{op, rule, mode, level, invert};
                            // Nine widths run per combination and nine is a multiple of three, so
                            // a width always meets the same layout, width % 3: 1, 4 and 7 run
                            // bottom-up, 2, 5 and 8 start off alignment, 3, 6 and 9 are plain.
                            int layout = static_cast<int>(seed % 3);
                            // Both sets get the same seed and therefore the same pixels, so a
                            // failure in only one of them points at that set.
                            RunAndCompare(PixelOpTable16, "scalar", c, width, layout, seed);
                            RunAndCompare(PixelOpTable16Mmx, "vector", c, width, layout, seed);
                            ++seed;
                            // Stops at the first failing combination, as one wrong formula would
                            // otherwise flood the log.
                            if (HasFailure()) return;
                        }
                    }
                }
            }
        }
    }
}

// Long rows: the vector set's eight-pixel groups over every colour pair of a blend.
TEST(PixelOp16, VectorSetMatchesScalarOnLongRows) {
    std::mt19937 rng(7);
    std::vector<uint16_t> src(1000), dst(1000), msk(1000);
    for (int op = 0; op < 14; ++op) {
        for (int level : {0, 1, 15, 16, 31, 32, 33, 48, 64}) {
            // Only ops 1 and 5 have levels above 32, as in MaxLevel.
            if (level > 32 && op != 1 && op != 5) continue;
            for (auto& p : src) p = RandomPixel(rng, kKey);
            for (auto& p : dst) p = RandomPixel(rng, kDestKey);
            for (auto& p : msk) p = static_cast<uint16_t>(rng());
            std::vector<uint16_t> a = dst, b = dst;
            BlendRecord record{};
            record.flags = 0x50000u | static_cast<uint32_t>(op);
            record.level = static_cast<int16_t>(level);
            record.colorKey = kKey;
            record.destKey = kDestKey;
            record.mask = 0xFFFF;
            // 997 is 124 groups of eight plus 5, so the vector set's remainder is drawn too, and
            // the last three words of the 1000 act as guards. With one row the pitches do not
            // matter and are 0.
            PixelOpTable16[op](a.data(), src.data(), msk.data(), 997, &record, 0, 0, 0, 1);
            PixelOpTable16Mmx[op](b.data(), src.data(), msk.data(), 997, &record, 0, 0, 0, 1);
            ASSERT_EQ(a, b) << "op " << op << " level " << level;
        }
    }
}

// Levels beyond an op's range draw as its nearest end, in both sets.
TEST(PixelOp16, LevelsOutsideTheRangeCountAsItsEnds) {
    struct {
        // same is the level inside the range that must draw exactly like level: 64 is the top for
        // ops 1 and 5, 32 for the others listed, and 0 is the bottom.
        int op, level, same;
    } cases[] = {{2, 40, 32}, {2, -7, 0},    {1, 300, 64}, {1, -1, 0}, {5, 65, 64},
                 {4, 33, 32}, {9, 1000, 32}, {6, 99, 32},  {6, -3, 0}};
    std::mt19937 rng(11);
    std::vector<uint16_t> src(9), dst(9), msk(9);
    for (const auto& c : cases) {
        for (auto& p : src) p = static_cast<uint16_t>(rng());
        for (auto& p : dst) p = static_cast<uint16_t>(rng());
        for (auto& p : msk) p = static_cast<uint16_t>(rng());
        // Each set is compared with itself at the two levels, starting from identical
        // destinations, so this test needs no reference formula.
        for (const PixelOpFunc* table : {PixelOpTable16, PixelOpTable16Mmx}) {
            std::vector<uint16_t> got = dst, want = dst;
            BlendRecord record{};
            record.flags = static_cast<uint32_t>(c.op);
            record.level = static_cast<int16_t>(c.same);
            table[c.op](want.data(), src.data(), msk.data(), 9, &record, 0, 0, 0, 1);
            record.level = static_cast<int16_t>(c.level);
            table[c.op](got.data(), src.data(), msk.data(), 9, &record, 0, 0, 0, 1);
            EXPECT_EQ(got, want) << "op " << c.op << " level " << c.level;
        }
    }
}

TEST(PixelOp16, EmptyEntriesForOps14And15) {
    for (int rule = 0; rule < 4; ++rule) {
        for (int op : {14, 15}) {
            // The low four bits of the index can hold 0 to 15 but there are only 14 ops, so the
            // last two places of each rule's group of 16 must be null.
            EXPECT_EQ(PixelOpTable16[rule * 16 + op], nullptr);
            EXPECT_EQ(PixelOpTable16Mmx[rule * 16 + op], nullptr);
        }
    }
}

// One pixel through a scalar kernel: returns the written word.
uint16_t DrawOne(int byte, uint32_t mode, int level, uint16_t s, uint16_t d, uint32_t key = 0) {
    BlendRecord record{};
    record.flags = mode | static_cast<uint32_t>(byte);
    record.level = static_cast<int16_t>(level);
    record.colorKey = key;
    record.mask = 0xFFFF;
    // d is a local copy that serves as a one-pixel destination, so a skipped pixel returns the
    // value passed in. The mask is null, which rules out ops 5 and 6 here.
    PixelOpTable16[byte](&d, &s, nullptr, 1, &record, 0, 0, 0, 1);
    return d;
}

// Channels must be 0 to 31. Bit 15 stays clear, so the tests add 0x8000 where they want a flagged
// pixel.
constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(r << 10 | g << 5 | b); }

TEST(PixelOp16, WorkedExamples) {
    struct {
        const char* what;
        // Rule * 16 + op, as in the kernel table: 1 + 16 is op 1 under rule 1, which clears the
        // flag, and 2 * 16 + 1 is op 1 under rule 2, so even black comes out as 0x8000.
        int byte;
        uint32_t mode;
        int level;
        uint16_t s, d;
        uint32_t key;
        uint16_t want;
    } cases[] = {
        {"sub rounds the amount up", 4, 0, 1, Rgb(1, 1, 1), Rgb(5, 5, 5), 0, Rgb(4, 4, 4)},
        {"sub stops at 0", 4, 0, 32, Rgb(31, 31, 31), Rgb(5, 5, 5), 0, 0},
        {"tone at 16 halves", 1, 0, 16, Rgb(31, 31, 31), 0, 0, Rgb(15, 15, 15)},
        {"tone at 64 is white", 1 + 16, 0, 64, Rgb(3, 9, 27), 0, 0, 0x7FFF},
        {"tone at 0 is black", 2 * 16 + 1, 0, 0, Rgb(3, 9, 27), 0, 0, 0x8000},
        {"add saturates", 3, 0, 32, Rgb(31, 31, 31), Rgb(31, 31, 31), 0, Rgb(31, 31, 31)},
        {"flag blend leaves black with key 0", 9, 0, 16, 0x0000, Rgb(7, 8, 9), 0, Rgb(7, 8, 9)},
        {"flag blend mixes a flagged key pixel", 9, 0, 16, 0x8000, Rgb(8, 8, 8), 0, 0x8000 | Rgb(4, 4, 4)},
        {"flag blend copies others", 16 + 9, 0, 16, Rgb(1, 2, 3), Rgb(8, 8, 8), 0, Rgb(1, 2, 3)},
        {"flag add under src-transparent adds flagged", 7, 0x10000, 32, 0x8000 | Rgb(1, 1, 1), Rgb(2, 2, 2), 0,
         0x8000 | Rgb(3, 3, 3)},
        {"dest blend over a flagged destination", 11, 0, 8, 0x8000 | Rgb(9, 9, 9), 0x8000 | Rgb(1, 1, 1), 0,
         0x8000 | Rgb(9, 9, 9)},
        {"meaningless mode bits skip nothing", 0, 0x90000, 0, 0x8000 | 5, 7, 0, 0x8000 | 5},
        {"key compares 15 bits", 0, 0x40000, 0, 0x8000 | 5, 7, 0x0005, 7},
    };
    // For example, op 9 with key 0 mixes the flagged black pixel 0x8000 with 8 at level 16: (0 *
    // 16 + 8 * 16) / 32 = 4 in each channel, and rule 0 keeps the source's flag.
    for (const auto& c : cases) EXPECT_EQ(DrawOne(c.byte, c.mode, c.level, c.s, c.d, c.key), c.want) << c.what;
}

TEST(PixelOp16, RuleThreeTwiceRestoresTheFlag) {
    for (int op : {0, 1, 2, 10}) {
        for (uint16_t d : {uint16_t{0x1234}, uint16_t{0x9234}}) {
            uint16_t once = DrawOne(3 * 16 + op, 0, 16, Rgb(3, 4, 5), d);
            // The first result becomes the destination, so the flag is inverted twice. Mode 0
            // skips no pixel for these ops, so both draws really write.
            uint16_t twice = DrawOne(3 * 16 + op, 0, 16, Rgb(3, 4, 5), once);
            EXPECT_EQ(twice & 0x8000, d & 0x8000) << "op " << op;
        }
    }
}

TEST(BlendTables16, CornerValues) {
    for (int s = 0; s < 32; ++s) {
        for (int d = 0; d < 32; ++d) {
            // The index order is level, source, destination. Level 32 of the mix must return the
            // source and level 0 the destination, with no rounding loss.
            EXPECT_EQ(MixTable16[32][s][d], s);
            EXPECT_EQ(MixTable16[0][s][d], d);
            EXPECT_EQ(AddToneTable16[32][s][0], s);
            EXPECT_EQ(AddToneTable16[0][s][d], d);
            EXPECT_EQ(AddToneTable16[64][s][d], 31);
            EXPECT_EQ(SubTable16[0][s][d], d);
        }
    }
    // Spreading moves each channel into its own ten-bit field, red from bit 20, green from bit 10
    // and blue from bit 0, which leaves five free bits above each value.
    EXPECT_EQ(SpreadTable16[0x7FFF], 31u << 20 | 31u << 10 | 31u);
    EXPECT_EQ(SpreadTable16[Rgb(1, 2, 3)], 1u << 20 | 2u << 10 | 3u);
}

// Rectangle routines, both sets, every width with guard pixels round the rectangle and a
// bottom-up pitch.
TEST(PixelOp16, RectangleRoutines) {
    using Fill = void (*)(void*, int32_t, int32_t, uint16_t, int32_t);
    using Flag = void (*)(void*, int32_t, int32_t, int32_t);
    struct Set {
        Fill fill;
        Flag set, clear;
        // The scalar routines are also called with width 0, which must change nothing; the vector
        // ones are called from width 1 upwards.
        int minWidth;
    } sets[] = {{FillRect16, SetFlagBitRect16, ClearFlagBitRect16, 0},
                {FillRect16Mmx, SetFlagBitRect16Mmx, ClearFlagBitRect16Mmx, 1}};
    std::mt19937 rng(3);
    for (const Set& set : sets) {
        for (int width = set.minWidth; width <= 11; ++width) {
            const int stride = width + 5, rows = 3;
            std::vector<uint16_t> buf(static_cast<size_t>(stride * rows));
            for (auto& p : buf) p = static_cast<uint16_t>(rng());
            const int start = stride * (rows - 1) + 1;  // bottom row first, pitch negative
            auto inside = [&](size_t i) {
                // Each row has one guard word on the left and four on the right, so column 0
                // becomes -1 and counts as outside. All three rows are drawn, so the column alone
                // decides.
                int x = static_cast<int>(i) % stride - 1;
                return x >= 0 && x < width;
            };
            for (int kind = 0; kind < 3; ++kind) {
                // The three routines run one after another on the same buffer, so each is judged
                // against a copy taken just before it and not against the first random contents.
                std::vector<uint16_t> before = buf;
                if (kind == 0) set.fill(buf.data() + start, width, -stride * 2, 0xBEEF, rows);
                if (kind == 1) set.set(buf.data() + start, width, -stride * 2, rows);
                if (kind == 2) set.clear(buf.data() + start, width, -stride * 2, rows);
                for (size_t i = 0; i < buf.size(); ++i) {
                    uint16_t want = before[i];
                    if (inside(i)) want = kind == 0 ? 0xBEEF : kind == 1 ? want | 0x8000 : want & 0x7FFF;
                    ASSERT_EQ(buf[i], want) << "kind " << kind << " width " << width << " word " << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace DxDraw
