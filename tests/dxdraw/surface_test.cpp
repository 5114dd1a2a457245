// The surfaces: reference counts, clipping of blits at every edge and to both surfaces,
// the prepared record copy, the OpBlend short cuts, the row split between the kernel sets,
// fill, opacity, duplication, the 16-to-32-bit copy, the changed area and the picture loader.
#include "dxdraw/surface.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "dxdraw/cpu.h"
#include "lib/archive.h"
#include "lib/error.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

using namespace DxDraw;

// Releases until the count reaches 0, so references a test has left over do not leak the surface.
// Release returns the remaining count and deletes the object at 0, after which the loop must not
// touch it again. A surface may therefore belong to one SurfacePtr at a time; a second reference
// is kept as a plain pointer.
struct SurfaceDeleter {
    void operator()(DxSurface* s) const {
        while (s && s->Release() > 0) {}
    }
};
using SurfacePtr = std::unique_ptr<DxSurface, SurfaceDeleter>;

// Packs the seed into the low byte, y and x above it, and a mix of the three into T, so a pixel
// tells its surface and its place. Pattern(3, 1, 2) has the mix 21 + 131 + 34 = 186 and gives
// 0xBA030102.
uint32_t Pattern(int x, int y, int seed) {
    return static_cast<uint32_t>(((x * 7 + y * 131 + seed * 17) & 0xFF) << 24 | (x & 0xFF) << 16 | (y & 0xFF) << 8 |
                                 (seed & 0xFF));
}

// Reads four bytes, so it suits 32-bit surfaces; on a 16-bit one it would take in the next pixel
// as well.
uint32_t Get32(const DxSurface& s, int x, int y) {
    uint32_t v;
    std::memcpy(&v, s.PixelAddress(x, y), 4);
    return v;
}
void Set32(DxSurface& s, int x, int y, uint32_t v) { std::memcpy(s.PixelAddress(x, y), &v, 4); }
uint16_t Get16(const DxSurface& s, int x, int y) {
    uint16_t v;
    std::memcpy(&v, s.PixelAddress(x, y), 2);
    return v;
}

// A 32-bit surface of the given size filled with Pattern(seed); a negative height is top-down.
SurfacePtr Make32(int w, int h, int seed) {
    // The pixels are set through their addresses, which leaves the changed area empty. Tests that
    // expect a changed right edge of 0 after a refused or empty blit depend on this.
    SurfacePtr s(CreateSurface(32));
    s->Create(w, h);
    // PixelAddress counts y from the top row for both signs of the height, so the picture is the
    // same whichever way the rows are stored.
    for (int y = 0; y < std::abs(h); ++y)
        for (int x = 0; x < w; ++x) Set32(*s, x, y, Pattern(x, y, seed));
    return s;
}

// Runs the test once with the scalar set alone and once with the vector set in use.
class Surface32Test : public ::testing::TestWithParam<bool> {
protected:
    // Detection comes first because EnableMmx(1) takes effect only where the vector set has been
    // detected. On a machine without it, both runs use the scalar set.
    void SetUp() override {
        DetectMmx();
        EnableMmx(GetParam() ? 1 : 0);
    }
    // The switch is shared by the whole process, so it is put back to the scalar set for the tests
    // that follow.
    void TearDown() override { EnableMmx(0); }
};

TEST(Surface, FactoryCountsAndCreate) {
    EXPECT_EQ(CreateSurface(8), nullptr);
    EXPECT_EQ(CreateSurface(24), nullptr);
    for (int bpp : {16, 32}) {
        SurfacePtr s(CreateSurface(bpp));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetBitsPerPixel(), bpp);
        EXPECT_EQ(s->GetRefCount(), 1);
        // There is no pixel store until Create is called.
        EXPECT_EQ(s->GetBits(), nullptr);
        EXPECT_EQ(s->Create(5, -3), 1);
        // A negative height turns the rows round but is not kept in the clip rectangle, which ends
        // at 3.
        const RECT& c = s->GetClipRect();
        EXPECT_EQ((std::array<int, 4>{c.left, c.top, c.right, c.bottom}), (std::array<int, 4>{0, 0, 5, 3}));
        const RECT& ch = s->GetChangedRect();
        EXPECT_TRUE(ch.left == 0 && ch.top == 0 && ch.right == 0 && ch.bottom == 0);
    }
}

