// display_lists.cpp: see display_lists.h.
#include "game/display_lists.h"

#include <GL/glu.h>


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
