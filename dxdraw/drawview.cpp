// DrawView, DrawGroup and HoverTracker.
#include "dxdraw/drawview.h"

#include "lib/misc.h"

// Places views on the screen through nested transforms and tracks which rectangle the mouse is
// over. Coordinate queries send VM_BUILDMATRIX up the parent chain and rebuild the matrix from the
// root down, so they do not depend on drawing. Drawing instead works on a shared matrix: each
// DrawGroup pushes it, applies its own transform, draws its children and pops it, while children
// fetch the pointer and sum with VM_GETTRANSFORM. HoverTracker keeps its state between calls and
// needs Init before the first Update.
DrawView::DrawView(uint32_t userWord) : m_nUser(userWord) { InitTransform(); }

void DrawView::InitTransform() {
    for (int i = 0; i < 3; ++i) {
        m_fPos[i] = 0.0f;
        m_fPivot[i] = 0.0f;
        m_fScale[i] = 1.0f;
        m_nRot[i] = 0;
        m_nPreRot[i] = 0;
    }
    m_nTransformFlags = TF_PIVOT | TF_SCALE;
    m_pMatrix = &CurrentMatrix();
    m_pCallback = nullptr;
    SetIdentity(&m_Sum);
}

// The defaults are set first, so they stand when there is no parent. A parent group writes through
// the two addresses, giving the values of its latest Draw, so the parent must have prepared its
// own before a child asks.
void DrawView::InheritTransform() {
    SetIdentity(&m_Sum);
    m_pMatrix = &CurrentMatrix();
    if (m_pParent)
        m_pParent->OnMessage(VM_GETTRANSFORM, reinterpret_cast<ViewParam>(&m_pMatrix),
                             reinterpret_cast<ViewParam>(&m_Sum));
}

void DrawView::SetPos(const POINT* pt) {
    m_fPos[0] = static_cast<float>(pt->x);
    m_fPos[1] = static_cast<float>(pt->y);
}

void DrawView::SetPosXY(int x, int y) {
    m_fPos[0] = static_cast<float>(x);
    m_fPos[1] = static_cast<float>(y);
}

void DrawView::SetPosF(float x, float y) {
    m_fPos[0] = x;
    m_fPos[1] = y;
}

void DrawView::GetBounds(RECT*) {}

// The parent adds to m and sum, so both must be identity before the message goes up.
void DrawView::BuildParentTransform(Matrix* m, TransformSum* sum) {
    SetIdentity(m);
    SetIdentity(sum);
    if (m_pParent)
        m_pParent->OnMessage(VM_BUILDMATRIX, reinterpret_cast<ViewParam>(m), reinterpret_cast<ViewParam>(sum));
}

void DrawView::ScreenOrigin(int* x, int* y) {
    Matrix m;
    TransformSum sum;
    BuildParentTransform(&m, &sum);
    int16_t out[2];
    // Only the position goes through the parents' matrix, and the result comes back as 16-bit
    // integers.
    TransformPoint(&m, m_fPos, out);
    *x = out[0];
    *y = out[1];
}

// Every point gets the same offset: with the origin at (100, 50), (5, 5) becomes (105, 55) even
// under a scaled parent.
void DrawView::LocalToScreen(POINT* points, int count) {
    int sx, sy;
    ScreenOrigin(&sx, &sy);
    for (int i = 0; i < count; ++i) {
        points[i].x += sx;
        points[i].y += sy;
    }
}