// Tells when it is deleted; lets a test force the count to 0.
class WatchedSurface : public DxSurface32 {
public:
    // The destructor writes through this pointer, so the flag has to outlive the surface.
    explicit WatchedSurface(bool* deleted) : m_pDeleted(deleted) {}
    ~WatchedSurface() override { *m_pDeleted = true; }
    void ForceCount(int n) { m_nRefCount = n; }

private:
    bool* m_pDeleted;
};

TEST(Surface, ReferenceCounting) {
    bool deleted = false;
    auto* s = new WatchedSurface(&deleted);
    // A new surface starts at a count of 1, so the first AddRef returns 2 and two releases are
    // needed to delete it.
    EXPECT_EQ(s->AddRef(), 2);
    EXPECT_EQ(s->Release(), 1);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(s->Release(), 0);
    EXPECT_TRUE(deleted);

    bool kept = false;
    auto* t = new WatchedSurface(&kept);
    // A release at a count of 0 returns 0 and neither deletes the surface nor lets the count go
    // negative. The test therefore still owns the object and deletes it itself.
    t->ForceCount(0);
    EXPECT_EQ(t->Release(), 0);
    EXPECT_FALSE(kept);
    delete t;
}

TEST(Surface, ChangedAreaUnitesInsideTheClip) {
    SurfacePtr s = Make32(10, 8, 0);
    const RECT outside{20, 20, 30, 30};
    // The rectangle lies wholly outside the 10 x 8 clip and must leave the area empty, not stretch
    // it to the edge.
    s->AddChangedRect(&outside);
    EXPECT_EQ(s->GetChangedRect().right, 0);
    // The union of the two is {1, 1, 12, 6}, and the clip cuts its right edge to 10.
    const RECT a{1, 1, 3, 3}, b{5, 4, 12, 6};
    s->AddChangedRect(&a);
    s->AddChangedRect(&b);
    const RECT& c = s->GetChangedRect();
    EXPECT_EQ((std::array<int, 4>{c.left, c.top, c.right, c.bottom}), (std::array<int, 4>{1, 1, 10, 6}));
    // Null marks the whole clip. The variable c is a reference to the surface's own rectangle, so
    // it shows the new area without being read again.
    s->AddChangedRect(nullptr);
    EXPECT_EQ((std::array<int, 4>{c.left, c.top, c.right, c.bottom}), (std::array<int, 4>{0, 0, 10, 8}));
}

TEST(Surface, PreparedRecordCopies) {
    BlendRecord r;
    // ModeInvertMask is taken out of the flags and turned into all-ones words in invert1 and
    // invert2, so the 7 set in invert1 does not survive. Without the flag invert1 becomes 0.
    r.flags = MakeBlendOp(OpSoftRule, 1) | ModeInvertMask | ModeSrcTransparent;
    r.mask = 0x00123456;
    r.invert1 = 7;
    const BlendRecord p16 = PrepareBlendRecord16(&r);
    EXPECT_EQ(p16.flags, MakeBlendOp(OpSoftRule, 1) | ModeSrcTransparent);
    // The 16-bit copy sets the flag bit of the key: 0x3456 | 0x8000 is 0xB456, and the upper half
    // stays as it was.
    EXPECT_EQ(p16.mask, 0x0012B456u);
    EXPECT_EQ(p16.invert1, 0xFFFFFFFFu);
    EXPECT_EQ(p16.invert2, 0xFFFFFFFFu);
    const BlendRecord p32 = PrepareBlendRecord32(&r);
    EXPECT_EQ(p32.flags, MakeBlendOp(OpSoftRule, 1) | ModeSrcTransparent);
    // At 32 bits the mask becomes all ones unless ModeColorKey is set; with it the caller's key is
    // kept and its top byte is filled with ones.
    EXPECT_EQ(p32.mask, 0xFFFFFFFFu);
    r.flags = ModeColorKey;
    EXPECT_EQ(PrepareBlendRecord32(&r).mask, 0xFF123456u);
    EXPECT_EQ(PrepareBlendRecord16(&r).invert1, 0u);
    EXPECT_EQ(PrepareBlendRecord32(nullptr).flags, 0u);
    // A null record is prepared like an empty one, and the flag bit is still added to its zero
    // mask.
    EXPECT_EQ(PrepareBlendRecord16(nullptr).mask, 0x8000u);
    EXPECT_EQ(r.mask, 0x00123456u);  // the caller's record is never changed
}

