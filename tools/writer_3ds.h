// writer_3ds.h: writes small 3DS model files for tests and the content generator, and damages them on purpose.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "assets/chunks_3ds.h"

namespace tools3ds {

using Bytes = std::vector<uint8_t>;
using Vec3 = std::array<float, 3>;

// The chunk identifiers are the reader's own table.
using ChunkId = chunk3ds::Id;
using namespace chunk3ds;

// Which colour sub-chunks a material colour holds, in file order.
enum class ColourForm { kBytes, kFloats, kBytesThenFloats, kFloatsThenBytes };

struct Colour3ds {
  std::array<uint8_t, 3> rgb{};
  // The float form's values; when unset it is rgb / 255.
  std::optional<std::array<float, 3>> rgb_float{};
  ColourForm form = ColourForm::kBytes;
};

// A material entry. Unset fields are left out of the file, so a reader's defaults can be tested.
struct Material3ds {
  std::string name{};
  std::optional<Colour3ds> ambient{}, diffuse{}, specular{};
  std::optional<uint16_t> shininess{};     // percent
  std::optional<uint16_t> transparency{};  // percent
  std::string texture_file{};              // empty: no texture map chunk
  std::vector<Bytes> extras{};             // complete chunks appended inside the material entry
};

struct MaterialGroup {
  std::string material{};
  std::vector<uint16_t> faces{};
};

// A named object holding a triangle mesh, in file coordinates (Z up).
struct Mesh3ds {
  std::string name{};
  std::vector<Vec3> vertices{};
  std::vector<std::array<uint16_t, 3>> faces{};  // indices are written as given, never checked
  std::vector<std::array<float, 2>> uv{};      // written when not empty; need not match the vertices
  std::vector<MaterialGroup> groups{};         // nested inside the face list, as the format has them
  bool local_matrix = true;                    // an identity local matrix
  std::vector<Bytes> extras{};                 // complete chunks appended inside the triangle mesh
};

// A named object holding an omni light and no mesh.
struct Light3ds {
  std::string name{};
  Vec3 position{};
  Vec3 colour{1.0f, 1.0f, 1.0f};
};

// One child of the editor chunk: an entry of a kind above, or complete chunk bytes written verbatim.
using Entry3ds = std::variant<Material3ds, Mesh3ds, Light3ds, Bytes>;

struct Scene3ds {
  std::optional<uint32_t> version = 3;       // version chunk, first child of the main chunk
  std::optional<uint32_t> mesh_version = 3;  // mesh version chunk, first child of the editor chunk
  std::vector<Entry3ds> entries{};           // the editor chunk's other children, in file order
  std::vector<Bytes> main_extras{};          // complete chunks after the editor chunk (e.g. a keyframer)
};

// The whole file; empty when a count or a length does not fit its field (more than 65535 vertices,
// faces, texture coordinates or group faces).
Bytes Write3ds(const Scene3ds& scene);
// Writes Write3ds(scene) to path; false when it is empty or the file cannot be written in full.
bool Write3dsFile(const std::filesystem::path& path, const Scene3ds& scene);

// Building blocks for hand-made chunks. Chunk's length field is 6 + payload size.
Bytes Chunk(uint16_t id, std::span<const uint8_t> payload);
void PutU16(Bytes& out, uint16_t v);
void PutU32(Bytes& out, uint32_t v);
void PutF32(Bytes& out, float v);
void PutName(Bytes& out, const std::string& s);  // the bytes and a terminating zero
void PutBytes(Bytes& out, std::span<const uint8_t> bytes);

// Single chunks as Write3ds makes them, for use as extras or verbatim entries.
Bytes EncodeMaterial(const Material3ds& material);
Bytes EncodeMesh(const Mesh3ds& mesh);    // the named object chunk; empty when a count overflows
Bytes EncodeLight(const Light3ds& light);  // the named object chunk

// Damage for reader tests. Offsets are those of chunk headers in a file.
//
// FindChunk walks the chunk tree (descending only into the chunks this writer nests children in)
// and gives the offset of the nth chunk with that id in file order; nothing when there is none or
// the walk meets a length that does not fit its parent.
std::optional<size_t> FindChunk(std::span<const uint8_t> file, uint16_t id, size_t nth = 0);
// The first `size` bytes of file (all of it when shorter).
Bytes Truncated(std::span<const uint8_t> file, size_t size);
// Overwrites the length field of the chunk header at offset; false when the header is not whole.
bool SetChunkLength(Bytes& file, size_t offset, uint32_t length);

}  // namespace tools3ds
