// textures.cpp: the game's pictures: ground, effects, clouds, skies and bonuses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/textures.h"
#include "platform/files.h"
#include "tools/content/content.h"
#include "tools/content/image_io.h"
#include "tools/content/noise.h"

namespace content {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb operator*(Rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb Mix(Rgb a, Rgb b, double t) { return a * (1.0 - t) + b * t; }

double Clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
double Smooth(double edge0, double edge1, double x) {
  const double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.0 - 2.0 * t);
}

// Rounds with a small fixed-seed dither so long sky gradients do not band.
void Put(Image& image, int x, int y, Rgb c, Random* dither = nullptr) {
  const double d = dither ? dither->Uniform() - 0.5 : 0.0;
  uint8_t* p = image.At(x, y);
  const double v[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::clamp(std::lround(v[i] + d), 0L, 255L));
}

// Fills the picture from a function of the pixel centre in [0, 1) x [0, 1), v = 0 at the top row.
void Paint(Image& image, const std::function<Rgb(double u, double v)>& shade, Random* dither = nullptr) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      Put(image, x, y, shade((x + 0.5) / image.width, (y + 0.5) / image.height), dither);
}

// Textures keyed at 70 lose every pixel whose red and blue are both below 70, so the ground keeps
// red above that everywhere; green alone would punch holes in it.
Image Ground() {
  Image image(256, 128);
  const TileNoise coarse(11, 8, 4), grain(12, 64, 32), streak(13, 4, 64);
  const Rgb grass{96, 132, 58}, grass_dark{80, 110, 46}, dirt{132, 110, 76}, tarmac{104, 104, 110}, paint{236, 236, 226};
  Paint(image, [&](double u, double v) {
    const double n = coarse.Fbm(u, v, 4), g = grain.Fbm(u, v, 2);
    // Across the strip: grass, a dirt shoulder, the runway between the two rows of lights, and
    // grass again; the light rows stand at 0.3 and 0.7 of the depth.
    const double runway = Smooth(0.27, 0.29, v) * (1.0 - Smooth(0.71, 0.73, v));
    const double shoulder = Smooth(0.20, 0.25, v) * (1.0 - Smooth(0.75, 0.80, v)) * (1.0 - runway);
    // Mown bands of grass, two light and two dark per repeat, slanted so the tiling reads as turf.
    const double band = 0.5 + 0.5 * std::cos(2.0 * kPi * (u * 2.0 + v * 0.5));
    Rgb c = Mix(grass_dark, grass, 0.35 + 0.4 * band * n + 0.3 * g);
    c = Mix(c, dirt * (0.85 + 0.3 * n), shoulder);
    Rgb road = tarmac * (0.88 + 0.18 * g + 0.1 * streak.Fbm(u, v, 2));
    const double edge = Smooth(0.30, 0.305, v) * (1.0 - Smooth(0.315, 0.32, v)) +
                        Smooth(0.68, 0.685, v) * (1.0 - Smooth(0.695, 0.70, v));
    const double dash = Smooth(0.46, 0.47, v) * (1.0 - Smooth(0.53, 0.54, v)) * Smooth(0.2, 0.22, u) *
                        (1.0 - Smooth(0.62, 0.64, u));
    road = Mix(road, paint * (0.9 + 0.1 * g), std::max(edge, dash) * (0.8 + 0.2 * n));
    c = Mix(c, road, runway);
    c.r = std::max(c.r, 76.0);
    return c;
  });
  return image;
}

// A soft round puff broken up by noise; keyed, so its darkest rim becomes the transparent edge.
Image Puff(uint32_t seed, Rgb colour, double size, double wisp) {
  Image image(128, 128);
  const TileNoise noise(seed, 4, 4), detail(seed + 1, 16, 16);
  Paint(image, [&](double u, double v) {
    const double dx = u - 0.5, dy = v - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy) / 0.5;
    const double n = noise.Fbm(u, v, 5);
    const double puff = Smooth(size, size * 0.35, r + (n - 0.5) * wisp);
    const double shade = 0.75 + 0.25 * detail.Fbm(u, v, 3) - 0.15 * (v - 0.5);
    return colour * (std::pow(puff, 0.8) * shade);
  });
  return image;
}