// Blits a 10 x 6 source at a position and compares every destination pixel with a plain copy
// computed here; the changed area must be the drawn rectangle.
TEST_P(Surface32Test, NullRecordCopyIsClippedAtEveryEdge) {
    struct Case {
        int x, y;
        bool useClip;
        RECT clip;
        RECT srcRect;  // right = 0: the whole source
    };
    // The positions overhang the 12 x 7 destination at the left, top, right and bottom in turn,
    // and one misses it completely. The later entries vary the clip and the source rectangle.
    const Case cases[] = {
        {-3, 0, false, {}, {}},
        {4, -2, false, {}, {}},
        {9, 2, false, {}, {}},
        {2, 5, false, {}, {}},
        {-20, 0, false, {}, {}},
        {3, 3, true, {4, 4, 7, 6}, {}},
        {0, 0, true, {-5, -5, 50, 50}, {}},  // a clip larger than the surface stays inside it
        {1, 1, false, {}, {2, 1, 9, 5}},
        {1, 1, false, {}, {-4, -2, 6, 4}},  // a source rectangle crossing its edges
        {0, 0, false, {}, {8, 4, 14, 9}},
    };
    for (const Case& c : cases) {
        SurfacePtr dst = Make32(12, 7, 1), src = Make32(10, 6, 2);
        // A second surface with the same seed holds what the destination looked like before the
        // blit.
        SurfacePtr before = Make32(12, 7, 1);
        const RECT srcRect = c.srcRect.right ? c.srcRect : RECT{0, 0, 10, 6};
        ASSERT_EQ(dst->Blt(c.x, c.y, src.get(), c.srcRect.right ? &c.srcRect : nullptr, c.useClip ? &c.clip : nullptr,
                           nullptr),
                  1);
        const RECT clip = c.useClip ? c.clip : RECT{0, 0, 12, 7};
        // The box starts inside out, so the first drawn pixel sets all four sides. If left is
        // still 100 afterwards nothing was drawn, and the expected area is the empty rectangle.
        RECT drawn{100, 100, -100, -100};
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x) {
                // Maps a destination pixel back to the source. With the blit at (1, 1) and a
                // source rectangle starting at (-4, -2), source pixel (0, 0) belongs at (5, 3):
                // the part cut off still takes up its space, it does not pull the picture towards
                // the corner.
                const int sx = x - c.x + srcRect.left, sy = y - c.y + srcRect.top;
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom &&
                                    sx >= srcRect.left && sx < srcRect.right && sy >= srcRect.top &&
                                    sy < srcRect.bottom && sx >= 0 && sx < 10 && sy >= 0 && sy < 6;
                const uint32_t want = inside ? Pattern(sx, sy, 2) : Get32(*before, x, y);
                ASSERT_EQ(Get32(*dst, x, y), want) << "blit at " << c.x << "," << c.y << " pixel " << x << "," << y;
                if (inside)
                    drawn = RECT{std::min(drawn.left, x), std::min(drawn.top, y), std::max(drawn.right, x + 1),
                                 std::max(drawn.bottom, y + 1)};
            }
        const RECT& ch = dst->GetChangedRect();
        if (drawn.left == 100) drawn = RECT{};
        EXPECT_EQ((std::array<int, 4>{ch.left, ch.top, ch.right, ch.bottom}),
                  (std::array<int, 4>{drawn.left, drawn.top, drawn.right, drawn.bottom}))
            << "blit at " << c.x << "," << c.y;
    }
}

