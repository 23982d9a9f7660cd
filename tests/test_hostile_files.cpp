// test_hostile_files.cpp: a base/ folder a player has tampered with. Counts and lengths beyond
// what the game can use are refused with one line naming the file, and play goes on as it does
// without the file, instead of stalling on a billion flame sprites or sky pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "arena/match_world.h"
#include "game/globals.h"
#include "game/world.h"
#include "tests/support/message_capture.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped base/ made of links, except for the files a test writes itself.
class TamperedBase {
 public:
  TamperedBase() {
    root_ = fs::temp_directory_path() / ("kx_tampered_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const auto& folder : fs::directory_iterator(KX_BASE_DIR)) {
      if (!folder.is_directory()) continue;
      const fs::path mine = root_ / folder.path().filename();
      fs::create_directories(mine);
      for (const auto& file : fs::directory_iterator(folder.path())) fs::create_symlink(file.path(), mine / file.path().filename());
    }
  }
  ~TamperedBase() { fs::remove_all(root_); }

  void Write(const std::string& relative, const std::string& text) {
    fs::remove(root_ / relative);
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

std::string ShippedText(const std::string& relative) {
  std::ifstream in(fs::path(KX_BASE_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HostileFiles, AFlameOfABillionSpritesAndABillionSkiesAreRefusedAndPlayGoesOn) {
  TamperedBase base;
  std::string description = ShippedText("mesh/Kestrix.ini");
  const size_t at = description.find("15=8");
  ASSERT_NE(at, std::string::npos) << "the shipped description changed; pick its flame length again";
  description.replace(at, 4, "15=1e9");
  base.Write("mesh/Kestrix.ini", description);
  base.Write("textures/textures.ini", "[Main]\r\nBg=1000000000\r\n");

  MessageCapture boxes;
  testing::internal::CaptureStderr();
  MatchWorld world;
  ASSERT_TRUE(world.Open("[Settings]\r\nGraph=2\r\nModel1=Kestrix\r\n", base.root(), 320, 240, false)) << world.error;
  world.LoadTextures();
  world.StartMatch(1, 0, 3);
  const auto start = std::chrono::steady_clock::now();
  // Seat 1 takes off with W: its engine, and so its flame, is on from the first frame.
  for (int frame = 0; frame < 50; ++frame) world.Frame(10, {'W'});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(World->Match.Seats[0]->Rec.EngineOn);
  EXPECT_LT(seconds, 30.0) << "fifty frames should take well under a second";
  EXPECT_NE(err.find("Kestrix.ini: flame 1 is 1e+09 sprites long, more than 100"), std::string::npos) << err;
  EXPECT_NE(err.find("textures.ini: 1000000000 sky pictures, more than 64"), std::string::npos) << err;
  // As without the files: no flames, the four shipped skies, and no message box.
  EXPECT_EQ(World->ModelDescs[0].FlameCount, 0);
  EXPECT_EQ(BackgroundCount, 4);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
