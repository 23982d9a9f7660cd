// object_lists.cpp: see object_lists.h.
#include "assets/object_lists.h"

#include "assets/unit3ds.h"

void TObjectLists::Draw(const T3DObject& object) {
  object.Material.Apply();
  glPushName(static_cast<GLuint>(object.Number));
  const TColor4& c = object.Material.Diffuse.Color;
  glColor4f(c.r, c.g, c.b, c.a);
  GLuint list = 0;
  if (const auto cached = lists_.find(&object); cached != lists_.end()) {
    glCallList(cached->second);
  } else if ((list = glGenLists(1)) != 0) {
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    object.DrawGeometry();
    glEndList();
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
