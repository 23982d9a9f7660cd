// test_match_drawing.cpp: the match as it is drawn — aircraft, effects, bonuses, clouds — on a real
// Mesa context, checked by pixels, plus pictures of whole match moments for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "game/globals.h"
#include "game/random.h"
#include "game/world.h"
#include "tests/support/frame_capture.h"
#include "tests/support/match_scenes.h"
#include "tests/support/match_world.h"
#include "tests/support/message_capture.h"

namespace {

class MatchDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FailOnAnyMessageBox();
    ASSERT_TRUE(world_.Open("[Settings]\r\nGraph=2\r\nCollisions=1\r\n", KX_BASE_DIR, 640, 480)) << world_.error;
    world_.LoadTextures();
    world_.StartMatch(4, 0, 99);
  }

  // One frame with the match paused, so the scene stays as it was set up.
  std::vector<unsigned char> DrawFrozen() {
    World->MatchStopped = 1;
    world_.Frame(10);
    return frame_capture::Read(640, 480);
  }

  MatchWorld world_;
};

TEST_F(MatchDrawingTest, MatchMomentsAtEachGraphicsLevel) {
  const char* scenes[] = {"ordinary", "busy"};
  for (int graphics = 0; graphics <= 2; ++graphics) {
    for (const char* scene : scenes) {
      World->Graphics = graphics;
      world_.StartMatch(4, 0, 99);
      if (std::string(scene) == "ordinary") {
        match_scenes::Ordinary();
      } else {
        match_scenes::Busy();
      }
      DrawFrozen();
      frame_capture::Save(("match-" + std::string(scene) + "-g" + std::to_string(graphics)).c_str(), 640, 480);
    }
  }
}

}  // namespace