void DrawView::RectToScreen(RECT* rect) {
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    LocalToScreen(corners, 2);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void DrawView::ScreenToLocal(POINT* points, int count) {
    // Sending (0, 0) through LocalToScreen yields the bare offset, so this stays its inverse if a
    // subclass overrides that with another plain shift.
    POINT origin = {0, 0};
    LocalToScreen(&origin, 1);
    for (int i = 0; i < count; ++i) {
        points[i].x -= origin.x;
        points[i].y -= origin.y;
    }
}

void DrawView::RectToLocal(RECT* rect) {
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ScreenToLocal(corners, 2);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Each step builds on what m already holds, so the order matters: the pre-rotation also swings the
// position around the parent's origin, while the later rotation leaves the position alone. The
// translation has no flag and always applies.
void DrawView::ApplyTransform(Matrix* m) {
    if (m_nTransformFlags & TF_PREROTATE) RotateMatrix(m, m_nPreRot[0], m_nPreRot[1], m_nPreRot[2]);
    TranslateMatrixV(m, m_fPos);
    if (m_nTransformFlags & TF_ROTATE) RotateMatrix(m, m_nRot[0], m_nRot[1], m_nRot[2]);
    if (m_nTransformFlags & TF_SCALE) ScaleMatrixV(m, m_fScale);
    if (m_nTransformFlags & TF_PIVOT) TranslateMatrix(m, -m_fPivot[0], -m_fPivot[1], -m_fPivot[2]);
}

// Scales multiply while the rest adds up: 2 under a parent's 0.5 gives 1. The sum must start as
// identity, since a zero scale would stay zero.
void DrawView::AccumulateTransform(TransformSum* sum) {
    for (int i = 0; i < 3; ++i) {
        sum->rot[i] += static_cast<float>(m_nRot[i]);
        sum->preRot[i] += static_cast<float>(m_nPreRot[i]);
        sum->pos[i] += m_fPos[i];
        sum->pivot[i] += m_fPivot[i];
        sum->scale[i] *= m_fScale[i];
    }
}

int DrawView::OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) {
    if (msg == VM_CALLBACK) {
        if (m_pCallback) m_pCallback(this);
        return 0;
    }
    return ssView::OnMessage(msg, p1, p2);
}

int DrawView::Update() { return m_pCallback ? m_pCallback(this) : 0; }

DrawGroup::DrawGroup() : DrawView(0) {}

void DrawGroup::GetBounds(RECT* out) {
    Matrix m;
    TransformSum sum;
    BuildParentTransform(&m, &sum);
    int16_t origin[2];
    TransformPoint(&m, m_fPos, origin);
    // The sum covers the parents only, so the group's own scale is multiplied in here. A width of
    // 40 with 2 from the parents and 0.5 of its own stays 40.
    float sx = sum.scale[0] * m_fScale[0];
    float sy = sum.scale[1] * m_fScale[1];
    *out = {origin[0], origin[1], origin[0] + TruncateToInt(m_nWidth * sx), origin[1] + TruncateToInt(m_nHeight * sy)};
}

int DrawGroup::OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) {
    switch (msg) {
    case VM_CALLBACK:
        if (m_pCallback) m_pCallback(this);
        return 0;
    case VM_GETTRANSFORM:
        if (p2) *reinterpret_cast<TransformSum*>(p2) = m_Sum;
        if (p1) *reinterpret_cast<Matrix**>(p1) = m_pMatrix;
        return 0;
    case VM_BUILDMATRIX:
        // Going to the parent before applying this group is what makes the chain build from the
        // root down.
        if (m_pParent) m_pParent->OnMessage(msg, p1, p2);
        ApplyTransform(reinterpret_cast<Matrix*>(p1));
        AccumulateTransform(reinterpret_cast<TransformSum*>(p2));
        return 0;
    // Children see the point relative to this group: at (100, 50), a mouse at (130, 60) becomes
    // (30, 10). Only the truncated position is subtracted, not scale, rotation or pivot. A miss
    // restores the point for the next sibling, whereas a hit leaves it shifted.
    case VM_HITTEST: {
        if (!IsVisible()) return 0;
        POINT* pt = reinterpret_cast<POINT*>(p1);
        ssView** out = reinterpret_cast<ssView**>(p2);
        POINT saved = *pt;
        pt->x -= TruncateToInt(m_fPos[0]);
        pt->y -= TruncateToInt(m_fPos[1]);
        *out = nullptr;
        // Topmost first: from the last child back to the first.
        for (ssView* child = m_pLastChild; child; child = child->GetPrevSibling()) {
            child->OnMessage(msg, p1, p2);
            // The child's return value is ignored; a hit is recognised by *out having been filled.
            if (*out) return 1;
        }
        *pt = saved;
        return 0;
    }
    default: return ssGroup::OnMessage(msg, p1, p2);
    }
}

int DrawGroup::Update() {
    if (m_pCallback) m_pCallback(this);
    return ssGroup::Update();
}

void DrawGroup::Draw(DrawContext* context) {
    if (!IsVisible()) return;
    InheritTransform();
    // Must precede the children's drawing, because they read m_Sum through VM_GETTRANSFORM and
    // expect this group included.
    AccumulateTransform(&m_Sum);
    // Push and pop bracket the group's transform, so siblings drawn later find the shared matrix
    // as it was. The hidden case returns before the push and keeps the pair balanced.
    PushMatrix(m_pMatrix);
    ApplyTransform(m_pMatrix);
    ssGroup::Draw(context);
    PopMatrix(m_pMatrix);
}

void HoverTracker::Init() {
    // -2 is neither an index nor the -1 of a miss, so the first Update reports a change even when
    // it hits nothing.
    hit = -2;
    lastHit = -2;
    previous = -1;
    current = -1;
    changed = 0;
    lastX = -1;
    lastY = -1;
}

int HoverTracker::Update(const RECT* rects, int count, int x, int y, DrawView* view) {
    if (view) {
        POINT pt = {x, y};
        view->ScreenToLocal(&pt, 1);
        x = pt.x;
        y = pt.y;
    }
    changed = 0;
    hit = FindRectAt(rects, count, x, y);
    if (hit != -1 && hit != lastHit) {
        previous = current;
        current = hit;
        changed = current != previous;
        lastHit = hit;
        return current;
    }
    // Still on the same rectangle: previous catches up with current and changed becomes 0. If
    // current was set to another index from outside, the hover takes it back and changed is 1.
    if (hit != -1 && (x != lastX || y != lastY)) {
        previous = current;
        current = hit;
        changed = current != previous;
        return current;
    }
    // Runs once on leaving: from rectangle 2, previous becomes 2 and current -1. Further misses
    // find lastHit at -1 and leave changed at 0.
    if (hit == -1 && lastHit != -1) {
        previous = current;
        lastHit = -1;
        current = -1;
        changed = 1;
    }
    lastX = x;
    lastY = y;
    return current;
}
