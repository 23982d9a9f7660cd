// models.cpp: the aircraft, their low-detail models and description files, and the rocket.
//
// Every shape is built in flight axes (x to the nose, y up, z toward the camera) at the size the
// game wants: an aircraft about 0.3 model units long, which the aircraft frame's 1.5 scale makes
// fit the 0.8 x 0.6 contact box. Object order is what the game relies on: object 0 is the
// propeller, object 1 the body that takes the seat colour and never breaks off, and each later
// object breaks off with one lost life, so the small parts come first and the wings last. Eight
// lives allow seven breaks before the wreck: whatever carries a propeller or a pilot comes after
// the seventh part.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/content/content.h"
#include "tools/content/mesh_builder.h"
#include "tools/writer_3ds.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265358979f;

// How finely curved surfaces are divided; the low-detail models use the coarse one.
struct Detail {
  int around;     // segments around a fuselage, nacelle or canopy
  int airfoil;    // points around a wing section
  int span;       // sections along a wing panel
  int wheel;      // segments around a wheel
  int blade;      // sections along a propeller blade
  bool low;
};

constexpr Detail kFull{20, 18, 9, 16, 7, false};
constexpr Detail kLow{8, 8, 3, 8, 3, true};

struct Colour {
  uint8_t r, g, b;
};

// One object of a model: its mesh in flight axes and its own material.
struct Part {
  std::string name;
  Colour colour;
  Mesh mesh;
  uint16_t shine = 30;  // percent
};

struct Model {
  std::vector<Part> parts;  // in file order
  bool rocket = false;  // drawn whole without the aircraft frame's turn
};

// A propeller placement or a flame, as the description file lists it.
struct Placement {
  float values[7];
};

struct Description {
  std::string name;
  std::string poor;
  std::vector<Placement> propellers;  // x, y, z, rotation x, y, z, scale
  Placement boost_propeller;
  std::vector<Placement> flames;      // x, y, z, size, length
  Placement boost_flame;
  std::string engine;
};

// --- Shapes --------------------------------------------------------------------------------------

struct Section {
  float x, cy, ry, rz;
};

// A fuselage or nacelle from tail to nose: the tail closes to a point, the front gets a flat cap.
Mesh Body(const std::vector<Section>& sections, float tail_x, float exponent, const Detail& d) {
  std::vector<Ring> rings;
  rings.push_back({V3{tail_x, sections.front().cy, 0}});
  const size_t step = d.low ? 2 : 1;
  for (size_t i = 0; i < sections.size(); i += step) {
    const Section& s = sections[i];
    rings.push_back(CrossRing(s.x, s.cy, 0, s.ry, s.rz, d.around, exponent));
  }
  if ((sections.size() - 1) % step != 0) {
    const Section& s = sections.back();
    rings.push_back(CrossRing(s.x, s.cy, 0, s.ry, s.rz, d.around, exponent));
  }
  return Loft(rings, false, true);
}

struct WingShape {
  float root_z, tip_z;
  float root_le, root_chord;
  float tip_le, tip_chord;
  float root_y, dihedral;  // degrees
  float root_thickness, tip_thickness;
  float washout = 0;       // degrees of twist at the tip
};

// One wing panel from root to tip along +z, with a rounded tip closed by a small cap.
Mesh Wing(const WingShape& w, const Detail& d) {
  std::vector<Ring> rings;
  const int n = d.span;
  const float slope = std::tan(w.dihedral * kPi / 180.0f);
  for (int i = 0; i <= n + 2; ++i) {
    // The last three stations round the tip off, shrinking the chord about its quarter point.
    float t;
    float round = 1.0f;
    if (i <= n) {
      t = 0.9f * static_cast<float>(i) / static_cast<float>(n);
    } else {
      const float k = static_cast<float>(i - n) / 2.0f;  // 0.5, 1
      t = 0.9f + 0.1f * std::sin(k * kPi / 2.0f);
      round = std::max(0.2f, std::cos(k * kPi / 2.0f * 0.92f));
    }
    const float z = w.root_z + (w.tip_z - w.root_z) * t;
    const float chord_lin = w.root_chord + (w.tip_chord - w.root_chord) * t;
    const float le_lin = w.root_le + (w.tip_le - w.root_le) * t;
    const float chord = chord_lin * round;
    const float le = le_lin - 0.25f * (chord_lin - chord);
    const float thick = w.root_thickness + (w.tip_thickness - w.root_thickness) * t;
    rings.push_back(AirfoilRing(le, w.root_y + (z - w.root_z) * slope, z, chord, thick, d.airfoil, -w.washout * t));
  }
  return Loft(rings, true, true);
}