TEST_P(Surface32Test, BlitResultsForMissingSourcesAndEmptyEntries) {
    SurfacePtr dst = Make32(8, 8, 1), src = Make32(4, 4, 2);
    EXPECT_EQ(dst->Blt(0, 0, nullptr, nullptr, nullptr, nullptr), 0);
    // The rectangle shares no pixel with the 4 x 4 source, and that counts as a missing source:
    // the result is 0, unlike the 1 for a destination outside the clip.
    const RECT outside{10, 10, 12, 12};
    EXPECT_EQ(dst->Blt(0, 0, src.get(), &outside, nullptr, nullptr), 0);
    // A destination wholly outside the clip: 1, nothing drawn, changed area as it was.
    EXPECT_EQ(dst->Blt(20, 0, src.get(), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(dst->GetChangedRect().right, 0);
    SurfacePtr src16(CreateSurface(16));
    src16->Create(4, 4);
    EXPECT_EQ(dst->Blt(0, 0, src16.get(), nullptr, nullptr, nullptr), 0);
    // This surface has the right depth but was never given a size, so it has no pixels to read.
    SurfacePtr empty(CreateSurface(32));
    EXPECT_EQ(dst->Blt(0, 0, empty.get(), nullptr, nullptr, nullptr), 0);
    // These operation numbers have no kernel at 32 bits in either set. The blit returns 0 and
    // leaves both the pixels and the changed area alone.
    for (uint32_t op : {6u, 7u, 8u, 9u, 12u, 13u, 14u, 15u}) {
        BlendRecord r;
        r.flags = MakeBlendOp(op, 0);
        EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, &r), 0) << op;
    }
    EXPECT_EQ(Get32(*dst, 0, 0), Pattern(0, 0, 1));
    EXPECT_EQ(dst->GetChangedRect().right, 0);
}

TEST_P(Surface32Test, OpBlendShortCuts) {
    SurfacePtr src = Make32(6, 2, 2);
    BlendRecord r;
    r.flags = MakeBlendOp(OpBlend, 0);
    r.level = 0;
    SurfacePtr dst = Make32(6, 2, 1);
    // Level 0 under rule 0 would leave the colours as they are, so the blit returns 1 without
    // running a kernel, and the changed area stays empty.
    EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, &r), 1);
    EXPECT_EQ(Get32(*dst, 3, 1), Pattern(3, 1, 1));
    EXPECT_EQ(dst->GetChangedRect().right, 0);
    // The kernel runs with ModeNoShortcut: colours stay, T becomes the source's.
    r.flags |= ModeNoShortcut;
    EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, &r), 1);
    EXPECT_EQ(Get32(*dst, 3, 1), (Pattern(3, 1, 1) & 0xFFFFFF) | (Pattern(3, 1, 2) & 0xFF000000));
    EXPECT_EQ(dst->GetChangedRect().right, 6);
    // Rule 1 at level 0 is never short-cut.
    SurfacePtr dst1 = Make32(6, 2, 1);
    r.flags = MakeBlendOp(OpBlend, 1);
    EXPECT_EQ(dst1->Blt(0, 0, src.get(), nullptr, nullptr, &r), 1);
    EXPECT_EQ(dst1->GetChangedRect().right, 6);
    // Level 256 is exactly OpCopy under rule 0.
    SurfacePtr dst2 = Make32(6, 2, 1);
    r.flags = MakeBlendOp(OpBlend, 0) | ModeSrcTransparent;
    r.level = 256;
    SurfacePtr copy = Make32(6, 2, 1);
    BlendRecord c;
    c.flags = ModeSrcTransparent;
    // The same source goes over two equal destinations, once through OpBlend at level 256 and once
    // through the plain record, and the results must agree in T as well as in the colours.
    dst2->Blt(0, 0, src.get(), nullptr, nullptr, &r);
    copy->Blt(0, 0, src.get(), nullptr, nullptr, &c);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Get32(*dst2, x, 1), Get32(*copy, x, 1));
}

TEST(Surface32, OddLastColumnGoesToTheScalarSet) {
    DetectMmx();
    // The test tells the two sets apart by their rounding, so it needs a machine that has the
    // vector set and stops here without it.
    ASSERT_TRUE(IsMmxDetected());
    EnableMmx(1);
    BlendRecord r;
    r.flags = ModeSrcTransparent;
    // The vector set draws pixels in pairs and the scalar set takes a single last one. White at T
    // 128 over black comes out as 126 from the vector set and 127 from the scalar set. At width 3,
    // columns 0 and 1 give 126 and column 2 gives 127; at width 1 the scalar set draws alone.
    for (int width : {1, 2, 3, 5}) {
        SurfacePtr src(CreateSurface(32)), dst(CreateSurface(32));
        src->Create(width, 1);
        dst->Create(width, 1);
        for (int x = 0; x < width; ++x) Set32(*src, x, 0, 0x80FFFFFF);  // white, T 128, over black
        dst->Blt(0, 0, src.get(), nullptr, nullptr, &r);
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(Get32(*dst, x, 0) & 0xFF, (x == width - 1 && width % 2) ? 127u : 126u) << width << " " << x;
    }
    // With the vector set switched off, the first column of three must also show the scalar value
    // 127.
    EnableMmx(0);
    EXPECT_FALSE(IsMmxInUse());
    SurfacePtr src = Make32(3, 1, 0), dst(CreateSurface(32));
    dst->Create(3, 1);
    for (int x = 0; x < 3; ++x) Set32(*src, x, 0, 0x80FFFFFF);
    dst->Blt(0, 0, src.get(), nullptr, nullptr, &r);
    EXPECT_EQ(Get32(*dst, 0, 0) & 0xFF, 127u);
}

