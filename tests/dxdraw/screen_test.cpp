// The screen over the headless window: which rectangles a frame clears, redraws and copies,
// and what the window then shows.
#include "dxdraw/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dxdraw/sprite.h"
#include "platform/present.h"

namespace {

using namespace DxDraw;

using Box = std::array<int32_t, 4>;
// RECT has no equality operator; an array can be compared and is printed by the test framework
// when a check fails.
Box BoxOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

constexpr uint32_t kSentinel = 0x00123456;  // opaque, a colour no sprite uses
constexpr uint32_t kCleared = 0xFF000000;   // black at opacity 0, as a frame clears

// A 32-bit surface of one opaque colour.
DxSurface* Solid(int w, int h, uint32_t colour) {
    DxSurface* s = CreateSurface(32);
    s->Create(w, h);
    s->Fill(nullptr, colour, 255);
    return s;
}

// A sprite that owns its solid surface.
DxSprite* SolidSprite(int w, int h, uint32_t colour, int x, int y) {
    DxSprite* s = new DxSprite(Solid(w, h, colour), nullptr, 0);
    s->m_bOwned = 1;
    s->SetPosXY(x, y);
    return s;
}

// Reads the back surface itself, whereas window.PixelAt shows what was copied out. A sentinel
// still found here proves that the frame left the pixel alone.
uint32_t BackPixel(DxScreenSurface* screen, int x, int y) {
    return *reinterpret_cast<const uint32_t*>(screen->GetBackSurface()->PixelAddress(x, y));
}

// The game's arrangement: a root group, the screen below it, the scene below the screen.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        AllocMatrixStack(128);
        screen = new DxScreenSurface32;
        screen->CreateBackSurface(800, 600);
        root.AddChild(screen);
        context.pWindow = &window;
    }
    void TearDown() override {
        // Closed while root still exists: root is a member of the fixture and is destroyed only
        // after TearDown.
        screen->Close();
        FreeMatrixStack();
    }
    // One frame through the root group, as the frame step draws; returns the copies made.
    std::vector<Box> Frame() {
        // Copies pile up in the window, so the list is emptied first to leave those of this frame
        // alone.
        window.ClearCopies();
        root.Draw(&context);
        std::vector<Box> copies;
        for (const RECT& r : window.GetCopies()) copies.push_back(BoxOf(r));
        return copies;
    }
    // Marks the whole back surface, so that a pixel that keeps it was not redrawn.
    void FillSentinel() { screen->GetBackSurface()->Fill(nullptr, kSentinel, 255); }

    DrawGroup root;
    DxScreenSurface32* screen = nullptr;
    platform::HeadlessPresentTarget window{800, 600};
    DrawContext context;
};

// The old place {0, 0, 50, 50} and the new one {100, 0, 150, 50} merge into one rectangle that
// also takes in the untouched gap between them. Right and bottom are exclusive, so column 150 and
// row 50 must keep the sentinel.
TEST_F(ScreenTest, MovingASpriteRedrawsTheUnionOfItsOldAndNewPlaceOnce) {
    DxSprite* s = SolidSprite(50, 50, 0xFF0000, 0, 0);
    screen->AddChild(s);
    EXPECT_EQ(Frame(), (std::vector<Box>{{0, 0, 50, 50}}));
    EXPECT_EQ(window.PixelAt(49, 49), 0x00FF0000u);

    FillSentinel();
    s->SetPosXY(100, 0);
    EXPECT_EQ(Frame(), (std::vector<Box>{{0, 0, 150, 50}}));
    EXPECT_EQ(window.PixelAt(0, 0), kCleared);
    EXPECT_EQ(window.PixelAt(99, 49), kCleared);
    EXPECT_EQ(window.PixelAt(100, 0), 0x00FF0000u);
    EXPECT_EQ(window.PixelAt(149, 49), 0x00FF0000u);
    EXPECT_EQ(BackPixel(screen, 150, 0), kSentinel);
    EXPECT_EQ(BackPixel(screen, 0, 50), kSentinel);
    // Nothing has changed since the last frame, so nothing is copied.
    EXPECT_EQ(Frame(), std::vector<Box>{});
}

