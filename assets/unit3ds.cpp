// unit3ds.cpp: the 3DS chunk reader, per-vertex normals, materials and immediate-mode drawing.
#include "assets/unit3ds.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>

#include "assets/chunks_3ds.h"
#include "assets/unit3ds_chunks.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"

static_assert(GL_AMBIENT == 0x1200 && GL_DIFFUSE == 0x1201 &&
              GL_SPECULAR == 0x1202 && GL_EMISSION == 0x1600);

namespace {

using namespace chunk3ds;

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

float LoadF32(const uint8_t* p) { return std::bit_cast<float>(LoadU32(p)); }

// Names held as a chunk's whole data: the data without its last byte (normally the terminator).
std::string NameFromData(const std::vector<uint8_t>& data) {
  const size_t length = data.empty() ? 0 : std::min(data.size() - 1, k3DSMaxNameLength);
  return std::string(reinterpret_cast<const char*>(data.data()), length);
}

// The loop all three dispatchers share: each child's header, its handling, and its bytes
// credited to the parent, until the parent is used up or the read has been stopped.
template <class Handler>
void ForEachChild(TChunk& parent, Handler handle) {
  T3DSFile& file = *parent.FileHandle;
  if (++file.Nesting > k3DSMaxNesting) file.Stopped = true;
  TChunk chunk(parent.Model, parent.FileHandle);
  while (parent.HasMore() && !file.Stopped) {
    bool cut = false;
    if (!chunk.ReadHeaderWithin(parent, cut)) break;
    handle(chunk);
    parent.BytesRead += chunk.BytesRead;
    if (cut) file.Stopped = true;
  }
  --file.Nesting;
}

// Hands the one sub-chunk a colour or percentage chunk starts with to read, then credits its
// bytes to the parent.
template <class Read>
void WithFirstSubChunk(TChunk& parent, Read read) {
  if (!parent.HasMore()) return;
  TChunk sub(parent.Model, parent.FileHandle);
  bool cut = false;
  if (!sub.ReadHeaderWithin(parent, cut)) return;
  read(sub);
  sub.SkipRest();
  parent.BytesRead += sub.BytesRead;
  if (cut) parent.FileHandle->Stopped = true;
}

// Reads the first sub-chunk's data (at most `wanted` bytes) and hands it to use, which is not
// called when the data is shorter than that.
template <class Use>
void ReadFirstSubChunk(TChunk& parent, int32_t wanted, Use use) {
  WithFirstSubChunk(parent, [&](TChunk& sub) {
    uint8_t data[4] = {};
    if (sub.ReadBytes(data, wanted) == wanted) use(data);
  });
}

// A colour component stored as a float, 0 to 1, as the byte the byte form would hold.
uint32_t ByteOfUnit(float value) {
  if (!(value > 0.0f)) return 0;  // NaN too
  if (value >= 1.0f) return 255;
  return static_cast<uint32_t>(std::lround(value * 255.0f));
}

// The first sub-chunk of a colour chunk as a packed byte colour (red in the low byte): three bytes
// as they stand, or three floats, the form some exporters write, scaled to bytes. A second
// (gamma-corrected) colour after it is left to the caller's loop, which skips it.
template <class Use>
void ReadFirstColour(TChunk& parent, Use use) {
  WithFirstSubChunk(parent, [&](TChunk& sub) {
    const bool floats = sub.ID == kColourFloats || sub.ID == kLinearColourFloats;
    uint8_t data[12] = {};
    const int32_t wanted = floats ? 12 : 3;
    if (sub.ReadBytes(data, wanted) != wanted) return;
    if (!floats) {
      use(data[0] | (data[1] << 8) | (data[2] << 16));
      return;
    }
    use(ByteOfUnit(LoadF32(data)) | (ByteOfUnit(LoadF32(data + 4)) << 8) | (ByteOfUnit(LoadF32(data + 8)) << 16));
  });
}

}  // namespace

// --- TMaterialProperties, TMaterial ----------------------------------------------------------

void TMaterialProperties::Apply() const {
  const GLfloat rgba[4] = {Color.r, Color.g, Color.b, Color.a};
  glMaterialfv(Face, Param, rgba);
}


TMaterial::TMaterial()
    : Ambient(GL_FRONT_AND_BACK, GL_AMBIENT),
      Emission(GL_FRONT_AND_BACK, GL_EMISSION),
      Specular(GL_FRONT_AND_BACK, GL_SPECULAR),
      Diffuse(GL_FRONT_AND_BACK, GL_DIFFUSE) {}

