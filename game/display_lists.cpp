// display_lists.cpp: see display_lists.h.
#include "game/display_lists.h"

#include <GL/glu.h>

#include <cmath>

TDisplayLists::TDisplayLists() {
  quadric_ = gluNewQuadric();
  gluQuadricNormals(quadric_, GLU_SMOOTH);
}

TDisplayLists::~TDisplayLists() {
  ForgetObjects();
  for (const SphereList& sphere : spheres_) {
    if (sphere.list != 0) glDeleteLists(sphere.list, 1);
  }
  if (quadric_) gluDeleteQuadric(quadric_);
}

// The grid of (slices + 1) x (stacks + 1) points, stack 0 at +z, laid out and rounded as GLU lays
// out its sphere: the angles rounded to float, sines and cosines taken in double, the radius
// multiplied in before rounding, the seam column repeating column 0 and the poles closed to a
// point. Rounding any of these differently moves pixels of the reference frames.
TDisplayLists::SphereList TDisplayLists::MakeSphere(double radius, int slices, int stacks, bool textured) {
  SphereList sphere{radius, slices, stacks, textured, 0, {}, {}, {}, {}};
  const double pi = 3.14159265358979323846;
  const auto columns = static_cast<size_t>(slices) + 1;
  sphere.vertices.reserve(columns * (static_cast<size_t>(stacks) + 1) * 3);
  sphere.normals.reserve(sphere.vertices.capacity());
  for (int j = 0; j <= stacks; ++j) {
    const auto polar = static_cast<double>(static_cast<float>(pi * j / stacks));
    const float ring = j == 0 || j == stacks ? 0.0f : static_cast<float>(radius * std::sin(polar));
    const auto z = static_cast<float>(radius * std::cos(polar));
    const auto normal_ring = static_cast<float>(std::sin(polar));
    const auto normal_z = static_cast<float>(std::cos(polar));
    for (int i = 0; i <= slices; ++i) {
      const auto around = static_cast<double>(static_cast<float>(2 * pi * (i == slices ? 0 : i) / slices));
      const auto s = static_cast<float>(std::sin(around)), c = static_cast<float>(std::cos(around));
      sphere.vertices.insert(sphere.vertices.end(), {ring * s, ring * c, z});
      sphere.normals.insert(sphere.normals.end(), {s * normal_ring, c * normal_ring, normal_z});
      if (textured) {
        sphere.texcoords.insert(sphere.texcoords.end(),
                                {1 - static_cast<float>(i) / slices, 1 - static_cast<float>(j) / stacks});
      }
    }
  }
  // Each band between stacks j and j + 1 is the strip GLU draws; its quads split on the same
  // diagonal, the corners of each triangle in the order the renderer received them from the strip.
  auto at = [columns](int i, int j) { return static_cast<GLuint>(static_cast<size_t>(j) * columns + static_cast<size_t>(i)); };
  sphere.indices.reserve(static_cast<size_t>(slices) * static_cast<size_t>(stacks) * 6);
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      const GLuint lower = at(i, j + 1), upper = at(i, j), next_lower = at(i + 1, j + 1), next_upper = at(i + 1, j);
      sphere.indices.insert(sphere.indices.end(), {lower, upper, next_upper, next_lower, lower, next_upper});
    }
  }
  return sphere;
}

void TDisplayLists::SubmitSphere(const SphereList& sphere) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, sphere.vertices.data());
  glNormalPointer(GL_FLOAT, 0, sphere.normals.data());
  if (sphere.textured) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, sphere.texcoords.data());
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sphere.indices.size()), GL_UNSIGNED_INT, sphere.indices.data());
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // GLU's last vertex is the seam of the stack next to the bottom pole. Shapes drawn later that name
  // no normal or texture coordinate of their own (a mine's untextured sphere) inherit these; an
  // untextured sphere leaves the texture coordinate as it found it.
  const size_t last = static_cast<size_t>(sphere.stacks - 1) * (static_cast<size_t>(sphere.slices) + 1);
  glNormal3fv(&sphere.normals[last * 3]);
  if (sphere.textured) glTexCoord2fv(&sphere.texcoords[last * 2]);
}

void TDisplayLists::DrawSphere(double radius, int slices, int stacks, bool textured) {
  if (slices < 2 || stacks < 1) return;  // GLU refuses these too
  for (const SphereList& sphere : spheres_) {
    if (sphere.radius == radius && sphere.slices == slices && sphere.stacks == stacks && sphere.textured == textured) {
      if (sphere.list != 0) {
        glCallList(sphere.list);
      } else {
        SubmitSphere(sphere);
      }
      return;
    }
  }
  SphereList sphere = MakeSphere(radius, slices, stacks, textured);
  // Without a list to spare the arrays are kept and sent again each time.
  sphere.list = glGenLists(1);
  if (sphere.list != 0) glNewList(sphere.list, GL_COMPILE);
  SubmitSphere(sphere);
  if (sphere.list != 0) {
    glEndList();
    glCallList(sphere.list);
    // A list holds its own copy of the arrays.
    sphere.vertices = {};
    sphere.normals = {};
    sphere.texcoords = {};
    sphere.indices = {};
  }
  spheres_.push_back(std::move(sphere));
}
