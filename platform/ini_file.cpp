// ini_file.cpp: profile-file parsing, reads with defaults, line-preserving writes, atomic saves.
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <charconv>
#include <cmath>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// Only space and tab: CR and LF never reach a line's text, since FromText splits them off as
// endings.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }


// Narrows [begin, end) of text to exclude surrounding blanks.
void TrimRange(std::string_view text, size_t& begin, size_t& end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
}

// -1 marks a non-hex character, which makes ParseProfileInteger reject the whole text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// write may take fewer bytes than it is given, so the rest is written in a loop; an interrupted
// call is retried, and any other error gives false.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The file a save must replace: the target of a symbolic link rather than the link itself, so
// that a settings file kept elsewhere through a link stays there, even before it first exists.
std::string ResolveSaveTarget(const std::string& path) {
  std::string current = path;
  // At most 16 links are followed; a missing path or one that is not a link ends the walk, so a
  // dangling link yields its target's name.
  for (int depth = 0; depth < 16; ++depth) {
    struct stat st{};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
    const ssize_t n = readlink(current.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) > link.size()) break;
    link.resize(static_cast<size_t>(n));
    const size_t slash = current.rfind('/');
    // A relative target counts from the link's directory: conf/game.ini pointing to
    // ../shared/game.ini gives conf/../shared/game.ini.
    current = link[0] == '/' || slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
  }
  return current;
}

// Makes the rename itself durable; a failure here cannot undo the save, so it is not reported.
void SyncDirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // game.ini gives ".", /game.ini gives "/", and a/b.ini gives "a".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

void ReportWriteFailure(const std::string& path) {
  // Message texts are Windows-1251; a path spelled in UTF-8 is brought over so it displays right.
  const std::string name = IsUtf8WithNonAscii(path) ? Utf8ToCp1251(path) : path;
  ShowMessageBox({"Error", "Unable to write to " + name, MessageIcon::Error});
}

// Together with the process id, it gives each temporary a name of its own; it is atomic so that
// saves from several threads never draw the same number.
std::atomic<unsigned> tempCounter{0};

}  // namespace

