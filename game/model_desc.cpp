// model_desc.cpp: reading the aircraft model description files.
#include "game/model_desc.h"

#include <algorithm>
#include <string>

#include "platform/ini_file.h"

namespace {

// Keys are the part number followed by the value number ("11" ... "17"); the boost copy's keys are
// the value numbers alone.
template <size_t N>
void ReadValues(const platform::IniFile& file, const char* section, int part, double (&values)[N]) {
  for (size_t v = 0; v < N; ++v) {
    const std::string key = (part > 0 ? std::to_string(part) : std::string()) + std::to_string(v + 1);
    values[v] = file.ReadFloat(section, key, 0.0);
  }
}

}  // namespace

void ReadModelDescription(const platform::IniFile& file, TModelDesc& desc) {
  desc.PropellerCount = std::clamp(file.ReadInteger("Main", "NUB", 0), 0, TModelDesc::kMaxParts);
  for (int p = 0; p < desc.PropellerCount; ++p) ReadValues(file, "BuHT", p + 1, desc.Propellers[p]);
  if (desc.PropellerCount > 0) ReadValues(file, "BuHTB", 0, desc.BoostPiece);
  desc.FlameCount = std::clamp(file.ReadInteger("Main", "NUF", 0), 0, TModelDesc::kMaxParts);
  for (int f = 0; f < desc.FlameCount; ++f) ReadValues(file, "Fire", f + 1, desc.Flames[f]);
  if (desc.FlameCount > 0) ReadValues(file, "FireB", 0, desc.BoostFlame);
}

std::string ReadPoorModelName(const platform::IniFile& file) { return file.ReadString("Main", "Poor", "Kestrix2"); }

std::string ReadEngineSoundName(const platform::IniFile& file) { return file.ReadString("Sound", "Engine", "1.wav"); }
