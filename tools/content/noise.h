// noise.h: the generator's own fixed-seed random numbers and tileable value noise.
#pragma once

#include <cmath>
#include <cstdint>

namespace content {

// A small counter-based generator (splitmix64), so every picture and sound draws the same
// numbers on every run and every machine, whatever the C library's rand() does.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Signed() { return Uniform() * 2.0 - 1.0; }                                             // [-1, 1)

 private:
  uint64_t state_;
};

// Value noise whose lattice repeats every period_x by period_y cells, so a picture sampled over
// exactly one period in x wraps without a seam (the ground strip and the fireball need that).
class TileNoise {
 public:
  TileNoise(uint32_t seed, int period_x, int period_y) : seed_(seed), px_(period_x), py_(period_y) {}

  // Smooth noise in [0, 1] at (x, y) measured in lattice cells of the given octave's periods.
  double At(double x, double y, int px, int py) const {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = Fade(x - fx), ty = Fade(y - fy);
    const double a = Lattice(ix, iy, px, py), b = Lattice(ix + 1, iy, px, py);
    const double c = Lattice(ix, iy + 1, px, py), d = Lattice(ix + 1, iy + 1, px, py);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
  }

  // Fractal sum over octaves; u and v in [0, 1) cover one whole period. Result roughly in [0, 1].
  double Fbm(double u, double v, int octaves, double gain = 0.5) const {
    double sum = 0.0, amplitude = 1.0, norm = 0.0;
    int px = px_, py = py_;
    for (int o = 0; o < octaves; ++o) {
      sum += amplitude * At(u * px, v * py, px, py);
      norm += amplitude;
      amplitude *= gain;
      px *= 2;
      py *= 2;
    }
    return sum / norm;
  }

 private:
  static double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
  static int Wrap(int i, int period) { return ((i % period) + period) % period; }
  double Lattice(int ix, int iy, int px, int py) const {
    uint32_t h = static_cast<uint32_t>(Wrap(ix, px)) * 0x8DA6B343u ^ static_cast<uint32_t>(Wrap(iy, py)) * 0xD8163841u ^
                 seed_ * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<double>(h) / 4294967295.0;
  }

  uint32_t seed_;
  int px_, py_;
};

}  // namespace content