// Strips one '+', then requires from_chars to consume every byte and give a finite number: "+2"
// gives 2, "1.5e3" gives 1500, "1,5" stops at the comma and gives nullopt, and "inf" parses but is
// refused.
std::optional<double> ParseProfileReal(std::string_view text) {
  // from_chars never looks at the locale, and takes no leading '+', which a hand-edited file may
  // well have.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Hex accumulates in 64 bits and is checked after every digit, so "0xFFFFFFFF" gives -1 and
// "$100000000" is refused before anything can overflow; a sign is not taken before hex.
std::optional<int32_t> ParseProfileInteger(std::string_view text) {
  size_t pos = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    pos = 2;
  } else if (!text.empty() && text[0] == '$') {
    pos = 1;
  }
  if (pos > 0) {
    // A bare "0x" or "$" has no digits.
    if (pos == text.size()) return std::nullopt;
    uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
      const int digit = HexDigit(text[pos]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }

  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    pos = 1;
  }
  if (pos == text.size()) return std::nullopt;
  // The negative limit is one larger, so "-2147483648" parses while "2147483648" is refused; the
  // check after each digit keeps the int64 far from overflow.
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    if (text[pos] < '0' || text[pos] > '9') return std::nullopt;
    value = value * 10 + (text[pos] - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Names and values are kept as offsets, not views, so a Line stays valid when the vector moves it;
// the view is made from text on demand.
std::string_view IniFile::Line::Name() const {
  return std::string_view(text).substr(nameBegin, nameLength);
}

std::string_view IniFile::Line::Value() const {
  return std::string_view(text).substr(valueBegin, valueLength);
}

// A line stays Other when it is blank, a comment, without '=' or with nothing before it. "[ Video
// ] ; x" names section Video, and an unclosed "[Video" names Video too.
IniFile::Line IniFile::ParseLine(std::string text, std::string end, size_t skip) {
  Line line;
  line.text = std::move(text);
  line.end = std::move(end);
  const std::string_view t = line.text;
  size_t begin = std::min(skip, t.size()), stop = t.size();
  TrimRange(t, begin, stop);
  if (begin == stop || t[begin] == ';') return line;

  if (t[begin] == '[') {
    // An unclosed bracket still opens a section, named by the rest of the line.
    size_t nameBegin = begin + 1;
    const size_t close = t.find(']', nameBegin);
    size_t nameEnd = close == std::string_view::npos || close > stop ? stop : close;
    TrimRange(t, nameBegin, nameEnd);
    line.kind = LineKind::Section;
    line.nameBegin = nameBegin;
    line.nameLength = nameEnd - nameBegin;
    return line;
  }

  // The first '=' splits, so "a=b=c" is key a with value b=c; a ';' after the '=' stays in the
  // value.
  const size_t equals = t.find('=', begin);
  if (equals == std::string_view::npos || equals >= stop) return line;
  size_t keyBegin = begin, keyEnd = equals;
  TrimRange(t, keyBegin, keyEnd);
  if (keyBegin == keyEnd) return line;
  size_t valueBegin = equals + 1, valueEnd = stop;
  TrimRange(t, valueBegin, valueEnd);
  line.kind = LineKind::Key;
  line.nameBegin = keyBegin;
  line.nameLength = keyEnd - keyBegin;
  line.valueBegin = valueBegin;
  line.valueLength = valueEnd - valueBegin;
  return line;
}

// Lines end at CR, LF or CRLF, each ending kept with its line: "a\r\nb" gives a with CRLF and b
// with none. A trailing line break adds no empty last line, and empty text gives no lines.
IniFile IniFile::FromText(std::string_view text) {
  IniFile file;
  // Editors on Linux may start a UTF-8 file with a byte-order mark; it must not hide the first
  // section header. It stays in the text, so a save writes it back.
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  size_t skip = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t pos = start;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
    size_t endLength = 0;
    if (pos < text.size()) {
      endLength = (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    }
    file.lines_.push_back(ParseLine(std::string(text.substr(start, pos - start)),
                                    std::string(text.substr(pos, endLength)), skip));
    skip = 0;
    start = pos + endLength;
  }
  return file;
}

namespace {

// A directory, device or unreadable file under the settings name reads as no file at all.
std::optional<std::string> ReadText(const std::string& path, FileRead& result) {
  std::vector<uint8_t> bytes;
  // Asking for one byte over the limit is how a file that is too long is told from one exactly at
  // the limit.
  result = ReadWholeFile(path, bytes, IniFile::kMaxFileBytes + 1);
  if (result == FileRead::Ok && bytes.size() > IniFile::kMaxFileBytes) {
    std::fprintf(stderr, "%s: larger than %zu bytes, too large for a settings file; not read.\n", path.c_str(),
                 IniFile::kMaxFileBytes);
    result = FileRead::Unreadable;
  }
  if (result != FileRead::Ok) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
  FileRead result;
  const std::optional<std::string> text = ReadText(path, result);
  return text ? FromText(*text) : IniFile();
}

std::optional<IniFile> IniFile::LoadForUpdate(const std::string& path) {
  FileRead result;
  const std::optional<std::string> text = ReadText(path, result);
  if (text) return FromText(*text);
  if (result == FileRead::Missing) return IniFile();
  ReportWriteFailure(path);
  return std::nullopt;
}

std::optional<size_t> IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::Section && EqualsIgnoringAsciiCase(lines_[i].Name(), section)) return i;
  }
  return std::nullopt;
}

