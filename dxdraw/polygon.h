// Affine-textured triangles and convex quadrilaterals: the edge walker EdgeStepper and the
// span scan shared by both surface depths. The surfaces' DrawTriangle and DrawQuad feed
// each covered pixel, with its texel, to one scalar kernel call.
#pragma once

#include <cstdint>

#include "dxdraw/surface.h"
#include "platform/types.h"

namespace DxDraw {

// One straight edge. The source edges use the same record, u for x and v for y.
struct EdgeStepper {
    static constexpr int32_t kVertical = 1;    // x0 == x1
    static constexpr int32_t kHorizontal = 2;  // y0 == y1

    double m_dSlopeDyDx;
    double m_dSlopeDxDy;
    int32_t m_nFlags;
    int32_t m_nX0, m_nY0, m_nX1, m_nY1;

    // Every field 0.
    void Clear();
    // Stores the end points and the slopes that exist; a slope not computed keeps its value.
    void Set(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // The edge's x at row y, truncated; x0 for a horizontal or vertical edge.
    int32_t XAt(int32_t y) const;
};

// Receives one pixel of a span: destination (x, y) inside the clip, texel (u, v).
using TexelPlot = void (*)(void* context, int32_t x, int32_t y, int32_t u, int32_t v);

// Scans a triangle (the bottom vertex's row is never drawn) or a convex quadrilateral
// (every row from the top to the bottom vertex drawn), calling plot for each pixel inside
// clip. Returns the bounding box of the destination vertices (right and bottom one past
// the largest x and y) intersected with clip; all zero when they do not meet.
RECT ScanTriangle(const POINTS dst[3], const POINTS src[3], const RECT& clip, TexelPlot plot, void* context);
RECT ScanQuad(const POINTS dst[4], const POINTS src[4], const RECT& clip, TexelPlot plot, void* context);

}  // namespace DxDraw
