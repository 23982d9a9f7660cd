// display_lists.h: the shapes a match draws every frame, each compiled once into a GL display list.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "assets/object_lists.h"

class T3DObject;
struct GLUquadric;

// Needs a current GL context from construction to destruction. Spheres are kept for the whole run;
// model objects only until ForgetObjects, which must run before the models they belong to are
// replaced (a new model may reuse an old object's address).
class TDisplayLists {
 public:
  TDisplayLists();
  ~TDisplayLists();
  TDisplayLists(const TDisplayLists&) = delete;
  TDisplayLists& operator=(const TDisplayLists&) = delete;

  // Draws the sphere gluSphere would (outside facing, smooth normals), with the same vertices,
  // normals, texture coordinates and triangles, and leaving the same current normal and texture
  // coordinate behind. Each size is computed once and kept as indexed triangles in a display list:
  // every vertex is transformed and lit once rather than once for each strip that uses it.
  void DrawSphere(double radius, int slices, int stacks, bool textured);
  // Draws one model object as T3DObject::Draw does, its faces kept in a display list made at the
  // first draw.
  void DrawObject(const T3DObject& object) { objects_.Draw(object); }
  void ForgetObjects() { objects_.Forget(); }

  // The quadric the spheres are made with, for the few shapes drawn directly.
  GLUquadric* Quadric() const { return quadric_; }

 private:
  struct SphereList {
    double radius;
    int slices, stacks;
    bool textured;
    GLuint list;  // 0 when no list could be made: then drawn from the arrays each time
    std::vector<GLfloat> vertices, normals, texcoords;
    std::vector<GLuint> indices;
  };
  static SphereList MakeSphere(double radius, int slices, int stacks, bool textured);
  static void SubmitSphere(const SphereList& sphere);
  GLUquadric* quadric_ = nullptr;
  std::vector<SphereList> spheres_;
  TObjectLists objects_;
};