// The scan stops at the next header, so a key is looked up only in the first section of that name,
// even when the name appears again lower down.
std::optional<size_t> IniFile::FindKey(size_t sectionLine, std::string_view key) const {
  for (size_t i = sectionLine + 1; i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::Section) break;
    if (lines_[i].kind == LineKind::Key && EqualsIgnoringAsciiCase(lines_[i].Name(), key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniFile::ReadValue(std::string_view section,
                                              std::string_view key) const {
  const auto sectionLine = FindSection(section);
  const auto keyLine = sectionLine ? FindKey(*sectionLine, key) : std::nullopt;
  if (!keyLine) return std::nullopt;
  const std::string_view raw = lines_[*keyLine].Value();
  // Plain ASCII and Windows-1251 bytes pass unchanged; the cut to kMaxValueLength comes after
  // conversion, so it counts Windows-1251 bytes.
  std::string value = IsUtf8WithNonAscii(raw) ? Utf8ToCp1251(raw) : std::string(raw);
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  if (auto value = ReadValue(section, key)) return std::move(*value);
  return std::string(defaultValue.substr(0, kMaxValueLength));
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t defaultValue) const {
  const auto value = ReadValue(section, key);
  return value ? ParseProfileInteger(*value).value_or(defaultValue) : defaultValue;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const {
  const auto value = ReadValue(section, key);
  return value ? ParseProfileReal(*value).value_or(defaultValue) : defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // The default goes through as 1 or 0, so "2" reads true and "yes" yields the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Among lines ending in CRLF, an inserted line gets CRLF; the first ending in the file serves only
// when no line above has one.
std::string_view IniFile::EndingBefore(size_t index) const {
  for (size_t i = std::min(index, lines_.size()); i > 0; --i) {
    if (!lines_[i - 1].end.empty()) return lines_[i - 1].end;
  }
  for (const Line& line : lines_) {
    if (!line.end.empty()) return line.end;
  }
  return "\n";
}

void IniFile::InsertLine(size_t index, std::string text) {
  // New lines follow the ending of the lines above them, so a section written on another system
  // keeps its own style; a last line without an ending must get one before anything can follow.
  std::string end(EndingBefore(index));
  // Without this the new line would be glued onto the old last line when saved.
  if (index > 0 && lines_[index - 1].end.empty()) lines_[index - 1].end = end;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                ParseLine(std::move(text), std::move(end)));
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  value = value.substr(0, value.find_first_of("\r\n"));
  const auto sectionLine = FindSection(section);
  if (!sectionLine) {
    // A blank line separates a new section from a last line with text; an empty file, or one
    // ending in a blank line, gets none.
    if (!lines_.empty()) {
      const Line& last = lines_.back();
      size_t begin = 0, stop = last.text.size();
      TrimRange(last.text, begin, stop);
      if (begin != stop) InsertLine(lines_.size(), "");
    }
    InsertLine(lines_.size(), "[" + std::string(section) + "]");
    InsertLine(lines_.size(), std::string(key) + "=" + std::string(value));
    return;
  }
  if (const auto keyLine = FindKey(*sectionLine, key)) {
    Line& line = lines_[*keyLine];
    // Rewriting drops any indentation and the blanks around '=': " Width = 800" becomes
    // "Width=1024".
    std::string text = std::string(line.Name()) + "=" + std::string(value);
    line = ParseLine(std::move(text), std::move(line.end));
    return;
  }
  // after stops at the section's last key line, so blank lines and comments below it stay below
  // the new key: header at 0, keys at 1 and 2 and a blank at 3 put the key at 3.
  size_t after = *sectionLine;
  for (size_t i = *sectionLine + 1; i < lines_.size() && lines_[i].kind != LineKind::Section; ++i) {
    if (lines_[i].kind == LineKind::Key) after = i;
  }
  InsertLine(after + 1, std::string(key) + "=" + std::string(value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// Each line's own ending is written back, so an untouched file comes out byte for byte as it was
// read.
std::string IniFile::Text() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += line.end;
  }
  return text;
}

FileUser CurrentFileUser() {
  FileUser user;
  user.uid = geteuid();
  user.gid = getegid();
  // The first call only counts the groups, and the second fills them; got may come back smaller,
  // or as -1, and only that many are kept.
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) user.groups.push_back(groups[static_cast<size_t>(i)]);
  }
  return user;
}

bool FileModeLetsUserWrite(uint32_t mode, uint32_t owner, uint32_t group, const FileUser& user) {
  // The order follows the kernel's check: an owner is judged by the owner bit alone, so mode 0460
  // refuses its owner even though the group may write. For root, 0444 is refused and 0644 allowed.
  if (user.uid == 0) return (mode & 0222) != 0;
  if (user.uid == owner) return (mode & 0200) != 0;
  const bool member =
      user.gid == group || std::find(user.groups.begin(), user.groups.end(), group) != user.groups.end();
  if (member) return (mode & 0020) != 0;
  return (mode & 0002) != 0;
}

bool IniFile::Save(const std::string& path) const {
  const std::string target = ResolveSaveTarget(path);
  struct stat old{};
  // With no file there, there is nothing to refuse and no mode to copy.
  const bool haveOld = stat(target.c_str(), &old) == 0;
  if (haveOld && !FileModeLetsUserWrite(old.st_mode, old.st_uid, old.st_gid, CurrentFileUser())) {
    ReportWriteFailure(path);
    return false;
  }

  // The temporary lies in the same directory so the rename cannot cross file systems. A new file
  // is created with the usual 0666 less the umask; a replacement takes the old file's mode.
  std::string temp;
  int fd = -1;
  // O_EXCL never opens an existing file, so a leftover name is passed over for the next one, up to
  // 100 names; any error other than EEXIST stops the search at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(getpid()) + "." + std::to_string(tempCounter++);
    // 0600 keeps a replacement private until fchmod gives it the old file's mode.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, haveOld ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  bool ok = fd >= 0;
  if (ok && haveOld) ok = fchmod(fd, old.st_mode & 07777) == 0;
  if (ok) ok = WriteAll(fd, Text());
  if (ok) ok = fsync(fd) == 0;
  // A close that fails also fails the save, so an error that close reports still stops the rename.
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    // The temporary is removed only when it was created; fd stays -1 when no name could be opened.
    if (fd >= 0) unlink(temp.c_str());
    ReportWriteFailure(path);
    return false;
  }
  SyncDirectoryOf(target);
  return true;
}

}  // namespace platform
