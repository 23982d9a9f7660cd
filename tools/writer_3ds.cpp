// writer_3ds.cpp: builds 3DS chunk trees bottom-up, each chunk from its finished payload, so every length is exact.
#include "tools/writer_3ds.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace tools3ds {

namespace {

// Every chunk starts with a 2-byte id and a 4-byte length. The length counts these 6 header bytes
// as well as the payload.
constexpr size_t kHeaderSize = 6;
// Counts are written as 16-bit fields, so 65535 is the largest vertex, face, texture coordinate or
// group-face count that can be stored.
constexpr size_t kMaxCount = std::numeric_limits<uint16_t>::max();

// The value is little-endian: for example, bytes 0x34, 0x12 read as 0x1234. The caller must ensure
// that at+1 is inside b.
uint16_t GetU16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Reads four bytes in little-endian order, lowest byte first, to match PutU32.
uint32_t GetU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Both sub-chunks are built every time, and c.form picks which of them go into the payload and in
// what order.
Bytes ColourChunk(uint16_t id, const Colour3ds& c) {
  Bytes bytes_form;
  PutBytes(bytes_form, c.rgb);
  Bytes float_form;
  for (int i = 0; i < 3; ++i) {
    // Without rgb_float, each byte is scaled to the range 0..1: for example, rgb {255, 51, 0}
    // gives 1.0, 0.2 and 0.0.
    PutF32(float_form, c.rgb_float ? (*c.rgb_float)[i] : static_cast<float>(c.rgb[i]) / 255.0f);
  }
  Bytes payload;
  const Bytes b = Chunk(kColourBytes, bytes_form);
  const Bytes f = Chunk(kColourFloats, float_form);
  switch (c.form) {
    case ColourForm::kBytes: PutBytes(payload, b); break;
    case ColourForm::kFloats: PutBytes(payload, f); break;
    case ColourForm::kBytesThenFloats: PutBytes(payload, b); PutBytes(payload, f); break;
    case ColourForm::kFloatsThenBytes: PutBytes(payload, f); PutBytes(payload, b); break;
  }
  return Chunk(id, payload);
}

// The percent value is wrapped in an integer-percent sub-chunk inside the outer chunk. For
// example, 50 gives an inner chunk of length 8 and an outer chunk of length 14.
Bytes PercentChunk(uint16_t id, uint16_t percent) {
  Bytes value;
  PutU16(value, percent);
  return Chunk(id, Chunk(kPercentInt, value));
}

Bytes NameChunk(uint16_t id, const std::string& name) {
  Bytes payload;
  PutName(payload, name);
  return Chunk(id, payload);
}

// The ids under which this writer nests child chunks, and how many data bytes come before the
// children; nothing for a chunk whose data is all its own.
std::optional<size_t> ChildOffset(uint16_t id, std::span<const uint8_t> data) {
  switch (id) {
    case kMain: case kEditor: case kMaterial: case kAmbient: case kDiffuse: case kSpecular:
    case kShininess: case kTransparency: case kTextureMap: case kTriangleMesh:
      return 0;
    // An object's data starts with its zero-terminated name, and its children follow the
    // terminator. If no zero is found, the object's data is not descended into.
    case kObject: {
      for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == 0) return i + 1;
      }
      return std::nullopt;
    }
    // A face list starts with a count and 8 bytes per face: three indices and the flags. For
    // example, a count of 3 puts the children at 2 + 24 = 26.
    case kFaceList:
      if (data.size() < 2) return std::nullopt;
      return 2 + 8 * static_cast<size_t>(GetU16(data, 0));
    // The light's position is three floats (12 bytes), which come before its colour child.
    case kLight:
      return 12;
    default:
      return std::nullopt;
  }
}

