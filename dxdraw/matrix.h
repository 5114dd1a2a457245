// The 4x4 float matrices that place views on the screen, the process-wide current
// matrix and the stack of saved ones. Points are row vectors multiplied from the left:
// rows 0-2 are the images of the axes, row 3 the translation. Angles: 65536 = one turn,
// only the low 16 bits count.
#pragma once

#include <cstdint>

struct Matrix {
    float m[4][4];
};

// The transform accumulated from the root down to a view; identity is zero everywhere
// but the scale, which is 1.
struct TransformSum {
    float pos[3];
    float pivot[3];
    float scale[3];
    float rot[3];
    float preRot[3];
};

void SetIdentity(Matrix* m);
void SetIdentity(TransformSum* sum);

// The current matrix every transform view draws with; the identity outside drawing.
Matrix& CurrentMatrix();

// Allocates the stack with room for count matrices and sets the depth to 0.
void AllocMatrixStack(int count);
void FreeMatrixStack();
// Saves m at the depth; beyond the allocated room the stack grows.
void PushMatrix(const Matrix* m);
// Restores the newest saved matrix into m; on an empty stack m is left as it is.
void PopMatrix(Matrix* m);
int GetMatrixStackDepth();

// Row 3 += x * row 0 + y * row 1 + z * row 2.
void TranslateMatrix(Matrix* m, float x, float y, float z);
void TranslateMatrixV(Matrix* m, const float* v);
void RotateMatrixX(Matrix* m, int32_t angle);
void RotateMatrixY(Matrix* m, int32_t angle);
void RotateMatrixZ(Matrix* m, int32_t angle);
// Y, then X, then Z.
void RotateMatrix(Matrix* m, int32_t ax, int32_t ay, int32_t az);
// Row i (columns 0-2) of rows 0-2 times the i-th factor.
void ScaleMatrix(Matrix* m, float x, float y, float z);
void ScaleMatrixV(Matrix* m, const float* v);
// v truncated toward zero, kept inside the int32 range (NaN gives INT32_MIN).
int32_t TruncateToInt(float v);
// (x, y) of v (x, y, z) through m, each truncated toward zero into int16.
void TransformPoint(const Matrix* m, const float* v, int16_t* out);