Image ShockRing() {
  Image image(128, 128);
  const TileNoise noise(21, 16, 1);
  Paint(image, [&](double u, double v) {
    const double dx = u - 0.5, dy = v - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double angle = std::atan2(dy, dx) / (2.0 * kPi) + 0.5;
    const double flicker = 0.8 + 0.4 * noise.Fbm(angle, 0.0, 3);
    const double ring = std::exp(-std::pow((r - 0.42) / 0.018, 2.0));
    const double halo = std::exp(-std::pow((r - 0.40) / 0.05, 2.0)) * 0.45;
    return Rgb{225, 238, 255} * std::min(1.0, (ring + halo) * flicker);
  });
  return image;
}

// Wrapped round a GLU sphere whose pole faces the camera: the middle of the blast shows the top
// rows, its rim the middle rows. The noise is taken at the point of the sphere itself, so it
// neither pinches at the pole nor breaks where u wraps; the rim is darker and torn, and its
// darkest parts are keyed away.
Image Fireball() {
  Image image(256, 128);
  const TileNoise noise(31, 64, 64), warp(32, 32, 32);
  const Rgb stops[] = {{40, 8, 0}, {150, 30, 0}, {240, 100, 10}, {255, 180, 40}, {255, 240, 160}};
  Paint(image, [&](double u, double v) {
    const double theta = kPi * v, phi = 2.0 * kPi * u;
    const double x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi);
    const double z = std::cos(theta);
    // The two hemispheres get different noise, so the hidden one is not a mirror of the front.
    const double sx = (x + 1.0) * 0.08 + (z < 0 ? 0.5 : 0.0), sy = (y + 1.0) * 0.08;
    const double w = warp.Fbm(sx, sy, 3);
    const double n = noise.Fbm(sx + 0.03 * w, sy + 0.03 * w, 5, 0.55);
    const double rim = std::sin(theta);
    const double heat = Clamp01(1.05 - 0.75 * rim * rim + 1.3 * (n - 0.5));
    const double t = heat * 4.0;
    const int i = std::min(3, static_cast<int>(t));
    return Mix(stops[i], stops[i + 1], t - i);
  });
  return image;
}

// The beam scrolls along u with its ammunition, so u tiles; v crosses the beam.
Image SwordBeam() {
  Image image(256, 64);
  const TileNoise noise(41, 8, 1), sparks(42, 32, 4);
  Paint(image, [&](double u, double v) {
    const double centre = 0.5 + 0.05 * std::sin(2.0 * kPi * 3.0 * u);
    const double d = (v - centre);
    const double pulse = 0.75 + 0.5 * noise.Fbm(u, 0.0, 3);
    const double core = std::exp(-std::pow(d / 0.07, 2.0));
    const double glow = std::exp(-std::pow(d / (0.2 * pulse), 2.0)) * pulse;
    const double crackle = std::pow(sparks.Fbm(u, v, 2), 6.0) * 3.0 * glow;
    return Rgb{255, 255, 255} * core + Rgb{70, 170, 255} * std::min(1.0, glow * 0.9 + crackle);
  });
  return image;
}