TEST_F(ScreenTest, NothingDirtyDrawsNothingButStillCommits) {
    // A sprite whose surface changed only outside the frame it shows: dirty, yet it
    // reports nothing.
    DxSurface* sheet = Solid(100, 50, 0x00FF00);
    // The sprite shows columns 0-49 of a sheet 100 wide; the fill below touches columns 60-69
    // only.
    SpriteFrame left = {50, 50, 0, 0, {0, 0, 50, 50}, 0};
    DxSprite* s = new DxSprite(sheet, &left, 0);
    s->m_bOwned = 1;
    screen->AddChild(s);
    Frame();
    FillSentinel();
    RECT outside = {60, 0, 70, 10};
    sheet->Fill(&outside, 0x0000FF, 255);

    EXPECT_EQ(Frame(), std::vector<Box>{});
    EXPECT_EQ(BackPixel(screen, 10, 10), kSentinel);
    // The frame drew nothing, yet both the sprite's dirty state and the sheet's changed rectangle
    // must be reset, or the same change would be looked at again in each later frame.
    EXPECT_EQ(s->GetDirty(), 0u);
    EXPECT_TRUE(sheet->GetChangedRect().right == 0);
}

// The changed rectangle is in the sprite's own coordinates and is shifted by its position: {32, 0,
// 48, 16} at (200, 400) becomes {232, 400, 248, 416}.
TEST_F(ScreenTest, AChangeInsideASurfaceSpriteRedrawsOnlyThatPart) {
    DxSurfaceSprite32* text = new DxSurfaceSprite32(768, 140);
    text->SetPosXY(200, 400);
    screen->AddChild(text);
    // The right edge would be 200 + 768 = 968 and is cut to 800.
    EXPECT_EQ(Frame(), (std::vector<Box>{{200, 400, 800, 540}}));  // clipped to the screen

    FillSentinel();
    RECT glyph = {32, 0, 48, 16};
    text->Fill(&glyph, 0xFFFFFF, 255);
    EXPECT_EQ(Frame(), (std::vector<Box>{{232, 400, 248, 416}}));
    EXPECT_EQ(window.PixelAt(232, 400), 0x00FFFFFFu);
    EXPECT_EQ(BackPixel(screen, 231, 400), kSentinel);
    EXPECT_EQ(BackPixel(screen, 248, 416), kSentinel);
    text->Release();
}

// The children cover {100, 100, 120, 120} and {150, 130, 170, 150} on the screen, which merge into
// {100, 100, 170, 150}. The green sprite lies inside that union, so it is wiped along with the
// rest and must be drawn again though it did not change.
TEST_F(ScreenTest, HidingAGroupClearsWhatItsChildrenCovered) {
    DxDrawGroup* g = new DxDrawGroup;
    g->SetPosXY(100, 100);
    screen->AddChild(g);
    g->AddChild(SolidSprite(20, 20, 0xFF0000, 0, 0));
    g->AddChild(SolidSprite(20, 20, 0x0000FF, 50, 30));
    screen->AddChild(SolidSprite(10, 10, 0x00FF00, 140, 120));  // above the group, stays
    Frame();
    EXPECT_EQ(window.PixelAt(100, 100), 0x00FF0000u);

    g->Hide();
    EXPECT_EQ(Frame(), (std::vector<Box>{{100, 100, 170, 150}}));
    EXPECT_EQ(window.PixelAt(100, 100), kCleared);
    EXPECT_EQ(window.PixelAt(169, 149), kCleared);
    EXPECT_EQ(window.PixelAt(140, 120), 0x0000FF00u);

    g->Show();
    EXPECT_EQ(Frame(), (std::vector<Box>{{100, 100, 170, 150}}));
    EXPECT_EQ(window.PixelAt(169, 149), 0x000000FFu);
}

// Only the group moves; the child keeps its offset of (5, 5). Its left edge goes from 10 + 5 = 15
// to 30 + 5 = 35, and the union runs from 15 to 45.
TEST_F(ScreenTest, MovingAGroupRedrawsItsChildrenAtTheirOldAndNewPlaces) {
    DxDrawGroup* g = new DxDrawGroup;
    g->SetPosXY(10, 20);
    screen->AddChild(g);
    g->AddChild(SolidSprite(10, 10, 0xFF0000, 5, 5));
    EXPECT_EQ(Frame(), (std::vector<Box>{{15, 25, 25, 35}}));
    g->SetPosXY(30, 20);
    EXPECT_EQ(Frame(), (std::vector<Box>{{15, 25, 45, 35}}));
    EXPECT_EQ(window.PixelAt(35, 25), 0x00FF0000u);
    EXPECT_EQ(window.PixelAt(15, 25), kCleared);
}

