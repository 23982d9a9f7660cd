// test_ini_file.cpp: the settings-file reader and writer, its atomic saves, and the text codec.
#include <gtest/gtest.h>
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/message_capture.h"
#include "tests/support/files.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace {

namespace fs = std::filesystem;
using platform::IniFile;
using namespace std::string_literals;

using test_files::ReadBytes;
using test_files::WriteBytes;

std::vector<std::string> DirectoryEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh directory per test, and the message boxes caught instead of shown.
class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_files::MakeTempDir("kx_ini");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    fs::remove_all(dir_);
  }

  fs::path dir_;
  MessageCapture capture_;
  std::vector<platform::MessageBoxRequest>& messages_ = capture_.boxes;
};

// One file exercises the reading rules; each row names what it catches.
constexpr char kReadFixture[] =
    "Orphan=above every section\n"
    "; comment\n"
    "[settings]\n"
    ";Dec=5\n"
    "  Name  =  Bob Smith  \t\n"
    "Empty=\n"
    "EmptyBlanks=   \n"
    "Dec=42\n"
    "Dec=99\n"
    "Neg=-5\n"
    "Pos=+7\n"
    "HexLower=0x1F\n"
    "HexUpper=0X1f\n"
    "Dollar=$1F\n"
    "HexMax=0xFFFFFFFF\n"
    "HexLeadingZeros=0x000000001\n"
    "HexTooBig=0x100000000\n"
    "HexEmpty=0x\n"
    "DollarEmpty=$\n"
    "NegHex=-0x10\n"
    "HexJunk=0x1G\n"
    "Junk=12abc\n"
    "Inner=1 2\n"
    "IntMax=2147483647\n"
    "IntMin=-2147483648\n"
    "Over=2147483648\n"
    "Under=-2147483649\n"
    "Huge=99999999999999999999999\n"
    "SignOnly=-\n"
    "Float=1.5\n"
    "BoolTwo=2\n"
    "BoolZero=0\n"
    "BoolJunk=yes\n"
    "=orphan value\n"
    "NoEquals\n"
    "[Other]\n"
    "Dec=7\n"
    "[SETTINGS]\n"
    "Late=1\n";

TEST(IniRead, StringsFollowProfileRules) {
  const IniFile file = IniFile::FromText(kReadFixture);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"SETTINGS", "NAME", "Bob Smith"},  // case-insensitive names, trimmed value
      {"Settings", "Empty", ""},          // present but empty: not the default
      {"Settings", "EmptyBlanks", ""},
      {"Settings", "Missing", "default"},
      {"Nowhere", "Dec", "default"},
      {"Settings", "Dec", "42"},          // the first of two equal keys
      {"Other", "dec", "7"},              // a key belongs to its own section only
      {"Settings", "Late", "default"},    // a repeated section header is not searched
      {"Settings", "Orphan", "default"},  // keys above the first section belong to none
      {"Settings", ";Dec", "default"},    // comment lines are not keys
      {"Settings", "", "default"},        // "=value" has no key
      {"Settings", "NoEquals", "default"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file.ReadString(c.section, c.key, "default"), c.expected)
        << c.section << "/" << c.key;
  }
}

TEST(IniRead, IntegersAndBooleans) {
  const IniFile file = IniFile::FromText(kReadFixture);
  constexpr int32_t kDefault = -77;
  struct Case {
    const char* key;
    int32_t expected;
  };
  const Case cases[] = {
      {"Dec", 42},
      {"Neg", -5},
      {"Pos", 7},
      {"HexLower", 31},
      {"HexUpper", 31},
      {"Dollar", 31},
      {"HexMax", -1},  // 32-bit hexadecimal wraps to the signed value
      {"HexLeadingZeros", 1},
      {"IntMax", 2147483647},
      {"IntMin", -2147483647 - 1},
      {"HexTooBig", kDefault},
      {"HexEmpty", kDefault},
      {"DollarEmpty", kDefault},
      {"NegHex", kDefault},
      {"HexJunk", kDefault},
      {"Junk", kDefault},
      {"Inner", kDefault},
      {"Over", kDefault},
      {"Under", kDefault},
      {"Huge", kDefault},
      {"SignOnly", kDefault},
      {"Float", kDefault},
      {"Empty", kDefault},
      {"Name", kDefault},
      {"Missing", kDefault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file.ReadInteger("Settings", c.key, kDefault), c.expected) << c.key;
  }

  EXPECT_TRUE(file.ReadBool("Settings", "BoolTwo", false));  // any integer but 0 is true
  EXPECT_FALSE(file.ReadBool("Settings", "BoolZero", true));
  for (const bool fallback : {false, true}) {
    EXPECT_EQ(file.ReadBool("Settings", "BoolJunk", fallback), fallback);
    EXPECT_EQ(file.ReadBool("Settings", "Missing", fallback), fallback);
  }
}