// Both halves of a surface that crosses the body, as one mesh.
Mesh BothSides(const Mesh& right) {
  Mesh both = right;
  Append(both, MirroredZ(right));
  return both;
}

// A tyre with its hub, axle along z, centred at c.
Mesh Wheel(V3 c, float radius, float width, const Detail& d) {
  const float tube = radius * 0.32f;
  const float ring_r = radius - tube;
  std::vector<std::array<float, 2>> profile;
  const int n = d.low ? 6 : 10;
  for (int i = 0; i <= n; ++i) {
    const float a = kPi / 2.0f - 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    profile.push_back({width * 0.5f * std::cos(a), ring_r + tube * std::sin(a)});
  }
  Mesh wheel = Revolve(profile, d.wheel);
  const float hw = width * 0.3f;
  const float hub = ring_r;
  Append(wheel, Revolve({{-hw, 0}, {-hw, hub}, {-hw, hub}, {hw, hub}, {hw, hub}, {hw, 0}}, d.wheel));
  return Translated(TurnedToZ(wheel), c);
}

// A thin strut from a to b, as a box of the given thickness.
Mesh Strut(V3 a, V3 b, float thick) {
  // Built upright and sheared into place, so its cross-section stays the same at any slant.
  Mesh box = Box({-thick, 0, -thick * 0.6f}, {thick, 1, thick * 0.6f});
  for (V3& v : box.vertices) {
    const float t = v.y;
    v = {a.x + (b.x - a.x) * t + v.x, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t + v.z};
  }
  return box;
}

// A propeller of `blades` twisted blades and a spinner, turning about x, centred on the origin.
Mesh Propeller(int blades, float radius, float chord_scale, const Detail& d) {
  std::vector<Ring> rings;
  const int n = d.blade;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float r = radius * (0.12f + 0.88f * t);
    // Broadest a third of the way out, rounded at the tip.
    float chord = radius * chord_scale * (0.55f + 0.9f * std::sin(kPi * std::pow(t, 0.75f)) * 0.5f);
    if (i == n) chord *= 0.45f;
    const float pitch = 52.0f - 34.0f * t;  // steep near the hub, flatter at the tip
    const float thick = 0.16f - 0.08f * t;
    // The chord lies across the turning direction, its leading edge tilted toward the nose and
    // toward the way a positive turn about x carries a blade on +z (to -y).
    rings.push_back(AirfoilRing(0.5f * chord, 0, r, chord, thick, d.airfoil, pitch - 90.0f));
  }
  const Mesh blade = Loft(rings, false, true);
  Mesh prop;
  for (int b = 0; b < blades; ++b) Append(prop, RotatedX(blade, 360.0f * static_cast<float>(b) / static_cast<float>(blades)));
  const float s = radius * 0.2f;
  std::vector<std::array<float, 2>> spinner = {{-0.45f * s, 0.95f * s}, {0.0f, s}, {0.6f * s, 0.88f * s},
                                               {1.2f * s, 0.55f * s}, {1.6f * s, 0.0f}};
  Append(prop, Revolve(spinner, d.around, 0, 0, 1.0f, true, false));
  return prop;
}

// A cowling ring around the nose from x0 to x1, with the engine face set back inside.
Mesh Cowling(float x0, float x1, float cy, float r_back, float r_max, float r_in, const Detail& d) {
  const float len = x1 - x0;
  const float face = x1 - 0.35f * len;
  std::vector<std::array<float, 2>> profile = {
      {x0, r_back},       {x0 + 0.2f * len, r_max * 0.98f}, {x0 + 0.55f * len, r_max},
      {x1 - 0.12f * len, r_max * 0.97f}, {x1 - 0.02f * len, r_max * 0.9f}, {x1, (r_max + r_in) * 0.5f},
      {x1 - 0.04f * len, r_in},          {face, r_in * 0.98f},              {face, r_in * 0.98f},
      {face, 0}};
  return Revolve(profile, d.around, cy);
}

