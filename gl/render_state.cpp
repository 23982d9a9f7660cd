// render_state.cpp: the render state, view and frame clearing that both programs share.
#include <GL/gl.h>
#include <GL/glu.h>

#include <charconv>

#include "gl/opengl_ext.h"

// Any draw that switches one of these off must switch it back on, since every routine assumes this
// state rather than setting it itself.
void ApplyDefaultRenderState() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);
  // Destination alpha on purpose: this is the state the game's own blend set-up starts from.
  glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
}

// Modulate is restored unconditionally rather than whatever mode was set before, so a scope nested
// inside another ends replacement at the inner scope's end.
ReplaceTextureScope::ReplaceTextureScope() { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE); }
ReplaceTextureScope::~ReplaceTextureScope() { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); }

void BeginEnvironmentMap(GLuint texture) {
  glDisable(GL_LIGHTING);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
}

void EndEnvironmentMap() {
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  // Lighting stays off and the texture stays bound; the caller must re-enable lighting if the next
  // draw needs it.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The caller's matrix is multiplied in place, not saved, so the caller pushes and pops around it.
// Vertices go through the steps in reverse order of the calls: turned about z, then y, then x,
// then scaled, moved, and finally turned 90 degrees about x.
void EnterPlacement(const double* placement) {
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  glTranslated(placement[0], placement[1], placement[2]);
  glScaled(placement[6], placement[6], placement[6]);
  glRotated(placement[3], 1.0, 0.0, 0.0);
  glRotated(placement[4], 0.0, 1.0, 0.0);
  glRotated(placement[5], 0.0, 0.0, 1.0);
}

void ResizeView(int32_t width, int32_t height, double far_distance) {
  // Keeps the aspect ratio finite: an 800 x 0 view gets aspect 800 instead of a division by zero.
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(70.0, static_cast<double>(width) / static_cast<double>(height), 0.1, far_distance);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void ClearFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
}

void IntToText(int32_t value, std::string& text) {
  // The longest int32 text, -2147483648, is 11 characters, so to_chars cannot run out of room
  // here.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.assign(digits, result.ptr);
}
