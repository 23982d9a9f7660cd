// sounds.cpp: the effect sounds and engine loops, synthesised.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content/content.h"
#include "tools/content/noise.h"

namespace content {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Samples = std::vector<double>;

double Time(size_t i) { return static_cast<double>(i) / kRate; }
size_t Length(double seconds) { return static_cast<size_t>(seconds * kRate); }

// A state-variable filter (trapezoidal form): stable while its cutoff sweeps, which the
// explosion and the rocket need.
class Filter {
 public:
  struct Out {
    double low, band, high;
  };
  Out Run(double x, double cutoff, double q) {
    const double g = std::tan(kPi * std::min(cutoff, kRate * 0.45) / kRate), k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const double v3 = x - s2_;
    const double v1 = a1 * s1_ + a2 * v3, v2 = s2_ + a2 * s1_ + a3 * v3;
    s1_ = 2.0 * v1 - s1_;
    s2_ = 2.0 * v2 - s2_;
    return {v2, v1, x - k * v1 - v2};
  }

 private:
  double s1_ = 0, s2_ = 0;
};

double Decay(double t, double tau) { return t < 0 ? 0.0 : std::exp(-t / tau); }
double Ramp(double t, double attack) { return t < 0 ? 0.0 : std::min(1.0, t / attack); }
double Smooth01(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

// Scales to the given peak so nothing clips, with short fades so a one-shot neither starts nor
// ends on a step.
void Finish(Samples& s, double peak, bool fade) {
  if (fade) {
    const size_t in = Length(0.002), out = std::min(s.size() / 4, Length(0.02));
    for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= static_cast<double>(i) / in;
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / out;
  }
  double largest = 1e-9;
  for (double v : s) largest = std::max(largest, std::fabs(v));
  for (double& v : s) v *= peak / largest;
}

struct EngineVoice {
  int fundamental;   // Hz; with the one-second loop every component is a whole number of cycles
  double tilt;       // harmonic k has amplitude 1 / k^tilt: lower is brighter
  int harmonics;
  int chop;          // Hz of the propeller's amplitude beat
  double chop_depth;
  int wobble;        // Hz of the slow pitch and level wobble
  double wobble_depth;
  double noise, noise_cutoff;
  int twin;          // Hz of a second engine a little off the first, 0 for one engine: the two
                     // beat against each other as twin-engined aircraft do
};

// One second, looped by the game: the last sample runs into the first as any two neighbours do.
Samples Engine(const EngineVoice& e, uint64_t seed) {
  const size_t n = kRate;
  Samples s(n, 0.0);
  Random random(seed);
  std::vector<double> phases(e.harmonics + 1);
  for (double& p : phases) p = random.Uniform() * 2.0 * kPi;
  for (size_t i = 0; i < n; ++i) {
    const double t = Time(i);
    const double wob = std::sin(2.0 * kPi * e.wobble * t);
    const double phase = 2.0 * kPi * e.fundamental * t + e.wobble_depth * wob;
    const double phase2 = 2.0 * kPi * e.twin * t - e.wobble_depth * wob;
    double v = 0;
    for (int k = 1; k <= e.harmonics; ++k) {
      v += std::sin(k * phase + phases[k]) / std::pow(k, e.tilt);
      if (e.twin) v += std::sin(k * phase2 + phases[e.harmonics - k]) / std::pow(k, e.tilt);
    }
    v *= 1.0 + e.chop_depth * std::sin(2.0 * kPi * e.chop * t);
    v *= 1.0 + 0.12 * wob;
    s[i] = v;
  }
  // Noise filtered round the loop twice, keeping the second lap, so the filter's state at the end
  // is the state it started that lap with and the seam shows no step.
  Samples noise(n);
  for (double& v : noise) v = random.Signed();
  double state = 0;
  const double a = std::exp(-2.0 * kPi * e.noise_cutoff / kRate);
  for (int lap = 0; lap < 2; ++lap)
    for (size_t i = 0; i < n; ++i) {
      state = a * state + (1.0 - a) * noise[i];
      if (lap == 1) s[i] += e.noise * 8.0 * state * (1.0 + 0.3 * std::sin(2.0 * kPi * e.chop * Time(i)));
    }
  Finish(s, 0.5, false);
  return s;
}

// A short crack of filtered noise over a falling thump.
Samples Gun(Random& random) {
  Samples s(Length(0.22));
  Filter crack, body;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i), w = random.Signed();
    const double c = crack.Run(w, 2600, 0.9).band * Decay(t, 0.02);
    const double b = body.Run(w, 900, 0.7).low * Decay(t, 0.06);
    phase += 2.0 * kPi * (60 + 140 * Decay(t, 0.02)) / kRate;
    s[i] = Ramp(t, 0.0008) * (1.6 * c + 1.2 * b + 0.8 * std::sin(phase) * Decay(t, 0.04));
  }
  Finish(s, 0.85, true);
  return s;
}

