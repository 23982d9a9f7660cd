// test_vectors.cpp: vector and colour operations, down to the bits the model normals depend on.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "assets/vectors.h"

namespace {

void ExpectVector(const TVector& v, float x, float y, float z) {
  EXPECT_EQ(std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(x)) << v.x << " vs " << x;
  EXPECT_EQ(std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(y)) << v.y << " vs " << y;
  EXPECT_EQ(std::bit_cast<uint32_t>(v.z), std::bit_cast<uint32_t>(z)) << v.z << " vs " << z;
}

TEST(Vectors, NormalizeReturnsTheLengthAndLeavesZeroAlone) {
  TVector v{3, 0, 4};
  EXPECT_EQ(VecNormalize(v), 5.0f);
  ExpectVector(v, 0.6f, 0.0f, 0.8f);

  TVector zero{};
  EXPECT_EQ(VecNormalize(zero), 0.0f);
  ExpectVector(zero, 0.0f, 0.0f, 0.0f);

  // Lengths far below float's square-root range must not flush to zero on the way.
  TVector tiny{3e-30f, 0, 4e-30f};
  EXPECT_FLOAT_EQ(VecNormalize(tiny), 5e-30f);
  EXPECT_FLOAT_EQ(tiny.x, 0.6f);
}

TEST(Vectors, IntermediatesKeepExtendedPrecision) {
  // Squares of 2e38 overflow a float, not the extended intermediate.
  EXPECT_FLOAT_EQ(VecLength({2e38f, 2e38f, 0}), 2.8284271e38f);

  // (1 + 2^-12)^2 - 1 = 2^-11 + 2^-24 is a float, but rounding the product to a float first
  // would lose the 2^-24.
  const float e = 1.0f + std::ldexp(1.0f, -12);
  TVector r;
  VecCross({0, e, 1}, {0, 1, e}, r);
  ExpectVector(r, std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24), 0.0f, 0.0f);
}

TEST(Vectors, CrossAddSubAcceptTheirInputsAsOutput) {
  TVector a{1, 0, 0};
  VecCross(a, {0, 1, 0}, a);
  ExpectVector(a, 0, 0, 1);

  TVector b{0, 1, 0};
  VecCross({0, 0, 1}, b, b);  // z x y = -x
  ExpectVector(b, -1, 0, 0);

  TVector c{1, 2, 3};
  VecAdd(c, c, c);
  ExpectVector(c, 2, 4, 6);
  VecSub(c, {0.5f, 1, 10}, c);
  ExpectVector(c, 1.5f, 3, -4);

  VecClear(c);
  ExpectVector(c, 0, 0, 0);
}

TEST(Vectors, DivisionByZeroGivesTheZeroVector) {
  TVector r{9, 9, 9};
  VecDivScalar({1, -2, 3}, r, 2.0f);
  ExpectVector(r, 0.5f, -1.0f, 1.5f);
  for (const float zero : {0.0f, -0.0f}) {
    r = {9, 9, 9};
    VecDivScalar({1, -2, 3}, r, zero);
    ExpectVector(r, 0, 0, 0);
  }
}

TEST(Vectors, ByteColorMultipliesByTheFloatNearestOneOver255) {
  struct Case {
    uint32_t packed;
    float r, g, b;
  };
  // Byte 3 shows the multiplication: 3 / 255 rounds to 0x1.818182p-7, 3 * k to 0x1.818184p-7.
  const Case cases[] = {
      {0x000000FFu, 1.0f, 0.0f, 0.0f},
      {0xFF000000u, 0.0f, 0.0f, 0.0f},  // the top byte is not a colour
      {0x00FFFF00u, 0.0f, 1.0f, 1.0f},
      {0x12000300u, 0.0f, 0x1.818184p-7f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.packed);
    TColor4 color{0.5f, 0.5f, 0.5f, 0.5f};
    ByteColorToRGBA(color, c.packed);
    EXPECT_EQ(std::bit_cast<uint32_t>(color.r), std::bit_cast<uint32_t>(c.r));
    EXPECT_EQ(std::bit_cast<uint32_t>(color.g), std::bit_cast<uint32_t>(c.g));
    EXPECT_EQ(std::bit_cast<uint32_t>(color.b), std::bit_cast<uint32_t>(c.b));
    EXPECT_EQ(color.a, 1.0f);
  }
}

}  // namespace
