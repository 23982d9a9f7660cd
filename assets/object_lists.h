// object_lists.h: model objects drawn from GL display lists made at their first draw, so a model
// drawn every frame is not sent to GL vertex by vertex each time.
#pragma once

#include <GL/gl.h>

#include <unordered_map>

class T3DObject;

// Needs a current GL context for every call. Forget must run before the models the lists were made
// from are replaced (a new object may take an old one's address), and while the context that made
// them is still current.
class TObjectLists {
 public:
  TObjectLists() = default;
  TObjectLists(const TObjectLists&) = delete;
  TObjectLists& operator=(const TObjectLists&) = delete;

  // Draws one object as T3DObject::Draw does: its material, its name for selection, its diffuse
  // colour, then its faces from the object's list.
  void Draw(const T3DObject& object);
  void Forget();

 private:
  std::unordered_map<const T3DObject*, GLuint> lists_;
};
