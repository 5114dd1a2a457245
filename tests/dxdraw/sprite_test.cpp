// Sprites: where they draw, what they report to the dirty list, their frames and surfaces,
// and the reference-counted surface sprite.
#include "dxdraw/sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dxdraw/screen.h"

namespace {

using namespace DxDraw;

using Box = std::array<int32_t, 4>;
// RECT becomes an array because std::array brings elementwise == and a printable form, so a failed
// EXPECT_EQ shows all four edges.
Box BoxOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The rectangle that a dirty-rectangle walk over the view collects (mode 0 list).
Box Collect(ssView* view) {
    // A sprite that reports nothing leaves the first rectangle at zeros, so an expected {0, 0, 0,
    // 0} means no report. Several reports come back as one enclosing rectangle.
    DirtyRectList list;
    view->OnMessage(VM_COLLECTDIRTY, 0, reinterpret_cast<ViewParam>(&list));
    return BoxOf(list.pRects[0]);
}

// Ends an update round. Tests call it after Collect, so that the rectangle just collected counts
// as the last drawn one and the next round starts without old dirty flags.
void Commit(ssView* view) { view->OnMessage(VM_COMMIT, 0, 0); }

// A new 32-bit surface of w x h zero pixels (one reference, the caller's).
DxSurface* Blank(int w, int h) {
    DxSurface* s = CreateSurface(32);
    s->Create(w, h);
    return s;
}

TEST(Sprite, TheFrameOriginLandsOnThePosition) {
    DxSurface* s = Blank(64, 64);
    // A 50 x 40 frame with origin (10, 10). At position (100, 100) its corner is 100 - 10 = 90 on
    // both axes, and it reaches 90 + 50 = 140 and 90 + 40 = 130.
    const SpriteFrame frame = {50, 40, 10, 10, {4, 4, 54, 44}, 0};
    DxSprite sprite(s, &frame, 0);
    sprite.SetPosXY(100, 100);
    EXPECT_EQ(Collect(&sprite), (Box{90, 90, 140, 130}));
    EXPECT_EQ(BoxOf(sprite.GetNextRect()), (Box{90, 90, 140, 130}));

    // Drawing blits the frame's source at the rectangle's corner, clipped to the context.
    DxSurface* target = Blank(200, 200);
    // Marks only the first pixel of the frame's source, (4, 4), which must arrive at the
    // rectangle's corner (90, 90).
    RECT marked = {4, 4, 5, 5};
    s->Fill(&marked, 0xABCDEF, 255);
    DrawContext context;
    context.pTarget = target;
    // The clip cuts the 50 x 40 rectangle down to its first five columns and rows, and the
    // target's changed area must shrink with it.
    context.rcClip = RECT{0, 0, 95, 95};
    sprite.Draw(&context);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(target->PixelAddress(90, 90)), 0x00ABCDEFu);
    EXPECT_EQ(BoxOf(target->GetChangedRect()), (Box{90, 90, 95, 95}));
    target->Release();
    s->Release();
}

TEST(Sprite, WholeSurfaceFrameAndSetFrame) {
    DxSurface* s = Blank(30, 20);
    DxSprite sprite(s, nullptr, ModeSrcTransparent);
    SpriteFrame f;
    sprite.GetFrame(&f);
    EXPECT_EQ(f.width, 30);
    EXPECT_EQ(f.height, 20);
    EXPECT_EQ(BoxOf(f.source), (Box{0, 0, 30, 20}));
    EXPECT_EQ(sprite.m_Blend.flags, ModeSrcTransparent);
    EXPECT_EQ(sprite.m_Blend.level, 32);
    EXPECT_EQ(sprite.GetDirty(), DIRTY_MOVED);
    // The count is still the caller's one: constructing a sprite on a surface takes no reference,
    // so the surface has to outlive the sprite.
    EXPECT_EQ(s->GetRefCount(), 1);

    // Construction leaves DIRTY_MOVED set. Committing first lets the check below see what SetFrame
    // alone sets.
    Commit(&sprite);
    const SpriteFrame half = {15, 20, 0, 0, {15, 0, 30, 20}, 0};
    EXPECT_EQ(sprite.SetFrame(&half), 1);
    EXPECT_EQ(sprite.GetDirty(), DIRTY_WHOLE);
    EXPECT_EQ(sprite.SetFrame(nullptr), 1);
    sprite.GetFrame(&f);
    EXPECT_EQ(f.width, 30);

    // A null frame stands for the whole surface. With no surface there is no size to take, so
    // SetFrame returns 0 and the frame stays zero wide.
    DxSprite empty(nullptr, nullptr, 0);
    EXPECT_EQ(empty.SetFrame(nullptr), 0);
    empty.GetFrame(&f);
    EXPECT_EQ(f.width, 0);
    s->Release();
}

