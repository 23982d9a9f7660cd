// settings_file.h: the settings program's view of the settings file: values read as UTF-8 text,
// writes gathered and saved together.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"

namespace setup {

class TSettingsFile {
 public:
  // Reads the file as it is now; a missing file reads as empty, so every value takes its default.
  explicit TSettingsFile(std::string path);
  const std::string& Path() const { return path_; }

  // Strings come back as UTF-8; the file holds Windows-1251.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // Whether the file holds the key at all (an empty value counts).
  bool HasKey(std::string_view section, std::string_view key) const;

  // Writes are kept in order until Commit. Strings are UTF-8 and go to the file as Windows-1251
  // (characters it cannot hold become '?').
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Applies the writes (and forgets them), in order, to the file as it is at this moment (so that keys another
  // program wrote meanwhile survive), and replaces it atomically. False, after the user has been
  // told, when the file cannot be read back or written; the file is then as it was.
  bool Commit();

 private:
  struct Write {
    std::string section, key, value;
  };
  std::string path_;
  platform::IniFile read_;
  std::vector<Write> writes_;
};

}  // namespace setup
