// object_lists.cpp: see object_lists.h.
#include "assets/object_lists.h"

#include <algorithm>
#include <vector>

#include "assets/unit3ds.h"

namespace {

// The object's faces as T3DObject::DrawGeometry sends them, but indexed into its own vertex and
// normal arrays, so that a vertex shared by many faces is transformed once rather than once per
// face. The same corners in the same order make the same primitives; faces naming a vertex beyond
// the arrays are left out there too.
void DrawIndexed(const T3DObject& object) {
  const size_t limit = std::min(object.Vertices.size(), object.Normals.size());
  std::vector<GLuint> indices;
  indices.reserve(object.Faces.size() * 3);
  for (const TFace& face : object.Faces) {
    if (face.VertexIndex[0] >= limit || face.VertexIndex[1] >= limit || face.VertexIndex[2] >= limit) continue;
    indices.insert(indices.end(), std::begin(face.VertexIndex), std::end(face.VertexIndex));
  }
  if (indices.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(TVector), object.Vertices.data());
  glNormalPointer(GL_FLOAT, sizeof(TVector), object.Normals.data());
  glDrawElements(object.PrimitiveMode, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // Sent vertex by vertex, the last normal would stay current for whatever comes next.
  const TVector& last = object.Normals[indices.back()];
  glNormal3f(last.x, last.y, last.z);
}

}  // namespace

void TObjectLists::Draw(const T3DObject& object) {
  object.Material.Apply();
  glPushName(static_cast<GLuint>(object.Number));
  const TColor4& c = object.Material.Diffuse.Color;
  glColor4f(c.r, c.g, c.b, c.a);
  GLuint list = 0;
  if (const auto cached = lists_.find(&object); cached != lists_.end()) {
    glCallList(cached->second);
  } else if ((list = glGenLists(1)) != 0) {
    glNewList(list, GL_COMPILE);
    DrawIndexed(object);
    glEndList();
    glCallList(list);
    lists_.emplace(&object, list);
  } else {
    // Without a list to spare the object is still drawn, only sent again next time.
    object.DrawGeometry();
  }
  glPopName();
}

void TObjectLists::Forget() {
  for (const auto& entry : lists_) glDeleteLists(entry.second, 1);
  lists_.clear();
}