void TMaterial::CopyFrom(const TMaterial& other) {
  Name = other.Name;
  TextureFile = other.TextureFile;
  Ambient.Color = other.Ambient.Color;
  Diffuse.Color = other.Diffuse.Color;
  Specular.Color = other.Specular.Color;
  Shininess = other.Shininess;
}

void TMaterial::Apply() const {
  Ambient.Apply();
  Diffuse.Apply();
  Specular.Apply();
  Emission.Apply();
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, Shininess);
}

namespace {

// The material dispatcher: reads the children of a material entry (or of its texture map).
void LoadFromChunk(TMaterial& material, TChunk& parent) {
  ForEachChild(parent, [&material](TChunk& chunk) {
    std::vector<uint8_t> data;
    switch (chunk.ID) {
      case kMaterialName:
        chunk.ReadRest(data);
        material.Name = NameFromData(data);
        break;
      case kMapFileName:
        chunk.ReadRest(data);
        material.TextureFile = NameFromData(data);
        break;
      case kAmbient:
      case kDiffuse:
      case kSpecular: {
        TColor4& color = chunk.ID == kAmbient   ? material.Ambient.Color
                         : chunk.ID == kDiffuse ? material.Diffuse.Color
                                                : material.Specular.Color;
        ReadFirstColour(chunk, [&color](uint32_t packed) { ByteColorToRGBA(color, packed); });
        break;
      }
      case kShininess:
        ReadFirstSubChunk(chunk, 2, [&material](const uint8_t* p) {
          material.Shininess = static_cast<float>(128.0L - 1.28L * LoadU16(p));
        });
        break;
      case kTransparency:
        // Only the diffuse alpha carries it, so a diffuse colour read later makes the material
        // opaque again; files depend on that order.
        ReadFirstSubChunk(chunk, 2, [&material](const uint8_t* p) {
          material.Diffuse.Color.a = static_cast<float>(1.0L - LoadU16(p) / 100.0L);
        });
        break;
      case kTextureMap:
        LoadFromChunk(material, chunk);
        break;
      default:
        chunk.SkipRest();
        break;
    }
  });
}

void ReadPointArray(T3DObject& object, TChunk& chunk) {
  uint8_t count[2] = {};
  if (chunk.ReadBytes(count, 2) < 2) return;
  object.VertexCount = LoadU16(count);
  // A list whose data ends early keeps zeros in its missing entries.
  object.Vertices.assign(static_cast<size_t>(object.VertexCount), TVector{});
  std::vector<uint8_t> data;
  chunk.ReadRest(data);
  const size_t available = std::min(object.Vertices.size(), data.size() / 12);
  for (size_t i = 0; i < available; ++i) {
    const uint8_t* p = data.data() + i * 12;
    object.Vertices[i] = {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)};
  }
  TVector& high = object.BoundsMax;
  TVector& low = object.BoundsMin;
  for (size_t i = 0; i < object.Vertices.size(); ++i) {
    TVector& v = object.Vertices[i];
    // Files are Z-up; GL's convention is Y-up with Z toward the viewer.
    v = {v.x, v.z, -v.y};
    if (i == 0) high = low = v;
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
  }
  VecSub(object.BoundsMax, object.BoundsMin, object.BoundsSize);
}

void ReadFaceArray(T3DObject& object, TChunk& chunk) {
  uint8_t count[2] = {};
  if (chunk.ReadBytes(count, 2) < 2) return;
  const int32_t declared = LoadU16(count);
  object.Faces.clear();
  object.Faces.reserve(static_cast<size_t>(declared));
  // Only the faces are consumed: the list's own children (material groups, smoothing groups)
  // follow and reach this object's dispatcher as if they were siblings.
  for (int32_t i = 0; i < declared; ++i) {
    uint8_t record[8];
    if (chunk.ReadBytes(record, 8) < 8) {
      chunk.SkipRest();  // a list cut short keeps its whole faces
      break;
    }
    TFace face;
    for (int k = 0; k < 3; ++k) face.VertexIndex[k] = LoadU16(record + 2 * k);
    object.Faces.push_back(face);
  }
  object.FaceCount = static_cast<int32_t>(object.Faces.size());
}

void ReadMaterialGroup(T3DObject& object, TChunk& chunk) {
  chunk.ReadName(object.Material.Name);
  // Only materials defined earlier in the file can be found; the last group that matches wins.
  for (const auto& material : chunk.FileHandle->Materials) {
    if (material->Name == object.Material.Name) {
      object.Material.CopyFrom(*material);
      break;
    }
  }
  chunk.SkipRest();
}

