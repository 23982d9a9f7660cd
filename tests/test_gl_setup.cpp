// test_gl_setup.cpp: the render state as the settings program links it alone (kx_gl_state), with the
// preview's far view.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gl/opengl_ext.h"

TEST(SetupRenderState, TheViewReachesAsFarAsAsked) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("setup", 0, 0, 200, 200, SDL_WINDOW_OPENGL);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  // The GL queries below read state from the current context, so the window and its context must
  // exist before ApplyDefaultRenderState runs.
  SDL_GLContext context = SDL_GL_CreateContext(window);
  ASSERT_NE(context, nullptr) << SDL_GetError();

  ApplyDefaultRenderState();
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  ResizeView(200, 200, 10000.0);
  GLdouble p[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  const double n = 0.1, far = 10000.0;
  // The matrix is column-major. p[5] is 1/tan of half a 70-degree vertical field, and p[10] and
  // p[14] set the near plane at 0.1 and the far plane at 10000; for example, p[10] = 10000.1 /
  // -9999.9 ≈ -1.00002.
  EXPECT_NEAR(p[5], 1.0 / std::tan(35.0 * M_PI / 180.0), 1e-5);
  EXPECT_NEAR(p[10], (far + n) / (n - far), 1e-6);
  EXPECT_NEAR(p[14], 2 * far * n / (n - far), 1e-5);

  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
}
