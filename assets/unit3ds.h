// unit3ds.h: 3DS model files read into mesh objects that own their materials, and drawn in GL.
// How a file is read (its chunks, their dispatchers, the materials met on the way) stays inside the
// reader, unit3ds.cpp.
//
// Both programs carry this unit. T3DModel::Draw, TMaterialProperties::SetRGB and
// ByteColorWithAlpha, which only the game uses, are defined in unit3ds_game.cpp (kx_assets_game),
// which the settings program does not link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/vectors.h"

// One GL material colour.
class TMaterialProperties {
 public:
  TMaterialProperties(uint32_t face, uint32_t param) : Face(face), Param(param) {}

  TColor4 Color;   // all 0 at creation
  uint32_t Face;   // always GL_FRONT_AND_BACK
  uint32_t Param;  // GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR or GL_EMISSION

  // glMaterialfv with Face, Param and Color.
  void Apply() const;
  // Replaces red, green and blue with the packed colour (divided by 255) and keeps alpha.
  void SetRGB(uint32_t color);
};

class TMaterial {
 public:
  TMaterial();

  std::string Name;
  std::string TextureFile;  // the first texture map's file name; nothing here loads it
  TMaterialProperties Ambient;
  TMaterialProperties Emission;  // nothing in a file sets it, so it stays black
  TMaterialProperties Specular;
  TMaterialProperties Diffuse;   // its alpha is the model's transparency
  float Shininess = 0.0f;

  // Copies everything a file sets: names, the ambient, diffuse (alpha included) and specular
  // colours and the shininess. Emission is not copied.
  void CopyFrom(const TMaterial& other);
  // Ambient, diffuse, specular and emission colours, then the shininess, for both faces.
  void Apply() const;
};

struct TTexCoord {
  float u = 0.0f;
  float v = 0.0f;
};

struct TFace {
  uint32_t VertexIndex[3] = {0, 0, 0};
};

// One named object of the file: a mesh, or an empty object where the file held a light or camera.
class T3DObject {
 public:
  T3DObject();
  T3DObject(const T3DObject&) = delete;
  T3DObject& operator=(const T3DObject&) = delete;

  uint8_t Visible = 1;  // T3DModel::Draw skips the object when 0
  std::string Name;
  TMaterial Material;  // the object's own copy; changing it affects no other object
  int32_t VertexCount = 0;
  int32_t TexCoordCount = 0;
  int32_t FaceCount = 0;
  int32_t Number = 0;  // 1-based place in the model, pushed as the GL selection name
  TVector BoundsMax;
  TVector BoundsMin;
  TVector BoundsSize;
  uint32_t PrimitiveMode = 0;  // GL_TRIANGLES, GL_LINES or GL_POINTS
  uint8_t DrawType = 0;        // 0 triangles, 1 lines, 2 points
  std::vector<TVector> Vertices;  // in GL axes: file (x, y, z) is stored as (x, z, -y)
  std::vector<TVector> Normals;   // one per vertex; (0, 0, 0) for a vertex no face uses
  std::vector<TTexCoord> TexCoords;
  std::vector<TFace> Faces;

  // Drops faces that name a vertex the object does not have, then gives each vertex the
  // normalised, reversed mean of the (unnormalised) normals of the faces around it. The result
  // is bit for bit that of summing, for every vertex, over every face in file order; it is
  // built in one pass over the faces.
  void BuildNormals();

  // Type 0 draws triangles, 1 lines, 2 points; any other type is stored and changes nothing.
  void SetDrawType(uint8_t type);
  // The material, then one glBegin/glEnd block of every face corner (normal and vertex) with the
  // diffuse colour current, at the caller's transformation. Render state is not restored.
  void Draw() const;
  // Only the faces: one glBegin/glEnd block of normals and vertices, no material and no colour,
  // so that a caller may keep it in a display list and set the colours each time it draws.
  void DrawGeometry() const;
};

class T3DModel {
 public:
  T3DModel() = default;
  T3DModel(const T3DModel&) = delete;
  T3DModel& operator=(const T3DModel&) = delete;

  std::vector<std::unique_ptr<T3DObject>> Objects;

  // Replaces the model with the file's objects (the name is resolved without regard to case).
  // False, with the model left empty, when the file cannot be read or does not start with the
  // main chunk. A damaged file keeps what could be read before the damage.
  bool LoadFromFile(const std::string& fileName);
  void ClearObjects();
  // Appends an empty object, numbered after the ones before it.
  T3DObject* AddObject();
  int32_t ObjectCount() const { return static_cast<int32_t>(Objects.size()); }
  // Every visible object in order.
  void Draw() const;
};

// Packed colour to floats by division by 255 (not ByteColorToRGBA's multiplication), with the
// given alpha.
void ByteColorWithAlpha(uint32_t color, TColor4& c, float alpha);
