// vectors.cpp: vector arithmetic in extended precision, rounded to 32-bit floats on every store.
#include "assets/vectors.h"

#include <bit>
#include <cmath>

namespace {

using Wide = long double;

// Every stored component passes through this one rounding to 32 bits; the arithmetic before it
// stays wide.
float Store(Wide value) { return static_cast<float>(value); }

}  // namespace

void VecClear(TVector& v) { v = TVector{}; }

float VecLength(const TVector& v) {
  // Squares are taken wide, so components near the float limit, such as 1e30, do not overflow
  // before the root.
  const Wide x = v.x, y = v.y, z = v.z;
  return Store(std::sqrt(x * x + y * y + z * z));
}

float VecNormalize(TVector& v) {
  const float length = VecLength(v);
  // The divisor is the float-rounded length that is also returned; (3, 4, 0) has length 5 and
  // becomes (0.6, 0.8, 0).
  if (length != 0.0f) {
    v.x = Store(Wide{v.x} / length);
    v.y = Store(Wide{v.y} / length);
    v.z = Store(Wide{v.z} / length);
  }
  return length;
}

void VecAdd(const TVector& a, const TVector& b, TVector& r) {
  r = {Store(Wide{a.x} + b.x), Store(Wide{a.y} + b.y), Store(Wide{a.z} + b.z)};
}

void VecSub(const TVector& a, const TVector& b, TVector& r) {
  r = {Store(Wide{a.x} - b.x), Store(Wide{a.y} - b.y), Store(Wide{a.z} - b.z)};
}

void VecDivScalar(const TVector& v, TVector& r, float s) {
  // Negative zero compares equal to 0.0f, so it also takes this branch.
  if (s == 0.0f) {
    r = TVector{};
    return;
  }
  r = {Store(Wide{v.x} / s), Store(Wide{v.y} / s), Store(Wide{v.z} / s)};
}

void VecCross(const TVector& a, const TVector& b, TVector& r) {
  // Computed into locals first, since r may be a or b.
  const Wide x = Wide{a.y} * b.z - Wide{a.z} * b.y;
  const Wide y = Wide{a.z} * b.x - Wide{a.x} * b.z;
  const Wide z = Wide{a.x} * b.y - Wide{a.y} * b.x;
  r = {Store(x), Store(y), Store(z)};
}

void ByteColorToRGBA(TColor4& c, uint32_t color) {
  const Wide k = std::bit_cast<float>(0x3B808081u);
  c.r = Store((color & 0xFFu) * k);
  c.g = Store(((color >> 8) & 0xFFu) * k);
  c.b = Store(((color >> 16) & 0xFFu) * k);
  c.a = 1.0f;
}