TEST_P(Surface32Test, SoftRuleReadsTheMaskUnderTheSource) {
    SurfacePtr src = Make32(6, 4, 2), dst = Make32(6, 4, 1), mask(CreateSurface(32));
    mask->Create(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) Set32(*mask, x, y, x < 3 ? 0 : 255);
    BlendRecord r;
    r.flags = MakeBlendOp(OpSoftRule, 0);
    r.level = 256;  // weight = the mask value
    r.maskSurface = mask.get();
    // Starting the source at (1, 1) separates source from destination coordinates, so a mask read
    // at the destination's position would give a wrong column 2: its mask value there is 0, but
    // under source column 3 it is 255.
    const RECT part{1, 1, 6, 3};
    ASSERT_EQ(dst->Blt(0, 0, src.get(), &part, nullptr, &r), 1);
    // Destination column x lies over source column x + 1: mask 0 up to source column 2, then
    // 255. The fifth column is the odd one, drawn by the scalar set with the mask advanced.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(Get32(*dst, x, 1) & 0xFFFFFF, (x + 1 < 3 ? Pattern(x, 1, 1) : Pattern(x + 1, 2, 2)) & 0xFFFFFF) << x;
    // A mask smaller than the source limits the drawing; no mask refuses it.
    SurfacePtr small(CreateSurface(32));
    // The mask covers 3 x 2 pixels of the 6 x 4 source. The blit still returns 1, and the changed
    // area shows that drawing ended at the mask's edge.
    small->Create(3, 2);
    r.maskSurface = small.get();
    SurfacePtr dst2 = Make32(6, 4, 1);
    EXPECT_EQ(dst2->Blt(0, 0, src.get(), nullptr, nullptr, &r), 1);
    EXPECT_EQ(dst2->GetChangedRect().right, 3);
    EXPECT_EQ(dst2->GetChangedRect().bottom, 2);
    r.maskSurface = nullptr;
    EXPECT_EQ(dst2->Blt(0, 0, src.get(), nullptr, nullptr, &r), 0);
}

TEST_P(Surface32Test, TopDownAndBottomUpSurfacesMeet) {
    SurfacePtr src = Make32(5, -4, 2), dst = Make32(5, 4, 1);
    // Rows of equal length that run opposite ways have pitches that cancel out. At 20 bytes a row
    // the comparison reads -20 < -19 or 20 < 21, depending on which surface has the negative
    // pitch.
    ASSERT_LT(src->GetPitch(), 0 - dst->GetPitch() + 1);  // opposite signs
    EXPECT_EQ(dst->Blt(0, 0, src.get(), nullptr, nullptr, nullptr), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Get32(*dst, x, y), Pattern(x, y, 2));
}

TEST_P(Surface32Test, BltSpritePlacesTheOrigin) {
    SurfacePtr src = Make32(8, 8, 2), dst = Make32(8, 8, 1);
    SpriteFrame f;
    f.originX = 2;
    f.originY = 1;
    f.source = RECT{4, 4, 6, 6};
    // The origin is the point of the frame that lands on the given position, so the top left
    // corner goes to (3 - 2, 3 - 1) = (1, 2). The 2 x 2 frame covers columns 1 and 2 and rows 2
    // and 3, which leaves (3, 3) untouched.
    EXPECT_EQ(dst->BltSprite(3, 3, src.get(), &f, nullptr, nullptr), 1);
    EXPECT_EQ(Get32(*dst, 1, 2), Pattern(4, 4, 2));
    EXPECT_EQ(Get32(*dst, 2, 3), Pattern(5, 5, 2));
    EXPECT_EQ(Get32(*dst, 3, 3), Pattern(3, 3, 1));
}

