// settings_file.cpp: reading and saving the settings file for the settings window.
#include "setup/settings_file.h"

#include "platform/text_codec.h"

namespace setup {

// The file is read once here, and the Read methods and HasKey answer from this copy until a
// successful Commit replaces it, so queued writes are not visible to reads before then.
TSettingsFile::TSettingsFile(std::string path) : path_(std::move(path)), read_(platform::IniFile::Load(path_)) {}

std::string TSettingsFile::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
  // The default is encoded to Windows-1251 before the lookup, so whichever string comes back, a
  // stored value or the default, the single conversion on the way out turns it into UTF-8.
  return platform::Cp1251ToUtf8(read_.ReadString(section, key, platform::Utf8ToCp1251(defaultValue)));
}

int32_t TSettingsFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
  return read_.ReadInteger(section, key, defaultValue);
}

bool TSettingsFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return read_.ReadBool(section, key, defaultValue);
}

bool TSettingsFile::HasKey(std::string_view section, std::string_view key) const {
  // A missing key is the only way two different defaults can both come back.
  return !(read_.ReadString(section, key, "0") == "0" && read_.ReadString(section, key, "1") == "1");
}

void TSettingsFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  writes_.push_back({std::string(section), std::string(key), platform::Utf8ToCp1251(value)});
}

void TSettingsFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  writes_.push_back({std::string(section), std::string(key), std::to_string(value)});
}

void TSettingsFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  writes_.push_back({std::string(section), std::string(key), value ? "1" : "0"});
}

bool TSettingsFile::Commit() {
  std::vector<Write> writes;
  // Swapping first empties writes_ before anything can fail, so the queued writes are dropped
  // whether or not the save below succeeds.
  writes.swap(writes_);
  std::optional<platform::IniFile> file = platform::IniFile::LoadForUpdate(path_);
  if (!file) return false;
  // Applied in the order they were queued, onto the file as freshly loaded.
  for (const Write& w : writes) file->WriteString(w.section, w.key, w.value);
  if (!file->Save(path_)) return false;
  // The copy used for reads is replaced only after the save succeeded, so later reads see these
  // writes together with keys other programs added.
  read_ = *file;
  return true;
}

}  // namespace setup
