// test_game_files.cpp: where the two programs find the settings, the data and the bot plug-ins:
// a portable game folder as today, or an installed tree with a folder of each user's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/game_files.h"
#include "platform/ini_file.h"
#include "platform/settings_table.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

class GameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_files::MakeTempDir("kx_game_files");
    ASSERT_FALSE(root_.empty());
    fs::create_directories(root_ / "unpacked/BASE/mesh");
    fs::create_directories(root_ / "prefix/bin");
    fs::create_directories(root_ / "prefix/share/kestrix/base");
    fs::create_directories(root_ / "elsewhere");
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string At(const char* relative) const { return (root_ / relative).string(); }
  fs::path root_;
};

TEST_F(GameFilesTest, AFolderHoldingBaseIsAPortableGameFolder) {
  struct Case {
    const char* start;
    const char* exe;
    std::string folder;  // what the files are named under
  };
  const Case cases[] = {
      // Started in the game folder (its base/ in any case): everything there, as always.
      {"unpacked", "prefix/bin", At("unpacked")},
      // Started elsewhere, the executable in a game folder: that folder.
      {"elsewhere", "unpacked", At("unpacked")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const platform::GameFiles files = platform::LocateGameFiles(At(c.start), At(c.exe), At("home/.local/share"));
    EXPECT_TRUE(files.portable);
    EXPECT_EQ(files.settings, c.folder + "/kestrix.ini");
    EXPECT_EQ(files.content, c.folder + "/base");
    EXPECT_EQ(files.plugins, std::vector<std::string>{c.folder});
    EXPECT_TRUE(files.user_folder.empty());
  }
  // Started in its folder, the game names its files as it always has: bare relative names, and
  // plug-ins by "./name".
  fs::create_directories(root_ / "cwd/base");
  const fs::path old = fs::current_path();
  fs::current_path(root_ / "cwd");
  const platform::GameFiles here = platform::LocateGameFiles(".", At("prefix/bin"), "");
  fs::current_path(old);
  EXPECT_EQ(here.settings, "kestrix.ini");
  EXPECT_EQ(here.content, "base");
  EXPECT_EQ(here.plugins, std::vector<std::string>{"."});
}

TEST_F(GameFilesTest, OtherwiseTheInstalledTreeAndAFolderOfTheUsersOwn) {
  const platform::GameFiles files =
      platform::LocateGameFiles(At("elsewhere"), At("prefix/bin"), At("home/.local/share"));
  EXPECT_FALSE(files.portable);
  EXPECT_EQ(files.content, At("prefix/bin") + "/" + platform::kInstalledData + "/base");
  EXPECT_EQ(std::string(platform::kInstalledData), "../share/kestrix");  // the default prefix's layout
  EXPECT_TRUE(fs::is_directory(files.content));
  EXPECT_EQ(files.user_folder, At("home/.local/share/kestrix"));
  EXPECT_EQ(files.settings, At("home/.local/share/kestrix/kestrix.ini"));
  ASSERT_EQ(files.plugins.size(), 2u);
  EXPECT_EQ(files.plugins[0], At("prefix/bin") + "/" + platform::kInstalledBots);
  EXPECT_EQ(files.plugins[1], files.user_folder);
}

TEST_F(GameFilesTest, TheUsersDataHomeFollowsTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/data", "/home/anna", "/data"},
      {nullptr, "/home/anna", "/home/anna/.local/share"},
      {"", "/home/anna", "/home/anna/.local/share"},
      {"relative/dir", "/home/anna", "/home/anna/.local/share"},  // only an absolute path counts
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::UserDataHome(c.xdg, c.home), c.expected) << (c.xdg ? c.xdg : "null") << " "
                                                                  << (c.home ? c.home : "null");
  }
}

TEST_F(GameFilesTest, TheFirstRunMakesTheUsersFolderWithTheDefaultsAndLaterRunsKeepWhatItHolds) {
  const platform::GameFiles files = platform::LocateGameFiles(At("elsewhere"), At("prefix/bin"), At("home/data"));
  std::string error;
  ASSERT_TRUE(platform::PrepareUserFolder(files, error)) << error;
  struct stat st {};
  ASSERT_EQ(stat(files.user_folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Every setting at the game's default, keys included, as the game would read them with no file.
  const platform::GameSettings read = platform::ReadGameSettings(platform::IniFile::Load(files.settings));
  const platform::GameSettings none = platform::ReadGameSettings(platform::IniFile::FromText(""));
  EXPECT_EQ(read.keys, none.keys);
  EXPECT_EQ(read.fragLimit, none.fragLimit);
  EXPECT_EQ(read.models, none.models);
  EXPECT_EQ(read.resolution, none.resolution);
  EXPECT_EQ(read.volume, none.volume);
  const std::string text = test_files::ReadBytes(files.settings);
  EXPECT_NE(text.find("FragLimit=100"), std::string::npos) << text;
  EXPECT_NE(text.find("1u=87"), std::string::npos) << text;  // seat 1's pitch-up key, W

  // A second run leaves a file the player changed as it is.
  test_files::WriteBytes(files.settings, "[Settings]\r\nPlayers=3\r\n");
  ASSERT_TRUE(platform::PrepareUserFolder(files, error)) << error;
  EXPECT_EQ(test_files::ReadBytes(files.settings), "[Settings]\r\nPlayers=3\r\n");
}

TEST_F(GameFilesTest, WithoutAnyHomeTheInstalledGameSaysWhy) {
  const platform::GameFiles files = platform::LocateGameFiles(At("elsewhere"), At("prefix/bin"), "");
  std::string error;
  EXPECT_FALSE(platform::PrepareUserFolder(files, error));
  EXPECT_NE(error.find("HOME"), std::string::npos) << error;
  // A portable folder has nothing to prepare.
  EXPECT_TRUE(platform::PrepareUserFolder(platform::LocateGameFiles(At("unpacked"), At("x"), ""), error));
}

}  // namespace
