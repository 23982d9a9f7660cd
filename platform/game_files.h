// game_files.h: where the game's files are: a portable game folder, or an installed tree beside a
// folder of each user's own. The game and the settings program follow the same rule, so they read
// and write the same settings file.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct GameFiles {
  bool portable = true;
  std::string settings;              // the settings file, to be resolved without regard to case
  std::string content;               // the game's data: mesh/, sound/, textures/
  std::vector<std::string> plugins;  // folders scanned for bot plug-ins
  std::string user_folder;           // installed only: where the settings and the user's bots live
  // The catalogs of the players' languages (<lang>/LC_MESSAGES/kestrix.mo): beside base/ in a
  // game folder, or the programs' own folder's when the one started in has none; share/locale
  // of an installed tree.
  std::string locale;
};

// Where the install put the data (holding base/) and the sample bots, from the programs' folder.
extern const char* const kInstalledData;
extern const char* const kInstalledBots;

// Where this user's data goes: $XDG_DATA_HOME when it is set and absolute, else
// $HOME/.local/share; empty when neither is usable. Either argument may be null.
std::string UserDataHome(const char* xdg_data_home, const char* home);

// The rule. Portable when `start_dir` (the folder the program is started in) holds base/, or else
// `exe_dir` does: that folder holds the settings file, the data and the bot plug-ins, as a game
// folder always has. Otherwise installed: the data and the sample bots lie where the install put
// them relative to `exe_dir`, and the settings and the user's own plug-ins in
// <data_home>/kestrix; the installed tree is never written.
GameFiles LocateGameFiles(const std::string& start_dir, const std::string& exe_dir, const std::string& data_home);
// The same for this process: the working directory, the executable's folder and the environment.
GameFiles LocateGameFiles();

// Installed: makes the user's folder (only the user may enter it) and, when it holds no settings
// file yet, writes one with the game's defaults, so that both programs start from the same file.
// True when the settings file is there afterwards; otherwise false with a sentence in `error`.
// Portable: nothing to make, true.
bool PrepareUserFolder(const GameFiles& files, std::string& error);

// The settings file that holds every setting at the game's default, keys included.
std::string DefaultSettingsText();

}  // namespace platform
