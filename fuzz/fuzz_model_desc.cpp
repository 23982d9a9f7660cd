// fuzz_model_desc.cpp: an aircraft's description file (base/mesh/<model>.ini) read as the game
// reads it, with the bounds the drawing code counts on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/model_desc.h"
#include "platform/ini_file.h"

namespace {

bool FlameLengthUsable(double length) { return !std::isnan(length) && std::fabs(length) <= kMaxFlameLength; }

// Every flame the counts ask the renderer to draw has a length it can draw.
bool FlamesUsable(const TModelDesc& desc) {
  for (int f = 0; f < desc.FlameCount; ++f) {
    if (!FlameLengthUsable(desc.Flames[f][4])) return false;
  }
  return desc.FlameCount == 0 || FlameLengthUsable(desc.BoostFlame[4]);
}

bool CountsInRange(const TModelDesc& desc) {
  return desc.PropellerCount >= 0 && desc.PropellerCount <= TModelDesc::kMaxParts && desc.FlameCount >= 0 &&
         desc.FlameCount <= TModelDesc::kMaxParts;
}

// A seat's record is reused from match to match, so a description is read over whatever the last
// model left there; a hostile leftover shows whether every value in use is really overwritten.
TModelDesc LeftoverRecord() {
  TModelDesc desc;
  desc.PropellerCount = -7;
  desc.FlameCount = 1000;
  for (auto& flame : desc.Flames) flame[4] = NAN;
  desc.BoostFlame[4] = 1e300;
  return desc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::IniFile file = platform::IniFile::FromText(text);

  TModelDesc raw = LeftoverRecord();
  ReadModelDescription(file, raw);
  if (!CountsInRange(raw)) __builtin_trap();

  // What the game does with the file: a refused description is read as a missing one.
  const std::string problem = DescriptionProblem(file);
  if (problem.empty() && !FlamesUsable(raw)) __builtin_trap();
  if (!problem.empty()) {
    if (FlamesUsable(raw)) __builtin_trap();  // a refusal names a flame that really is too long
    file = platform::IniFile();
  }
  TModelDesc used = LeftoverRecord();
  ReadModelDescription(file, used);
  if (!CountsInRange(used) || !FlamesUsable(used)) __builtin_trap();

  // The names become file names under base/; a read never returns more than the reader's limit.
  if (ReadPoorModelName(file).size() > platform::IniFile::kMaxValueLength) __builtin_trap();
  if (ReadEngineSoundName(file).size() > platform::IniFile::kMaxValueLength) __builtin_trap();
  return 0;
}