TEST_P(Surface32Test, FillAndOpacity) {
    SurfacePtr s = Make32(7, 3, 1);
    const RECT r{1, 0, 6, 2};
    // The top byte of the colour is ignored. T comes from the opacity and runs the other way, so
    // opacity 255 stores T 0 and opacity 0 stores T 255.
    s->Fill(&r, 0xFF123456, 255);
    EXPECT_EQ(Get32(*s, 1, 0), 0x00123456u);
    EXPECT_EQ(Get32(*s, 5, 1), 0x00123456u);
    EXPECT_EQ(Get32(*s, 6, 1), Pattern(6, 1, 1));
    EXPECT_EQ(Get32(*s, 0, 0), Pattern(0, 0, 1));
    EXPECT_EQ(Get32(*s, 1, 2), Pattern(1, 2, 1));
    s->FillXYWH(0, 2, 3, 1, 0x00ABCDEF, 0x100);  // only the low byte counts: fully transparent
    EXPECT_EQ(Get32(*s, 2, 2), 0xFFABCDEFu);
    // A rectangle crossing the edges is kept inside the surface.
    const RECT crossing{-5, 1, 100, 100};
    s->Fill(&crossing, 0x00000001, 255);
    EXPECT_EQ(Get32(*s, 6, 2), 1u);
    EXPECT_EQ(Get32(*s, 0, 0), Pattern(0, 0, 1));

    SurfacePtr o = Make32(5, 2, 3);
    // SetOpacity replaces T and keeps the colours; null stands for the whole surface.
    o->SetOpacity(nullptr, 255);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Get32(*o, x, 1), Pattern(x, 1, 3) & 0xFFFFFF);
    const RECT part{1, 0, 3, 1};
    o->SetOpacity(&part, 0);
    EXPECT_EQ(Get32(*o, 1, 0), Pattern(1, 0, 3) | 0xFF000000);
    EXPECT_EQ(Get32(*o, 3, 0), Pattern(3, 0, 3) & 0xFFFFFF);
    // The second call touched a part of what the first had already marked, so the united area is
    // still the full 5 x 2 surface.
    const RECT& ch = o->GetChangedRect();
    EXPECT_EQ((std::array<int, 4>{ch.left, ch.top, ch.right, ch.bottom}), (std::array<int, 4>{0, 0, 5, 2}));
}

// Runs the suite with false and true, that is, with the scalar set alone and then with the vector
// set enabled.
INSTANTIATE_TEST_SUITE_P(BothKernelSets, Surface32Test, ::testing::Bool());

TEST(Surface16, FillAndOpacityFlags) {
    SurfacePtr s(CreateSurface(16));
    s->Create(4, 2);
    // The low byte of 0x100 is 0, which means transparent, so the flag bit is set: 0x1234 | 0x8000
    // is 0x9234. The upper half of the colour does not fit a 16-bit pixel and is dropped.
    s->Fill(nullptr, 0xFFFF1234, 0x100);
    EXPECT_EQ(Get16(*s, 3, 1), 0x9234);
    const RECT r{0, 0, 2, 1};
    // One flag bit cannot hold a degree of opacity, so even a value of 1 counts as opaque and
    // leaves the bit clear.
    s->Fill(&r, 0x1234, 1);
    EXPECT_EQ(Get16(*s, 1, 0), 0x1234);
    s->SetOpacity(nullptr, 0);
    EXPECT_EQ(Get16(*s, 1, 0), 0x9234);
    // The low byte of 0x101 is 1, so the flag is cleared inside the rectangle, while pixel (2, 0)
    // outside it keeps the flag.
    s->SetOpacity(&r, 0x101);
    EXPECT_EQ(Get16(*s, 0, 0), 0x1234);
    EXPECT_EQ(Get16(*s, 2, 0), 0x9234);
}