// White, so the seat colour the game gives it shows through.
Image Spark() {
  Image image(128, 128);
  Paint(image, [&](double u, double v) {
    const double dx = std::fabs(u - 0.5) / 0.5, dy = std::fabs(v - 0.5) / 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double core = std::exp(-std::pow(r / 0.22, 2.0));
    const double cross = std::exp(-dy / 0.035) * std::pow(Clamp01(1.0 - dx), 2.0) +
                         std::exp(-dx / 0.035) * std::pow(Clamp01(1.0 - dy), 2.0);
    const double ex = std::fabs(dx - dy) / std::sqrt(2.0), along = (dx + dy) / std::sqrt(2.0);
    const double diagonal = std::exp(-ex / 0.03) * std::pow(Clamp01(1.0 - along / 0.6), 2.0) * 0.6;
    return Rgb{255, 255, 255} * std::min(1.0, core + cross + diagonal);
  });
  return image;
}

// Lights, flames and the reflections on the aircraft all use it: white, falling smoothly to black
// before the edge, so additive sprites show no square and reflections darken at the silhouette.
// As a sphere map, a surface turned a degrees from the viewer reads radius sin(a). A fall-off as
// steep as (1 - r^2)^2, i.e. cos^4(a), left a 35-pixel aircraft a dark shape with a thin stripe of
// its seat colour; (1 - r^4)^2 keeps 60 % brightness out to 44 degrees and still reaches the edge
// with zero slope, so sprites keep their soft rim.
Image Glow() {
  Image image(128, 128);
  Paint(image, [&](double u, double v) {
    const double r = std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) / 0.5;
    const double r4 = r * r * r * r;
    const double i = r >= 1.0 ? 0.0 : (1.0 - r4) * (1.0 - r4);
    return Rgb{255, 252, 244} * i;
  });
  return image;
}

// Clouds are drawn additively on black over a 4 by 2 quad; black (below 10) is keyed away, and
// the border is black so the quad's edge never shows.
double CloudBorder(double u, double v) {
  return Smooth(0.0, 0.06, u) * Smooth(1.0, 0.94, u) * Smooth(0.0, 0.08, v) * Smooth(1.0, 0.92, v);
}

// A cumulus: overlapping billows over a flat base, lit from above.
Image Cumulus() {
  Image image(256, 128);
  const TileNoise noise(71, 8, 4), detail(72, 32, 16);
  struct Billow {
    double x, y, r;
  };
  const Billow billows[] = {{0.50, 0.64, 0.18}, {0.76, 0.52, 0.25}, {1.06, 0.40, 0.30}, {1.36, 0.50, 0.25},
                            {1.60, 0.62, 0.17}, {0.92, 0.64, 0.20}, {1.24, 0.66, 0.22}};
  Paint(image, [&](double u, double v) {
    const double x = u * 2.0;
    // Negative away from every billow, so noise frays the edges without making cloud elsewhere.
    double field = -1.0;
    for (const Billow& b : billows) field = std::max(field, 1.0 - std::hypot(x - b.x, v - b.y) / b.r);
    const double n = noise.Fbm(u, v, 5), d = detail.Fbm(u, v, 3);
    const double density = Smooth(0.0, 0.35, field + 0.5 * (n - 0.5)) * Smooth(0.78, 0.66, v + 0.06 * (d - 0.5));
    const double light = 0.55 + 0.45 * Clamp01((0.78 - v) / 0.5) + 0.2 * (d - 0.5);
    return Rgb{245, 247, 255} * (density * light * CloudBorder(u, v));
  });
  return image;
}

// A long, thin stratus streak, torn by noise stretched along the wind.
Image Stratus() {
  Image image(256, 128);
  const TileNoise noise(81, 3, 8), detail(82, 12, 32);
  Paint(image, [&](double u, double v) {
    const double dx = (u - 0.5) * 2.0, dy = (v - 0.5 - 0.08 * std::sin(u * kPi * 2.0)) * 2.0;
    const double field = 1.0 - std::sqrt(dx * dx * 0.9 + dy * dy * 7.0);
    const double n = noise.Fbm(u, v, 5), d = detail.Fbm(u, v, 3);
    const double density = Smooth(0.0, 0.4, field + 0.9 * (n - 0.5) + 0.2 * (d - 0.5));
    const double light = 0.7 + 0.25 * Clamp01(1.0 - v * 1.3) + 0.1 * (d - 0.5);
    return Rgb{240, 240, 252} * (density * light * CloudBorder(u, v));
  });
  return image;
}