TEST(Sprite, OwnedSurfacesAreReleasedWhenReplacedOrDestroyed) {
    DxSurface* a = CreateSurface(32);
    DxSurface* b = CreateSurface(32);
    // The test keeps a second reference to each surface, so the counts can still be read after the
    // sprite has released its own.
    a->AddRef();
    b->AddRef();
    {
        DxSprite sprite(a, nullptr, 0);
        sprite.m_bOwned = 1;
        sprite.SetSurface(b);  // releases a; b is not owned
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(sprite.m_bOwned, 0);
        sprite.m_bOwned = 1;
        // Releasing here would drop b from 2 to 1 while the sprite still points to it.
        sprite.SetSurface(b);  // the same surface again is kept
        EXPECT_EQ(b->GetRefCount(), 2);
        // Set again so that the destructor at the end of this block gives up the sprite's
        // reference, which takes b from 2 to 1.
        sprite.m_bOwned = 1;
    }
    EXPECT_EQ(b->GetRefCount(), 1);
    a->Release();
    b->Release();
}

TEST(Sprite, ASpriteWithoutASurfaceReportsButDrawsNothing) {
    const SpriteFrame frame = {10, 10, 0, 0, {0, 0, 10, 10}, 0};
    DxSprite sprite(nullptr, &frame, 0);
    sprite.SetPosXY(5, 5);
    EXPECT_EQ(Collect(&sprite), (Box{5, 5, 15, 15}));
    DxSurface* target = Blank(20, 20);
    DrawContext context;
    context.pTarget = target;
    context.rcClip = RECT{0, 0, 20, 20};
    sprite.Draw(&context);
    // A right edge of 0 means the changed area is still empty, so the target was not touched.
    EXPECT_EQ(target->GetChangedRect().right, 0);
    target->Release();
}

TEST(Sprite, HidingReportsOnlyTheLastRectangle) {
    const SpriteFrame frame = {10, 10, 0, 0, {0, 0, 10, 10}, 0};
    DxSprite sprite(nullptr, &frame, 0);
    sprite.SetPosXY(5, 5);
    Collect(&sprite);
    Commit(&sprite);
    // A hidden sprite has an empty next rectangle. Only the place it was last drawn at needs
    // repainting, and the move to (50, 50) must not show up in the report.
    sprite.Hide();
    sprite.SetPosXY(50, 50);
    EXPECT_EQ(Collect(&sprite), (Box{5, 5, 15, 15}));
    EXPECT_EQ(BoxOf(sprite.GetNextRect()), (Box{0, 0, 0, 0}));
}

TEST(Sprite, AContentChangeReportsThePartInsideTheFrameAtBothPlaces) {
    DxSurface* sheet = Blank(100, 100);
    // At (200, 100) a sheet pixel (x, y) appears at (x - 20 + 200, y - 20 + 100). The change {30,
    // 25, 35, 30} therefore shows at {210, 105, 215, 110}.
    const SpriteFrame frame = {40, 40, 0, 0, {20, 20, 60, 60}, 0};
    DxSprite sprite(sheet, &frame, 0);
    sprite.SetPosXY(200, 100);
    Collect(&sprite);
    Commit(&sprite);
    EXPECT_EQ(sheet->GetChangedRect().right, 0);

    struct Case {
        RECT changed;
        Box reported;
    } cases[] = {
        {{30, 25, 35, 30}, {210, 105, 215, 110}},
        {{10, 10, 25, 22}, {200, 100, 205, 102}},  // cut to the frame's source
        {{70, 0, 80, 10}, {0, 0, 0, 0}},           // outside the frame: nothing
    };
    for (const Case& c : cases) {
        // Each round must start from an empty changed area on the sheet. If the first change were
        // still there, the second case would report as far as (215, 110) instead of (205, 102).
        sheet->AddChangedRect(&c.changed);
        EXPECT_EQ(Collect(&sprite), c.reported);
        EXPECT_EQ(sprite.GetDirty(), DIRTY_CONTENT);
        Commit(&sprite);
    }
    // A move with a content change reports both rectangles whole.
    sheet->AddChangedRect(&cases[0].changed);
    // The old place is {200, 100, 240, 140} and the new one {300, 100, 340, 140}; the collected
    // rectangle encloses both.
    sprite.SetPosXY(300, 100);
    EXPECT_EQ(Collect(&sprite), (Box{200, 100, 340, 140}));
    sheet->Release();
}