// After Close the sprite can no longer be asked where it was, so its area has to travel up through
// both groups at the moment it is detached. The list is checked before the next frame, which then
// uses it up.
TEST_F(ScreenTest, ADetachedViewReportsItsAreaThroughItsParents) {
    DxDrawGroup* outer = new DxDrawGroup;
    DxDrawGroup* inner = new DxDrawGroup;
    screen->AddChild(outer);
    outer->AddChild(inner);
    DxSprite* s = SolidSprite(30, 30, 0xFF0000, 300, 200);
    inner->AddChild(s);
    Frame();
    FillSentinel();
    s->Close();
    EXPECT_EQ(BoxOf(screen->GetDirtyList().pRects[0]), (Box{300, 200, 330, 230}));
    EXPECT_EQ(Frame(), (std::vector<Box>{{300, 200, 330, 230}}));
    EXPECT_EQ(window.PixelAt(300, 200), kCleared);
    EXPECT_EQ(BackPixel(screen, 299, 200), kSentinel);
}

// The first sprite spans {780, 590, 830, 640} and is cut to the corner of the screen. The second
// lies wholly to the right of it, both before and after its move, and yields no copy at all.
TEST_F(ScreenTest, RectanglesAreClippedToTheScreenOrSkipped) {
    DxSprite* edge = SolidSprite(50, 50, 0xFF0000, 780, 590);
    screen->AddChild(edge);
    EXPECT_EQ(Frame(), (std::vector<Box>{{780, 590, 800, 600}}));
    DxSprite* away = SolidSprite(50, 50, 0xFF0000, 900, 0);
    screen->AddChild(away);
    EXPECT_EQ(Frame(), std::vector<Box>{});
    away->SetPosXY(1000, 100);
    EXPECT_EQ(Frame(), std::vector<Box>{});
    edge->Hide();
    EXPECT_EQ(Frame(), (std::vector<Box>{{780, 590, 800, 600}}));
    EXPECT_EQ(window.PixelAt(799, 599), kCleared);
}

