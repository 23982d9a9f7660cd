// test_model_desc.cpp: reading the aircraft model description files.
#include <gtest/gtest.h>

#include "game/model_desc.h"
#include "platform/ini_file.h"

namespace {

using platform::IniFile;

TEST(ModelDescription, PlacementsComeFromTheNumberedKeys) {
  // Each [BuHT] and [Fire] key is the one-based placement number times ten plus the one-based
  // field, so 17 is propeller 1 field 7, which lands in Propellers[0][6]; [BuHTB] and [FireB] keys
  // are just the field.
  const IniFile file = IniFile::FromText(
      "[Main]\nNUB=2\nNUF=1\nPoor=Lowpoly\n"
      "[BuHT]\n11=0.1\n17=1.5\n21=-2\n27=0.75\n31=9\n"
      "[BuHTB]\n1=3.25\n7=2\n"
      "[Fire]\n11=0.5\n15=12\n21=8\n"
      "[FireB]\n4=0,3\n5=6\n"
      "[Sound]\nEngine=10.wav\n");
  TModelDesc desc;
  ReadModelDescription(file, desc);
  EXPECT_EQ(desc.PropellerCount, 2);
  EXPECT_EQ(desc.Propellers[0][0], 0.1);
  EXPECT_EQ(desc.Propellers[0][6], 1.5);
  EXPECT_EQ(desc.Propellers[1][0], -2.0);
  EXPECT_EQ(desc.Propellers[1][6], 0.75);
  EXPECT_EQ(desc.Propellers[2][0], 0.0);  // a third propeller is not asked for
  EXPECT_EQ(desc.BoostPiece[0], 3.25);
  EXPECT_EQ(desc.BoostPiece[6], 2.0);
  // NUF=1, so key 21 under [Fire] is never read and Flames[1] stays zero.
  EXPECT_EQ(desc.FlameCount, 1);
  EXPECT_EQ(desc.Flames[0][0], 0.5);
  EXPECT_EQ(desc.Flames[0][4], 12.0);
  EXPECT_EQ(desc.Flames[1][0], 0.0);
  EXPECT_EQ(desc.BoostFlame[3], 0.0);  // a comma is not a decimal separator
  EXPECT_EQ(desc.BoostFlame[4], 6.0);
  EXPECT_EQ(ReadPoorModelName(file), "Lowpoly");
  EXPECT_EQ(ReadEngineSoundName(file), "10.wav");
}

TEST(ModelDescription, WithoutPropellersOrFlamesTheBoostCopiesKeepTheirValues) {
  TModelDesc desc;
  desc.BoostPiece[2] = 4.0;
  desc.BoostFlame[1] = 5.0;
  // With no count in [Main] both counts are 0, and the [BuHTB] and [FireB] keys are then not read
  // at all.
  ReadModelDescription(IniFile::FromText("[BuHTB]\n3=1\n[FireB]\n2=1\n"), desc);
  EXPECT_EQ(desc.PropellerCount, 0);
  EXPECT_EQ(desc.BoostPiece[2], 4.0);
  EXPECT_EQ(desc.BoostFlame[1], 5.0);
  // A file without the keys falls back to the fixed names below.
  const IniFile empty;
  EXPECT_EQ(ReadPoorModelName(empty), "Kestrix2");
  EXPECT_EQ(ReadEngineSoundName(empty), "1.wav");
}

TEST(ModelDescription, CountsAreKeptWithinTheRecord) {
  // Counts are clamped to 0 to 10: 11 and 99 both become 10, and -3 and -1 both become 0.
  const std::pair<const char*, int> cases[] = {{"[Main]\nNUB=11\nNUF=99\n", 10}, {"[Main]\nNUB=-3\nNUF=-1\n", 0}};
  for (const auto& [text, expected] : cases) {
    TModelDesc desc;
    ReadModelDescription(IniFile::FromText(text), desc);
    EXPECT_EQ(desc.PropellerCount, expected) << text;
    EXPECT_EQ(desc.FlameCount, expected) << text;
  }
  // The tenth propeller's keys are "101" ... "107".
  TModelDesc desc;
  // Key 101 is 10 × 10 + 1, the first field of the tenth propeller, index 9.
  ReadModelDescription(IniFile::FromText("[Main]\nNUB=10\n[BuHT]\n101=7\n107=0.5\n"), desc);
  EXPECT_EQ(desc.Propellers[9][0], 7.0);
  EXPECT_EQ(desc.Propellers[9][6], 0.5);
}

TEST(ModelDescription, FlamesLongerThanTheLimitRefuseTheFile) {
  // An empty string means the file is accepted; the limit is 100 either way on field 5, so 100 and
  // -100 pass but -101 is refused, and the number is printed as 1e+09.
  const std::pair<const char*, const char*> cases[] = {
      {"[Main]\nNUF=1\n[Fire]\n15=8\n[FireB]\n5=12\n", ""},
      {"[Main]\nNUF=1\n[Fire]\n15=100\n[FireB]\n5=-100\n", ""},
      {"[Main]\nNUF=1\n[Fire]\n15=1e9\n", "flame 1 is 1e+09 sprites long, more than 100"},
      {"[Main]\nNUF=2\n[Fire]\n15=8\n25=-101\n", "flame 2 is -101 sprites long, more than 100"},
      {"[Main]\nNUF=1\n[Fire]\n15=8\n[FireB]\n5=1e300\n", "the boost flame is 1e+300 sprites long, more than 100"},
      // Flames the count does not ask for are never drawn, so their length does not matter.
      {"[Main]\nNUF=1\n[Fire]\n15=8\n25=1e9\n", ""},
      {"[Main]\nNUF=0\n[FireB]\n5=1e9\n", ""},
  };
  // The problem names flames from 1, as in "flame 2", and a boost flame length counts only when
  // NUF is above 0.
  for (const auto& [text, problem] : cases) EXPECT_EQ(DescriptionProblem(IniFile::FromText(text)), problem) << text;
}

TEST(TextureSet, TheSkyCountIsHeldToOneAndRefusedAboveTheLimit) {
  struct Case {
    const char* text;
    int32_t count;
    const char* problem;
  };
  // No key gives 4, values below 1 become 1, section and key names match in any case, and a count
  // above the limit gives 4 along with a problem text.
  const Case cases[] = {
      {"", 4, ""},
      {"[Main]\nBg=2\n", 2, ""},
      {"[main]\nbg=64\n", 64, ""},
      {"[Main]\nBg=0\n", 1, ""},
      {"[Main]\nBg=-7\n", 1, ""},
      {"[Main]\nBg=65\n", 4, "65 sky pictures, more than 64"},
      {"[Main]\nBg=1000000000\n", 4, "1000000000 sky pictures, more than 64"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(ReadBackgroundCount(IniFile::FromText(c.text), 64, problem), c.count) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }
}

}  // namespace