struct SkyMood {
  Rgb zenith, middle, horizon, hills_far, hills_near;
  double sun_x, sun_y, sun_size;  // sun_size 0: no sun
  Rgb sun;
  double stars;  // share of pixels that are stars
  double haze;
};

// The sky quad fills the view; the ground strip hides its bottom 7 per cent, so the hills rise
// just above that line.
Image Sky(const SkyMood& m, uint32_t seed) {
  Image image(512, 512);
  const TileNoise hills(seed, 12, 1), far_hills(seed + 1, 7, 1), wisps(seed + 2, 3, 12);
  Random dither(seed * 7919u + 1);
  Random stars(seed * 104729u + 3);
  std::vector<double> star_field(512 * 512, 0.0);
  for (double& s : star_field) {
    const double roll = stars.Uniform();
    s = roll < m.stars ? 0.4 + 0.6 * stars.Uniform() : 0.0;
  }
  int index = 0;  // Paint visits pixels row by row, the order star_field was filled in
  Paint(
      image,
      [&](double u, double v) {
        const double star = star_field[index++];
        Rgb c = v < 0.55 ? Mix(m.zenith, m.middle, Smooth(0.0, 0.55, v)) : Mix(m.middle, m.horizon, Smooth(0.55, 0.92, v));
        c = Mix(c, m.horizon, m.haze * Smooth(0.3, 0.95, v));
        const double streak = std::pow(wisps.Fbm(u, v, 4), 3.0) * m.haze;
        c = c + Rgb{255, 255, 255} * (0.25 * streak * (1.0 - v));
        if (m.sun_size > 0) {
          const double dx = (u - m.sun_x) * 1.34, dy = v - m.sun_y;
          const double r = std::sqrt(dx * dx + dy * dy);
          c = Mix(c, m.sun, Smooth(m.sun_size * 8.0, 0.0, r) * 0.55);
          c = Mix(c, Rgb{255, 250, 225}, Smooth(m.sun_size * 1.05, m.sun_size * 0.9, r));
        }
        c = c + Rgb{255, 255, 240} * (star * Smooth(0.75, 0.2, v));
        const double far_top = 0.80 + 0.045 * far_hills.Fbm(u, 0.0, 3);
        const double near_top = 0.855 + 0.05 * hills.Fbm(u, 0.0, 4);
        c = Mix(c, m.hills_far, Smooth(far_top - 0.002, far_top + 0.002, v));
        c = Mix(c, m.hills_near, Smooth(near_top - 0.002, near_top + 0.002, v));
        return c;
      },
      &dither);
  return image;
}