// Low rumbling noise under a filter that closes as the blast dies away, with a few crackles.
Samples Explosion(Random& random) {
  Samples s(Length(2.0));
  Filter roar, rumble, crackle;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i), w = random.Signed();
    const double cutoff = 120 + 2800 * Decay(t, 0.22);
    const double r = roar.Run(w, cutoff, 0.8).low * Decay(t, 0.55);
    const double deep = rumble.Run(w, 90, 1.2).low * Decay(t, 0.9) * 3.0;
    const double spark = random.Uniform() < 0.002 * Decay(t, 0.35) ? random.Signed() * 6.0 : 0.0;
    const double c = crackle.Run(spark, 1800, 1.5).band;
    s[i] = Ramp(t, 0.006) * (r + deep + c);
  }
  Finish(s, 0.9, true);
  return s;
}

// Two metallic clicks, the second lower: a magazine going home.
Samples WeaponChange(Random& random) {
  Samples s(Length(0.13));
  Filter hiss;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i), w = hiss.Run(random.Signed(), 4000, 0.7).high;
    const double first = (std::sin(2.0 * kPi * 1850 * t) + 0.8 * w) * Decay(t, 0.006);
    const double t2 = t - 0.055;
    const double second = t2 < 0 ? 0.0 : (std::sin(2.0 * kPi * 1250 * t2) + 0.6 * w) * Decay(t2, 0.009);
    s[i] = first + second;
  }
  Finish(s, 0.7, true);
  return s;
}

// An ignition pop, then a whoosh whose band rises as the rocket leaves and falls away.
Samples RocketLaunch(Random& random) {
  Samples s(Length(1.1));
  Filter pop, whoosh, hiss;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i), w = random.Signed();
    const double p = pop.Run(w, 700, 0.8).low * Decay(t, 0.035) * 2.0;
    const double centre = 350 + 2200 * Smooth01(t / 0.3) - 1200 * Smooth01((t - 0.3) / 0.8);
    const double body = whoosh.Run(w, centre, 2.0).band * Ramp(t, 0.03) * Decay(t, 0.45) * 2.5;
    const double h = hiss.Run(w, 6000, 0.7).high * Ramp(t, 0.02) * Decay(t, 0.25) * 0.3;
    s[i] = p + body + h;
  }
  Finish(s, 0.85, true);
  return s;
}

// An energy zap falling in pitch over a swoosh of noise.
Samples Sword(Random& random) {
  Samples s(Length(0.6));
  Filter swoosh;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    phase += 2.0 * kPi * (180 + 700 * Decay(t, 0.09)) / kRate;
    double tone = 0;
    for (int k = 1; k <= 8; ++k) tone += std::sin(k * phase) / k;
    tone *= 0.6 + 0.4 * std::sin(2.0 * kPi * 37 * t);
    const double noise = swoosh.Run(random.Signed(), 800 + 3500 * Decay(t, 0.12), 3.0).band * 2.0;
    s[i] = Ramp(t, 0.004) * Decay(t, 0.22) * (tone + noise);
  }
  Finish(s, 0.8, true);
  return s;
}

