// fixture.h: a game folder of the tests' own (base/mesh and a settings file) in a fresh temporary
// directory that becomes the working directory, as the settings program expects.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <QtTest>

// Failure messages show the texts compared, not just that they differ.
namespace QTest {
template <>
inline char* toString(const std::string& text) {
  return qstrdup(text.c_str());
}
}  // namespace QTest

namespace setup_test {

class GameFolder {
 public:
  GameFolder() {
    char pattern[] = "/tmp/kx_setup_XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ / "base" / "mesh");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  ~GameFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  std::filesystem::path Root() const { return root_; }
  std::string SettingsPath() const { return (root_ / "Kestrix.ini").string(); }

  void Write(const std::filesystem::path& relative, const std::string& bytes) const {
    std::ofstream out(root_ / relative, std::ios::binary);
    out << bytes;
  }
  // The file's bytes; empty when it does not exist.
  std::string Read(const std::filesystem::path& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::filesystem::path& relative) const { return std::filesystem::exists(root_ / relative); }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace setup_test