TEST(IniRead, RealsUseTheFullStopWhateverTheLocale) {
  const IniFile file = IniFile::FromText(
      "[BuHT]\n11=0.35\n12=-1.2\n13=+2\n14=0,5\n15=\n16=1e-2\n17=.5\n18=3.\n19=1.5x\n20=nan\n21= 7.25 \n");
  const std::pair<const char*, double> cases[] = {
      {"11", 0.35}, {"12", -1.2}, {"13", 2.0},  {"14", -9.0}, {"15", -9.0}, {"16", 0.01},
      {"17", 0.5},  {"18", 3.0},  {"19", -9.0}, {"20", -9.0}, {"21", 7.25}, {"99", -9.0}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(file.ReadFloat("buht", key, -9.0), expected) << key;
}

TEST(IniRead, LongValuesAreCutTo2047Characters) {
  const std::string exact(IniFile::kMaxValueLength, 'a');
  const std::string longer = std::string(IniFile::kMaxValueLength, 'b') + "TAIL";
  const IniFile file = IniFile::FromText("[S]\nExact=" + exact + "\nLonger=" + longer + "\n");
  EXPECT_EQ(file.ReadString("S", "Exact", ""), exact);
  EXPECT_EQ(file.ReadString("S", "Longer", ""), longer.substr(0, IniFile::kMaxValueLength));
  // An integer sees the cut value too: the digits past the cut do not count.
  const IniFile digits = IniFile::FromText("[S]\nN=" + std::string(2046, '0') + "12\n");
  EXPECT_EQ(digits.ReadInteger("S", "N", -1), 1);
}

TEST(IniRead, Utf8ValuesBecomeCp1251) {
  const IniFile file = IniFile::FromText(
      "[Settings]\n"
      "Utf8=\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n"  // "Ivan" in Cyrillic, UTF-8
      "Cp1251=\xC8\xE2\xE0\xED\n"                // the same in Windows-1251
      "Foreign=a\xE6\x97\xA5z\n"                 // a character Windows-1251 lacks
      "Ascii=plain\n");
  EXPECT_EQ(file.ReadString("Settings", "Utf8", ""), "\xC8\xE2\xE0\xED");
  EXPECT_EQ(file.ReadString("Settings", "Cp1251", ""), "\xC8\xE2\xE0\xED");
  EXPECT_EQ(file.ReadString("Settings", "Foreign", ""), "a?z");
  EXPECT_EQ(file.ReadString("Settings", "Ascii", ""), "plain");
}

TEST(IniRead, AwkwardFilesStillRead) {
  struct Case {
    const char* what;
    std::string text;
    int32_t expected;  // Settings/Volume, default -1
  };
  const Case cases[] = {
      {"CR-only line ends", "[Settings]\rGraph=2\rVolume=5\r", 5},
      {"no newline at the end", "[Settings]\nVolume=5", 5},
      {"byte-order mark", "\xEF\xBB\xBF[Settings]\r\nVolume=5\r\n", 5},
      {"unclosed header", "[Settings\nVolume=5\n", 5},
      {"lone bracket opens a nameless section", "[Settings]\n[\nVolume=5\n", -1},
      {"NUL inside the value", "[Settings]\nVolume=5\0"s + "1\n", -1},
      {"NUL line before the key", "[Settings]\n\0\0\0\nVolume=5\n"s, 5},
      {"tabs around everything", "\t[ Settings ]\t\n\tVolume\t=\t5\t\n", 5},
      {"empty file", "", -1},
  };
  for (const Case& c : cases) {
    const IniFile file = IniFile::FromText(c.text);
    EXPECT_EQ(file.ReadInteger("Settings", "Volume", -1), c.expected) << c.what;
    EXPECT_EQ(file.Text(), c.text) << c.what;
  }
}

TEST_F(IniFileTest, MissingOrUnusableFileGivesDefaultsSilently) {
  for (const fs::path& path : {dir_ / "absent.ini", dir_ / "no_dir" / "absent.ini", dir_}) {
    const IniFile file = IniFile::Load(path);
    EXPECT_EQ(file.Text(), "") << path;
    EXPECT_EQ(file.ReadInteger("Settings", "Volume", 80), 80) << path;
  }
  EXPECT_TRUE(messages_.empty());
}

// A file as a person and two programs leave it: comments, blank lines, Windows line ends, keys
// nobody here knows, a section written on Linux and no newline at the end.
constexpr char kWriteFixture[] =
    "; Kestrix settings\r\n"
    "\r\n"
    "[Settings]\r\n"
    "Player1=Ace\r\n"
    "  volume = 55\r\n"
    "Unknown=keep me\r\n"
    "; trailing comment in the section\r\n"
    "\r\n"
    "[Keys]\r\n"
    "1u=87\r\n"
    "[Empty]\r\n"
    "; nothing here yet\r\n"
    "[Linux]\n"
    "x=1";

TEST(IniWrite, ChangesOnlyWhatIsWritten) {
  struct Case {
    const char* what;
    std::function<void(IniFile&)> edit;
    std::string expected;
  };
  const std::string head = "; Kestrix settings\r\n\r\n[Settings]\r\nPlayer1=Ace\r\n";
  const std::string tail = "[Keys]\r\n1u=87\r\n[Empty]\r\n; nothing here yet\r\n[Linux]\nx=1";
  const std::string settingsRest =
      "Unknown=keep me\r\n; trailing comment in the section\r\n\r\n";
  const Case cases[] = {
      {"existing key keeps the file's spelling and line end",
       [](IniFile& f) { f.WriteInteger("SETTINGS", "Volume", 37); },
       head + "volume=37\r\n" + settingsRest + tail},
      {"new key after the section's last key line",
       [](IniFile& f) { f.WriteString("Settings", "Model1", "Hawk"); },
       head + "  volume = 55\r\nUnknown=keep me\r\nModel1=Hawk\r\n"
              "; trailing comment in the section\r\n\r\n" + tail},
      {"new key in a section without keys goes under its header",
       [](IniFile& f) { f.WriteBool("empty", "Flag", true); },
       head + "  volume = 55\r\n" + settingsRest +
           "[Keys]\r\n1u=87\r\n[Empty]\r\nFlag=1\r\n; nothing here yet\r\n[Linux]\nx=1"},
      {"new key after an unterminated last line",
       [](IniFile& f) { f.WriteBool("Linux", "y", false); },
       head + "  volume = 55\r\n" + settingsRest + tail + "\ny=0\n"},
      {"new section at the end, in the style of the lines above",
       [](IniFile& f) { f.WriteInteger("New", "k", -3); },
       head + "  volume = 55\r\n" + settingsRest + tail + "\n\n[New]\nk=-3\n"},
      {"a value cannot break the line",
       [](IniFile& f) { f.WriteString("Keys", "1u", "88\r\n[Settings]"); },
       head + "  volume = 55\r\n" + settingsRest +
           "[Keys]\r\n1u=88\r\n[Empty]\r\n; nothing here yet\r\n[Linux]\nx=1"},
  };
  for (const Case& c : cases) {
    IniFile file = IniFile::FromText(kWriteFixture);
    c.edit(file);
    EXPECT_EQ(file.Text(), c.expected) << c.what;
  }
}

TEST(IniWrite, NewFileAndRepeatedWrites) {
  IniFile file;
  file.WriteString("Settings", "Player1", "Ace");
  file.WriteInteger("Settings", "Volume", 80);
  file.WriteString("Keys", "1u", "87");
  file.WriteInteger("Settings", "volume", 81);
  file.WriteBool("Settings", "VSync", true);
  EXPECT_EQ(file.Text(), "[Settings]\nPlayer1=Ace\nVolume=81\nVSync=1\n\n[Keys]\n1u=87\n");
  EXPECT_EQ(file.ReadInteger("Settings", "VOLUME", 0), 81);
  EXPECT_TRUE(file.ReadBool("settings", "vsync", false));
}

TEST_F(IniFileTest, SaveReplacesTheFileAtomically) {
  const fs::path path = dir_ / "kestrix.ini";
  const fs::path link = dir_ / "before.ini";
  WriteBytes(path, kWriteFixture);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // A second name for the old file shows whether it was rewritten in place or replaced.
  fs::create_hard_link(path, link);
  struct stat before{};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  IniFile file = IniFile::Load(path);
  EXPECT_EQ(file.Text(), kWriteFixture);
  file.WriteInteger("Settings", "Volume", 37);
  ASSERT_TRUE(file.Save(path));

  struct stat after{};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(path), file.Text());
  EXPECT_EQ(ReadBytes(link), kWriteFixture);
  EXPECT_EQ(DirectoryEntries(dir_), (std::vector<std::string>{"before.ini", "kestrix.ini"}));
  EXPECT_TRUE(messages_.empty());

  // An unchanged document saves byte for byte.
  ASSERT_TRUE(IniFile::Load(path).Save(path));
  EXPECT_EQ(ReadBytes(path), file.Text());
}

