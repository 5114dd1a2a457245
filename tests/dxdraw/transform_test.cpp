/*
 * Checks how positions travel between a view's own coordinates and the screen, from the matrix
 * functions up to groups, views and hover tracking. A parent's position and scale apply to its
 * children, both when points or bounds are converted and when a group draws. Drawing goes through
 * a shared matrix stack, so the tests that push or draw allocate it first and free it at the end.
 * The last test brings screen points back into a view's coordinates before looking for a
 * rectangle.
 */
#include "dxdraw/drawview.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A full turn is 65536, so 16384 is a quarter and takes (10, 0) to (0, 10). Only the low 16 bits
// count: -16384 and 49152 give the same result.
TEST(Matrix, RotationsAndTheLow16Bits) {
    struct Case {
        int32_t angle;
        int16_t x, y;
    } cases[] = {{16384, 0, 10}, {65536, 10, 0}, {0, 10, 0}, {32768, -10, 0}, {-16384, 0, -10}, {49152, 0, -10}};
    for (const Case& c : cases) {
        Matrix m;
        SetIdentity(&m);
        RotateMatrixZ(&m, c.angle);
        const float v[3] = {10, 0, 0};
        int16_t out[2];
        TransformPoint(&m, v, out);
        EXPECT_EQ(out[0], c.x) << c.angle;
        EXPECT_EQ(out[1], c.y) << c.angle;
    }
}

// Each call works inside the space set up by those before it, so the last translation applies to
// the point first: x is (5 + 1) * 2 + 10 = 22 and y is (5 + 1) * 3 + 20 = 38. Popping brings back
// the identity that was pushed.
TEST(Matrix, TranslateScaleAndTheStack) {
    AllocMatrixStack(128);
    Matrix m;
    SetIdentity(&m);
    PushMatrix(&m);
    TranslateMatrix(&m, 10, 20, 0);
    ScaleMatrix(&m, 2, 3, 1);
    TranslateMatrix(&m, 1, 1, 0);  // in scaled units
    const float v[3] = {5, 5, 0};
    int16_t out[2];
    TransformPoint(&m, v, out);
    EXPECT_EQ(out[0], 10 + 2 * 6);
    EXPECT_EQ(out[1], 20 + 3 * 6);
    EXPECT_EQ(GetMatrixStackDepth(), 1);
    PopMatrix(&m);
    EXPECT_EQ(GetMatrixStackDepth(), 0);
    EXPECT_EQ(m.m[3][0], 0.0f);
    PopMatrix(&m);  // on an empty stack nothing changes
    EXPECT_EQ(m.m[0][0], 1.0f);
    FreeMatrixStack();
}

// A view at (vx, vy) inside a group at (gx, gy) below a root at (0, 0).
struct NestedView {
    // The destructor closes the group while root, a member, still exists; the view is never closed
    // on its own, being the group's child.
    NestedView(int gx, int gy, int vx, int vy) : group(new DrawGroup), view(new DrawView(7)) {
        group->SetPosXY(gx, gy);
        root.AddChild(group);
        view->SetPosXY(vx, vy);
        group->AddChild(view);
    }
    ~NestedView() { group->Close(); }
    DrawGroup root;
    DrawGroup* group;
    DrawView* view;
};

// The offsets add up along the parents: 10 + 100 + 5 = 115 across and 20 + 50 + 5 = 75 down.
TEST(DrawView, LocalToScreenThroughTheParents) {
    NestedView nested(10, 20, 100, 50);
    DrawView* view = nested.view;
    POINT pt = {5, 5};
    view->LocalToScreen(&pt, 1);
    EXPECT_EQ(pt.x, 115);
    EXPECT_EQ(pt.y, 75);
    view->ScreenToLocal(&pt, 1);
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 5);
    RECT r = {0, 0, 4, 4};
    view->RectToScreen(&r);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.bottom, 74);
}

// A group's own scale affects its size but not its position: 20 * 0.5 = 10 for the left edge, and
// 100 * 2 * 0.5 = 100 for the width.
TEST(DrawGroup, BoundsUseTheAccumulatedScale) {
    DrawGroup root;
    DrawGroup* outer = new DrawGroup;
    outer->m_fScale[0] = outer->m_fScale[1] = 0.5f;
    root.AddChild(outer);
    DrawGroup* g = new DrawGroup;
    g->m_nWidth = 100;
    g->m_nHeight = 40;
    g->m_fScale[0] = g->m_fScale[1] = 2.0f;
    g->SetPosXY(20, 10);
    outer->AddChild(g);
    RECT r;
    g->GetBounds(&r);
    EXPECT_EQ(r.left, 10);  // the position is scaled by the outer group
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 40);
    outer->Close();
}