TEST(Surface, DuplicateModes) {
    SurfacePtr s = Make32(6, 5, 4);
    // Sharing returns the same object with one more reference. It is held as a plain pointer and
    // released by hand, because a second SurfacePtr would delete the surface twice.
    DxSurface* shared = s->Duplicate(DUP_SHARE, nullptr);
    EXPECT_EQ(shared, s.get());
    EXPECT_EQ(s->GetRefCount(), 2);
    shared->Release();

    SurfacePtr empty(s->Duplicate(DUP_EMPTY, nullptr));
    EXPECT_EQ(empty->GetWidth(), 6);
    EXPECT_EQ(empty->GetHeight(), 5);
    EXPECT_EQ(Get32(*empty, 2, 2), 0u);

    const RECT r{2, 1, 5, 4};
    // The copy has the size of the rectangle and starts at its corner, so pixel (2, 2) of the copy
    // is pixel (4, 3) of the source. The caller receives the single reference to it.
    SurfacePtr copy(s->Duplicate(DUP_COPY, &r));
    EXPECT_EQ(copy->GetWidth(), 3);
    EXPECT_EQ(copy->GetHeight(), 3);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(Get32(*copy, 0, 0), Pattern(2, 1, 4));
    EXPECT_EQ(Get32(*copy, 2, 2), Pattern(4, 3, 4));
    EXPECT_EQ(copy->GetChangedRect().right, 3);

    SurfacePtr whole(s->Duplicate(DUP_COPY, nullptr));
    EXPECT_EQ(Get32(*whole, 5, 4), Pattern(5, 4, 4));
    // An unknown mode gives null, and no reference is added.
    EXPECT_EQ(s->Duplicate(3, nullptr), nullptr);
}

// Each five-bit colour widens to eight bits, its low three bits repeated below it; the flag bit
// is T 255 (transparent), its absence T 0. Rows keep their places whichever way they run.
TEST(Surface, WidenTo32CopiesA16BitSurface) {
    // In 0x0021 blue and green are both 1, which widens to 1 * 8 + 1 = 9. In 0x4210 the three
    // colours are 16, whose low three bits are 0, so they widen to 128.
    struct Case {
        uint16_t pixel;
        std::array<uint8_t, 4> bgrt;
    } cases[] = {
        {0x0000, {0, 0, 0, 0}},   {0x001F, {255, 0, 0, 0}},       {0x03E0, {0, 255, 0, 0}},
        {0x7C00, {0, 0, 255, 0}}, {0x8000, {0, 0, 0, 255}},       {0x4210, {128, 128, 128, 0}},
        {0x0021, {9, 9, 0, 0}},   {0xFFFF, {255, 255, 255, 255}},
    };
    constexpr int kCount = sizeof cases / sizeof cases[0];
    for (int height : {2, -2}) {
        SurfacePtr narrow(CreateSurface(16));
        narrow->Create(kCount, height);
        for (int i = 0; i < kCount; ++i) {
            platform::PutLe16(narrow->PixelAddress(i, 0), cases[i].pixel);
            // Row 1 is plain blue throughout and must arrive as 0x000000FF. If the copy turned the
            // rows over for one of the two heights, this row would show up in place of row 0.
            platform::PutLe16(narrow->PixelAddress(i, 1), 0x001F);
        }
        SurfacePtr wide(WidenTo32(narrow.get()));
        ASSERT_NE(wide, nullptr) << height;
        EXPECT_EQ(wide->GetBpp(), 32);
        EXPECT_EQ(wide->GetWidth(), kCount);
        // The bounds give the height without its sign, so 2 is expected for the top-down source
        // too.
        EXPECT_EQ(wide->GetBounds().bottom, 2);
        EXPECT_EQ(wide->GetRefCount(), 1);
        for (int i = 0; i < kCount; ++i) {
            const uint8_t* p = wide->PixelAddress(i, 0);
            EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), cases[i].bgrt)
                << height << " " << cases[i].pixel;
            EXPECT_EQ(Get32(*wide, i, 1), 0x000000FFu) << height << " row 1 stays below row 0";
        }
    }
    SurfacePtr already = Make32(2, 2, 1);
    EXPECT_EQ(WidenTo32(already.get()), nullptr);
    EXPECT_EQ(WidenTo32(nullptr), nullptr);
    SurfacePtr none(CreateSurface(16));
    EXPECT_EQ(WidenTo32(none.get()), nullptr) << "no pixels to copy";
}

