// ini_file.h: the settings-file reader and writer, with the semantics of Windows profile files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A profile file held in memory line by line, so that writing one value leaves every other byte of
// the file as it was: comments, blank lines, unknown keys, order and line endings.
//
// Reading: section and key names are compared without regard to ASCII case; names and values are
// trimmed of surrounding blanks. The first matching section and, inside it, the first matching key
// count. Lines beginning with ';', lines without '=', lines with nothing before '=' and keys above
// the first section are never matched. Values are Windows-1251 bytes; a value that is well-formed
// UTF-8 with non-ASCII characters is converted to Windows-1251 when read.
class IniFile {
 public:
  // Longest string a read returns; longer values are cut, as the fixed 2048-byte buffers of the
  // Windows profile functions cut them.
  static constexpr size_t kMaxValueLength = 2047;
  // Largest file read: settings and description files are a few hundred bytes, and each line is
  // kept in memory. A larger file is not one of them; it is left unread (Load: as if missing, with
  // a line on standard error; LoadForUpdate: reported, so that it is not overwritten).
  static constexpr size_t kMaxFileBytes = 1 << 20;

  IniFile() = default;

  // A missing or unreadable file gives an empty document, so every read yields its default; no
  // message is shown, since a fresh installation has no settings file yet.
  static IniFile Load(const std::string& path);
  static IniFile FromText(std::string_view text);
  // For a read-modify-write: a missing file gives an empty document, but a file that exists and
  // cannot be read gives nullopt (after showing "Unable to write to <path>"), because saving over
  // it would replace every setting it holds with only the ones just written.
  static std::optional<IniFile> LoadForUpdate(const std::string& path);

  // A key present with an empty value yields the empty string, not the default.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // A value that is not a valid integer (see ParseProfileInteger), or is empty, yields the default.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // A decimal real with a full stop as separator, whatever the system's regional settings (a comma
  // does not parse); an exponent is allowed. Anything else, or an empty value, yields the default.
  double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;
  // An integer that is not 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // An existing key has its line rewritten as "key=value" with the key spelled as in the file and
  // its line ending kept. A new key goes after the last key line of its section (right after the
  // header when it has none); a new section goes at the end of the file. A value cannot span lines:
  // it is cut at its first CR or LF.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // Written as "1" or "0".
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // The document as it would be saved.
  std::string Text() const;

  // Replaces the file atomically: the text goes to a temporary file beside it, which is flushed to
  // disk and renamed over the old one, so a failure at any point leaves the old file whole. On
  // failure the temporary is removed, "Unable to write to <path>" is shown in an error box and the
  // result is false. The new file keeps the old one's permissions. An existing file whose mode
  // does not let this user write it (FileModeLetsUserWrite) is refused the same way and left
  // untouched: the rename would replace it whatever its mode says.
  bool Save(const std::string& path) const;

 private:
  enum class LineKind { Other, Section, Key };
  struct Line {
    std::string text;  // the line as in the file, without its ending
    std::string end;   // "\r\n", "\n", "\r" or empty for a last line without one
    LineKind kind = LineKind::Other;
    std::string_view Name() const;
    std::string_view Value() const;
    size_t nameBegin = 0, nameLength = 0;    // inside text, for Section and Key lines
    size_t valueBegin = 0, valueLength = 0;  // inside text, for Key lines
  };
  // skip: bytes at the start of text that take no part in its meaning (a byte-order mark).
  static Line ParseLine(std::string text, std::string end, size_t skip = 0);

  // Index of the section's header line, or of the key's line; nullopt when absent.
  std::optional<size_t> FindSection(std::string_view section) const;
  // The value as a read returns it (converted from UTF-8 when it is UTF-8, cut); nullopt when absent.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
  std::optional<size_t> FindKey(size_t sectionLine, std::string_view key) const;
  // The line ending nearest above index, else the file's first, else "\n".
  std::string_view EndingBefore(size_t index) const;
  void InsertLine(size_t index, std::string text);

  std::vector<Line> lines_;
};

// Who writes: the effective user and group and the supplementary groups.
struct FileUser {
  uint32_t uid = 0;
  uint32_t gid = 0;
  std::vector<uint32_t> groups;
};
FileUser CurrentFileUser();

// Whether a file's mode, with its owner and group, lets `user` write it: the owner's write bit for
// its owner, the group's for a member of its group, the others' bit for anyone else. The
// superuser may write anything, so for it a file is writable when any write bit is set: one with
// none was made read-only on purpose, and that is respected even when running as root.
bool FileModeLetsUserWrite(uint32_t mode, uint32_t owner, uint32_t group, const FileUser& user);

// The integer forms of profile files: decimal with an optional sign, or hexadecimal after "0x",
// "0X" or "$" (up to FFFFFFFF, which wraps to the signed 32-bit value). Anything else (empty text,
// blanks inside, trailing characters, a value out of range) gives nullopt.
std::optional<int32_t> ParseProfileInteger(std::string_view text);
// The real form of ReadFloat, on its own.
std::optional<double> ParseProfileReal(std::string_view text);

}  // namespace platform