TEST_F(IniFileTest, SaveCreatesAMissingFileAndWritesThroughALink) {
  const fs::path real = dir_ / "real.ini";
  const fs::path link = dir_ / "kestrix.ini";
  fs::create_symlink(real.filename(), link);
  IniFile file;
  file.WriteInteger("Settings", "Graph", 2);
  ASSERT_TRUE(file.Save(link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), "[Settings]\nGraph=2\n");
  EXPECT_EQ(DirectoryEntries(dir_), (std::vector<std::string>{"kestrix.ini", "real.ini"}));
}

void ExpectWriteRefused(const std::vector<platform::MessageBoxRequest>& messages,
                        const std::string& path) {
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text, "Unable to write to " + path);
  EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
}

// A file far larger than any settings file is not read: loading it gives defaults and a line on
// standard error; a read-modify-write refuses it, so the file is not replaced by a few settings.
TEST_F(IniFileTest, FilesLargerThanTheLimitAreLeftUnread) {
  const fs::path limit = dir_ / "limit.ini", over = dir_ / "over.ini";
  std::string text = "[Settings]\nVolume=10\n";
  text.resize(IniFile::kMaxFileBytes, ';');
  WriteBytes(limit, text);
  WriteBytes(over, text + ";");
  EXPECT_EQ(IniFile::Load(limit.string()).ReadInteger("Settings", "Volume", 80), 10);
  testing::internal::CaptureStderr();
  EXPECT_EQ(IniFile::Load(over.string()).ReadInteger("Settings", "Volume", 80), 80);
  EXPECT_FALSE(IniFile::LoadForUpdate(over.string()).has_value());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(over.string() + ": larger than 1048576 bytes"), std::string::npos) << err;
  ExpectWriteRefused(messages_, over.string());
  EXPECT_EQ(fs::file_size(over), IniFile::kMaxFileBytes + 1);
}

