// vectors.h: the vector and colour types of the models, and the few operations their normals and
// material colours need.
#pragma once

#include <cstdint>

// A position or normal of a model: three 32-bit floats, nothing else, so arrays of it can be
// handed around as plain float triples.
struct TVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};
static_assert(sizeof(TVector) == 12);

// A material colour, each component nominally 0 to 1; the block a material sends to GL.
struct TColor4 {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};
static_assert(sizeof(TColor4) == 16);

// Every operation computes in extended precision and rounds each stored component to a 32-bit
// float, so results match the models' normals bit for bit whatever the compiler does with floats.
// Outputs may alias inputs.

void VecClear(TVector& v);
float VecLength(const TVector& v);
// Scales v to unit length and returns the length it had (rounded to 32 bits). A vector whose
// length rounds to exactly 0 is left as it is.
float VecNormalize(TVector& v);
void VecAdd(const TVector& a, const TVector& b, TVector& r);
void VecSub(const TVector& a, const TVector& b, TVector& r);
// r = v / s. Division by zero (of either sign) gives (0, 0, 0): the normal builder divides by the
// number of faces around a vertex, and a vertex no face uses must come out as a zero normal.
void VecDivScalar(const TVector& v, TVector& r, float s);
void VecCross(const TVector& a, const TVector& b, TVector& r);

// Packed colour (red in bits 0-7, green 8-15, blue 16-23, the top byte ignored) to floats with
// alpha 1. Each byte is multiplied by the float nearest 1/255 rather than divided by 255, so 255
// gives exactly 1 but some other bytes differ from a division in the last bit; model colours
// depend on that rounding.
void ByteColorToRGBA(TColor4& c, uint32_t color);