void ReadTexCoordArray(T3DObject& object, TChunk& chunk) {
  uint8_t count[2] = {};
  if (chunk.ReadBytes(count, 2) < 2) return;
  object.TexCoordCount = LoadU16(count);
  object.TexCoords.assign(static_cast<size_t>(object.TexCoordCount), TTexCoord{});
  std::vector<uint8_t> data;
  chunk.ReadRest(data);
  const size_t available = std::min(object.TexCoords.size(), data.size() / 8);
  for (size_t i = 0; i < available; ++i) {
    object.TexCoords[i] = {LoadF32(&data[i * 8]), LoadF32(&data[i * 8 + 4])};
  }
}

// The object dispatcher: reads the children of a named object (or of its triangle mesh).
void LoadFromChunk(T3DObject& object, TChunk& parent) {
  ForEachChild(parent, [&object](TChunk& chunk) {
    switch (chunk.ID) {
      case kTriangleMesh:
        LoadFromChunk(object, chunk);
        break;
      case kVertexList:
        ReadPointArray(object, chunk);
        break;
      case kFaceList:
        ReadFaceArray(object, chunk);
        break;
      case kFaceMaterial:
        ReadMaterialGroup(object, chunk);
        break;
      case kTexCoords:
        ReadTexCoordArray(object, chunk);
        break;
      default:
        chunk.SkipRest();
        break;
    }
  });
}

}  // namespace

// --- T3DObject ---------------------------------------------------------------------------------

T3DObject::T3DObject() { SetDrawType(0); }

void T3DObject::SetDrawType(uint8_t type) {
  DrawType = type;
  if (type == 0) PrimitiveMode = GL_TRIANGLES;
  if (type == 1) PrimitiveMode = GL_LINES;
  if (type == 2) PrimitiveMode = GL_POINTS;
}

void T3DObject::BuildNormals() {
  const size_t vertex_count = std::min(static_cast<size_t>(std::max(VertexCount, 0)), Vertices.size());
  std::erase_if(Faces, [vertex_count](const TFace& face) {
    return face.VertexIndex[0] >= vertex_count || face.VertexIndex[1] >= vertex_count ||
           face.VertexIndex[2] >= vertex_count;
  });
  FaceCount = static_cast<int32_t>(Faces.size());

  // Each vertex's sum takes its faces' normals in face order, exactly as a search of all faces
  // per vertex would, so the result is the same to the last bit, in linear time.
  Normals.assign(Vertices.size(), TVector{});
  std::vector<int32_t> counts(Vertices.size(), 0);
  for (const TFace& face : Faces) {
    const uint32_t* index = face.VertexIndex;
    const TVector& p = Vertices[index[0]];
    const TVector& q = Vertices[index[1]];
    const TVector& r = Vertices[index[2]];
    TVector pr, rq, normal;
    VecSub(p, r, pr);
    VecSub(r, q, rq);
    VecCross(pr, rq, normal);
    for (int k = 0; k < 3; ++k) {
      // A face that names a vertex twice counts once for it.
      if ((k >= 1 && index[k] == index[0]) || (k == 2 && index[2] == index[1])) continue;
      VecAdd(Normals[index[k]], normal, Normals[index[k]]);
      ++counts[index[k]];
    }
  }
  for (size_t i = 0; i < Normals.size(); ++i) {
    // Dividing by the negated count turns the faces' reversed normals outward; with no faces the
    // division gives the zero normal.
    VecDivScalar(Normals[i], Normals[i], static_cast<float>(-counts[i]));
    VecNormalize(Normals[i]);
  }
}

void T3DObject::Draw() const {
  Material.Apply();
  glPushName(static_cast<GLuint>(Number));
  const TColor4& c = Material.Diffuse.Color;
  // With colour material on, this colour (alpha included) is what shows and what blends.
  glColor4f(c.r, c.g, c.b, c.a);
  DrawGeometry();
  glPopName();
}

void T3DObject::DrawGeometry() const {
  glBegin(PrimitiveMode);
  const size_t limit = std::min(Vertices.size(), Normals.size());
  for (const TFace& face : Faces) {
    if (face.VertexIndex[0] >= limit || face.VertexIndex[1] >= limit || face.VertexIndex[2] >= limit) continue;
    for (const uint32_t index : face.VertexIndex) {
      const TVector& n = Normals[index];
      const TVector& v = Vertices[index];
      glNormal3f(n.x, n.y, n.z);
      glVertex3f(v.x, v.y, v.z);
    }
  }
  glEnd();
}

// --- TChunk ------------------------------------------------------------------------------------

void TChunk::ReadHeader() {
  uint8_t header[6] = {};
  const size_t available = FileHandle->Bytes.size() - FileHandle->Position;
  const size_t got = std::min<size_t>(6, available);
  if (got > 0) std::memcpy(header, FileHandle->Bytes.data() + FileHandle->Position, got);
  FileHandle->Position += got;
  ID = LoadU16(header);
  Length = static_cast<int32_t>(LoadU32(header + 2));
  BytesRead = static_cast<int32_t>(got);
}

