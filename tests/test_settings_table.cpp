// test_settings_table.cpp: the game's settings read at start and written on exit, and the tables.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/message_capture.h"
#include "tests/support/files.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/settings_table.h"

namespace {

namespace fs = std::filesystem;
using platform::GameSettings;
using platform::IniFile;

using test_files::ReadBytes;
using test_files::WriteBytes;

// Each test gets a fresh temporary directory and a settings path inside it that does not exist
// yet. Every message box raised during the test is captured rather than shown, so tests can count
// and compare what the user would be told.
class SettingsFileTest : public testing::Test {
 protected:
  // The assertion stops the test before path_ is built when no directory was made, so an empty
  // dir_ never turns path_ into a bare name in the working directory.
  void SetUp() override {
    dir_ = test_files::MakeTempDir("kx_settings");
    ASSERT_FALSE(dir_.empty());
    path_ = (dir_ / "kestrix.ini").string();
  }
  // Removes the directory with everything a test left in it, the FIFO and the read-only file
  // included. On POSIX, deleting an entry depends on the directory's permissions, not the file's.
  void TearDown() override {
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::string path_;
  MessageCapture capture_;
  // A reference into capture_, which is declared first and so is constructed before this member
  // binds to it.
  std::vector<platform::MessageBoxRequest>& messages_ = capture_.boxes;
};

// With no file at the path, Load gives an empty file and every field takes its game default,
// checked here value by value. No message is raised for the missing file.
TEST_F(SettingsFileTest, FreshStartWithoutAFile) {
  const GameSettings s = platform::ReadGameSettings(IniFile::Load(path_));
  EXPECT_EQ(s.players, 2);
  EXPECT_EQ(s.bots, 0);
  EXPECT_EQ(s.graph, 1);
  EXPECT_EQ(s.volume, 80);
  // Both outputs start at -1, so the check shows that ParseResolution wrote each of them.
  int width = -1, height = -1;
  platform::ParseResolution(s.resolution, width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(s.refresh, 0);
  EXPECT_EQ(s.timeLimit, 60000);
  EXPECT_EQ(s.fragLimit, 100);
  EXPECT_EQ(s.playerNames, (std::array<std::string, 4>{"KaRaBuZ", "VeLmOrT", "Quaver", "Tesseract"}));
  EXPECT_EQ(s.models, (std::array<std::string, 4>{"Kestrix", "Kestrix", "Kestrix", "Kestrix"}));
  // A single check over all five flags: it fails if any of them is set, but does not say which.
  EXPECT_FALSE(s.vsync || s.collisions || s.showFps || s.useJoystick || s.useMouse);
  EXPECT_EQ(s.keys, platform::kDefaultKeyCodes);
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(fs::exists(path_));  // reading never creates the file
}

TEST(GameSettingsRead, ValuesFromAFile) {
  // Section names match whatever their case. Key names are a seat digit and a control letter, as
  // KeyName produces further down.
  const IniFile file = IniFile::FromText(
      "[keys]\n"
      "1U=0x141\n"  // only the low byte counts
      "2f=-1\n"
      "4m=$2E\n"
      "3d=junk\n"   // falls back to the default binding
      "[SETTINGS]\n"
      "Player2=\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n"
      "VSync=1\nCollisions=5\nPlayers=7\nBots=-2\nGraph=2\nVolume=33\n"
      "Resolution=1024x768\nRefresh=75\nTimeLimit=-1\nFragLimit=0\n"
      "Model3=hawk\nShowFPS=1\nUseJoystick=0\nUseMouse=2\n");
  const GameSettings s = platform::ReadGameSettings(file);

  // The expected table is the defaults with three entries changed: 0x141 keeps its low byte 0x41,
  // -1 keeps its low byte 0xFF, and the $ prefix reads 2E as hexadecimal. The unparsable 3d entry
  // keeps its default.
  platform::KeyCodeTable keys = platform::kDefaultKeyCodes;
  keys[0][0] = 0x41;
  keys[1][2] = 0xFF;
  keys[3][8] = 0x2E;
  EXPECT_EQ(s.keys, keys);
  EXPECT_EQ(s.playerNames, (std::array<std::string, 4>{"KaRaBuZ", "\xC8\xE2\xE0\xED", "Quaver", "Tesseract"}));
  EXPECT_TRUE(s.vsync);
  // Collisions=5 and UseMouse=2 both read as true: any non-zero number counts, not only 1.
  EXPECT_TRUE(s.collisions);
  EXPECT_EQ(s.players, 4);  // held to what the game can play
  // Bots=-2 comes back as 0, and with four players no seat would be left for a bot anyway.
  EXPECT_EQ(s.bots, 0);
  EXPECT_EQ(s.graph, 2);
  EXPECT_EQ(s.volume, 33);
  EXPECT_EQ(s.resolution, "1024x768");
  EXPECT_EQ(s.refresh, 75);
  EXPECT_EQ(s.timeLimit, 0);  // no limit, as -1 meant
  EXPECT_EQ(s.fragLimit, 99999);  // 0 plays to 99999 frags
  EXPECT_EQ(s.models, (std::array<std::string, 4>{"Kestrix", "Kestrix", "hawk", "Kestrix"}));
  EXPECT_TRUE(s.showFps);
  EXPECT_FALSE(s.useJoystick);
  EXPECT_TRUE(s.useMouse);
}

// Zero in any notation, and a negative number such as -1, reads as 99999. Text that does not
// parse, the empty value included, falls back to the default 100 instead.
TEST(GameSettingsRead, FragLimitZeroOnlyIsReplaced) {
  for (const auto& [text, expected] : std::vector<std::pair<std::string, int32_t>>{
           {"0", 99999}, {"0x0", 99999}, {"1", 1}, {"-1", 99999}, {"", 100}, {"x", 100}}) {
    const IniFile file = IniFile::FromText("[Settings]\nFragLimit=" + text + "\n");
    EXPECT_EQ(platform::ReadGameSettings(file).fragLimit, expected) << text;
  }
}

// A hand-edited file may hold any number; the game gets the nearest one it can play.
TEST(GameSettingsRead, NumbersAreHeldToWhatTheGameCanPlay) {
  struct Case {
    const char* text;
    int32_t players, bots, graph, volume, time_limit, frag_limit;
  };
  // Traced from the rows: players are held to 1..4 and bots to 0..(4 minus players), so Players=2
  // with Bots=7 gives 2 bots, and Players=4 with Bots=1 gives none. Graph is held to 0..2 and
  // volume to 0..100. A negative time limit becomes 0 and a frag limit below 1 becomes 99999,
  // while large limits pass unchanged.
  const Case cases[] = {
      {"Players=9\nBots=0", 4, 0, 1, 80, 60000, 100},
      {"Players=-5\nBots=1", 1, 1, 1, 80, 60000, 100},
      {"Players=0\nBots=0", 1, 0, 1, 80, 60000, 100},
      {"Players=2\nBots=7", 2, 2, 1, 80, 60000, 100},
      {"Players=1\nBots=-1", 1, 0, 1, 80, 60000, 100},
      {"Players=4\nBots=1", 4, 0, 1, 80, 60000, 100},
      {"Players=2147483647\nBots=-2147483648", 4, 0, 1, 80, 60000, 100},
      {"Graph=3\nVolume=250", 2, 0, 2, 100, 60000, 100},
      {"Graph=-1\nVolume=-4", 2, 0, 0, 0, 60000, 100},
      {"TimeLimit=-5\nFragLimit=-3", 2, 0, 1, 80, 0, 99999},
      {"TimeLimit=2147483647\nFragLimit=2147483647", 2, 0, 1, 80, 2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    // Each case sits under a [Settings] header. Fields it does not name keep their defaults, which
    // is why most columns repeat 2, 0, 1, 80, 60000 and 100.
    const GameSettings s = platform::ReadGameSettings(IniFile::FromText(std::string("[Settings]\n") + c.text + "\n"));
    EXPECT_EQ(s.players, c.players) << c.text;
    EXPECT_EQ(s.bots, c.bots) << c.text;
    EXPECT_EQ(s.graph, c.graph) << c.text;
    EXPECT_EQ(s.volume, c.volume) << c.text;
    EXPECT_EQ(s.timeLimit, c.time_limit) << c.text;
    EXPECT_EQ(s.fragLimit, c.frag_limit) << c.text;
  }
}

// Each seat's controller: absent means the keyboard only, and a number naming no controller too.
TEST(GameSettingsRead, SeatControllersFromTheirOwnSection) {
  struct Case {
    const char* text;
    std::array<int32_t, 4> pads;
  };
  // Seats are read from keys Seat1 to Seat4 in a Controllers section, with section and key matched
  // ignoring case. Values 1 to 4 are kept, while 5, -1 and unparsable text give 0.
  const Case cases[] = {
      {"[Settings]\nPlayers=4\n", {0, 0, 0, 0}},
      {"[Controllers]\nSeat1=2\nSeat3=1\n", {2, 0, 1, 0}},
      {"[Controllers]\nSeat1=4\nSeat2=5\nSeat3=-1\nSeat4=x\n", {4, 0, 0, 0}},
      {"[controllers]\nseat4=3\n", {0, 0, 0, 3}},
      {"[Settings]\nSeat1=1\n", {0, 0, 0, 0}},  // only its own section counts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ReadGameSettings(IniFile::FromText(c.text)).seatPads, c.pads) << c.text;
  }
}

TEST(Resolution, SplitsAtTheFirstLowerCaseX) {
  struct Case {
    const char* text;
    int width, height;
  };
  // Each side of the first lowercase x is parsed on its own as a whole number, and a side that
  // does not parse gives 0. So 800x600x32 loses its height because 600x32 is not a number, and a
  // leading space or an overflowing width zeroes only that side. Signs are accepted, as in -1x+5,
  // while an uppercase X or no x leaves both at 0.
  const Case cases[] = {
      {"640x480", 640, 480},   {"1920x1080", 1920, 1080}, {"800x600x32", 800, 0},
      {"640X480", 0, 0},       {"", 0, 0},                {"640", 0, 0},
      {"x480", 0, 480},        {"640x", 640, 0},          {"abcx480", 0, 480},
      {" 640x480", 0, 480},    {"-1x+5", -1, 5},          {"99999999999x1", 0, 1},
  };
  for (const Case& c : cases) {
    int width = -1, height = -1;
    platform::ParseResolution(c.text, width, height);
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(height, c.height) << c.text;
  }
}

TEST_F(SettingsFileTest, ExitWritesSixKeysInOrder) {
  // The arguments are collisions, players, bots, volume, graph and display. With no file present
  // the six keys are written in that order with LF line ends, the volume rounded from 36.6 to 37.
  ASSERT_TRUE(platform::WriteExitSettings(path_, true, 3, 1, 36.6, 2, platform::DisplayWay::Fullscreen));
  EXPECT_EQ(ReadBytes(path_), "[Settings]\nCollisions=1\nPlayers=3\nBots=1\nVolume=37\nGraph=2\nDisplay=fullscreen\n");

  // Into a file the settings program wrote: only the six lines change, and the next start
  // reads what the menu (and Alt+Enter) chose.
  const std::string before =
      "[Settings]\r\nPlayer1=Ace\r\nGraph=1\r\nVolume=80\r\nFragLimit=300\r\n\r\n[Keys]\r\n1u=87\r\n";
  WriteBytes(path_, before);
  // Keys the section already holds, Graph and Volume, are overwritten where they stand. The four
  // it lacks are appended after its last key, before the blank line that ends it, using the file's
  // own CRLF line ends.
  ASSERT_TRUE(platform::WriteExitSettings(path_, false, 1, 3, 12.0, 0, platform::DisplayWay::Window));
  EXPECT_EQ(ReadBytes(path_),
            "[Settings]\r\nPlayer1=Ace\r\nGraph=0\r\nVolume=12\r\nFragLimit=300\r\n"
            "Collisions=0\r\nPlayers=1\r\nBots=3\r\nDisplay=window\r\n\r\n[Keys]\r\n1u=87\r\n");
  const GameSettings s = platform::ReadGameSettings(IniFile::Load(path_));
  EXPECT_EQ(s.players, 1);
  EXPECT_EQ(s.bots, 3);
  EXPECT_EQ(s.volume, 12);
  EXPECT_EQ(s.graph, 0);
  EXPECT_FALSE(s.collisions);
  EXPECT_EQ(s.playerNames[0], "Ace");
  EXPECT_EQ(s.display, platform::DisplayWay::Window);
  EXPECT_TRUE(messages_.empty());
}

// No key plays as the game always has; anything it does not know reads as full screen too.
TEST(DisplayWay, ReadsTheThreeWaysAndTakesAnythingElseAsFullScreen) {
  // Matching ignores case, so WINDOW reads as Window, but the name must be whole: windowed is
  // unknown and reads as full screen.
  const std::pair<const char*, platform::DisplayWay> cases[] = {
      {"", platform::DisplayWay::Fullscreen},      {"fullscreen", platform::DisplayWay::Fullscreen},
      {"desktop", platform::DisplayWay::Desktop},  {"Window", platform::DisplayWay::Window},
      {"WINDOW", platform::DisplayWay::Window},    {"windowed", platform::DisplayWay::Fullscreen},
  };
  for (const auto& [text, way] : cases) {
    EXPECT_EQ(platform::ParseDisplayWay(text), way) << text;
    // The same text read through a settings file must give the same way as ParseDisplayWay, the
    // empty value included.
    const std::string file = std::string("[Settings]\r\nDisplay=") + text + "\r\n";
    EXPECT_EQ(platform::ReadGameSettings(IniFile::FromText(file)).display, way) << text;
  }
  EXPECT_EQ(platform::ReadGameSettings(IniFile::FromText("[Settings]\r\n")).display, platform::DisplayWay::Fullscreen);
  for (const platform::DisplayWay way :
       {platform::DisplayWay::Fullscreen, platform::DisplayWay::Desktop, platform::DisplayWay::Window}) {
    // Name and parse round-trip for each of the three ways, which lets the Display line written on
    // exit be read back at the next start.
    EXPECT_EQ(platform::ParseDisplayWay(platform::DisplayWayName(way)), way);
  }
}

TEST_F(SettingsFileTest, ExitWriteLeavesTheSeatsControllersAlone) {
  // The section is later searched for as an exact substring, so its lines must stay adjacent and
  // keep their CRLF ends.
  const std::string controllers = "[Controllers]\r\nSeat1=2\r\nSeat2=1\r\n";
  WriteBytes(path_, "[Settings]\r\nGraph=1\r\n\r\n" + controllers);
  ASSERT_TRUE(platform::WriteExitSettings(path_, false, 2, 0, 80.0, 1, platform::DisplayWay::Fullscreen));
  const std::string after = ReadBytes(path_);
  EXPECT_NE(after.find(controllers), std::string::npos) << after;
  EXPECT_EQ(platform::ReadGameSettings(IniFile::Load(path_)).seatPads, (std::array<int32_t, 4>{2, 1, 0, 0}));
}

TEST_F(SettingsFileTest, ExitVolumeRoundsHalfToEven) {
  // Half-way volumes go to the even neighbour: 36.5 gives 36, 37.5 gives 38, 0.5 gives 0 and 99.5
  // gives 100. Other values round to the nearest whole number.
  const std::pair<double, int32_t> cases[] = {
      {36.6, 37}, {36.4, 36}, {36.5, 36}, {37.5, 38}, {0.5, 0}, {1.5, 2}, {99.5, 100}, {100.0, 100}, {0.0, 0}};
  for (const auto& [volume, expected] : cases) {
    ASSERT_TRUE(platform::WriteExitSettings(path_, false, 2, 0, volume, 1, platform::DisplayWay::Fullscreen));
    // Each case rewrites the same file. The -1 fallback makes a missing Volume key show as a
    // failure rather than as a default.
    EXPECT_EQ(IniFile::Load(path_).ReadInteger("Settings", "Volume", -1), expected) << volume;
  }
}

TEST_F(SettingsFileTest, ExitWriteRefusedIsReported) {
  // A regular file stands where a directory of the path should be, so the target can be neither
  // created nor opened.
  WriteBytes(dir_ / "plain", "x");
  const std::string path = (dir_ / "plain" / "kestrix.ini").string();
  EXPECT_FALSE(platform::WriteExitSettings(path, true, 2, 0, 80.0, 1, platform::DisplayWay::Fullscreen));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "Error");
  EXPECT_EQ(messages_[0].text, "Unable to write to " + path);
}

// Leaving through the menu with a read-only settings file: the user is told, the file stays.
TEST_F(SettingsFileTest, ExitWriteLeavesAReadOnlyFileAsItWas) {
  const std::string text = "; mine\r\n[Settings]\r\nVolume=10\r\nPlayers=3\r\n";
  WriteBytes(path_, text);
  // Write permission is removed for every class of user before the exit write.
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  EXPECT_FALSE(platform::WriteExitSettings(path_, true, 2, 0, 80.0, 1, platform::DisplayWay::Fullscreen));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "Unable to write to " + path_);
  EXPECT_EQ(ReadBytes(path_), text);
}

// A settings file that exists but cannot be read must not be replaced by one holding only the five
// keys of the exit write: everything else in it would be lost.
TEST_F(SettingsFileTest, ExitWriteRefusesToReplaceAFileItCannotRead) {
  const std::string path = (dir_ / "kestrix.ini").string();
  // A FIFO exists at the path but is not a regular file. Afterwards stat must still report a FIFO,
  // so the write neither replaced nor removed it.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(platform::WriteExitSettings(path, true, 2, 0, 80.0, 1, platform::DisplayWay::Fullscreen));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "Unable to write to " + path);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The default bindings derived from what the keys are: letters and digits are their own
// upper-case characters, keypad digits follow 0x60, and the rest are the named codes.
TEST(KeyTable, DefaultsAreTheKnownBindings) {
  // Keypad digit n has code 0x60 plus n, so Pad(8) is 0x68 and Pad(0) is 0x60.
  constexpr auto Pad = [](int digit) { return 0x60 + digit; };
  constexpr int kSpace = 0x20, kCapsLock = 0x14, kShift = 0x10, kControl = 0x11, kUp = 0x26,
                kDown = 0x28, kRight = 0x27, kDelete = 0x2E, kEnd = 0x23, kPageDown = 0x22,
                kApps = 0x5D, kInsert = 0x2D, kPadDivide = 0x6F, kPadDecimal = 0x6E;
  // One row per seat and one column per control, indexed as KeyName indexes them. Letters and
  // digits are compared as their character codes.
  const int expected[4][9] = {
      {'W', 'S', kSpace, kCapsLock, 'Q', 'E', 'Z', 'X', 'C'},
      {kUp, kDown, kShift, kRight, kControl, kDelete, kEnd, kPageDown, kApps},
      {'9', 'O', '0', 'K', '8', 'I', kInsert, 'P', 'L'},
      {Pad(8), Pad(5), Pad(0), kPadDivide, Pad(9), Pad(7), Pad(6), Pad(4), kPadDecimal},
  };
  // Counting distinct codes and names across all 36 bindings catches two entries sharing a key or
  // a name, which the per-entry checks would not.
  std::set<int> distinct;
  std::set<std::string> names;
  for (int seat = 0; seat < platform::kSeatCount; ++seat) {
    for (int control = 0; control < platform::kControlCount; ++control) {
      EXPECT_EQ(platform::kDefaultKeyCodes[seat][control], expected[seat][control])
          << platform::KeyName(seat, control);
      distinct.insert(platform::kDefaultKeyCodes[seat][control]);
      names.insert(platform::KeyName(seat, control));
    }
  }
  EXPECT_EQ(distinct.size(), 36u) << "two default bindings share a key";
  EXPECT_EQ(names.size(), 36u);
  // A name is the one-based seat number followed by the control's letter: control 0 is u, 3 is s
  // and 8 is m.
  EXPECT_EQ(platform::KeyName(0, 0), "1u");
  EXPECT_EQ(platform::KeyName(1, 3), "2s");
  EXPECT_EQ(platform::KeyName(3, 8), "4m");
}

TEST(SettingsTable, DefaultsParseAndLookupIgnoresCase) {
  // Only numeric defaults are checked, so string settings are skipped. The setup default is
  // checked only for entries marked setupUses.
  for (const platform::SettingInfo& info : platform::kSettings) {
    if (info.form == platform::SettingForm::String) continue;
    EXPECT_TRUE(platform::ParseProfileInteger(info.gameDefault).has_value()) << info.key;
    if (info.setupUses) {
      EXPECT_TRUE(platform::ParseProfileInteger(info.setupDefault).has_value()) << info.key;
    }
    if (info.form == platform::SettingForm::Boolean) {
      EXPECT_TRUE(info.gameDefault == "0" || info.gameDefault == "1") << info.key;
    }
    // Pointer equality means that lookup by an entry's own key returns that very table entry.
    EXPECT_EQ(platform::FindSetting(info.key), &info);
  }
  // A key in mixed case still finds FragLimit, whose game default reads as 100.
  const platform::SettingInfo* frag = platform::FindSetting("fRAGlIMIT");
  ASSERT_NE(frag, nullptr);
  EXPECT_EQ(frag->id, platform::Setting::FragLimit);
  EXPECT_EQ(platform::GameDefaultInteger(platform::Setting::FragLimit), 100);
  EXPECT_EQ(platform::FindSetting("1u"), nullptr);  // a "Keys" name, not a "Settings" one
  // Player with no seat number finds nothing.
  EXPECT_EQ(platform::FindSetting("Player"), nullptr);
}

}  // namespace
