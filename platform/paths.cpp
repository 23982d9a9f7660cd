// paths.cpp: case-blind path lookup over a case-sensitive file system, and the executable's directory.
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/ascii.h"

namespace platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


// `prefix` is "" for the working directory, "/" for the root, else a path without a trailing
// slash.
std::string Join(const std::string& prefix, std::string_view name) {
  std::string joined = prefix;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// Entries of `dir` equal to `name` ignoring case but not spelled exactly like it, in byte order.
std::vector<std::string> CaseVariants(const std::string& dir, std::string_view name) {
  std::vector<std::string> variants;
  DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return variants;
  while (const dirent* entry = readdir(handle)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name != name && EqualsIgnoringAsciiCase(entry_name, name)) {
      variants.emplace_back(entry_name);
    }
  }
  closedir(handle);
  std::sort(variants.begin(), variants.end());
  return variants;
}

struct Walk {
  std::vector<std::string_view> parts;
  bool want_directory_at_end = false;

  // Depth first over the choices for parts[index..], the exact spelling before its variants.
  // Backtracking costs nothing in the usual case (one candidate per level) and finds a file even
  // when "Base" and "base" both exist and only the second holds it.
  bool From(const std::string& prefix, size_t index, std::string& found) const {
    if (index == parts.size()) {
      found = prefix;
      return true;
    }
    const std::string_view part = parts[index];
    const bool last = index + 1 == parts.size();
    const bool need_directory = !last || want_directory_at_end;
    auto usable = [&](const std::string& path) {
      return need_directory ? IsDirectory(path) : Exists(path);
    };
    if (part == "." || part == "..") return From(Join(prefix, part), index + 1, found);

    const std::string exact = Join(prefix, part);
    if (usable(exact) && From(exact, index + 1, found)) return true;
    for (const std::string& variant : CaseVariants(prefix, part)) {
      const std::string candidate = Join(prefix, variant);
      if (usable(candidate) && From(candidate, index + 1, found)) return true;
    }
    return false;
  }
};

}  // namespace

std::string ResolvePath(std::string_view path) {
  std::string as_given(path);
  if (as_given.empty() || Exists(as_given)) return as_given;

  Walk walk;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Repeated slashes give empty parts, which name nothing.
    if (end > start) walk.parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  walk.want_directory_at_end = path.back() == '/';
  if (walk.parts.empty()) return as_given;

  std::string found;
  if (!walk.From(path.front() == '/' ? "/" : "", 0, found)) return as_given;
  if (walk.want_directory_at_end) found += '/';
  return found;
}

std::string ExecutableDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return ".";
    // A result that fills the buffer may have been cut short.
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const size_t slash = buffer.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  buffer.resize(slash);
  return buffer;
}

}  // namespace platform