std::vector<int> g_drawn;

// Records a number instead of painting, so it never touches the context and Draw can be given
// null. InheritTransform must come first, as it brings the parent's transform into m_pMatrix; the
// view's own position is then the point: (1, 2) under (30, 40) gives 13142 for id 1.
class ProbeView : public DrawView {
public:
    explicit ProbeView(uint32_t id) : DrawView(id) {}
    void Draw(DrawContext*) override {
        InheritTransform();
        int16_t out[2];
        TransformPoint(m_pMatrix, m_fPos, out);
        g_drawn.push_back(static_cast<int>(m_nUser) * 10000 + out[0] * 100 + out[1]);
    }
};

TEST(DrawGroup, DrawsChildrenUnderItsTransformAndSkipsWhenHidden) {
    AllocMatrixStack(128);
    g_drawn.clear();
    DrawGroup root;
    DrawGroup* g = new DrawGroup;
    g->SetPosXY(30, 40);
    root.AddChild(g);
    ProbeView* p = new ProbeView(1);
    p->SetPosXY(1, 2);
    g->AddChild(p);
    root.Draw(nullptr);
    EXPECT_EQ(g_drawn, (std::vector<int>{1 * 10000 + 31 * 100 + 42}));
    EXPECT_EQ(GetMatrixStackDepth(), 0);
    EXPECT_EQ(CurrentMatrix().m[3][0], 0.0f);

    g_drawn.clear();
    // Only the group is hidden, yet its child is not drawn either.
    g->Hide();
    root.Draw(nullptr);
    EXPECT_TRUE(g_drawn.empty());
    g->Close();
    FreeMatrixStack();
}

TEST(DrawView, CallbackOnUpdateAndMessage) {
    static int calls;
    // The counter is static so that the lambda needs no capture, and is reset because it outlives
    // a run of the test.
    calls = 0;
    DrawView v(0);
    EXPECT_EQ(v.Update(), 0);
    v.m_pCallback = [](DrawView*) { return ++calls; };
    EXPECT_EQ(v.Update(), 1);
    // The callback runs here too, but its result of 2 is not passed on.
    EXPECT_EQ(v.OnMessage(VM_CALLBACK, 0, 0), 0);
    EXPECT_EQ(calls, 2);
}

// The steps share one tracker and depend on their order. While the mouse stays outside, previous
// is not refreshed: it still reads 2 in the fourth step and becomes -1 only on the next entry.
TEST(HoverTracker, EnterMoveLeave) {
    const RECT rects[] = {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}};
    HoverTracker h;
    h.Init();
    struct Step {
        int x, y;
        int current, changed, previous;
    } steps[] = {
        {45, 5, 2, 1, -1},   // enter rectangle 2
        {46, 5, 2, 0, 2},    // move inside it
        {100, 5, -1, 1, 2},  // leave
        {100, 6, -1, 0, 2},  // still outside
        {5, 5, 0, 1, -1},    // enter rectangle 0
        {25, 5, 1, 1, 0},    // straight into rectangle 1
    };
    for (const Step& s : steps) {
        EXPECT_EQ(h.Update(rects, 3, s.x, s.y, nullptr), s.current) << s.x;
        EXPECT_EQ(h.changed, s.changed) << s.x;
        EXPECT_EQ(h.previous, s.previous) << s.x;
    }
}

// A panel's buttons in its own coordinates: the screen's mouse is converted through the
// view. A press over a button followed by a release outside it finds no button at release,
// which is how the screens tell a click from a drag away.
TEST(HoverTracker, ThroughAViewPressInsideReleaseOutside) {
    NestedView panel(200, 100, 0, 0);
    DrawView* buttons = panel.view;
    const RECT rects[] = {{0, 0, 50, 20}, {0, 30, 50, 50}};
    HoverTracker h;
    h.Init();
    // Less the panel's (200, 100) this is (10, 35), inside the second rectangle.
    const int pressed = h.Update(rects, 2, 210, 135, buttons);  // over button 1
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(h.changed, 1);
    EXPECT_EQ(h.Update(rects, 2, 210, 115, buttons), 0);  // dragged onto button 0
    EXPECT_EQ(h.previous, 1);
    // The local x is 190 - 200 = -10, which no rectangle contains.
    const int released = h.Update(rects, 2, 190, 115, buttons);  // left of the panel
    EXPECT_EQ(released, -1);
    EXPECT_EQ(h.changed, 1);
    EXPECT_NE(pressed, released);
}

}  // namespace
