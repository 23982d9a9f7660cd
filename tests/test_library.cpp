// test_library.cpp: opening and calling a real shared library, and the sorted file search.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "platform/library.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary directory of its own, and TearDown deletes it with everything
// in it.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_files::MakeTempDir("kx_library");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The file exists and has content, but that content is plain text, so the loader must reject it.
  void Touch(const std::string& name) const { std::ofstream(dir_ / name) << "not a library\n"; }

  fs::path dir_;
};

TEST_F(LibraryTest, LoadsALibraryAndCallsItsExport) {
  const platform::LibraryHandle library = platform::LoadLibrary(KX_TEST_LIBRARY);
  // dlerror() adds the loader's reason to the failure message.
  ASSERT_NE(library, nullptr) << dlerror();
  using ScaleFn = int (*)(int);
  const auto scale =
      reinterpret_cast<ScaleFn>(platform::GetProcAddress(library, "kx_fixture_scale"));
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale(5), 22);
  EXPECT_EQ(platform::GetProcAddress(library, "kx_fixture_missing"), nullptr);
  // The plug-in's names stay its own: nothing loaded later can bind to them by accident.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "kx_fixture_scale"), nullptr);
  // The handle is freed last, after every call through `scale`.
  platform::FreeLibrary(library);
}

TEST_F(LibraryTest, WhatIsNotALibraryGivesNull) {
  Touch("fake.so");
  EXPECT_EQ(platform::LoadLibrary((dir_ / "fake.so").string()), nullptr);
  EXPECT_EQ(platform::LoadLibrary((dir_ / "absent.so").string()), nullptr);
  EXPECT_EQ(platform::LoadLibrary(dir_.string()), nullptr);
  EXPECT_EQ(platform::LoadLibrary(""), nullptr);
  // A null handle finds nothing, not even what the process itself exports.
  EXPECT_EQ(platform::GetProcAddress(nullptr, "malloc"), nullptr);
  // Freeing a null handle must simply return.
  platform::FreeLibrary(nullptr);
}

TEST_F(LibraryTest, ListFilesMatchesTheSuffixIgnoringCaseInByteOrder) {
  for (const char* name : {"b.so", "A.SO", "c.So", "a.so", "readme.txt", "x.so.1", "so"}) {
    Touch(name);
  }
  fs::create_directory(dir_ / "plugins.so");
  fs::create_symlink(dir_ / "b.so", dir_ / "link.so");
  fs::create_symlink(dir_ / "gone", dir_ / "dangling.so");

  // Only regular files, or symlinks to them, whose names end in the suffix in any case are listed.
  // "A.SO" sorts before "a.so" because byte 0x41 is less than 0x61. "x.so.1", "so", the directory
  // and the dangling link are left out.
  EXPECT_EQ(platform::ListFiles(dir_.string(), platform::LibrarySuffix()),
            (std::vector<std::string>{"A.SO", "a.so", "b.so", "c.So", "link.so"}));
  // A trailing slash on the directory is accepted, and the suffix's own case does not matter.
  EXPECT_EQ(platform::ListFiles(dir_.string() + "/", ".TXT"),
            std::vector<std::string>{"readme.txt"});
  // A directory that does not exist yields an empty list.
  EXPECT_TRUE(platform::ListFiles((dir_ / "missing").string(), ".so").empty());
}

TEST_F(LibraryTest, ListFilesWithAnEmptyDirectoryReadsTheWorkingDirectory) {
  Touch("one.ini");
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir_);
  const std::vector<std::string> found = platform::ListFiles("", ".ini");
  // The old working directory is restored before checking the result, so later tests and
  // TearDown's removal of dir_ are not run from inside it.
  fs::current_path(old_cwd);
  EXPECT_EQ(found, std::vector<std::string>{"one.ini"});
}

}  // namespace
