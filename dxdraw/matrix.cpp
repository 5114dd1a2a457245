// Matrix operations and the matrix stack.
#include "dxdraw/matrix.h"

#include <cmath>
#include <vector>

namespace {

Matrix g_current = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
std::vector<Matrix> g_stack;
int g_depth = 0;

// c and s of an angle in double precision, with pi as the single-precision constant.
void AngleCosSin(int32_t angle, double* c, double* s) {
    const double pi = static_cast<double>(3.1415927f);
    double theta = static_cast<double>(static_cast<uint32_t>(angle) & 0xFFFF) * 2.0 * pi / 65536.0;
    *c = std::cos(theta);
    *s = std::sin(theta);
}

// Row a becomes c * a + s * b, row b becomes c * b - s * a (from the old values).
void RotateRows(Matrix* m, int a, int b, double c, double s) {
    for (int col = 0; col < 4; ++col) {
        double ra = m->m[a][col], rb = m->m[b][col];
        m->m[a][col] = static_cast<float>(c * ra + s * rb);
        m->m[b][col] = static_cast<float>(c * rb - s * ra);
    }
}

// Truncates toward zero into int16; values beyond the int32 range are clamped first so
// the conversion is always defined.
int16_t Truncate16(double v) {
    if (!(v > -2147483648.0)) v = -2147483648.0;  // also catches NaN
    if (v > 2147483647.0) v = 2147483647.0;
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

}  // namespace

void SetIdentity(Matrix* m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m->m[r][c] = r == c ? 1.0f : 0.0f;
}

void SetIdentity(TransformSum* sum) {
    for (int i = 0; i < 3; ++i) {
        sum->pos[i] = sum->pivot[i] = sum->rot[i] = sum->preRot[i] = 0.0f;
        sum->scale[i] = 1.0f;
    }
}

Matrix& CurrentMatrix() { return g_current; }

void AllocMatrixStack(int count) {
    g_stack.assign(count > 0 ? static_cast<size_t>(count) : 0, Matrix{});
    g_depth = 0;
}

void FreeMatrixStack() {
    g_stack.clear();
    g_stack.shrink_to_fit();
    g_depth = 0;
}

void PushMatrix(const Matrix* m) {
    if (static_cast<size_t>(g_depth) >= g_stack.size()) g_stack.resize(g_depth + 1);
    g_stack[g_depth++] = *m;
}

void PopMatrix(Matrix* m) {
    if (g_depth <= 0) return;
    *m = g_stack[--g_depth];
}

int GetMatrixStackDepth() { return g_depth; }

void TranslateMatrix(Matrix* m, float x, float y, float z) {
    for (int col = 0; col < 4; ++col) m->m[3][col] += x * m->m[0][col] + y * m->m[1][col] + z * m->m[2][col];
}

void TranslateMatrixV(Matrix* m, const float* v) { TranslateMatrix(m, v[0], v[1], v[2]); }

void RotateMatrixX(Matrix* m, int32_t angle) {
    double c, s;
    AngleCosSin(angle, &c, &s);
    RotateRows(m, 1, 2, c, s);
}

void RotateMatrixY(Matrix* m, int32_t angle) {
    double c, s;
    AngleCosSin(angle, &c, &s);
    // Row 0 becomes c * row 0 - s * row 2, row 2 becomes c * row 2 + s * row 0.
    RotateRows(m, 0, 2, c, -s);
}

void RotateMatrixZ(Matrix* m, int32_t angle) {
    double c, s;
    AngleCosSin(angle, &c, &s);
    RotateRows(m, 0, 1, c, s);
}

void RotateMatrix(Matrix* m, int32_t ax, int32_t ay, int32_t az) {
    RotateMatrixY(m, ay);
    RotateMatrixX(m, ax);
    RotateMatrixZ(m, az);
}

void ScaleMatrix(Matrix* m, float x, float y, float z) {
    const float f[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) m->m[r][col] *= f[r];
}

void ScaleMatrixV(Matrix* m, const float* v) { ScaleMatrix(m, v[0], v[1], v[2]); }

int32_t TruncateToInt(float v) {
    if (!(v > -2147483648.0f)) return INT32_MIN;
    if (v >= 2147483647.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

void TransformPoint(const Matrix* m, const float* v, int16_t* out) {
    double x = static_cast<double>(v[0]) * m->m[0][0] + static_cast<double>(v[1]) * m->m[1][0] +
               static_cast<double>(v[2]) * m->m[2][0] + m->m[3][0];
    double y = static_cast<double>(v[0]) * m->m[0][1] + static_cast<double>(v[1]) * m->m[1][1] +
               static_cast<double>(v[2]) * m->m[2][1] + m->m[3][1];
    out[0] = Truncate16(x);
    out[1] = Truncate16(static_cast<float>(y));
}
