// mesh_builder.h: lofted and revolved triangle meshes for the generated aircraft, in the game's axes.
//
// Shapes are built in "flight axes": x toward the nose, y up, z toward the camera (the right wing of
// an aircraft flying to the right). Triangles wind counter-clockwise seen from outside, which the
// model reader turns into outward normals.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace content {

struct V3 {
  float x = 0, y = 0, z = 0;
};

struct Mesh {
  std::vector<V3> vertices;
  std::vector<std::array<uint16_t, 3>> faces;
};

// A closed loop of points; one point stands for a loop shrunk to an apex.
using Ring = std::vector<V3>;

// Joins consecutive rings into a skin that shares its vertices along each ring, so the reader's
// averaged normals make it look smooth. Every ring must wind counter-clockwise about the direction
// in which the rings advance and have the same count (or be a single apex). Two equal rings in a
// row make a hard edge: nothing joins them, so each side keeps its own normals. Caps are flat fans
// with their own vertices.
Mesh Loft(const std::vector<Ring>& rings, bool cap_first, bool cap_last);

// An ellipse-like ring across the x axis at x: centre (cy, cz), half-height ry, half-width rz.
// exponent 2 gives an ellipse, larger values a rounded box.
Ring CrossRing(float x, float cy, float cz, float ry, float rz, int segments, float exponent = 2.0f);

// A flying surface section across the z axis: a symmetric profile of chord `chord` whose leading
// edge is at (le_x, y), thickness as a fraction of the chord, turned by `twist` degrees about z
// (positive lifts the leading edge).
Ring AirfoilRing(float le_x, float y, float z, float chord, float thickness, int points, float twist = 0.0f);

// A body of revolution about x: profile entries are (x, radius); a radius of 0 is an apex.
Mesh Revolve(const std::vector<std::array<float, 2>>& profile, int segments, float cy = 0, float cz = 0,
             float squash_y = 1.0f, bool cap_first = false, bool cap_last = false);

// A box between two corners, hard-edged.
Mesh Box(V3 lo, V3 hi);

void Append(Mesh& to, const Mesh& from);
// Moves every vertex.
Mesh Translated(Mesh mesh, V3 by);
// Mirrors across the plane z = 0, keeping the triangles facing outward.
Mesh MirroredZ(Mesh mesh);
// Turns about the x axis by degrees (the right-hand rule).
Mesh RotatedX(Mesh mesh, float degrees);
// Span along z becomes span along y (z -> y, y -> -z): a wing panel stood up as a fin.
Mesh StoodUp(Mesh mesh);
// Axis along x becomes axis along z (x -> -z, z -> x): a revolved shape turned into a wheel.
Mesh TurnedToZ(Mesh mesh);

}  // namespace content
