// game_files.cpp: see game_files.h.
#include "platform/game_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/settings_table.h"

// Where the install puts the data and the sample bots, relative to the programs' folder; the build
// sets them from its install directories, so a moved tree still finds them.
#ifndef KX_INSTALLED_DATA
#define KX_INSTALLED_DATA "../share/kestrix"
#endif
#ifndef KX_INSTALLED_BOTS
#define KX_INSTALLED_BOTS "../lib/kestrix/bots"
#endif

namespace platform {

// The build's values are fixed here as constants, so other files read the same folders this file
// joins below.
const char* const kInstalledData = KX_INSTALLED_DATA;
const char* const kInstalledBots = KX_INSTALLED_BOTS;

namespace {

namespace fs = std::filesystem;

// "." joins as a bare relative name, so that a game started in its folder names its files as it
// always has ("base/mesh/...", "kestrix.ini").
std::string Join(const std::string& dir, const std::string& name) { return dir == "." ? name : dir + "/" + name; }

// The error_code form keeps a missing or unreadable folder from throwing; it simply counts as not
// holding data, as an empty name does.
bool HoldsData(const std::string& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_directory(ResolvePath(Join(dir, "base")), ec);
}

// Everything lives in `dir`, and its plug-ins come only from there; the locale is dir/locale when
// that folder exists or there is no exe_dir, else exe_dir/locale, e.g. started in /srv/game
// without locale/, with the program in /opt/game/bin, gives /opt/game/bin/locale.
GameFiles PortableIn(const std::string& dir, const std::string& exe_dir) {
  GameFiles files;
  files.portable = true;
  files.settings = Join(dir, std::string(kSettingsFileName));
  files.content = Join(dir, "base");
  files.plugins = {dir};
  std::error_code ec;
  files.locale = fs::is_directory(Join(dir, "locale"), ec) || exe_dir.empty() ? Join(dir, "locale") : Join(exe_dir, "locale");
  return files;
}

}  // namespace

// Only absolute values count: XDG_DATA_HOME set to "data" is passed over for HOME, and
// HOME=/home/u gives /home/u/.local/share.
std::string UserDataHome(const char* xdg_data_home, const char* home) {
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') return xdg_data_home;
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

// The start folder is tried before the executable's, so a game folder the player starts in wins
// over one beside the program.
GameFiles LocateGameFiles(const std::string& start_dir, const std::string& exe_dir, const std::string& data_home) {
  if (HoldsData(start_dir)) return PortableIn(start_dir, exe_dir);
  if (HoldsData(exe_dir)) return PortableIn(exe_dir, exe_dir);
  GameFiles files;
  files.portable = false;
  files.content = exe_dir + "/" + kInstalledData + "/base";
  files.locale = exe_dir + "/" + KX_INSTALLED_LOCALE;
  files.plugins = {exe_dir + "/" + kInstalledBots};
  // With no data home, settings and user_folder stay empty, and PrepareUserFolder then reports it
  // as an error.
  if (!data_home.empty()) {
    files.user_folder = data_home + "/kestrix";
    files.settings = files.user_folder + "/" + std::string(kSettingsFileName);
    files.plugins.push_back(files.user_folder);
  }
  return files;
}

GameFiles LocateGameFiles() {
  return LocateGameFiles(".", ExecutableDirectory(), UserDataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
}

// The text is built from nothing, so it holds exactly the kSettings entries and one key code for
// each seat and control.
std::string DefaultSettingsText() {
  IniFile file = IniFile::FromText("");
  for (const SettingInfo& setting : kSettings) file.WriteString(kSettingsSection, setting.key, setting.gameDefault);
  for (int seat = 0; seat < kSeatCount; ++seat) {
    for (int control = 0; control < kControlCount; ++control) {
      file.WriteInteger(kKeysSection, KeyName(seat, control), kDefaultKeyCodes[seat][control]);
    }
  }
  return file.Text();
}

bool PrepareUserFolder(const GameFiles& files, std::string& error) {
  if (files.portable) return true;
  if (files.user_folder.empty()) {
    error = "Neither XDG_DATA_HOME nor HOME names a folder for the settings";
    return false;
  }
  std::error_code ec;
  const fs::path folder(files.user_folder);
  // The parents are made first with failures ignored, then the folder itself by mkdir with mode
  // 0700; a failing parent shows up in mkdir's errno, and EEXIST passes, covering a folder made
  // between the check and the call.
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder.parent_path(), ec);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "Cannot make " + files.user_folder + ": " + std::strerror(errno);
      return false;
    }
  }
  // An existing settings file is never overwritten; it is looked up through ResolvePath, as its
  // name is meant to be resolved without regard to case.
  if (fs::exists(ResolvePath(files.settings), ec)) return true;
  if (!IniFile::FromText(DefaultSettingsText()).Save(files.settings)) {
    error = "Cannot write " + files.settings;
    return false;
  }
  return true;
}

}  // namespace platform
