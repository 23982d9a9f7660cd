// test_paths.cpp: case-blind path resolution against a real directory tree, and the executable's directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

// A fresh tree in a temporary directory, which is also the working directory during each test so
// relative paths can be tried.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_files::MakeTempDir("kx_paths");
    ASSERT_FALSE(root_.empty());
    old_cwd_ = fs::current_path();
    fs::current_path(root_);

    Touch("BASE/Mesh/Kestrix.INI");
    Touch("BASE/Mesh/deep/Er/Model.3DS");
    // Same name in two spellings: the one asked for exactly must win.
    Touch("BASE/Sound/Gun.wav");
    Touch("BASE/Sound/gun.wav");
    // "Tex" sorts before "tex", but only "tex" holds the file.
    Touch("Tex/other.jpg");
    Touch("tex/Sky.jpg");
    // A file named like a directory the path goes through.
    Touch("Skins");
    Touch("skins/red.jpg");
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  static void Touch(const fs::path& relative) {
    if (relative.has_parent_path()) fs::create_directories(relative.parent_path());
    std::ofstream(relative) << "x";
  }

  fs::path root_;
  fs::path old_cwd_;
};

TEST_F(PathsTest, RelativePathsResolveComponentByComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"base/mesh/kestrix.ini", "BASE/Mesh/Kestrix.INI"},
      {"BASE/Mesh/Kestrix.INI", "BASE/Mesh/Kestrix.INI"},
      {"base/MESH/DEEP/er/model.3ds", "BASE/Mesh/deep/Er/Model.3DS"},
      {"./base//mesh/../Mesh/KESTRIX.ini", "./BASE/Mesh/../Mesh/Kestrix.INI"},
      {"base/mesh/", "BASE/Mesh/"},
      // The exact spelling wins; otherwise the first in byte order ('G' < 'g').
      {"BASE/Sound/gun.wav", "BASE/Sound/gun.wav"},
      {"base/sound/gun.wav", "BASE/Sound/gun.wav"},
      {"BASE/Sound/GUN.WAV", "BASE/Sound/Gun.wav"},
      // A choice that leads nowhere is given up for the next one.
      {"TEX/sky.JPG", "tex/Sky.jpg"},
      {"SKINS/RED.JPG", "skins/red.jpg"},
      // Nothing to find: the caller gets its own path back.
      {"base/mesh/missing.ini", "base/mesh/missing.ini"},
      {"base/mesh/kestrix.ini/more", "base/mesh/kestrix.ini/more"},
      {"base/mesh/kestrix.ini/", "base/mesh/kestrix.ini/"},
      {"nothing/mesh/kestrix.ini", "nothing/mesh/kestrix.ini"},
      {"", ""},
  };
  for (const auto& [asked, expected] : cases) {
    EXPECT_EQ(platform::ResolvePath(asked), expected) << asked;
  }
}

TEST_F(PathsTest, AbsolutePathsResolveBelowTheirOwnCasing) {
  const std::string root = root_.string();
  EXPECT_EQ(platform::ResolvePath(root + "/base/mesh/kestrix.ini"),
            root + "/BASE/Mesh/Kestrix.INI");
  EXPECT_EQ(platform::ResolvePath(root + "/base/mesh/none.ini"), root + "/base/mesh/none.ini");
  EXPECT_EQ(platform::ResolvePath("/"), "/");
}

TEST(ExecutableDirectoryTest, HoldsTheRunningTestProgram) {
  const std::string dir = platform::ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/');
  EXPECT_NE(dir.back(), '/');
  EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / "platform_input_tests")) << dir;
}

}  // namespace