TEST(Sprite, HitTestInsideTheDrawnRectangle) {
    const SpriteFrame frame = {10, 10, 0, 0, {0, 0, 10, 10}, 0};
    DxSurface* s = Blank(10, 10);
    DxSprite sprite(s, &frame, 0);
    sprite.SetPosXY(20, 20);
    Collect(&sprite);
    // Right and bottom edges are exclusive: the sprite covers 20 to 29 on each axis, so (29, 29)
    // hits while x = 30 or y = 30 misses.
    struct Case {
        POINT p;
        int hit;
    } cases[] = {{{20, 20}, 1}, {{29, 29}, 1}, {{30, 25}, 0}, {{25, 30}, 0}, {{19, 25}, 0}};
    for (const Case& c : cases) {
        POINT p = c.p;
        ssView* found = nullptr;
        EXPECT_EQ(sprite.OnMessage(VM_HITTEST, reinterpret_cast<ViewParam>(&p), reinterpret_cast<ViewParam>(&found)),
                  c.hit);
        EXPECT_EQ(found, c.hit ? static_cast<ssView*>(&sprite) : nullptr);
    }
    sprite.Hide();
    POINT p = {25, 25};
    ssView* found = nullptr;
    EXPECT_EQ(sprite.OnMessage(VM_HITTEST, reinterpret_cast<ViewParam>(&p), reinterpret_cast<ViewParam>(&found)), 0);
    s->Release();
}

TEST(SurfaceSprite, StartsClearAndWhollyChanged) {
    DxSurfaceSprite32* text = new DxSurfaceSprite32(64, 32);
    // The object is a sprite and its own surface at once, so GetSurface has to give back the same
    // object seen as a DxSurface.
    EXPECT_EQ(text->GetSurface(), static_cast<DxSurface*>(text));
    EXPECT_EQ(BoxOf(text->GetChangedRect()), (Box{0, 0, 64, 32}));
    // The last pixel is black with a top byte of 0xFF, which is full transparency: a new one shows
    // nothing until it is drawn on.
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(text->PixelAddress(63, 31)), 0xFF000000u);
    SpriteFrame f;
    text->GetFrame(&f);
    EXPECT_EQ(BoxOf(f.source), (Box{0, 0, 64, 32}));
    EXPECT_EQ(text->GetRefCount(), 1);
    text->Release();
}

TEST(SurfaceSprite, ReleasingASharedOneTakesItOffTheScreenAndTheLastDeletesIt) {
    DxDrawGroup* group = new DxDrawGroup;
    DxSurfaceSprite32* text = new DxSurfaceSprite32(16, 16);
    text->AddRef();
    group->AddChild(text);
    // The count goes from 2 to 1, which also shows that AddChild took no reference. Although the
    // object lives on, this Release must unlink it from its group.
    EXPECT_EQ(text->Release(), 1);
    EXPECT_EQ(group->GetLastChild(), nullptr);
    EXPECT_EQ(text->m_pParent, nullptr);

    // Closing the group closes its children, which for this one is a release: the holder's
    // reference keeps it alive, detached.
    text->AddRef();
    group->AddChild(text);
    group->Close();
    EXPECT_EQ(text->GetRefCount(), 1);
    EXPECT_EQ(text->m_pParent, nullptr);

    DxSurfaceSprite32* holder = text;
    // The helper releases and also clears the caller's pointer, so the second call finds null and
    // does nothing. From here on text dangles and must not be used.
    ReleaseMessViewHolder(&holder);  // the last reference: deleted
    EXPECT_EQ(holder, nullptr);
    ReleaseMessViewHolder(&holder);
}

}  // namespace
