// test_display_modes.cpp: full-screen switching on a real X server (run by with_x_server.sh).
//
// Under Xvfb the display lists only its own screen size; under the Xorg dummy driver it lists
// several modes and really switches between them. The expectations come from the environment the
// wrapper script sets: KX_EXPECT_MODES lists "WxH@R" modes that must be settable, and
// KX_EXPECT_REFUSED lists modes that must be refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gl/opengl_ext.h"
#include "tests/support/message_capture.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

struct Mode {
  int width = 0, height = 0, refresh = 0;
};

std::vector<Mode> ModesFromEnv(const char* name) {
  std::vector<Mode> modes;
  const char* value = std::getenv(name);
  std::istringstream in(value ? value : "");
  std::string word;
  while (in >> word) {
    Mode m;
    if (std::sscanf(word.c_str(), "%dx%d@%d", &m.width, &m.height, &m.refresh) >= 2) modes.push_back(m);
  }
  return modes;
}

std::string Describe(const Mode& m) {
  return std::to_string(m.width) + "x" + std::to_string(m.height) + "@" + std::to_string(m.refresh);
}

class DisplayModes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through with_x_server.sh";
    // A context failure ends the process with code 0, which must not pass for success here.
    FailOnAnyMessageBox();
    ASSERT_TRUE(platform::Init());
    platform::WindowDesc desc;
    desc.title = "KestrixGame";
    window = platform::CreateWindow(desc);
    ASSERT_NE(window, nullptr);
    CreateRenderContext(window);
    desktop = platform::DesktopDisplayMode();
  }
  void TearDown() override {
    ReleaseRenderContext();
    platform::DestroyWindow(window);
    platform::Shutdown();
  }
  platform::Window* window = nullptr;
  platform::DisplayMode desktop;
};

TEST_F(DisplayModes, ListedModesAreSetAndTheDesktopModeComesBack) {
  const std::vector<Mode> modes = ModesFromEnv("KX_EXPECT_MODES");
  ASSERT_FALSE(modes.empty());
  for (const Mode& m : modes) {
    EXPECT_TRUE(EnterFullscreenMode(m.width, m.height, m.refresh)) << Describe(m);
    const platform::DisplayMode now = platform::CurrentDisplayMode();
    EXPECT_EQ(now.width, m.width) << Describe(m);
    EXPECT_EQ(now.height, m.height) << Describe(m);
    if (m.refresh > 0) {
      EXPECT_EQ(now.refresh, m.refresh) << Describe(m);
    }
  }
  RestoreDisplayMode();
  const platform::DisplayMode now = platform::CurrentDisplayMode();
  EXPECT_EQ(now.width, desktop.width);
  EXPECT_EQ(now.height, desktop.height);
}

TEST_F(DisplayModes, UnlistedModesAndRatesAreRefused) {
  const std::vector<Mode> refused = ModesFromEnv("KX_EXPECT_REFUSED");
  ASSERT_FALSE(refused.empty());
  for (const Mode& m : refused) {
    EXPECT_FALSE(EnterFullscreenMode(m.width, m.height, m.refresh)) << Describe(m);
  }
}

TEST_F(DisplayModes, TheListHoldsEveryModeThatCanBeSet) {
  const std::vector<platform::DisplayMode> listed = platform::ListDisplayModes();
  for (const Mode& m : ModesFromEnv("KX_EXPECT_MODES")) {
    bool found = false;
    for (const auto& l : listed) found |= l.width == m.width && l.height == m.height && (m.refresh <= 0 || l.refresh == m.refresh);
    std::string seen;
    for (const auto& l : listed) seen += Describe({l.width, l.height, l.refresh}) + " ";
    EXPECT_TRUE(found) << Describe(m) << " is not among " << seen;
  }
}

}  // namespace