// Signed distance helpers for the bonus symbols, in a cell from -1 to 1 with y up.
struct P {
  double x, y;
};
double Circle(P p, P c, double r) { return std::hypot(p.x - c.x, p.y - c.y) - r; }
double Box(P p, P c, double hx, double hy) {
  const double dx = std::fabs(p.x - c.x) - hx, dy = std::fabs(p.y - c.y) - hy;
  return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0);
}
double Segment(P p, P a, P b, double r) {
  const double px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
  const double h = Clamp01((px * bx + py * by) / (bx * bx + by * by));
  return std::hypot(px - bx * h, py - by * h) - r;
}
double Polygon(P p, const std::vector<P>& v) {
  double d = 1e9;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    d = std::min(d, Segment(p, v[j], v[i], 0.0));
    if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

struct Gift {
  Rgb ground, symbol, accent;
  std::function<double(P)> shape;
  std::function<double(P)> detail;  // drawn over the symbol in the accent colour; may be empty
};

std::vector<Gift> Gifts() {
  std::vector<Gift> gifts;
  // 0 speed: a lightning bolt.
  gifts.push_back({{245, 125, 15}, {255, 245, 150}, {}, [](P p) {
                     return Polygon(p, {{-0.10, 0.90}, {0.42, 0.90}, {0.10, 0.22}, {0.45, 0.22},
                                        {-0.25, -0.92}, {-0.02, -0.10}, {-0.38, -0.10}});
                   }, {}});
  // 1 shield.
  gifts.push_back({{35, 85, 215}, {245, 245, 255}, {35, 85, 215}, [](P p) {
                     return Polygon(p, {{-0.62, 0.78}, {0.62, 0.78}, {0.62, 0.1}, {0.42, -0.42}, {0, -0.88},
                                        {-0.42, -0.42}, {-0.62, 0.1}});
                   },
                   [](P p) { return Box(p, {0, 0.05}, 0.09, 0.55); }});
  // 2 rockets: a rocket with fins and a flame.
  gifts.push_back({{205, 30, 35}, {250, 250, 250}, {255, 205, 40}, [](P p) {
                     const double body = Box(p, {0, -0.02}, 0.17, 0.48);
                     const double nose = Polygon(p, {{-0.17, 0.44}, {0.17, 0.44}, {0, 0.86}});
                     const double fins = std::min(Polygon(p, {{-0.16, -0.12}, {-0.16, -0.5}, {-0.46, -0.68}, {-0.46, -0.36}}),
                                                  Polygon(p, {{0.16, -0.12}, {0.46, -0.36}, {0.46, -0.68}, {0.16, -0.5}}));
                     const double flame = Polygon(p, {{-0.12, -0.52}, {0.12, -0.52}, {0, -0.95}});
                     return std::min({body, nose, fins, flame});
                   },
                   [](P p) { return Polygon(p, {{-0.12, -0.52}, {0.12, -0.52}, {0, -0.95}}); }});
  // 3 rapid fire: three cartridges.
  gifts.push_back({{245, 200, 25}, {90, 55, 15}, {200, 120, 40}, [](P p) {
                     double d = 1e9;
                     for (double x : {-0.46, 0.0, 0.46})
                       d = std::min(d, Polygon(p, {{x - 0.14, -0.62}, {x + 0.14, -0.62}, {x + 0.14, 0.18}, {x + 0.06, 0.5},
                                                   {x, 0.62}, {x - 0.06, 0.5}, {x - 0.14, 0.18}}));
                     return d;
                   },
                   [](P p) {
                     double d = 1e9;
                     for (double x : {-0.46, 0.0, 0.46}) d = std::min(d, Box(p, {x, 0.3}, 0.1, 0.16));
                     return d;
                   }});
  // 4 sword.
  gifts.push_back({{130, 40, 190}, {245, 245, 255}, {255, 200, 60}, [](P p) {
                     const double blade = Polygon(p, {{-0.1, -0.2}, {0.1, -0.2}, {0.1, 0.66}, {0, 0.92}, {-0.1, 0.66}});
                     const double guard = Box(p, {0, -0.26}, 0.4, 0.07);
                     const double grip = Box(p, {0, -0.55}, 0.06, 0.26);
                     return std::min({blade, guard, grip, Circle(p, {0, -0.84}, 0.1)});
                   },
                   [](P p) { return std::min(Box(p, {0, -0.26}, 0.4, 0.07), Circle(p, {0, -0.84}, 0.1)); }});
  // 5 teleport: a portal ring round a spark.
  gifts.push_back({{20, 180, 195}, {250, 255, 255}, {255, 255, 255}, [](P p) {
                     const double ring = std::fabs(std::hypot(p.x, p.y) - 0.62) - 0.12;
                     const double star = Polygon(p, {{0, 0.44}, {0.1, 0.1}, {0.44, 0}, {0.1, -0.1}, {0, -0.44},
                                                     {-0.1, -0.1}, {-0.44, 0}, {-0.1, 0.1}});
                     return std::min(ring, star);
                   }, {}});
  // 6 mines: a spiked ball.
  gifts.push_back({{40, 42, 48}, {235, 60, 40}, {255, 220, 200}, [](P p) {
                     double d = Circle(p, {0, 0}, 0.45);
                     for (int k = 0; k < 8; ++k) {
                       const double a = k * kPi / 4.0;
                       d = std::min(d, Segment(p, {0, 0}, {0.72 * std::cos(a), 0.72 * std::sin(a)}, 0.09));
                     }
                     return d;
                   },
                   [](P p) { return Circle(p, {-0.16, 0.16}, 0.1); }});
  // 7 repair: a bold cross.
  gifts.push_back({{35, 165, 60}, {250, 255, 250}, {}, [](P p) {
                     return std::min(Box(p, {0, 0}, 0.22, 0.7), Box(p, {0, 0}, 0.7, 0.22));
                   }, {}});
  // 8 safer landing: an arrow down onto the ground line.
  gifts.push_back({{235, 232, 220}, {30, 50, 125}, {}, [](P p) {
                     const double shaft = Box(p, {0, 0.32}, 0.14, 0.42);
                     const double head = Polygon(p, {{-0.46, -0.02}, {0.46, -0.02}, {0, -0.52}});
                     return std::min({shaft, head, Box(p, {0, -0.76}, 0.62, 0.08)});
                   }, {}});
  return gifts;
}

// The ball is a GLU sphere: u runs round it, v from pole to pole, so a 2:1 picture keeps the
// symbol square at the equator. The symbol appears twice, so one always faces the camera.
Image GiftPicture(const Gift& gift) {
  Image image(256, 128);
  constexpr int kSub = 4;
  const double scale = 1.0 / 0.72;  // symbol out to about 65 degrees of longitude and latitude
  const Rgb outline = gift.ground * 0.35;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      double cover = 0, edge = 0, accent = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const double u = (x + (sx + 0.5) / kSub) / image.width, v = (y + (sy + 0.5) / kSub) / image.height;
          const double cu = std::fmod(u * 2.0, 1.0);
          const P p{(cu - 0.5) * 2.0 * scale, (0.5 - v) * 2.0 * scale};
          const double d = gift.shape(p);
          cover += d < 0 ? 1 : 0;
          edge += d < 0.09 ? 1 : 0;
          if (gift.detail && gift.detail(p) < 0 && d < 0) accent += 1;
        }
      }
      const double n = kSub * kSub;
      const double lat = std::fabs(0.5 - (y + 0.5) / image.height) * 2.0;
      Rgb c = gift.ground * (1.0 - 0.35 * Smooth(0.8, 0.9, lat));
      c = Mix(c, outline, edge / n);
      c = Mix(c, gift.symbol, cover / n);
      c = Mix(c, gift.accent, accent / n);
      Put(image, x, y, c);
    }
  }
  return image;
}

