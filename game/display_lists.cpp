// display_lists.cpp: see display_lists.h.
#include "game/display_lists.h"

#include <GL/glu.h>

#include "assets/unit3ds.h"

TDisplayLists::TDisplayLists() {
  quadric_ = gluNewQuadric();
  gluQuadricNormals(quadric_, GLU_SMOOTH);
}

TDisplayLists::~TDisplayLists() {
  ForgetObjects();
  for (const SphereList& sphere : spheres_) glDeleteLists(sphere.list, 1);
  if (quadric_) gluDeleteQuadric(quadric_);
}

void TDisplayLists::DrawSphere(double radius, int slices, int stacks, bool textured) {
  for (const SphereList& sphere : spheres_) {
    if (sphere.radius == radius && sphere.slices == slices && sphere.stacks == stacks && sphere.textured == textured) {
      glCallList(sphere.list);
      return;
    }
  }
  gluQuadricTexture(quadric_, textured ? GL_TRUE : GL_FALSE);
  // Without a list to spare the sphere is still drawn, only computed again next time.
  const GLuint list = glGenLists(1);
  if (list == 0) {
    gluSphere(quadric_, radius, slices, stacks);
  } else {
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    gluSphere(quadric_, radius, slices, stacks);
    glEndList();
    spheres_.push_back({radius, slices, stacks, textured, list});
  }
  gluQuadricTexture(quadric_, GL_FALSE);
}

void TDisplayLists::DrawObject(const T3DObject& object) {
  object.Material.Apply();
  glPushName(static_cast<GLuint>(object.Number));
  const TColor4& c = object.Material.Diffuse.Color;
  glColor4f(c.r, c.g, c.b, c.a);
  GLuint list = 0;
  if (const auto cached = objects_.find(&object); cached != objects_.end()) {
    glCallList(cached->second);
  } else if ((list = glGenLists(1)) != 0) {
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    object.DrawGeometry();
    glEndList();
    objects_.emplace(&object, list);
  } else {
    object.DrawGeometry();
  }
  glPopName();
}

void TDisplayLists::ForgetObjects() {
  for (const auto& entry : objects_) glDeleteLists(entry.second, 1);
  objects_.clear();
}
