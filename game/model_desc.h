// model_desc.h: an aircraft model's description file (propellers, flames, low-detail model, engine),
// and the sky-picture count of textures.ini: the small files of base/ the world reads numbers from.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
class IniFile;
}

// Where the game puts the propeller copies and exhaust flames of one seat's model. The counts are
// capped at 10, what the record holds; a file asking for more gets the first ten.
struct TModelDesc {
  static constexpr int kMaxParts = 10;
  int32_t PropellerCount = 0;
  double Propellers[kMaxParts][7] = {};  // x, y, z, turns about x, y, z (degrees), scale
  double BoostPiece[7] = {};             // one more propeller while the speed bonus lasts
  int32_t FlameCount = 0;
  double Flames[kMaxParts][5] = {};  // x, y, z, size, length (sprites before the graphics divide)
  double BoostFlame[5] = {};         // one more flame while the speed bonus lasts
};

// The longest flame a description may ask for, in sprites before the graphics level divides them:
// each sprite is drawn every frame, the shipped models use 8 to 12, and a hundred already reach far
// behind the aircraft. More is a broken or hostile file (a length of 1e9 would stall every frame).
inline constexpr double kMaxFlameLength = 100.0;

// Why a description file cannot be used as it stands ("flame 2 is 1e+09 sprites long, more than
// 100"), or empty when it can. A refused file is read as a missing one would be.
std::string DescriptionProblem(const platform::IniFile& file);

// The number of sky pictures textures.ini asks for ([Main] "Bg", 4 by default), at least one. A
// count above `limit` refuses the whole file: `problem` then says why and the default is taken, as
// for a missing file.
int32_t ReadBackgroundCount(const platform::IniFile& set, int32_t limit, std::string& problem);

// Reads [Main] NUB/NUF, [BuHT] "11".."p7", [BuHTB] "1".."7" (only with propellers), [Fire] and
// [FireB] (only with flames) into desc. A section that is not read leaves its values as they were.
void ReadModelDescription(const platform::IniFile& file, TModelDesc& desc);
// [Main] "Poor": the low-detail model's base name.
std::string ReadPoorModelName(const platform::IniFile& file);
// [Sound] "Engine": the engine sound's file name in base/sound/.
std::string ReadEngineSoundName(const platform::IniFile& file);