TEST_F(IniFileTest, RefusedWhenTheDirectoryCannotHoldAFile) {
  // A regular file standing where the directory should be refuses even a root user.
  const fs::path notDir = dir_ / "plain";
  WriteBytes(notDir, "not a directory");
  const std::string path = (notDir / "kestrix.ini").string();
  IniFile file;
  file.WriteInteger("Settings", "Volume", 1);
  EXPECT_FALSE(file.Save(path));
  ExpectWriteRefused(messages_, path);
  EXPECT_EQ(ReadBytes(notDir), "not a directory");
}

TEST_F(IniFileTest, RefusedMidWriteLeavesTheOldFileWhole) {
  const fs::path path = dir_ / "kestrix.ini";
  WriteBytes(path, kWriteFixture);
  struct stat before{};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  IniFile file = IniFile::Load(path);
  file.WriteString("Settings", "Player1", std::string(1000, 'z'));

  // A file-size limit fails the write part-way whatever the user's privileges; the signal it
  // raises is ignored so the failure comes back as an error code.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64;
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool savedOk = file.Save(path);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(savedOk);
  ExpectWriteRefused(messages_, path.string());
  struct stat after{};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadBytes(path), kWriteFixture);
  EXPECT_EQ(DirectoryEntries(dir_), std::vector<std::string>{"kestrix.ini"});
}

