// Transform views: DrawView, a view with a position, pivot, scale and two rotations, and
// DrawGroup, whose transform applies to all its children; and HoverTracker, which finds
// the button under the mouse for the menu-like screens.
#pragma once

#include <cstdint>

#include "dxdraw/matrix.h"
#include "dxdraw/view.h"
#include "platform/types.h"

// Transform flags.
enum : uint32_t {
    TF_PIVOT = 1,  // translate by minus the pivot last
    TF_SCALE = 2,
    TF_ROTATE = 4,     // rotate after the translation
    TF_PREROTATE = 8,  // rotate before the translation, about the parent's origin
};

class DrawView;
using DrawViewCallback = int (*)(DrawView* view);

class DrawView : public virtual ssView {
public:
    explicit DrawView(uint32_t userWord);

    // Position 0, pivot 0, scale 1, no rotation, TF_PIVOT | TF_SCALE, the current
    // matrix, no callback, identity accumulated transform.
    void InitTransform();
    // Identity, then the parent group's matrix pointer and accumulated transform.
    void InheritTransform();

    virtual void SetPos(const POINT* pt);
    virtual void SetPosXY(int x, int y);
    virtual void SetPosF(float x, float y);
    // Nothing for a plain view.
    virtual void GetBounds(RECT* out);
    // Adds the view's screen origin (its position through the parents' transforms) to
    // each point; the view's own rotation, scale and pivot are not applied.
    virtual void LocalToScreen(POINT* points, int count);
    virtual void RectToScreen(RECT* rect);
    virtual void ScreenToLocal(POINT* points, int count);
    virtual void RectToLocal(RECT* rect);
    // Pre-rotation, translation, rotation, scale and pivot into m, as the flags say.
    virtual void ApplyTransform(Matrix* m);
    // Adds angles, position and pivot, multiplies the scale, whatever the flags.
    virtual void AccumulateTransform(TransformSum* sum);

    // VM_CALLBACK calls the callback and returns 0.
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) override;
    // The callback's result, 0 without one.
    int Update() override;

    uint32_t m_nUser;
    DrawViewCallback m_pCallback = nullptr;
    Matrix* m_pMatrix = nullptr;
    float m_fPos[3];
    float m_fPivot[3];
    float m_fScale[3];
    int32_t m_nRot[3];
    int32_t m_nPreRot[3];
    uint32_t m_nTransformFlags;
    TransformSum m_Sum;

protected:
    // The matrix and accumulated transform of the parent chain, root first.
    void BuildParentTransform(Matrix* m, TransformSum* sum);
    // The view's screen origin from the parent chain's transforms.
    void ScreenOrigin(int* x, int* y);
};

class DrawGroup : public DrawView, public virtual ssGroup {
public:
    DrawGroup();

    // The position through the parents' transforms, and width and height times the
    // accumulated and own scale (rotation and pivot not counted).
    void GetBounds(RECT* out) override;

    void Detach() override { ssGroup::Detach(); }
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) override;
    intptr_t Dispatch(int route, uint32_t msg, ViewParam p1, ViewParam p2) override {
        return ssGroup::Dispatch(route, msg, p1, p2);
    }
    // The callback, then every child.
    int Update() override;
    // Nothing when hidden; else the children under the group's transform.
    void Draw(DrawContext* context) override;

    int16_t m_nWidth = 0;
    int16_t m_nHeight = 0;
};

struct HoverTracker {
    int32_t hit;
    int32_t lastHit;
    int32_t previous;
    int32_t current;
    int32_t changed;
    int32_t lastX;
    int32_t lastY;

    void Init();
    // The index of the rectangle under (x, y), screen coordinates converted into the
    // view's when a view is given; -1 for none. Sets changed when the hover moved.
    int Update(const RECT* rects, int count, int x, int y, DrawView* view);
};