struct Named {
  std::string name;
  Image image;
  int quality;
};

std::vector<Named> AllTextures() {
  std::vector<Named> all;
  all.push_back({"misc0", Ground(), 92});
  all.push_back({"misc1", Puff(51, {150, 148, 145}, 1.0, 0.8), 95});
  all.push_back({"misc2", ShockRing(), 95});
  all.push_back({"misc3", Fireball(), 92});
  all.push_back({"misc4", SwordBeam(), 95});
  all.push_back({"misc5", Spark(), 95});
  all.push_back({"misc6", Puff(61, {235, 232, 225}, 0.85, 0.5), 95});
  all.push_back({"misc7", Glow(), 95});
  all.push_back({"cloud0", Cumulus(), 95});
  all.push_back({"cloud1", Stratus(), 95});
  const SkyMood moods[] = {
      // day: deep blue over a pale horizon, green hills
      {{40, 95, 190}, {95, 155, 225}, {190, 215, 235}, {120, 150, 170}, {70, 105, 80}, 0.78, 0.18, 0.03, {255, 250, 220}, 0.0, 0.35},
      // haze: milky, low contrast, the sun a pale disc
      {{135, 160, 190}, {175, 190, 205}, {215, 215, 210}, {165, 172, 178}, {125, 135, 128}, 0.3, 0.35, 0.035, {250, 245, 225}, 0.0, 0.9},
      // sunset: violet above, orange at the horizon, the sun about to touch the hills
      {{45, 40, 110}, {170, 80, 120}, {255, 150, 60}, {120, 70, 95}, {55, 35, 60}, 0.62, 0.76, 0.033, {255, 190, 90}, 0.0, 0.2},
      // dusk: navy with stars, a last red glow low down
      {{8, 12, 40}, {25, 35, 85}, {150, 70, 70}, {45, 40, 70}, {20, 20, 35}, 0.0, 0.0, 0.0, {}, 0.004, 0.0},
  };
  for (int k = 0; k < 4; ++k) all.push_back({"back" + std::to_string(k), Sky(moods[k], 90 + k), 92});
  const std::vector<Gift> gifts = Gifts();
  for (size_t l = 0; l < gifts.size(); ++l) all.push_back({"gift" + std::to_string(l), GiftPicture(gifts[l]), 95});
  return all;
}