// A glass canopy: a teardrop raised over the body, longer behind its highest point.
Mesh Canopy(float x0, float x1, float cy, float half_width, float squash, const Detail& d) {
  const float l = x1 - x0;
  std::vector<std::array<float, 2>> profile;
  const int n = d.low ? 4 : 9;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float shape = t < 0.35f ? std::sin(t / 0.35f * kPi / 2.0f) : std::cos((t - 0.35f) / 0.65f * kPi / 2.0f);
    profile.push_back({x0 + l * t, half_width * std::sqrt(std::max(0.0f, shape))});
  }
  return Revolve(profile, d.around, cy, 0, squash);
}

// A ball (a pilot's head), centre c.
Mesh Ball(V3 c, float r, const Detail& d) {
  std::vector<std::array<float, 2>> profile;
  const int n = d.low ? 4 : 8;
  for (int i = 0; i <= n; ++i) {
    const float a = kPi * static_cast<float>(i) / static_cast<float>(n);
    profile.push_back({-r * std::cos(a), r * std::sin(a)});
  }
  return Translated(Revolve(profile, d.around), c);
}

// --- The aircraft ----------------------------------------------------------------------------------

// Kestrix: a single-seat low-wing fighter with a three-blade propeller.
Model Kestrix(const Detail& d) {
  Model m;
  m.parts.push_back({"Propeller", {58, 58, 62}, Propeller(3, 0.056f, 0.42f, d), 45});
  m.parts.push_back({"Fuselage", {196, 44, 36},
                     Body({{-0.135f, 0.012f, 0.0055f, 0.0045f},
                           {-0.110f, 0.010f, 0.0090f, 0.0072f},
                           {-0.070f, 0.007f, 0.0145f, 0.0120f},
                           {-0.030f, 0.004f, 0.0190f, 0.0160f},
                           {0.000f, 0.002f, 0.0220f, 0.0190f},
                           {0.030f, 0.001f, 0.0235f, 0.0205f},
                           {0.060f, 0.000f, 0.0235f, 0.0205f},
                           {0.090f, 0.000f, 0.0225f, 0.0200f},
                           {0.100f, 0.000f, 0.0210f, 0.0190f}},
                          -0.150f, 2.2f, d), 40});
  const float gear_x = 0.066f;
  for (const float side : {1.0f, -1.0f}) {
    Mesh gear = Wheel({gear_x, -0.052f, 0.05f * side}, 0.0125f, 0.009f, d);
    Append(gear, Strut({gear_x, -0.052f, 0.05f * side}, {gear_x, -0.011f, 0.047f * side}, 0.0018f));
    m.parts.push_back({side > 0 ? "WheelR" : "WheelL", {38, 38, 42}, gear, 10});
  }
  m.parts.push_back({"Canopy", {130, 185, 215}, Canopy(-0.004f, 0.064f, 0.019f, 0.0115f, 1.25f, d), 90});
  Mesh stubs;
  for (const float side : {1.0f, -1.0f}) {
    for (int i = 0; i < 3; ++i) {
      const float x = 0.072f + 0.008f * static_cast<float>(i);
      Append(stubs, Box({x, 0.002f, side > 0 ? 0.017f : -0.024f}, {x + 0.005f, 0.006f, side > 0 ? 0.024f : -0.017f}));
    }
  }
  m.parts.push_back({"Exhausts", {92, 72, 60}, stubs, 20});
  Mesh scoop = Revolve({{-0.035f, 0}, {-0.022f, 0.0065f}, {0.010f, 0.009f}, {0.030f, 0.0085f}}, d.around, -0.021f,
                       0, 0.75f, false, true);
  m.parts.push_back({"Scoop", {176, 180, 178}, scoop, 30});
  Mesh fin = StoodUp(Wing({0.008f, 0.058f, -0.098f, 0.046f, -0.126f, 0.022f, 0, 0, 0.11f, 0.08f}, d));
  // The tail wheel goes with the fin, on which it hangs.
  Append(fin, Wheel({-0.128f, -0.003f, 0}, 0.0055f, 0.004f, d));
  Append(fin, Strut({-0.128f, -0.003f, 0}, {-0.121f, 0.007f, 0}, 0.0012f));
  m.parts.push_back({"Fin", {176, 180, 178}, fin, 30});
  m.parts.push_back({"Tailplane", {176, 180, 178},
                     BothSides(Wing({0.0f, 0.060f, -0.108f, 0.036f, -0.120f, 0.018f, 0.010f, 0, 0.10f, 0.08f}, d)),
                     30});
  const WingShape wing{0.010f, 0.165f, 0.058f, 0.078f, 0.036f, 0.036f, -0.012f, 6.0f, 0.15f, 0.09f, 2.0f};
  m.parts.push_back({"WingL", {176, 180, 178}, MirroredZ(Wing(wing, d)), 35});
  m.parts.push_back({"WingR", {176, 180, 178}, Wing(wing, d), 35});
  m.parts.push_back({"Cowling", {40, 40, 46}, Cowling(0.086f, 0.135f, 0.0f, 0.0215f, 0.0245f, 0.0172f, d), 60});
  return m;
}

