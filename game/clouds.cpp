// clouds.cpp: adding, moving and drawing the cloud layer.
#include "game/clouds.h"

#include <GL/gl.h>

#include <cstddef>

#include "game/random.h"
#include "game/showing_fill.h"
#include "gl/fill_probe.h"

void TClouds::AddCloud() {
  // The frame never asks for an eighth cloud; refusing one keeps the list in bounds regardless.
  if (Count >= kCapacity) return;
  Cloud& c = CloudList[static_cast<std::size_t>(Count)];
  c.Y = static_cast<float>(2.0 * Random());
  c.X = static_cast<float>(2.0 * Random() + 5.0);
  c.VX = static_cast<float>(-0.002 * Random() - 0.002);
  c.Picture = Random(2);
  ++Count;
}

void TClouds::RemoveCloud(int32_t index) {
  if (index < 0 || index >= Count) return;
  for (int32_t i = index; i + 1 < Count; ++i) CloudList[static_cast<std::size_t>(i)] = CloudList[static_cast<std::size_t>(i + 1)];
  --Count;
}

void TClouds::Move(float dt) {
  // The count is taken once: the cloud that slides into a freed index moves next frame, the one
  // added at the end moves in this one.
  const int32_t count = Count;
  for (int32_t i = 0; i < count; ++i) {
    Cloud& c = CloudList[static_cast<std::size_t>(i)];
    c.X += c.VX * dt;
    if (c.X < -8.5f || c.X > 9.0f) {
      RemoveCloud(i);
      AddCloud();
    }
  }
}

void TClouds::Draw(const uint32_t* cloud_textures, const ShowingShape* const* shapes) const {
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  const fill_probe::Scope probe(fill_probe::Part::kClouds);
  for (int32_t i = 0; i < Count; ++i) {
    const Cloud& c = CloudList[static_cast<std::size_t>(i)];
    glLoadIdentity();
    glTranslatef(c.X, c.Y, -5.0f);
    glScalef(4.0f, 2.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, cloud_textures[c.Picture & 1]);
    glColor4ub(155, 155, 155, 255);
    DrawShowing(*shapes[c.Picture & 1], PictureBlend::kAdded, TexturedQuad::InXY(0.0f, 0.0f, 1.0f, 1.0f), [] {
      glBegin(GL_QUADS);
      glTexCoord2f(0.0f, 0.0f);
      glVertex3f(0.0f, 0.0f, 0.0f);
      glTexCoord2f(1.0f, 0.0f);
      glVertex3f(1.0f, 0.0f, 0.0f);
      glTexCoord2f(1.0f, 1.0f);
      glVertex3f(1.0f, 1.0f, 0.0f);
      glTexCoord2f(0.0f, 1.0f);
      glVertex3f(0.0f, 1.0f, 0.0f);
      glEnd();
    });
  }
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
