// chunks_3ds.h: the 3DS chunk identifiers, one table for the reader (unit3ds.cpp) and the writer
// the tests and the content generator use (tools/writer_3ds). Little-endian files; a chunk is a
// u16 id, a u32 length that counts its own 6-byte header, then its data and child chunks.
#pragma once

#include <cstdint>

namespace chunk3ds {

enum Id : uint16_t {
  kMain = 0x4D4D,
  kVersion = 0x0002,
  kEditor = 0x3D3D,
  kMeshVersion = 0x3D3E,
  kColourFloats = 0x0010,        // three floats, 0 to 1
  kColourBytes = 0x0011,         // three bytes
  kLinearColourBytes = 0x0012,   // gamma-corrected bytes
  kLinearColourFloats = 0x0013,  // gamma-corrected floats
  kPercentInt = 0x0030,
  kMaterial = 0xAFFF,
  kMaterialName = 0xA000,
  kAmbient = 0xA010,
  kDiffuse = 0xA020,
  kSpecular = 0xA030,
  kShininess = 0xA040,
  kTransparency = 0xA050,
  kTextureMap = 0xA200,
  kMapFileName = 0xA300,
  kObject = 0x4000,
  kTriangleMesh = 0x4100,
  kVertexList = 0x4110,
  kFaceList = 0x4120,
  kFaceMaterial = 0x4130,
  kTexCoords = 0x4140,
  kLocalMatrix = 0x4160,
  kLight = 0x4600,
  kKeyframer = 0xB000,
};

}  // namespace chunk3ds