// Depth-first walk over [begin, end) of file. Returns true once the wanted chunk is found (its
// offset in *found), false at the end of the range or when a length does not fit (then *broken).
bool Walk(std::span<const uint8_t> file, size_t begin, size_t end, uint16_t id, size_t& nth,
          size_t* found, bool* broken) {
  // Each chunk is bounds-checked before any of its bytes are read. This keeps GetU16 and GetU32
  // inside [begin, end).
  size_t pos = begin;
  while (pos < end) {
    if (end - pos < kHeaderSize) {
      *broken = true;
      return false;
    }
    const uint16_t chunk_id = GetU16(file, pos);
    const uint32_t length = GetU32(file, pos + 2);
    // A chunk must hold at least its own header and must end inside its parent range. The check
    // compares against end - pos, which cannot underflow because pos < end here.
    if (length < kHeaderSize || length > end - pos) {
      *broken = true;
      return false;
    }
    // Matches are counted in file order, with a parent counted before its children. Because nth is
    // passed by reference, the count carries across recursive calls.
    if (chunk_id == id) {
      if (nth == 0) {
        *found = pos;
        return true;
      }
      --nth;
    }
    const auto data = file.subspan(pos + kHeaderSize, length - kHeaderSize);
    // A child offset past the data's end means the parent's children are skipped and the walk does
    // not mark the range as broken.
    if (const auto children = ChildOffset(chunk_id, data); children && *children <= data.size()) {
      // The child range ends at this chunk's end. A find or a broken length inside it stops the
      // whole walk.
      if (Walk(file, pos + kHeaderSize + *children, pos + length, id, nth, found, broken)) return true;
      if (*broken) return false;
    }
    pos += length;
  }
  return false;
}

}  // namespace

// The length is always header plus payload: for example, a 12-byte payload gives a length field of
// 18 and 18 bytes out.
Bytes Chunk(uint16_t id, std::span<const uint8_t> payload) {
  Bytes out;
  out.reserve(kHeaderSize + payload.size());
  PutU16(out, id);
  PutU32(out, static_cast<uint32_t>(kHeaderSize + payload.size()));
  PutBytes(out, payload);
  return out;
}

void PutU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The float's bits are copied unchanged, so they go out in the same byte order as PutU32.
void PutF32(Bytes& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutU32(out, bits);
}