// Alpha threshold the game keys each file with.
int ThresholdOf(const std::string& name) {
  if (name == "misc7") return 0;
  if (name.rfind("misc", 0) == 0) return 70;
  if (name.rfind("cloud", 0) == 0) return 10;
  return 0;
}

// 3 x 5 pixel letters for the contact sheet's labels: rows top down, three bits each.
const char* Glyph(char c) {
  switch (c) {
    case 'a': return "010101111101101";
    case 'b': return "110101110101110";
    case 'c': return "011100100100011";
    case 'd': return "110101101101110";
    case 'f': return "111100110100100";
    case 'g': return "011100101101011";
    case 'i': return "111010010010111";
    case 'k': return "101101110101101";
    case 'l': return "100100100100111";
    case 'm': return "101111111101101";
    case 'o': return "010101101101010";
    case 's': return "011100010001110";
    case 't': return "111010010010010";
    case 'u': return "101101101101111";
    case '0': return "111101101101111";
    case '1': return "010110010010111";
    case '2': return "110001010100111";
    case '3': return "110001010001110";
    case '4': return "101101111001001";
    case '5': return "111100110001110";
    case '6': return "011100111101111";
    case '7': return "111001010010010";
    case '8': return "111101111101111";
    case '9': return "111101111001110";
    default: return "000000000000000";
  }
}

void Label(Image& sheet, int x0, int y0, const std::string& text, int scale) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char* g = Glyph(text[i]);
    for (int gy = 0; gy < 5; ++gy)
      for (int gx = 0; gx < 3; ++gx)
        if (g[gy * 3 + gx] == '1')
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) {
              const int x = x0 + (static_cast<int>(i) * 4 + gx) * scale + sx, y = y0 + gy * scale + sy;
              if (x < sheet.width && y < sheet.height) Put(sheet, x, y, {235, 235, 235});
            }
  }
}

}  // namespace

bool WriteTextures(const std::string& base) {
  const std::string dir = base + "/textures/";
  int skies = 0;
  for (const Named& t : AllTextures()) {
    if (!WriteJpeg(dir + t.name + ".jpg", t.image, t.quality)) {
      std::fprintf(stderr, "cannot write %s%s.jpg\n", dir.c_str(), t.name.c_str());
      return false;
    }
    if (t.name.rfind("back", 0) == 0) ++skies;
  }
  const std::string ini = "[Main]\nBg=" + std::to_string(skies) + "\n";
  FILE* file = std::fopen((dir + "textures.ini").c_str(), "wb");
  const bool ok = file && std::fwrite(ini.data(), 1, ini.size(), file) == ini.size();
  if (file && std::fclose(file) != 0) return false;
  if (!ok) std::fprintf(stderr, "cannot write %stextures.ini\n", dir.c_str());
  return ok;
}

