// model_desc.cpp: reading the aircraft model description files.
#include "game/model_desc.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "platform/ini_file.h"

namespace {

// Keys are the part number followed by the value number ("11" ... "17"); the boost copy's keys are
// the value numbers alone.
template <size_t N>
void ReadValues(const platform::IniFile& file, const char* section, int part, double (&values)[N]) {
  for (size_t v = 0; v < N; ++v) {
    // For part 2 the keys run "21".."27", and part 0 gives "1".."7". Part 10 gives "101".."107". A
    // missing key reads as 0.0.
    const std::string key = (part > 0 ? std::to_string(part) : std::string()) + std::to_string(v + 1);
    values[v] = file.ReadFloat(section, key, 0.0);
  }
}

}  // namespace

int32_t ReadBackgroundCount(const platform::IniFile& set, int32_t limit, std::string& problem) {
  constexpr int32_t kDefault = 4;
  problem.clear();
  const int32_t asked = set.ReadInteger("Main", "Bg", kDefault);
  if (asked > limit) {
    problem = std::to_string(asked) + " sky pictures, more than " + std::to_string(limit);
    // A count over the limit returns the default of 4, not the limit itself; the non-empty problem
    // is what tells the caller to treat the file as missing.
    return kDefault;
  }
  // A count below one would leave the sky clock nothing to cycle through.
  return std::max(1, asked);
}

std::string DescriptionProblem(const platform::IniFile& file) {
  TModelDesc desc;
  // Reads into a fresh description, so only this file's values are checked and unread flames stay
  // zero.
  ReadModelDescription(file, desc);
  // fabs of NaN compared with <= is false, so the negation counts NaN as too long. Negative
  // lengths are judged by their magnitude.
  auto too_long = [](double length) { return !(std::fabs(length) <= kMaxFlameLength); };  // NaN too
  auto number = [](double value) {
    std::ostringstream text;
    text << value;
    return text.str();
  };
  const std::string limit = " sprites long, more than " + number(kMaxFlameLength);
  // Returns at the first offending flame, so the message names only one. The boost flame is
  // checked only when flames exist, just as it is only read then.
  for (int f = 0; f < desc.FlameCount; ++f) {
    if (too_long(desc.Flames[f][4])) return "flame " + std::to_string(f + 1) + " is " + number(desc.Flames[f][4]) + limit;
  }
  if (desc.FlameCount > 0 && too_long(desc.BoostFlame[4])) return "the boost flame is " + number(desc.BoostFlame[4]) + limit;
  return {};
}

void ReadModelDescription(const platform::IniFile& file, TModelDesc& desc) {
  // Clamping keeps the loops inside the arrays: an NUB of 15 gives 10 and a negative one gives 0.
  desc.PropellerCount = std::clamp(file.ReadInteger("Main", "NUB", 0), 0, TModelDesc::kMaxParts);
  for (int p = 0; p < desc.PropellerCount; ++p) ReadValues(file, "BuHT", p + 1, desc.Propellers[p]);
  if (desc.PropellerCount > 0) ReadValues(file, "BuHTB", 0, desc.BoostPiece);
  desc.FlameCount = std::clamp(file.ReadInteger("Main", "NUF", 0), 0, TModelDesc::kMaxParts);
  for (int f = 0; f < desc.FlameCount; ++f) ReadValues(file, "Fire", f + 1, desc.Flames[f]);
  if (desc.FlameCount > 0) ReadValues(file, "FireB", 0, desc.BoostFlame);
}

std::string ReadPoorModelName(const platform::IniFile& file) { return file.ReadString("Main", "Poor", "Kestrix2"); }

std::string ReadEngineSoundName(const platform::IniFile& file) { return file.ReadString("Sound", "Engine", "1.wav"); }