// The terminator is always added, even for an empty name, which then takes one byte.
void PutName(Bytes& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

void PutBytes(Bytes& out, std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

Bytes EncodeMaterial(const Material3ds& m) {
  Bytes payload;
  PutBytes(payload, NameChunk(kMaterialName, m.name));
  if (m.ambient) PutBytes(payload, ColourChunk(kAmbient, *m.ambient));
  if (m.diffuse) PutBytes(payload, ColourChunk(kDiffuse, *m.diffuse));
  if (m.specular) PutBytes(payload, ColourChunk(kSpecular, *m.specular));
  if (m.shininess) PutBytes(payload, PercentChunk(kShininess, *m.shininess));
  if (m.transparency) PutBytes(payload, PercentChunk(kTransparency, *m.transparency));
  if (!m.texture_file.empty()) {
    // A map strength of 100% leads the map, as in files made by modelling tools; readers that
    // only want the file name must step over it.
    Bytes map;
    Bytes strength;
    PutU16(strength, 100);
    PutBytes(map, Chunk(kPercentInt, strength));
    PutBytes(map, NameChunk(kMapFileName, m.texture_file));
    PutBytes(payload, Chunk(kTextureMap, map));
  }
  // Extras follow the generated sub-chunks and are copied as given, with no check that they are
  // well-formed chunks.
  for (const Bytes& extra : m.extras) PutBytes(payload, extra);
  return Chunk(kMaterial, payload);
}

Bytes EncodeMesh(const Mesh3ds& mesh) {
  // Checking these counts before writing keeps the 16-bit casts below from wrapping. For example,
  // 65536 vertices would be written as a count of 0.
  if (mesh.vertices.size() > kMaxCount || mesh.faces.size() > kMaxCount || mesh.uv.size() > kMaxCount) return {};
  Bytes tri;

  Bytes vertices;
  PutU16(vertices, static_cast<uint16_t>(mesh.vertices.size()));
  for (const Vec3& v : mesh.vertices) {
    for (float c : v) PutF32(vertices, c);
  }
  PutBytes(tri, Chunk(kVertexList, vertices));

  if (!mesh.uv.empty()) {
    Bytes uv;
    PutU16(uv, static_cast<uint16_t>(mesh.uv.size()));
    for (const auto& t : mesh.uv) {
      PutF32(uv, t[0]);
      PutF32(uv, t[1]);
    }
    PutBytes(tri, Chunk(kTexCoords, uv));
  }

  if (mesh.local_matrix) {
    // Rows of the rotation part, then the translation.
    static constexpr float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    Bytes matrix;
    for (float f : kIdentity) PutF32(matrix, f);
    PutBytes(tri, Chunk(kLocalMatrix, matrix));
  }

  // A face list is written whenever there are groups, even with no faces, because the groups can
  // only be nested inside it.
  if (!mesh.faces.empty() || !mesh.groups.empty()) {
    Bytes faces;
    PutU16(faces, static_cast<uint16_t>(mesh.faces.size()));
    for (const auto& f : mesh.faces) {
      for (uint16_t i : f) PutU16(faces, i);
      PutU16(faces, 0);  // edge flags: no reader here uses them
    }
    for (const MaterialGroup& g : mesh.groups) {
      // This check is made mid-build. Returning {} drops everything built so far for the mesh.
      if (g.faces.size() > kMaxCount) return {};
      Bytes group;
      PutName(group, g.material);
      PutU16(group, static_cast<uint16_t>(g.faces.size()));
      for (uint16_t i : g.faces) PutU16(group, i);
      PutBytes(faces, Chunk(kFaceMaterial, group));
    }
    PutBytes(tri, Chunk(kFaceList, faces));
  }

  for (const Bytes& extra : mesh.extras) PutBytes(tri, extra);

  // The name goes first so that the triangle mesh starts right after the terminator, as
  // ChildOffset expects for objects.
  Bytes object;
  PutName(object, mesh.name);
  PutBytes(object, Chunk(kTriangleMesh, tri));
  return Chunk(kObject, object);
}

Bytes EncodeLight(const Light3ds& light) {
  Bytes colour;
  for (float c : light.colour) PutF32(colour, c);
  Bytes data;
  for (float c : light.position) PutF32(data, c);
  // The colour sub-chunk goes after the 12 position bytes, matching the offset ChildOffset gives
  // for lights.
  PutBytes(data, Chunk(kColourFloats, colour));
  Bytes object;
  PutName(object, light.name);
  PutBytes(object, Chunk(kLight, data));
  return Chunk(kObject, object);
}

Bytes Write3ds(const Scene3ds& scene) {
  Bytes editor;
  if (scene.mesh_version) {
    Bytes v;
    PutU32(v, *scene.mesh_version);
    PutBytes(editor, Chunk(kMeshVersion, v));
  }
  for (const Entry3ds& entry : scene.entries) {
    Bytes chunk;
    if (const auto* m = std::get_if<Material3ds>(&entry)) {
      chunk = EncodeMaterial(*m);
    } else if (const auto* mesh = std::get_if<Mesh3ds>(&entry)) {
      chunk = EncodeMesh(*mesh);
      // An empty mesh chunk means a count did not fit, so the whole scene returns empty rather
      // than a file with that mesh missing.
      if (chunk.empty()) return {};
    } else if (const auto* light = std::get_if<Light3ds>(&entry)) {
      chunk = EncodeLight(*light);
    } else {
      // By elimination this is the Bytes alternative, which is written verbatim.
      chunk = std::get<Bytes>(entry);
    }
    PutBytes(editor, chunk);
  }

  Bytes main;
  // The version chunk is added before the editor chunk so that it is the main chunk's first child.
  if (scene.version) {
    Bytes v;
    PutU32(v, *scene.version);
    PutBytes(main, Chunk(kVersion, v));
  }
  PutBytes(main, Chunk(kEditor, editor));
  for (const Bytes& extra : scene.main_extras) PutBytes(main, extra);
  return Chunk(kMain, main);
}

// An empty result from Write3ds is caught before the file is opened, so no file is created or
// truncated in that case.
bool Write3dsFile(const std::filesystem::path& path, const Scene3ds& scene) {
  const Bytes bytes = Write3ds(scene);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // After close, the stream's state reflects any failure to open, write or close.
  return static_cast<bool>(out);
}

std::optional<size_t> FindChunk(std::span<const uint8_t> file, uint16_t id, size_t nth) {
  size_t found = 0;
  bool broken = false;
  // Offset 0 is a valid result, so success is taken from Walk's return value rather than from
  // found. A broken length gives nothing, the same as no match.
  if (Walk(file, 0, file.size(), id, nth, &found, &broken)) return found;
  return std::nullopt;
}

Bytes Truncated(std::span<const uint8_t> file, size_t size) {
  // The cut is clamped to the file's size, so an oversized request returns a copy of the whole
  // file.
  return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(size, file.size())));
}

bool SetChunkLength(Bytes& file, size_t offset, uint32_t length) {
  // Checking offset first keeps file.size() - offset from underflowing when offset is past the
  // end.
  if (offset > file.size() || file.size() - offset < kHeaderSize) return false;
  for (int i = 0; i < 4; ++i) file[offset + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
  return true;
}

}  // namespace tools3ds
