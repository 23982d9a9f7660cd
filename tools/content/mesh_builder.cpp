// mesh_builder.cpp: lofted and revolved triangle meshes for the generated aircraft.
#include "tools/content/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace content {

namespace {

constexpr float kPi = 3.14159265358979f;

uint16_t Add(Mesh& mesh, V3 v) {
  mesh.vertices.push_back(v);
  return static_cast<uint16_t>(mesh.vertices.size() - 1);
}

// Exact float comparison, so only rings computed identically, as a repeated profile entry gives,
// make a crease.
bool SameRing(const Ring& a, const Ring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  }
  return true;
}

// A fan over the ring from its centroid; facing the way the rings advance unless `backward`.
void Cap(Mesh& mesh, const Ring& ring, bool backward) {
  // A single apex or two points enclose no area, so nothing is capped.
  if (ring.size() < 3) return;
  V3 c;
  for (const V3& p : ring) {
    c.x += p.x;
    c.y += p.y;
    c.z += p.z;
  }
  const float n = static_cast<float>(ring.size());
  const uint16_t centre = Add(mesh, {c.x / n, c.y / n, c.z / n});
  // The cap's own vertex copies start after the centre, which keeps its flat normals off the skin.
  const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
  for (const V3& p : ring) Add(mesh, p);
  const size_t count = ring.size();
  for (size_t j = 0; j < count; ++j) {
    const uint16_t a = static_cast<uint16_t>(first + j);
    const uint16_t b = static_cast<uint16_t>(first + (j + 1) % count);
    if (backward) {
      mesh.faces.push_back({centre, b, a});
    } else {
      mesh.faces.push_back({centre, a, b});
    }
  }
}

float SignedPow(float v, float e) { return std::copysign(std::pow(std::fabs(v), e), v); }

}  // namespace

// Every ring's vertices go in first, with each start index kept, so band i addresses rings i and i
// + 1 by offset.
Mesh Loft(const std::vector<Ring>& rings, bool cap_first, bool cap_last) {
  Mesh mesh;
  std::vector<uint16_t> starts;
  for (const Ring& ring : rings) {
    starts.push_back(static_cast<uint16_t>(mesh.vertices.size()));
    for (const V3& p : ring) Add(mesh, p);
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const Ring& a = rings[i];
    const Ring& b = rings[i + 1];
    if (SameRing(a, b)) continue;  // a crease: each side keeps its own vertices
    const size_t n = std::max(a.size(), b.size());
    for (size_t j = 0; j < n; ++j) {
      const size_t k = (j + 1) % n;
      const uint16_t a0 = static_cast<uint16_t>(starts[i] + (a.size() == 1 ? 0 : j));
      const uint16_t a1 = static_cast<uint16_t>(starts[i] + (a.size() == 1 ? 0 : k));
      const uint16_t b0 = static_cast<uint16_t>(starts[i + 1] + (b.size() == 1 ? 0 : j));
      const uint16_t b1 = static_cast<uint16_t>(starts[i + 1] + (b.size() == 1 ? 0 : k));
      // Against an apex, one triangle of each quad collapses and is skipped. An apex then an
      // 8-point ring gives 8 triangles; two 8-point rings give 16.
      if (a.size() != 1) mesh.faces.push_back({a0, a1, b1});
      if (b.size() != 1) mesh.faces.push_back({a0, b1, b0});
    }
  }
  // The first cap faces back and the last forward, both outward for rings wound as Loft expects.
  if (cap_first && !rings.empty()) Cap(mesh, rings.front(), true);
  if (cap_last && !rings.empty()) Cap(mesh, rings.back(), false);
  return mesh;
}

Ring CrossRing(float x, float cy, float cz, float ry, float rz, int segments, float exponent) {
  Ring ring;
  // When both radii are at or below zero, the ring collapses to its centre, which Loft treats as
  // an apex.
  if (ry <= 0.0f && rz <= 0.0f) return {V3{x, cy, cz}};
  for (int i = 0; i < segments; ++i) {
    const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    // The factor 2 / exponent bends cos and sin: 2 gives an ellipse, while 4 takes square roots,
    // so 0.707 at 45 degrees becomes 0.841 and the points push toward the corners. Points run from
    // +y toward +z, counter-clockwise about +x.
    ring.push_back({x, cy + ry * SignedPow(std::cos(t), 2.0f / exponent),
                    cz + rz * SignedPow(std::sin(t), 2.0f / exponent)});
  }
  return ring;
}