// Vireo: a two-bay biplane with an open cockpit and a two-blade propeller.
Model Vireo(const Detail& d) {
  Model m;
  m.parts.push_back({"Propeller", {112, 76, 44}, Propeller(2, 0.058f, 0.36f, d), 35});
  m.parts.push_back({"Fuselage", {230, 186, 36},
                     Body({{-0.120f, 0.016f, 0.0070f, 0.0050f},
                           {-0.095f, 0.014f, 0.0110f, 0.0085f},
                           {-0.055f, 0.010f, 0.0175f, 0.0140f},
                           {-0.015f, 0.006f, 0.0225f, 0.0185f},
                           {0.025f, 0.004f, 0.0250f, 0.0205f},
                           {0.065f, 0.003f, 0.0250f, 0.0205f},
                           {0.090f, 0.003f, 0.0235f, 0.0195f},
                           {0.100f, 0.003f, 0.0220f, 0.0185f}},
                          -0.135f, 3.0f, d), 25});
  const float gear_x = 0.062f;
  for (const float side : {1.0f, -1.0f}) {
    Mesh gear = Wheel({gear_x, -0.060f, 0.042f * side}, 0.016f, 0.008f, d);
    Append(gear, Strut({gear_x, -0.060f, 0.040f * side}, {gear_x + 0.012f, -0.016f, 0.014f * side}, 0.0016f));
    Append(gear, Strut({gear_x, -0.060f, 0.040f * side}, {gear_x - 0.026f, -0.016f, 0.014f * side}, 0.0016f));
    m.parts.push_back({side > 0 ? "WheelR" : "WheelL", {44, 40, 38}, gear, 10});
  }
  m.parts.push_back({"Windscreen", {150, 200, 220}, Canopy(0.002f, 0.026f, 0.027f, 0.0105f, 0.8f, d), 90});
  Mesh fin = StoodUp(Wing({0.012f, 0.058f, -0.090f, 0.044f, -0.112f, 0.026f, 0, 0, 0.09f, 0.07f}, d));
  Append(fin, Strut({-0.106f, 0.009f, 0}, {-0.122f, -0.005f, 0}, 0.0012f));  // the tail skid
  m.parts.push_back({"Fin", {236, 226, 196}, fin, 20});
  m.parts.push_back({"Tailplane", {236, 226, 196},
                     BothSides(Wing({0.0f, 0.062f, -0.098f, 0.038f, -0.106f, 0.026f, 0.014f, 0, 0.09f, 0.07f}, d)),
                     20});
  const WingShape lower{0.012f, 0.160f, 0.056f, 0.060f, 0.052f, 0.052f, -0.018f, 3.0f, 0.12f, 0.10f};
  m.parts.push_back({"LowerWingL", {236, 226, 196}, MirroredZ(Wing(lower, d)), 20});
  m.parts.push_back({"LowerWingR", {236, 226, 196}, Wing(lower, d), 20});
  Mesh struts;
  for (const float side : {1.0f, -1.0f}) {
    for (const float x : {0.070f, 0.028f}) {
      // Interplane struts, leaning forward with the upper wing's stagger, and the cabane struts.
      Append(struts, Strut({x, -0.012f, 0.112f * side}, {x + 0.012f, 0.052f, 0.112f * side}, 0.0017f));
      Append(struts, Strut({x - 0.004f, 0.022f, 0.012f * side}, {x + 0.006f, 0.052f, 0.020f * side}, 0.0015f));
    }
  }
  m.parts.push_back({"Struts", {96, 64, 42}, struts, 15});
  m.parts.push_back({"UpperWing", {236, 226, 196},
                     BothSides(Wing({0.0f, 0.172f, 0.080f, 0.064f, 0.076f, 0.056f, 0.054f, 0, 0.11f, 0.10f}, d)), 20});
  m.parts.push_back({"Cowling", {188, 190, 196}, Cowling(0.088f, 0.128f, 0.003f, 0.022f, 0.0265f, 0.019f, d), 70});
  // Last, so the pilot only leaves with the wreck.
  m.parts.push_back({"Pilot", {104, 66, 40}, Ball({-0.010f, 0.034f, 0}, 0.0085f, d), 20});
  return m;
}

