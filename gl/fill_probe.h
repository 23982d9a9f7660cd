// fill_probe.h: the parts of a game frame by name, so that a benchmark can see what each costs.
//
// The frame's drawing code marks each part with a Scope. Normally a Scope does nothing but test one
// flag. A benchmark can switch a part off, when its draws still run (the flames still draw their
// random numbers, the state still changes) but reach no pixel; or count the fragments each part
// produces, with one occlusion query per Scope.
#pragma once

#include <cstdint>
#include <string_view>

namespace fill_probe {

enum class Part : uint8_t {
  kSky,
  kGround,
  kGroundLights,
  kClouds,
  kAircraft,      // the models, their rapid-fire marks and broken-off parts
  kFlames,        // exhaust and boost flames
  kPropellers,    // propellers and the boost piece
  kBullets,
  kSparks,
  kSmoke,
  kTrails,
  kMissileGlow,
  kMissiles,      // the rocket model
  kFireballs,
  kRings,
  kBlastGlow,
  kMines,
  kBonuses,
  kBeam,
  kText,
  kCount
};

std::string_view Name(Part part);

// True while some part is switched off or fragments are being counted.
inline bool active = false;

void SwitchOff(Part part, bool off);
void CountFragments(bool on);
// Fragments counted for the part since counting began.
uint64_t Fragments(Part part);

void Enter(Part part);
void Leave();

class Scope {
 public:
  explicit Scope(Part part) : entered_(active) {
    if (entered_) Enter(part);
  }
  ~Scope() {
    if (entered_) Leave();
  }
  // Ends this part and begins the next, for a run of draws of several parts.
  void Then(Part part) {
    if (!entered_) return;
    Leave();
    Enter(part);
  }
  void End() {
    if (entered_) Leave();
    entered_ = false;
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  bool entered_;
};

}  // namespace fill_probe