// The rename that replaces a file ignores the file's own mode, so a read-only settings file is
// refused by its mode, for root too (which CI runs as).
TEST_F(IniFileTest, AReadOnlyFileIsRefusedAndLeftByteForByte) {
  const fs::path path = dir_ / "kestrix.ini";
  WriteBytes(path, kWriteFixture);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  struct stat before{};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  IniFile file = IniFile::Load(path);
  file.WriteInteger("Settings", "Volume", 37);
  EXPECT_FALSE(file.Save(path));
  ExpectWriteRefused(messages_, path.string());
  struct stat after{};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  EXPECT_EQ(ReadBytes(path), kWriteFixture);
  EXPECT_EQ(DirectoryEntries(dir_), std::vector<std::string>{"kestrix.ini"});
}

TEST(FileMode, WritableAsTheUserSeesIt) {
  const platform::FileUser alice{1000, 1000, {1000, 27}};
  const platform::FileUser root{0, 0, {}};
  struct Case {
    uint32_t mode, owner, group;
    const platform::FileUser& user;
    bool writable;
  };
  const Case cases[] = {
      {0644, 1000, 1000, alice, true},  {0444, 1000, 1000, alice, false},  // her own file
      {0464, 1000, 1000, alice, false},                                    // the owner's bit counts, not the group's
      {0664, 2000, 27, alice, true},    {0644, 2000, 27, alice, false},    // a group she is in
      {0646, 2000, 2000, alice, true},  {0664, 2000, 2000, alice, false},  // someone else's
      {0444, 1000, 1000, root, false},  {0200, 1000, 1000, root, true},   {0002, 1000, 1000, root, true},
      {0100444, 0, 0, root, false},     {0100644, 0, 0, root, true},  // with the file-type bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FileModeLetsUserWrite(c.mode, c.owner, c.group, c.user), c.writable)
        << std::oct << c.mode << std::dec << " owner " << c.owner << " group " << c.group << " user " << c.user.uid;
  }
}

