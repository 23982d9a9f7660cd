// fill_probe.cpp: see fill_probe.h.
#define GL_GLEXT_PROTOTYPES
#include "gl/fill_probe.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>

namespace fill_probe {
namespace {

constexpr size_t kParts = static_cast<size_t>(Part::kCount);

constexpr std::array<std::string_view, kParts> kNames = {
    "sky",    "ground",     "ground_lights", "clouds",     "aircraft", "flames",      "propellers",
    "bullets", "sparks",    "smoke",         "trails",     "missile_glow", "missiles", "fireballs",
    "rings",  "blast_glow", "mines",         "bonuses",    "beam",     "text"};

std::array<bool, kParts> switched_off{};
std::array<uint64_t, kParts> fragments{};
bool counting = false;
GLuint query = 0;

// The part inside whose Scope the frame is; scopes do not nest, and an inner one is ignored.
int depth = 0;
Part current = Part::kCount;
// Whether this part turned discarding on, which it then turns off again: a frame drawn only for
// its state runs with discarding on throughout, and must keep it.
bool discarding = false;

void UpdateActive() {
  active = counting;
  for (bool off : switched_off) active = active || off;
}

}  // namespace

std::string_view Name(Part part) {
  const auto i = static_cast<size_t>(part);
  return i < kParts ? kNames[i] : std::string_view("?");
}

void SwitchOff(Part part, bool off) {
  if (static_cast<size_t>(part) >= kParts) return;
  switched_off[static_cast<size_t>(part)] = off;
  UpdateActive();
}

void CountFragments(bool on) {
  counting = on;
  fragments.fill(0);
  if (on && query == 0) glGenQueries(1, &query);
  UpdateActive();
}

uint64_t Fragments(Part part) {
  const auto i = static_cast<size_t>(part);
  return i < kParts ? fragments[i] : 0;
}

void Enter(Part part) {
  if (depth++ > 0) return;
  current = part;
  const auto i = static_cast<size_t>(part);
  discarding = i < kParts && switched_off[i] && glIsEnabled(GL_RASTERIZER_DISCARD) == GL_FALSE;
  if (discarding) glEnable(GL_RASTERIZER_DISCARD);
  if (counting) glBeginQuery(GL_SAMPLES_PASSED, query);
}

void Leave() {
  if (--depth > 0) return;
  if (counting) {
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    if (static_cast<size_t>(current) < kParts) fragments[static_cast<size_t>(current)] += samples;
  }
  if (discarding) glDisable(GL_RASTERIZER_DISCARD);
  discarding = false;
}

}  // namespace fill_probe