// Osprell: a twin-engine heavy fighter with twin fins and a glazed cockpit.
Model Osprell(const Detail& d) {
  Model m;
  m.parts.push_back({"Propeller", {52, 54, 58}, Propeller(3, 0.042f, 0.42f, d), 45});
  m.parts.push_back({"Fuselage", {70, 110, 150},
                     Body({{-0.150f, 0.010f, 0.0050f, 0.0040f},
                           {-0.120f, 0.008f, 0.0085f, 0.0070f},
                           {-0.070f, 0.005f, 0.0140f, 0.0115f},
                           {-0.020f, 0.003f, 0.0175f, 0.0145f},
                           {0.040f, 0.002f, 0.0185f, 0.0155f},
                           {0.090f, 0.001f, 0.0175f, 0.0150f},
                           {0.125f, 0.000f, 0.0140f, 0.0125f},
                           {0.150f, -0.001f, 0.0080f, 0.0075f},
                           {0.162f, -0.002f, 0.0030f, 0.0030f}},
                          -0.165f, 2.0f, d), 40});
  for (const float side : {1.0f, -1.0f}) {
    Mesh gear = Wheel({0.040f, -0.052f, 0.065f * side}, 0.013f, 0.009f, d);
    Append(gear, Strut({0.040f, -0.052f, 0.065f * side}, {0.046f, -0.014f, 0.065f * side}, 0.0019f));
    m.parts.push_back({side > 0 ? "WheelR" : "WheelL", {38, 38, 42}, gear, 10});
  }
  m.parts.push_back({"Canopy", {130, 185, 215}, Canopy(0.030f, 0.120f, 0.012f, 0.0105f, 1.15f, d), 90});
  Mesh guns;
  for (const float y : {0.0035f, -0.0035f}) {
    for (const float z : {0.0035f, -0.0035f}) {
      Append(guns, Revolve({{0.140f, 0}, {0.140f, 0.0012f}, {0.140f, 0.0012f}, {0.178f, 0.0012f}, {0.178f, 0.0012f},
                            {0.178f, 0}},
                           6, y - 0.001f, z));
    }
  }
  m.parts.push_back({"Guns", {48, 48, 52}, guns, 50});
  for (const float side : {1.0f, -1.0f}) {
    Mesh fin = StoodUp(Wing({0.0f, 0.046f, -0.120f, 0.038f, -0.142f, 0.020f, 0, 0, 0.08f, 0.07f}, d));
    Append(fin, StoodUp(MirroredZ(Wing({0.0f, 0.014f, -0.120f, 0.036f, -0.126f, 0.026f, 0, 0, 0.08f, 0.07f}, d))));
    m.parts.push_back({side > 0 ? "FinR" : "FinL", {150, 156, 160}, Translated(fin, {0, 0.008f, 0.052f * side}), 30});
  }
  Mesh tailplane = BothSides(Wing({0.0f, 0.058f, -0.112f, 0.036f, -0.118f, 0.030f, 0.008f, 0, 0.10f, 0.09f}, d));
  Append(tailplane, Wheel({-0.128f, -0.008f, 0}, 0.006f, 0.0045f, d));
  Append(tailplane, Strut({-0.128f, -0.008f, 0}, {-0.122f, 0.005f, 0}, 0.0013f));
  m.parts.push_back({"Tailplane", {150, 156, 160}, tailplane, 30});
  const WingShape wing{0.010f, 0.178f, 0.056f, 0.074f, 0.032f, 0.032f, -0.004f, 4.0f, 0.15f, 0.09f, 2.0f};
  m.parts.push_back({"WingR", {150, 156, 160}, Wing(wing, d), 35});
  m.parts.push_back({"WingL", {150, 156, 160}, MirroredZ(Wing(wing, d)), 35});
  // The nacelles go last: their propellers keep turning at the placements until the wreck falls.
  for (const float side : {1.0f, -1.0f}) {
    Mesh nacelle = Revolve({{-0.065f, 0}, {-0.045f, 0.0070f}, {-0.010f, 0.0115f}, {0.030f, 0.0125f},
                            {0.062f, 0.0123f}, {0.078f, 0.0108f}, {0.084f, 0.0085f}},
                           d.around, -0.009f, 0.065f * side, 1.0f, false, true);
    m.parts.push_back({side > 0 ? "NacelleR" : "NacelleL", {96, 104, 118}, nacelle, 55});
  }
  return m;
}