bool TChunk::ReadHeaderWithin(const TChunk& parent, bool& cut) {
  const int32_t room = parent.Remaining();
  if (room < 6) {
    FileHandle->Stopped = true;
    return false;
  }
  ReadHeader();
  if (Length < 6) {
    FileHandle->Stopped = true;
    return false;
  }
  cut = Length > room;
  if (cut) Length = room;
  return true;
}

int32_t TChunk::ReadBytes(void* buffer, int32_t n) {
  const size_t in_file = FileHandle->Bytes.size() - FileHandle->Position;
  const int32_t count = static_cast<int32_t>(std::min<int64_t>({n, Remaining(), static_cast<int64_t>(in_file)}));
  if (count <= 0) return 0;
  std::memcpy(buffer, FileHandle->Bytes.data() + FileHandle->Position, static_cast<size_t>(count));
  FileHandle->Position += static_cast<size_t>(count);
  BytesRead += count;
  return count;
}

void TChunk::ReadRest(std::vector<uint8_t>& buffer) {
  buffer.resize(static_cast<size_t>(std::max(Remaining(), 0)));
  buffer.resize(static_cast<size_t>(ReadBytes(buffer.data(), static_cast<int32_t>(buffer.size()))));
}

void TChunk::ReadName(std::string& s) {
  s.clear();
  uint8_t byte = 0;
  while (ReadBytes(&byte, 1) == 1 && byte != 0) {
    if (s.size() < k3DSMaxNameLength) s.push_back(static_cast<char>(byte));
  }
}

void TChunk::SkipRest() {
  const size_t in_file = FileHandle->Bytes.size() - FileHandle->Position;
  const int32_t count = static_cast<int32_t>(std::min<int64_t>(Remaining(), static_cast<int64_t>(in_file)));
  if (count <= 0) return;
  FileHandle->Position += static_cast<size_t>(count);
  BytesRead += count;
}

void TChunk::ReadSceneChunks(TChunk& parent) {
  ForEachChild(parent, [this](TChunk& chunk) {
    switch (chunk.ID) {
      case kVersion: {
        // A version chunk too short to hold a version says nothing and is skipped.
        uint8_t version[4];
        if (chunk.ReadBytes(version, 4) == 4 && LoadU32(version) > 3) {
          platform::ShowMessageBox({"Warning", "Unsupported file version.", platform::MessageIcon::Warning});
        }
        chunk.SkipRest();
        break;
      }
      case kEditor:
        // The editor chunk's first child is the mesh version, skipped whatever its identifier.
        if (chunk.HasMore()) {
          TChunk first(Model, FileHandle);
          bool cut = false;
          if (!first.ReadHeaderWithin(chunk, cut)) break;
          first.SkipRest();
          chunk.BytesRead += first.BytesRead;
          if (cut) {
            FileHandle->Stopped = true;
            break;
          }
        }
        ReadSceneChunks(chunk);
        break;
      case kObject: {
        // Lights and cameras are named objects too; they become objects with nothing to draw.
        T3DObject* object = Model->AddObject();
        chunk.ReadName(object->Name);
        LoadFromChunk(*object, chunk);
        break;
      }
      case kMaterial:
        FileHandle->Materials.push_back(std::make_unique<TMaterial>());
        LoadFromChunk(*FileHandle->Materials.back(), chunk);
        break;
      default:
        chunk.SkipRest();
        break;
    }
  });
}

// --- T3DModel ----------------------------------------------------------------------------------

void T3DModel::ClearObjects() { Objects.clear(); }

T3DObject* T3DModel::AddObject() {
  Objects.push_back(std::make_unique<T3DObject>());
  Objects.back()->Number = ObjectCount();
  return Objects.back().get();
}

bool T3DModel::LoadFromFile(const std::string& fileName) {
  ClearObjects();
  // The file and the materials met in it live only as long as this read.
  T3DSFile file;
  // Chunk lengths are signed 32-bit, so nothing past 2 GiB could ever be reached.
  if (platform::ReadWholeFile(platform::ResolvePath(fileName), file.Bytes, INT32_MAX) != platform::FileRead::Ok) {
    return false;
  }
  TChunk root(this, &file);
  root.ReadHeader();
  if (root.BytesRead < 6 || root.ID != kMain) return false;
  // A file cut short ends the main chunk where the file ends.
  const int32_t in_file = static_cast<int32_t>(file.Bytes.size());
  if (root.Length > in_file) root.Length = in_file;
  root.ReadSceneChunks(root);
  for (const auto& object : Objects) object->BuildNormals();
  return true;
}