Ring AirfoilRing(float le_x, float y, float z, float chord, float thickness, int points, float twist) {
  // A rounded nose and a thin trailing edge, denser near the nose where the curve bends.
  auto half = [thickness](float u) {
    // The terms cancel at u = 1 as they do at u = 0, so the profile closes at both the nose and
    // the trailing edge.
    return 5.0f * thickness * (0.2969f * std::sqrt(u) - 0.126f * u - 0.3516f * u * u + 0.2843f * u * u * u -
                               0.1036f * u * u * u * u);
  };
  const float c = std::cos(twist * kPi / 180.0f);
  const float s = std::sin(twist * kPi / 180.0f);
  const float mid = le_x - 0.5f * chord;
  auto place = [&](float along, float up) {
    // along: distance behind the leading edge; the section turns about its mid-chord.
    const float dx = (le_x - along) - mid;
    // Rotating the offset from mid-chord by twist raises the leading edge for positive twist,
    // since its dx is +chord / 2.
    return V3{mid + dx * c - up * s, y + dx * s + up * c, z};
  };
  Ring ring;
  // The ring has 2 * half_points points: 18 gives 18, 9 gives 8, and anything below 4 gives 4.
  const int half_points = std::max(2, points / 2);
  // Counter-clockwise about +z: from the trailing edge along the underside to the nose, then back
  // along the top.
  for (int i = 0; i < half_points; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(half_points);
    // Neither loop reaches its end value, so the trailing edge comes only from the first loop and
    // the nose only from the second.
    const float u = 0.5f * (1.0f + std::cos(t * kPi));  // 1 .. 0, cosine-spaced
    ring.push_back(place(u * chord, -half(u) * chord));
  }
  for (int i = 0; i < half_points; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(half_points);
    const float u = 0.5f * (1.0f - std::cos(t * kPi));  // 0 .. 1
    ring.push_back(place(u * chord, half(u) * chord));
  }
  return ring;
}

Mesh Revolve(const std::vector<std::array<float, 2>>& profile, int segments, float cy, float cz, float squash_y,
             bool cap_first, bool cap_last) {
  std::vector<Ring> rings;
  // Each entry becomes one ring, of height radius * squash_y and width radius. A radius of 0 makes
  // both zero and so an apex, and a repeated entry makes a crease.
  for (const auto& p : profile) rings.push_back(CrossRing(p[0], cy, cz, p[1] * squash_y, p[1], segments));
  return Loft(rings, cap_first, cap_last);
}

// Each face has its own four vertices, 24 in all with 12 triangles, so no normals are shared
// across edges.
Mesh Box(V3 lo, V3 hi) {
  Mesh mesh;
  auto quad = [&mesh](V3 a, V3 b, V3 c, V3 d) {
    const uint16_t i = Add(mesh, a);
    Add(mesh, b);
    Add(mesh, c);
    Add(mesh, d);
    mesh.faces.push_back({i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
    mesh.faces.push_back({i, static_cast<uint16_t>(i + 2), static_cast<uint16_t>(i + 3)});
  };
  const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});  // +x
  quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0});  // -x
  quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0});  // +y
  quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // -y
  quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});  // +z
  quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0});  // -z
  return mesh;
}

void Append(Mesh& to, const Mesh& from) {
  // Indices shift by to's old vertex count: with 24, {0, 1, 2} becomes {24, 25, 26}.
  const auto base = static_cast<uint16_t>(to.vertices.size());
  to.vertices.insert(to.vertices.end(), from.vertices.begin(), from.vertices.end());
  for (const auto& f : from.faces) {
    to.faces.push_back({static_cast<uint16_t>(f[0] + base), static_cast<uint16_t>(f[1] + base),
                        static_cast<uint16_t>(f[2] + base)});
  }
}

Mesh Translated(Mesh mesh, V3 by) {
  for (V3& v : mesh.vertices) {
    v.x += by.x;
    v.y += by.y;
    v.z += by.z;
  }
  return mesh;
}

Mesh MirroredZ(Mesh mesh) {
  for (V3& v : mesh.vertices) v.z = -v.z;
  // A mirror flips handedness, so swapping two indices restores outward winding.
  for (auto& f : mesh.faces) std::swap(f[1], f[2]);
  return mesh;
}

Mesh RotatedX(Mesh mesh, float degrees) {
  const float c = std::cos(degrees * kPi / 180.0f);
  const float s = std::sin(degrees * kPi / 180.0f);
  // Positive degrees carry +y toward +z: at 90, (0, 1, 0) becomes (0, 0, 1).
  for (V3& v : mesh.vertices) v = {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
  return mesh;
}

Mesh StoodUp(Mesh mesh) {
  // This is RotatedX by -90, a proper rotation, so windings need no swap.
  for (V3& v : mesh.vertices) v = {v.x, v.z, -v.y};
  return mesh;
}

Mesh TurnedToZ(Mesh mesh) {
  // A quarter turn about y, a proper rotation, so windings stay outward.
  for (V3& v : mesh.vertices) v = {v.z, v.y, -v.x};
  return mesh;
}

}  // namespace content
