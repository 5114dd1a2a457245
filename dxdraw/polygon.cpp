// Edge walking and span scanning of textured triangles and quadrilaterals. Texel steps
// along a span are 16.16 fixed point; they are accumulated in 64 bits so that vertices at
// the far ends of the int16 range cannot overflow.
#include "dxdraw/polygon.h"

#include <algorithm>
#include <cmath>

namespace DxDraw {

void EdgeStepper::Clear() { *this = EdgeStepper{}; }

void EdgeStepper::Set(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    m_nX0 = x0;
    m_nY0 = y0;
    m_nX1 = x1;
    m_nY1 = y1;
    m_nFlags = 0;
    if (x0 == x1) m_nFlags = kVertical;
    else m_dSlopeDyDx = static_cast<double>(y1 - y0) / (x1 - x0);
    if (y0 == y1) m_nFlags |= kHorizontal;
    else m_dSlopeDxDy = static_cast<double>(x1 - x0) / (y1 - y0);
}

int32_t EdgeStepper::XAt(int32_t y) const {
    if (m_dSlopeDyDx == 0) return m_nX0;
    return static_cast<int32_t>(std::trunc(m_nX0 + (y - m_nY0) * m_dSlopeDxDy));
}

namespace {

// float to int32 truncated; values beyond the range (from a degenerate input) saturate.
int64_t Trunc(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int64_t>(v);
}

// The texel at row y of a destination edge d, interpolated along the source edge s with
// the destination edge's first row and height, rounded to single precision.
void TexelAt(const EdgeStepper& d, const EdgeStepper& s, int32_t y, float& u, float& v) {
    const int64_t along = y - d.m_nY0;
    const double h = d.m_nY1 - d.m_nY0;
    u = static_cast<float>(s.m_nX0 + static_cast<double>(along * (s.m_nX1 - s.m_nX0)) / h);
    v = static_cast<float>(s.m_nY0 + static_cast<double>(along * (s.m_nY1 - s.m_nY0)) / h);
}

// A destination edge and the source edge it carries.
struct Edge {
    EdgeStepper dst, src;
    Edge() {
        dst.Clear();
        src.Clear();
    }
    void Set(const POINTS* d, const POINTS* s, int from, int to) {
        dst.Set(d[from].x, d[from].y, d[to].x, d[to].y);
        src.Set(s[from].x, s[from].y, s[to].x, s[to].y);
    }
};

struct Scan {
    const RECT& clip;
    TexelPlot plot;
    void* context;

    // One row from edge A's x to edge B's x, both ends included.
    void Span(int32_t y, const Edge& a, const Edge& b) const {
        const int32_t xA = a.dst.XAt(y), xB = b.dst.XAt(y);
        float uA, vA, uB, vB;
        TexelAt(a.dst, a.src, y, uA, vA);
        TexelAt(b.dst, b.src, y, uB, vB);
        int64_t du = -1, dv = -1;  // one pixel only: never used
        if (xA != xB) {
            const auto w = static_cast<float>(xB - xA);
            du = Trunc((uB - uA) * 65536.0f / w);
            dv = Trunc((vB - vA) * 65536.0f / w);
        }
        int64_t u = Trunc(uA * 65536.0f), v = Trunc(vA * 65536.0f);
        int32_t dir = 1;
        if (xA > xB) {
            dir = -1;
            du = -du;
            dv = -dv;
        }
        for (int32_t x = xA;; x += dir) {
            if (x >= clip.left && x < clip.right)
                plot(context, x, y, static_cast<int32_t>(u >> 16), static_cast<int32_t>(v >> 16));
            if (x == xB) break;
            u += du;
            v += dv;
        }
    }

    // Rows first..last (inclusive) that lie inside the clip.
    void Rows(int32_t first, int32_t last, const Edge& a, const Edge& b) const {
        if ((a.dst.m_nFlags | b.dst.m_nFlags) & EdgeStepper::kHorizontal) return;
        const int32_t from = std::max(first, clip.top), to = std::min(last, clip.bottom - 1);
        for (int32_t y = from; y <= to; ++y) Span(y, a, b);
    }
};

RECT Bounds(const POINTS* p, int n, const RECT& clip) {
    RECT r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < n; ++i) {
        r.left = std::min<int32_t>(r.left, p[i].x);
        r.top = std::min<int32_t>(r.top, p[i].y);
        r.right = std::max<int32_t>(r.right, p[i].x);
        r.bottom = std::max<int32_t>(r.bottom, p[i].y);
    }
    r = RECT{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right + 1, clip.right),
             std::min(r.bottom + 1, clip.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) r = RECT{};
    return r;
}

}  // namespace

RECT ScanTriangle(const POINTS dst[3], const POINTS src[3], const RECT& clip, TexelPlot plot, void* context) {
    // Top to bottom; a vertex only overtakes another with a strictly smaller y.
    int order[3] = {0, 1, 2};
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && dst[order[j]].y < dst[order[j - 1]].y; --j) std::swap(order[j], order[j - 1]);
    const int i0 = order[0], i1 = order[1], i2 = order[2];

    const Scan scan{clip, plot, context};
    Edge shortEdge, longEdge;
    for (int pass = 0; pass < 2; ++pass) {
        shortEdge.Set(dst, src, pass == 0 ? i0 : i1, pass == 0 ? i1 : i2);
        longEdge.Set(dst, src, i0, i2);
        // The short edge's last row belongs to the next pass, or to nobody.
        scan.Rows(shortEdge.dst.m_nY0, shortEdge.dst.m_nY1 - 1, shortEdge, longEdge);
    }
    return Bounds(dst, 3, clip);
}

RECT ScanQuad(const POINTS dst[4], const POINTS src[4], const RECT& clip, TexelPlot plot, void* context) {
    int top = 0;
    for (int i = 1; i < 4; ++i)
        if (dst[i].y < dst[top].y) top = i;
    // Two chains run down from the top vertex, one each way round.
    int fs = top, fe = (top + 1) % 4, bs = top, be = (top + 3) % 4;
    int32_t first = dst[top].y;

    const Scan scan{clip, plot, context};
    Edge a, b;
    for (int pass = 0; pass < 3; ++pass) {
        a.Set(dst, src, fs, fe);
        b.Set(dst, src, bs, be);
        const bool forwardEnds = dst[fe].y <= dst[be].y;
        scan.Rows(first, forwardEnds ? dst[fe].y : dst[be].y, a, b);
        if (forwardEnds) {
            fs = fe;
            fe = (fe + 1) % 4;
            first = dst[fs].y;
        } else {
            bs = be;
            be = (be + 3) % 4;
            first = dst[bs].y;
        }
    }
    return Bounds(dst, 4, clip);
}

}  // namespace DxDraw