TEST(Surface, ASurfaceWithoutPixelsDrawsNothing) {
    SurfacePtr none(CreateSurface(32));
    // Create reports success and keeps the requested size even though it holds no pixels. Callers
    // that need the store must look at GetBits, not at the result.
    EXPECT_EQ(none->Create(100000, 100000), 1);  // more than the engine holds: no pixel store
    EXPECT_EQ(none->GetBits(), nullptr);
    EXPECT_EQ(none->GetClipRect().right, 100000);
    SurfacePtr src = Make32(4, 4, 1);
    EXPECT_EQ(none->Blt(0, 0, src.get(), nullptr, nullptr, nullptr), 1);
    none->Fill(nullptr, 0, 255);
    none->SetOpacity(nullptr, 0);
    EXPECT_EQ(none->GetChangedRect().right, 0);
    // As a destination such a surface gives 1, like a blit that is clipped away; as a source it
    // gives 0.
    EXPECT_EQ(src->Blt(0, 0, none.get(), nullptr, nullptr, nullptr), 0);
}

TEST(Surface, LoadSurfaceFromAFileAndTheMissingFileError) {
    SurfacePtr s = Make32(4, 3, 5);
    // T is 0 throughout before the file is written, so the comparisons after loading say nothing
    // about other T values.
    s->SetOpacity(nullptr, 255);
    const std::string path = ::testing::TempDir() + "velm_surface_load.bmp";
    const std::u16string path16 = platform::Utf8ToUtf16(path.data(), path.size());
    ASSERT_EQ(s->SaveBmp32(path16.c_str()), 1);
    // With a null archive the name is taken as a path in the file system; with an archive it names
    // a member.
    SurfacePtr loaded(LoadSurfaceArchive_Dx(nullptr, path16.c_str()));
    EXPECT_EQ(loaded->GetBitsPerPixel(), 32);
    EXPECT_EQ(loaded->GetClipRect().right, 4);
    EXPECT_EQ(Get32(*loaded, 3, 2), Get32(*s, 3, 2));
    std::remove(path.c_str());

    // The same picture as a member of a folder archive.
    const std::string folder = ::testing::TempDir() + "velm_surface_archive";
    ASSERT_TRUE(platform::CreateDirectories(folder));
    const std::u16string member16 = platform::Utf8ToUtf16(folder + "/pic.bmp");
    ASSERT_EQ(s->SaveBmp32(member16.c_str()), 1);
    // The archive is counted by hand here, so it must be released after the last load from it,
    // including the one that throws.
    IArchive* archive = OpenFolderArchive(platform::Utf8ToUtf16(folder).c_str());
    ASSERT_NE(archive, nullptr);
    SurfacePtr member(LoadSurfaceArchive_Dx(archive, u"pic.bmp"));
    EXPECT_EQ(Get32(*member, 2, 1), Get32(*s, 2, 1));
    EXPECT_THROW(LoadSurfaceArchive_Dx(archive, u"missing.bmp"), ExceptionHandle);
    archive->Release();
    std::remove((folder + "/pic.bmp").c_str());

    // The fields of the error are compared one by one, with the file name inside the message and
    // the line break at its end. A change to the reported source name, line or wording in the
    // loader has to be matched here.
    try {
        LoadSurfaceArchive_Dx(nullptr, u"no/such/picture.bmp");
        ADD_FAILURE() << "no error";
    } catch (const ExceptionHandle& e) {
        EXPECT_EQ(std::u16string(e.Source), u"dxdraw/dxdraw");
        EXPECT_EQ(e.Line, 723);
        EXPECT_EQ(e.Type, kErrorTypeError);
        EXPECT_EQ(std::u16string(e.Message), u"LoadSurfaceArchive_Dx: file not found 'no/such/picture.bmp'.\n");
    }
}

TEST(Surface, StartUpSetsTheFlagsAndMmxCanBeTurnedOff) {
    // Start-up detects the vector set and puts it to use at once. Turning it off leaves the
    // detection result alone, and turning it on again goes no further than what was detected.
    InitBlendTables();
    EXPECT_EQ(IsMmxDetected(), IsMmxAvailable() != 0);
    EXPECT_EQ(IsMmxInUse(), IsMmxDetected());
    EnableMmx(0);
    EXPECT_FALSE(IsMmxInUse());
    EnableMmx(1);
    EXPECT_EQ(IsMmxInUse(), IsMmxDetected());
    EnableMmx(0);
}

}  // namespace