// The rocket, drawn in its own axes (x forward): object 0 the body, which takes the firing seat's
// colour, object 1 the dark nose and fins.
Model Rocket() {
  const Detail& d = kFull;
  Model m;
  m.rocket = true;
  m.parts.push_back({"RocketBody", {220, 220, 220},
                     Revolve({{-0.080f, 0.0070f}, {-0.074f, 0.0105f}, {0.040f, 0.0110f}, {0.050f, 0.0110f}}, 12, 0, 0,
                             1.0f, true, true), 60});
  Mesh tip = Revolve({{0.050f, 0.0110f}, {0.064f, 0.0098f}, {0.076f, 0.0060f}, {0.083f, 0.0f}}, d.around, 0, 0, 1.0f,
                     true, false);
  for (int i = 0; i < 4; ++i) {
    Append(tip, RotatedX(Box({-0.078f, -0.0008f, 0.008f}, {-0.052f, 0.0008f, 0.026f}), 45.0f + 90.0f * i));
  }
  m.parts.push_back({"RocketTip", {60, 60, 66}, tip, 40});
  return m;
}

// --- Files -----------------------------------------------------------------------------------------

// Flight axes to file axes. The reader turns file (x, y, z) into (x, z, -y); the aircraft frame
// then turns 90 degrees about -x, so a body vertex shows at (x, -y, -z). Propellers and the rocket
// are drawn after that turn is undone, so theirs show at (x, z, -y).
tools3ds::Vec3 ToFile(const V3& v, bool propeller_axes) {
  if (propeller_axes) return {v.x, -v.z, v.y};
  return {v.x, -v.y, -v.z};
}

tools3ds::Colour3ds Scaled(Colour c, float k) {
  auto s = [k](uint8_t v) { return static_cast<uint8_t>(std::min(255.0f, std::round(v * k))); };
  return tools3ds::Colour3ds{{s(c.r), s(c.g), s(c.b)}};
}