// A dull thunk as the mine drops, then a two-tone arming beep.
Samples MineLaid(Random& random) {
  Samples s(Length(0.45));
  Filter thud;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    phase += 2.0 * kPi * (65 + 90 * Decay(t, 0.03)) / kRate;
    const double thunk = (std::sin(phase) + 0.8 * thud.Run(random.Signed(), 500, 0.7).low) * Decay(t, 0.06);
    double beep = 0;
    const double starts[] = {0.14, 0.27}, pitches[] = {1320, 1760};
    for (int b = 0; b < 2; ++b) {
      const double tb = t - starts[b];
      if (tb < 0 || tb > 0.08) continue;
      const double gate = Ramp(tb, 0.004) * Ramp(0.08 - tb, 0.004);
      beep += 0.35 * gate * (std::sin(2.0 * kPi * pitches[b] * tb) + 0.25 * std::sin(6.0 * kPi * pitches[b] * tb));
    }
    s[i] = thunk + beep;
  }
  Finish(s, 0.8, true);
  return s;
}

// Two harsh, slightly detuned buzzes: "no".
Samples Refusal() {
  Samples s(Length(0.36));
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    double gate = 0;
    for (double start : {0.0, 0.19}) {
      const double tb = t - start;
      if (tb >= 0 && tb <= 0.15) gate = Ramp(tb, 0.005) * Ramp(0.15 - tb, 0.008);
    }
    double v = 0;
    for (int k = 1; k <= 25; k += 2)
      v += (std::sin(2.0 * kPi * 140 * k * t) + std::sin(2.0 * kPi * 147 * k * t)) / k;
    s[i] = gate * v;
  }
  Finish(s, 0.6, true);
  return s;
}

// A rising arpeggio of small bells.
Samples BonusChime() {
  Samples s(Length(0.95));
  const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    double v = 0;
    for (int n = 0; n < 4; ++n) {
      const double tn = t - 0.075 * n;
      if (tn < 0) continue;
      const double f = notes[n];
      v += Ramp(tn, 0.002) * (std::sin(2.0 * kPi * f * tn) * Decay(tn, 0.3) +
                              0.3 * std::sin(2.0 * kPi * f * 2.76 * tn) * Decay(tn, 0.12) +
                              0.12 * std::sin(2.0 * kPi * f * 5.4 * tn) * Decay(tn, 0.05));
    }
    s[i] = v;
  }
  Finish(s, 0.75, true);
  return s;
}

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// 16-bit mono PCM at 44100 Hz, the plainest WAV every loader reads.
bool WriteWav(const std::string& path, const Samples& samples) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  PutLe(out, 36 + data_bytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, data_bytes, 4);
  for (double v : samples) {
    const long q = std::clamp(std::lround(v * 32767.0), -32767L, 32767L);
    PutLe(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))), 2);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool WriteSounds(const std::string& base) {
  // 1.wav is the engine every model without its own sound falls back to. 10.wav is the
  // single-seat fighter's inline engine, 11.wav the biplane's small rattling one, 12.wav the
  // heavy fighter's two engines beating at 3 Hz.
  const EngineVoice standard{66, 0.9, 24, 33, 0.25, 2, 0.25, 0.12, 1400, 0};
  const EngineVoice fighter{82, 0.8, 24, 41, 0.3, 2, 0.3, 0.1, 2200, 0};
  const EngineVoice biplane{104, 0.6, 18, 26, 0.4, 3, 0.35, 0.18, 3500, 0};
  const EngineVoice twin{52, 1.05, 30, 26, 0.2, 1, 0.2, 0.2, 700, 55};
  Random random(20261213);
  struct Sound {
    const char* name;
    Samples samples;
  };
  std::vector<Sound> sounds;
  sounds.push_back({"1.wav", Engine(standard, 1)});
  sounds.push_back({"2.wav", Gun(random)});
  sounds.push_back({"3.wav", Explosion(random)});
  sounds.push_back({"4.wav", WeaponChange(random)});
  sounds.push_back({"5.wav", RocketLaunch(random)});
  sounds.push_back({"6.wav", Sword(random)});
  sounds.push_back({"7.wav", MineLaid(random)});
  sounds.push_back({"8.wav", Refusal()});
  sounds.push_back({"9.wav", BonusChime()});
  sounds.push_back({"10.wav", Engine(fighter, 10)});
  sounds.push_back({"11.wav", Engine(biplane, 11)});
  sounds.push_back({"12.wav", Engine(twin, 12)});
  for (const Sound& sound : sounds) {
    const std::string path = base + "/sound/" + sound.name;
    if (!WriteWav(path, sound.samples)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace content