// With a reload of 2, Present draws, returns 2, then counts down to 0 over two skipped calls
// before it draws again. It is called directly here because its return value is checked.
TEST_F(ScreenTest, FrameSkipDrawsOneFrameInReloadPlusOne) {
    DxSprite* s = SolidSprite(10, 10, 0xFF0000, 0, 0);
    screen->AddChild(s);
    screen->m_nSkipReload = 2;
    std::vector<int> returned, drawn;
    for (int frame = 0; frame < 7; ++frame) {
        s->SetPosXY(frame * 10, 0);  // something is dirty every frame
        window.ClearCopies();
        returned.push_back(screen->Present(&context));
        if (!window.GetCopies().empty()) drawn.push_back(frame);
    }
    EXPECT_EQ(drawn, (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(returned, (std::vector<int>{2, 1, 0, 2, 1, 0, 2}));
    // The frame drawn at 3 covers everything that moved since frame 0.
    screen->m_nSkipReload = 0;
    // The last call left the counter at 2; without this reset the next frame would be skipped.
    // That frame merges the place drawn last, {60, 0, 70, 10}, with the new one at 0.
    screen->m_nSkipCounter = 0;
    s->SetPosXY(0, 0);
    EXPECT_EQ(Frame(), (std::vector<Box>{{0, 0, 70, 10}}));
}

// The sprite reaches the back surface while the window keeps its initial 0. The dirty list is
// emptied all the same, so the missing copy is not made up for by a later frame.
TEST_F(ScreenTest, WithThePresentFlagClearTheFrameIsDrawnButNotCopied) {
    screen->AddChild(SolidSprite(10, 10, 0xFF0000, 5, 5));
    context.nGdiPresent = 0;
    EXPECT_EQ(Frame(), std::vector<Box>{});
    EXPECT_EQ(BackPixel(screen, 5, 5), 0x00FF0000u);
    EXPECT_EQ(window.PixelAt(5, 5), 0u);
    EXPECT_EQ(screen->GetDirtyList().nCount, 0);
}

// The message carries pointers to the lost rectangle and the target window, and the copy is there
// as soon as the call returns. The rectangle also stays in the dirty list, so the next frame
// copies it once more and the one after copies nothing.
TEST_F(ScreenTest, PaintRepaintsAtOnceAndTheNextFrameDrawsItAgain) {
    screen->AddChild(SolidSprite(10, 10, 0xFF0000, 5, 5));
    Frame();
    FillSentinel();
    window.ClearCopies();
    RECT lost = {0, 0, 8, 8};
    screen->OnMessage(VM_PAINT, reinterpret_cast<ViewParam>(&lost), reinterpret_cast<ViewParam>(&window));
    ASSERT_EQ(window.GetCopies().size(), 1u);
    EXPECT_EQ(BoxOf(window.GetCopies()[0]), (Box{0, 0, 8, 8}));
    EXPECT_EQ(window.PixelAt(7, 7), 0x00FF0000u);
    // Cleared, not the sentinel: the repaint wipes the rectangle before it draws the sprite, which
    // starts at (5, 5).
    EXPECT_EQ(window.PixelAt(0, 0), kCleared);
    EXPECT_EQ(Frame(), (std::vector<Box>{{0, 0, 8, 8}}));
    EXPECT_EQ(Frame(), std::vector<Box>{});
}

TEST_F(ScreenTest, SnapshotCopiesTheBackSurface) {
    screen->AddChild(SolidSprite(10, 10, 0xFF0000, 5, 5));
    Frame();
    DxSurface* shot = screen->Snapshot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetWidth(), 800);
    EXPECT_EQ(shot->GetHeight(), 600);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(shot->PixelAddress(5, 5)), 0x00FF0000u);
    // Overwriting the back surface shows that the snapshot holds its own pixels. The caller
    // releases it.
    screen->GetBackSurface()->Fill(nullptr, 0, 255);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(shot->PixelAddress(5, 5)), 0x00FF0000u);
    shot->Release();
}

// Stands outside the fixture because SetUp would create the back surface. Drawing does nothing and
// returns 0, and Snapshot gives null.
TEST(Screen, WithoutABackSurfaceNothingIsDrawn) {
    DxScreenSurface32* screen = new DxScreenSurface32;
    platform::HeadlessPresentTarget window(8, 8);
    DrawContext context;
    context.pWindow = &window;
    screen->AddChild(SolidSprite(4, 4, 0xFF0000, 0, 0));
    EXPECT_EQ(screen->Present(&context), 0);
    EXPECT_TRUE(window.GetCopies().empty());
    EXPECT_EQ(screen->Snapshot(), nullptr);
    screen->Close();
}

// In mode 0 an empty rectangle still takes the one entry, but adds nothing to the union: the next
// result is {10, 10, 20, 20}, not {0, 0, 20, 20}.
TEST(DirtyRectList, UnionInModeZeroSeparateRectanglesUpToTheCapacityOtherwise) {
    DirtyRectList list;
    list.Add(RECT{0, 0, 0, 0});
    EXPECT_EQ(list.nCount, 1);
    EXPECT_EQ(BoxOf(list.pRects[0]), (Box{0, 0, 0, 0}));
    list.Add(RECT{10, 10, 20, 20});
    EXPECT_EQ(BoxOf(list.pRects[0]), (Box{10, 10, 20, 20}));
    list.Add(RECT{0, 15, 5, 30});
    EXPECT_EQ(BoxOf(list.pRects[0]), (Box{0, 10, 20, 30}));
    EXPECT_EQ(list.nCount, 1);

    // Mode 1 keeps rectangles apart even where they touch. Ten more than fit are added; the extra
    // ones are dropped and the last entry stays the 500th added.
    list.Clear(1);
    for (int i = 0; i < DirtyRectList::kCapacity + 10; ++i) list.Add(RECT{i, 0, i + 1, 1});
    EXPECT_EQ(list.nCount, DirtyRectList::kCapacity);
    EXPECT_EQ(BoxOf(list.pRects[DirtyRectList::kCapacity - 1]), (Box{499, 0, 500, 1}));
}

}  // namespace