// Every texture as the game sees it after keying: transparent texels show a checkerboard. The
// pictures are read back from the written files, so compression damage shows too.
bool WriteTextureSheet(const std::string& base, const std::string& review_dir) {
  constexpr int kCols = 6, kCellW = 212, kCellH = 168, kBoxW = 200, kBoxH = 136;
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) names.push_back("misc" + std::to_string(i));
  names.push_back("cloud0");
  names.push_back("cloud1");
  for (int k = 0; std::filesystem::exists(base + "/textures/back" + std::to_string(k) + ".jpg"); ++k)
    names.push_back("back" + std::to_string(k));
  for (int l = 0; l < 9; ++l) names.push_back("gift" + std::to_string(l));
  const int rows = (static_cast<int>(names.size()) + kCols - 1) / kCols;
  Image sheet(kCols * kCellW, rows * kCellH);
  Paint(sheet, [](double, double) { return Rgb{28, 30, 34}; });
  for (size_t n = 0; n < names.size(); ++n) {
    const std::string path = base + "/textures/" + names[n] + ".jpg";
    std::vector<uint8_t> bytes;
    DecodedImage decoded;
    if (platform::ReadWholeFile(path, bytes) != platform::FileRead::Ok ||
        !DecodeJpeg(bytes.data(), bytes.size(), static_cast<uint8_t>(ThresholdOf(names[n])), decoded)) {
      std::fprintf(stderr, "cannot read back %s\n", path.c_str());
      return false;
    }
    const bool additive = names[n] == "misc7" || names[n].rfind("cloud", 0) == 0;
    const int w = decoded.width, h = decoded.height;
    const double fit = std::min(static_cast<double>(kBoxW) / w, static_cast<double>(kBoxH) / h);
    const int dw = static_cast<int>(w * fit), dh = static_cast<int>(h * fit);
    const int x0 = static_cast<int>(n % kCols) * kCellW + (kCellW - dw) / 2;
    const int y0 = static_cast<int>(n / kCols) * kCellH + 6 + (kBoxH - dh) / 2;
    for (int y = 0; y < dh; ++y) {
      for (int x = 0; x < dw; ++x) {
        // Area average of the source texels under this sheet pixel, rows flipped back to the top.
        const int sx0 = x * w / dw, sx1 = std::max(sx0 + 1, (x + 1) * w / dw);
        const int sy0 = y * h / dh, sy1 = std::max(sy0 + 1, (y + 1) * h / dh);
        double r = 0, g = 0, b = 0, a = 0, count = 0;
        for (int sy = sy0; sy < sy1; ++sy)
          for (int sx = sx0; sx < sx1; ++sx) {
            const uint8_t* t = &decoded.texels[(static_cast<size_t>(h - 1 - sy) * w + sx) * 4];
            r += t[0], g += t[1], b += t[2], a += t[3], ++count;
          }
        const double alpha = a / count / 255.0;
        const double check = ((x / 8 + y / 8) % 2) ? 70 : 110;
        const Rgb under{check, check, check}, texel{r / count, g / count, b / count};
        // Clouds and glows are drawn adding light, the rest blending by alpha.
        Put(sheet, x0 + x, y0 + y, additive ? under + texel * (alpha * 0.6) : Mix(under, texel, alpha));
      }
    }
    Label(sheet, static_cast<int>(n % kCols) * kCellW + 8, static_cast<int>(n / kCols) * kCellH + kBoxH + 12, names[n], 3);
  }
  const std::string out = review_dir + "/textures.png";
  if (!WritePng(out, sheet)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return false;
  }
  return true;
}

}  // namespace content