bool WriteModelFile(const std::string& path, const Model& model, const std::string& prefix) {
  tools3ds::Scene3ds scene;
  for (const Part& part : model.parts) {
    tools3ds::Material3ds mat;
    mat.name = prefix + part.name;
    mat.ambient = Scaled(part.colour, 0.6f);
    mat.diffuse = Scaled(part.colour, 1.0f);
    mat.specular = tools3ds::Colour3ds{{90, 90, 90}};
    mat.shininess = part.shine;
    mat.transparency = 0;
    scene.entries.push_back(mat);
  }
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const Part& part = model.parts[i];
    tools3ds::Mesh3ds mesh;
    mesh.name = part.name;
    // An aircraft's object 0 is its propeller, placed by the description file outside the turn.
    const bool turnless = model.rocket || i == 0;
    for (const V3& v : part.mesh.vertices) mesh.vertices.push_back(ToFile(v, turnless));
    mesh.faces = part.mesh.faces;
    tools3ds::MaterialGroup group;
    group.material = prefix + part.name;
    for (size_t f = 0; f < part.mesh.faces.size(); ++f) group.faces.push_back(static_cast<uint16_t>(f));
    mesh.groups.push_back(group);
    scene.entries.push_back(mesh);
  }
  if (!tools3ds::Write3dsFile(path, scene)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

std::string Real(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
  std::string s = text;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

bool WriteDescription(const std::string& path, const Description& desc) {
  std::string text = "; " + desc.name + ": propellers, exhaust flames, low-detail model and engine sound\r\n";
  text += "[Main]\r\nNUB=" + std::to_string(desc.propellers.size()) + "\r\nNUF=" +
          std::to_string(desc.flames.size()) + "\r\nPoor=" + desc.poor + "\r\n";
  if (!desc.propellers.empty()) {
    text += "\r\n[BuHT]\r\n";
    for (size_t p = 0; p < desc.propellers.size(); ++p) {
      for (int j = 0; j < 7; ++j) {
        text += std::to_string(p + 1) + std::to_string(j + 1) + "=" + Real(desc.propellers[p].values[j]) + "\r\n";
      }
    }
    text += "\r\n[BuHTB]\r\n";
    for (int j = 0; j < 7; ++j) text += std::to_string(j + 1) + "=" + Real(desc.boost_propeller.values[j]) + "\r\n";
  }
  if (!desc.flames.empty()) {
    text += "\r\n[Fire]\r\n";
    for (size_t f = 0; f < desc.flames.size(); ++f) {
      for (int j = 0; j < 5; ++j) {
        text += std::to_string(f + 1) + std::to_string(j + 1) + "=" + Real(desc.flames[f].values[j]) + "\r\n";
      }
    }
    text += "\r\n[FireB]\r\n";
    for (int j = 0; j < 5; ++j) text += std::to_string(j + 1) + "=" + Real(desc.boost_flame.values[j]) + "\r\n";
  }
  text += "\r\n[Sound]\r\nEngine=" + desc.engine + "\r\n";
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

struct Aircraft {
  Model (*build)(const Detail&);
  Description desc;
};

std::vector<Aircraft> AllAircraft() {
  std::vector<Aircraft> all;
  // Flames are drawn before the body and without depth, so the body hides every sprite inside its
  // outline: each flame sits where it trails out below or behind the aircraft.
  // Kestrix: one nose propeller; a second, coaxial one while the speed bonus lasts; a flame out of
  // the belly scoop and a boost flame out of the tail.
  all.push_back({Kestrix,
                 {"Kestrix", "Kestrix2",
                  {{{0.142f, 0, 0, 0, 0, 0, 1}}},
                  {{0.156f, 0, 0, 60, 0, 0, 0.92f}},
                  {{{-0.036f, -0.024f, 0, 0.45f, 8}}},
                  {{-0.152f, 0.012f, 0, 0.7f, 12}},
                  "10.wav"}});
  all.push_back({Vireo,
                 {"Vireo", "Vireo2",
                  {{{0.133f, 0.003f, 0, 0, 0, 0, 1}}},
                  {{0.147f, 0.003f, 0, 90, 0, 0, 0.9f}},
                  {{{0.074f, -0.026f, 0, 0.4f, 7}}},
                  {{-0.136f, 0.016f, 0, 0.7f, 12}},
                  "11.wav"}});
  // Osprell: one propeller per nacelle, the second a third of a turn ahead so the two never
  // blur in step; a small pusher at the tail while the speed bonus lasts.
  all.push_back({Osprell,
                 {"Osprell", "Osprell2",
                  {{{0.090f, -0.009f, 0.065f, 0, 0, 0, 1}}, {{0.090f, -0.009f, -0.065f, 40, 0, 0, 1}}},
                  {{-0.172f, 0.010f, 0, 0, 0, 0, 0.6f}},
                  {{{-0.066f, -0.009f, 0.065f, 0.4f, 8}}, {{-0.066f, -0.009f, -0.065f, 0.4f, 8}}},
                  {{-0.168f, 0.010f, 0, 0.7f, 12}},
                  "12.wav"}});
  return all;
}

}  // namespace

bool WriteModels(const std::string& base) {
  const std::string dir = base + "/mesh/";
  for (const Aircraft& a : AllAircraft()) {
    if (!WriteModelFile(dir + a.desc.name + ".3ds", a.build(kFull), a.desc.name) ||
        !WriteModelFile(dir + a.desc.poor + ".3ds", a.build(kLow), a.desc.poor) ||
        !WriteDescription(dir + a.desc.name + ".ini", a.desc)) {
      return false;
    }
  }
  return WriteModelFile(dir + "rocket.3ds", Rocket(), "Rocket");
}

}  // namespace content