TEST_F(IniFileTest, RefusalNamesAUtf8PathInCp1251) {
  const fs::path notDir = dir_ / "\xD0\xB8";  // Cyrillic "i" in UTF-8
  WriteBytes(notDir, "x");
  EXPECT_FALSE(IniFile().Save((notDir / "k.ini").string()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "Unable to write to " + dir_.string() + "/\xE8/k.ini");
}

// Random and near-INI garbage must neither crash the reader or writer nor lose a byte, and a
// value written into any of it must read back.
TEST_F(IniFileTest, GarbageNeverCrashesAndWritesReadBack) {
  std::mt19937 rng(20261213);
  const std::vector<std::string> names = {"Settings", "sEtTiNgS", "Keys", "Other", "", "Volume",
                                          "VOLUME", "1u", "Player1"};
  const std::vector<std::string> pieces = {
      "[", "]", "=", ";", " ", "\t", "\0"s, "0x", "$", "-", "+", "99999999999", "\xD0\x98", "\xFF",
      "\xEF\xBB\xBF", "\r", "\n", "\r\n"};
  const std::vector<std::string> endings = {"\n", "\r\n", "\r", ""};
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto any = [&](const std::vector<std::string>& from) { return from[pick(from.size())]; };

  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t kind = pick(10);
    if (kind < 3) {  // raw bytes
      const size_t length = pick(kind == 0 ? 8 : 600);
      for (size_t i = 0; i < length; ++i) text += static_cast<char>(pick(256));
    } else if (kind < 9) {  // lines that nearly make a profile file, then a few bytes damaged
      for (size_t line = pick(30); line > 0; --line) {
        switch (pick(4)) {
          case 0: text += any(pieces) + "[" + any(names) + (pick(4) ? "]" : "") + any(pieces); break;
          case 1: text += any(names) + any(pieces) + "=" + any(pieces) + any(pieces); break;
          case 2: text += ";" + any(names) + "=" + any(pieces); break;
          default:
            for (size_t i = pick(6); i > 0; --i) text += any(pieces);
        }
        text += any(endings);
      }
      for (size_t i = pick(4); i > 0 && !text.empty(); --i) text[pick(text.size())] = static_cast<char>(pick(256));
    } else {  // one huge line, sometimes inside a section
      text = (pick(2) ? "[Settings]\nVolume=" : "") + std::string(20000 + pick(80000), "=[x\0"[pick(4)]);
    }

    const fs::path path = dir_ / "fuzz.ini";
    WriteBytes(path, text);
    IniFile file = IniFile::Load(path);
    ASSERT_EQ(file.Text(), text) << "round " << round;
    EXPECT_LE(file.ReadString("Settings", "Volume", "").size(), IniFile::kMaxValueLength);
    file.ReadInteger("Settings", "Volume", 0);
    file.ReadBool("Keys", "1u", false);

    std::string value;
    for (size_t i = pick(40); i > 0; --i) value += static_cast<char>(0x21 + pick(0x7E - 0x21 + 1));
    file.WriteString("Settings", "Volume", value);
    file.WriteInteger("Keys", "1u", static_cast<int32_t>(rng()));
    const int32_t code = file.ReadInteger("Keys", "1u", 0);
    // Saving every file would spend the run in fsync; every fiftieth goes through the disk.
    if (round % 50 == 0) {
      ASSERT_TRUE(file.Save(path));
      file = IniFile::Load(path);
    } else {
      file = IniFile::FromText(file.Text());
    }
    ASSERT_EQ(file.ReadString("Settings", "Volume", "<missing>"), value) << "round " << round;
    ASSERT_EQ(file.ReadInteger("Keys", "1u", 0), code) << "round " << round;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST(IniInteger, ParseAloneAgreesWithReads) {
  EXPECT_EQ(platform::ParseProfileInteger("$ffffffff"), -1);
  EXPECT_EQ(platform::ParseProfileInteger("0x80000000"), -2147483647 - 1);
  EXPECT_EQ(platform::ParseProfileInteger("-0"), 0);
  EXPECT_EQ(platform::ParseProfileInteger(" 1"), std::nullopt);  // reads trim; the parser does not
  EXPECT_EQ(platform::ParseProfileInteger(""), std::nullopt);
}

// The codec's table checked against the system's own converter, byte by byte.
TEST(TextCodec, AgreesWithIconvOnEveryByte) {
  const iconv_t cd = iconv_open("UTF-8", "CP1251");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const bool known = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::string mine = platform::Cp1251ToUtf8(std::string_view(in, 1));
    if (known) {
      EXPECT_EQ(mine, std::string(out, sizeof out - outLeft)) << "byte " << b;
      EXPECT_EQ(platform::Utf8ToCp1251(mine), std::string(in, 1)) << "byte " << b;
    } else {
      EXPECT_EQ(b, 0x98);
      EXPECT_EQ(mine, "\xEF\xBF\xBD");
      EXPECT_EQ(platform::Utf8ToCp1251(mine), "?");
    }
  }
  iconv_close(cd);
}

TEST(TextCodec, Utf8Detection) {
  struct Case {
    std::string bytes;
    bool expected;
  };
  const Case cases[] = {
      {"", false},
      {"plain ascii", false},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", true},  // Cyrillic in UTF-8
      {"\xF0\x9F\x98\x80", true},                  // four-byte character
      {"\xC8\xE2\xE0\xED", false},                 // Cyrillic in Windows-1251
      {"\xD0", false},                             // cut short
      {"\xD0\x41", false},                         // bad continuation
      {"\xC0\xAF", false},                         // overlong
      {"\xE0\x82\x80", false},                     // U+0080 overlong in three bytes
      {"\xF0\x8F\xBF\xBF", false},                 // U+FFFF overlong in four bytes
      {"\xED\xA0\x80", false},                     // surrogate
      {"\xF4\x90\x80\x80", false},                 // beyond U+10FFFF
      {"\x80", false},                             // lone continuation
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsUtf8WithNonAscii(c.bytes), c.expected) << testing::PrintToString(c.bytes);
  }
  // Bytes that are not UTF-8 each become one '?', and conversion goes on after them.
  EXPECT_EQ(platform::Utf8ToCp1251("a\xFF\xD0\xB8\xC0\xAF" "b\xE2\x82\xAC"), "a?\xE8??b\x88");
}

}  // namespace
