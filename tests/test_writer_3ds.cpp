// test_writer_3ds.cpp: 3DS writer output read back by an independent importer and walked byte by byte.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tools/writer_3ds.h"

namespace {

using namespace tools3ds;
namespace fs = std::filesystem;

uint16_t U16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

uint32_t U32At(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

float F32At(const Bytes& b, size_t at) {
  const uint32_t bits = U32At(b, at);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// One chunk met by the walker below, in file order.
struct Row {
  int depth;
  uint16_t id;
  uint32_t length;
  size_t offset;
  bool operator==(const Row& o) const { return depth == o.depth && id == o.id && length == o.length; }
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{depth " << r.depth << ", 0x" << std::hex << r.id << std::dec << ", " << r.length << "}";
}

// The test's own reading of the format, written apart from the writer's: how many data bytes come
// before a chunk's children, or -1 for chunks that have none.
long ChildrenAt(const Bytes& f, size_t data, uint16_t id, size_t data_size) {
  switch (id) {
    case 0x4D4D: case 0x3D3D: case 0xAFFF: case 0xA010: case 0xA020: case 0xA030: case 0xA040:
    case 0xA050: case 0xA200: case 0x4100:
      return 0;
    case 0x4000: {
      const auto* p = static_cast<const uint8_t*>(std::memchr(f.data() + data, 0, data_size));
      return p == nullptr ? static_cast<long>(data_size) + 1 : p - (f.data() + data) + 1;
    }
    case 0x4120: return data_size < 2 ? static_cast<long>(data_size) + 1 : 2 + 8L * U16At(f, data);
    case 0x4600: return 12;
    default: return -1;
  }
}

// Walks [begin, end) recursively; every chunk must fit its parent and the children must fill it
// exactly. Returns false at the first chunk that does not.
bool Walk(const Bytes& f, size_t begin, size_t end, int depth, std::vector<Row>& rows) {
  size_t pos = begin;
  while (pos != end) {
    if (end - pos < 6) return false;
    const uint16_t id = U16At(f, pos);
    const uint32_t length = U32At(f, pos + 2);
    if (length < 6 || length > end - pos) return false;
    rows.push_back({depth, id, length, pos});
    const long children = ChildrenAt(f, pos + 6, id, length - 6);
    if (children > static_cast<long>(length - 6)) return false;
    if (children >= 0 && !Walk(f, pos + 6 + children, pos + length, depth + 1, rows)) return false;
    pos += length;
  }
  return true;
}

// A small scene that uses every kind of chunk once: a material with the float colour form first and
// a transparency, a one-face mesh with a material group and no texture coordinates, and a light.
Scene3ds TinyScene() {
  Scene3ds scene;
  scene.entries.push_back(Material3ds{
      .name = "M",
      .diffuse = Colour3ds{{255, 0, 0}, std::nullopt, ColourForm::kFloatsThenBytes},
      .transparency = 25,
  });
  scene.entries.push_back(Mesh3ds{
      .name = "T",
      .vertices = {{1.0f, 2.0f, 3.0f}, {-0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 8.0f}},
      .faces = {{0, 1, 2}},
      .groups = {{"M", {0}}},
  });
  scene.entries.push_back(Light3ds{.name = "L", .position = {4.0f, 5.0f, 6.0f}});
  return scene;
}

TEST(Writer3ds, TinySceneChunksNestAndCarryTheirData) {
  const Bytes f = Write3ds(TinyScene());
  std::vector<Row> rows;
  ASSERT_TRUE(Walk(f, 0, f.size(), 0, rows));

  // Lengths worked out by hand: header 6, names with their zero, 12 bytes a vertex, 8 a face.
  const std::vector<Row> expected = {
      {0, 0x4D4D, 277, 0},
      {1, 0x0002, 10, 0},
      {1, 0x3D3D, 261, 0},
      {2, 0x3D3E, 10, 0},
      {2, 0xAFFF, 61, 0},
      {3, 0xA000, 8, 0},
      {3, 0xA020, 33, 0},
      {4, 0x0010, 18, 0},
      {4, 0x0011, 9, 0},
      {3, 0xA050, 14, 0},
      {4, 0x0030, 8, 0},
      {2, 0x4000, 140, 0},
      {3, 0x4100, 132, 0},
      {4, 0x4110, 44, 0},
      {4, 0x4160, 54, 0},
      {4, 0x4120, 28, 0},
      {5, 0x4130, 12, 0},
      {2, 0x4000, 44, 0},
      {3, 0x4600, 36, 0},
      {4, 0x0010, 18, 0},
  };
  ASSERT_EQ(rows, expected);
  EXPECT_EQ(f.size(), 277u);

  auto data = [&](size_t row) { return rows[row].offset + 6; };
  EXPECT_EQ(U32At(f, data(1)), 3u);  // file version
  EXPECT_EQ(U32At(f, data(3)), 3u);  // mesh version
  EXPECT_EQ(std::string(f.begin() + data(5), f.begin() + data(5) + 2), std::string("M\0", 2));
  EXPECT_EQ(F32At(f, data(7)), 1.0f);
  EXPECT_EQ(F32At(f, data(7) + 4), 0.0f);
  EXPECT_EQ(Bytes(f.begin() + data(8), f.begin() + data(8) + 3), (Bytes{255, 0, 0}));
  EXPECT_EQ(U16At(f, data(10)), 25u);
  EXPECT_EQ(std::string(f.begin() + data(11), f.begin() + data(11) + 2), std::string("T\0", 2));

  const size_t v = data(13);
  EXPECT_EQ(U16At(f, v), 3u);
  const float expected_xyz[9] = {1, 2, 3, -0.5f, 0, 0, 0, 0, 8};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(F32At(f, v + 2 + 4 * i), expected_xyz[i]) << "coordinate " << i;

  const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(F32At(f, data(14) + 4 * i), identity[i]) << "matrix entry " << i;

  // Count, then a, b, c and the flags of each face; the group follows the faces inside the list.
  EXPECT_EQ(Bytes(f.begin() + data(15), f.begin() + data(15) + 10), (Bytes{1, 0, 0, 0, 1, 0, 2, 0, 0, 0}));
  EXPECT_EQ(Bytes(f.begin() + data(16), f.begin() + data(16) + 6), (Bytes{'M', 0, 1, 0, 0, 0}));

  EXPECT_EQ(F32At(f, data(18)), 4.0f);
  EXPECT_EQ(F32At(f, data(18) + 8), 6.0f);
}

TEST(Writer3ds, OptionalChunksAndEntryOrderFollowTheScene) {
  Scene3ds scene;
  scene.version.reset();
  scene.mesh_version.reset();
  Bytes odd;
  PutU16(odd, 7);
  scene.entries.push_back(Mesh3ds{.name = "Bare", .local_matrix = false, .extras = {Chunk(0x4150, odd)}});
  scene.entries.push_back(Chunk(0x1234, Bytes{9}));
  scene.entries.push_back(Material3ds{
      .name = "Late",
      .ambient = Colour3ds{{1, 2, 3}, std::array<float, 3>{0.5f, 0.25f, 2.0f}, ColourForm::kBytesThenFloats},
      .specular = Colour3ds{{4, 5, 6}, std::nullopt, ColourForm::kFloats},
      .shininess = 0,
      .texture_file = "hull.jpg",
  });
  scene.main_extras.push_back(Chunk(kKeyframer, Bytes{}));
  const Bytes f = Write3ds(scene);

  std::vector<Row> rows;
  ASSERT_TRUE(Walk(f, 0, f.size(), 0, rows));
  std::vector<std::pair<int, uint16_t>> shape;
  for (const Row& r : rows) shape.emplace_back(r.depth, r.id);
  const std::vector<std::pair<int, uint16_t>> expected = {
      {0, 0x4D4D}, {1, 0x3D3D}, {2, 0x4000}, {3, 0x4100}, {4, 0x4110}, {4, 0x4150}, {2, 0x1234},
      {2, 0xAFFF}, {3, 0xA000}, {3, 0xA010}, {4, 0x0011}, {4, 0x0010}, {3, 0xA030}, {4, 0x0010},
      {3, 0xA040}, {4, 0x0030}, {3, 0xA200}, {4, 0x0030}, {4, 0xA300}, {1, 0xB000},
  };
  EXPECT_EQ(shape, expected);
  EXPECT_EQ(U16At(f, rows[4].offset + 6), 0u);  // an empty vertex list still has its count
  EXPECT_EQ(F32At(f, rows[11].offset + 6 + 8), 2.0f);  // the float form takes the given values
  EXPECT_EQ(F32At(f, rows[13].offset + 6 + 4), 5.0f / 255.0f);
  EXPECT_EQ(U16At(f, rows[17].offset + 6), 100u);
  EXPECT_EQ(std::string(f.begin() + rows[18].offset + 6, f.begin() + rows[18].offset + rows[18].length),
            std::string("hull.jpg\0", 9));
}

TEST(Writer3ds, CountsThatDoNotFitSixteenBitsGiveNoFile) {
  Mesh3ds big{.name = "Big"};
  big.vertices.resize(65536);
  Scene3ds scene;
  scene.entries.push_back(big);
  EXPECT_TRUE(Write3ds(scene).empty());

  const fs::path dir = test_files::MakeTempDir("kx_writer3ds");
  ASSERT_FALSE(dir.empty());
  EXPECT_FALSE(Write3dsFile(dir / "big.3ds", scene));
  EXPECT_FALSE(fs::exists(dir / "big.3ds"));

  Mesh3ds group_too_long{.name = "G", .vertices = {{0, 0, 0}}, .faces = {{0, 0, 0}}};
  group_too_long.groups.push_back({"M", std::vector<uint16_t>(65536, 0)});
  scene.entries = {group_too_long};
  EXPECT_TRUE(Write3ds(scene).empty());

  big.vertices.resize(65535);  // the largest count that fits is written
  scene.entries = {big};
  const Bytes f = Write3ds(scene);
  const auto at = FindChunk(f, kVertexList);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(U16At(f, *at + 6), 65535u);
  fs::remove_all(dir);
}

TEST(Writer3ds, DamageHelpersFindChunksAndBreakThem) {
  const Bytes good = Write3ds(TinyScene());
  std::vector<Row> rows;
  ASSERT_TRUE(Walk(good, 0, good.size(), 0, rows));

  // FindChunk must agree with the independent walk, counting nested chunks in file order.
  EXPECT_EQ(FindChunk(good, kMain), rows[0].offset);
  EXPECT_EQ(FindChunk(good, kVertexList), rows[13].offset);
  EXPECT_EQ(FindChunk(good, kFaceMaterial), rows[16].offset);
  EXPECT_EQ(FindChunk(good, kObject, 1), rows[17].offset);
  EXPECT_EQ(FindChunk(good, kColourFloats, 1), rows[19].offset);
  EXPECT_FALSE(FindChunk(good, kObject, 2).has_value());
  EXPECT_FALSE(FindChunk(good, kTexCoords).has_value());

  // A vertex list claiming more than its object holds no longer fits, and the walk stops there.
  Bytes lying = good;
  const size_t vertices = *FindChunk(good, kVertexList);
  ASSERT_TRUE(SetChunkLength(lying, vertices, 10000));
  EXPECT_EQ(U32At(lying, vertices + 2), 10000u);
  EXPECT_EQ(lying.size(), good.size());
  std::vector<Row> lying_rows;
  EXPECT_FALSE(Walk(lying, 0, lying.size(), 0, lying_rows));
  EXPECT_EQ(lying_rows.back().offset, rows[12].offset);
  EXPECT_FALSE(FindChunk(lying, kLight).has_value());
  EXPECT_FALSE(SetChunkLength(lying, lying.size() - 5, 6));

  const Bytes cut = Truncated(good, vertices + 20);
  ASSERT_EQ(cut.size(), vertices + 20);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), good.begin()));
  EXPECT_EQ(Truncated(good, good.size() + 100), good);
}

// Corners of each triangle by position, so a face can be compared across a re-indexing.
using Triangle = std::array<std::array<float, 3>, 3>;

std::multiset<Triangle> TrianglesOf(const aiMesh& m) {
  std::multiset<Triangle> out;
  for (unsigned i = 0; i < m.mNumFaces; ++i) {
    Triangle t;
    for (unsigned c = 0; c < 3; ++c) {
      const aiVector3D& p = m.mVertices[m.mFaces[i].mIndices[c]];
      t[c] = {p.x, p.y, p.z};
    }
    out.insert(t);
  }
  return out;
}

std::multiset<Triangle> TrianglesOf(const Mesh3ds& m) {
  std::multiset<Triangle> out;
  for (const auto& f : m.faces) out.insert({m.vertices[f[0]], m.vertices[f[1]], m.vertices[f[2]]});
  return out;
}

TEST(Writer3ds, IndependentImporterReadsTwoObjectsTwoMaterialsAndALight) {
  const Mesh3ds wing{
      .name = "Wing",
      .vertices = {{0.25f, -1.5f, 2.0f}, {3.75f, 0.5f, -2.25f}, {-8.0f, 16.5f, 0.125f}},
      .faces = {{0, 1, 2}},
      .uv = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.75f}},
      .groups = {{"Red", {0}}},
  };
  const Mesh3ds body{
      .name = "Body",
      .vertices = {{0, 0, 5}, {2, 0, 5}, {2, 3, 5}, {0, 3, 7.5f}},
      .faces = {{0, 1, 2}, {0, 2, 3}},
      .groups = {{"Blue", {0, 1}}},
  };
  Scene3ds scene;
  scene.entries.push_back(Material3ds{
      .name = "Red", .diffuse = Colour3ds{{255, 64, 0}}, .transparency = 25, .texture_file = "skin.jpg"});
  scene.entries.push_back(Material3ds{
      .name = "Blue",
      .ambient = Colour3ds{{10, 20, 30}},
      .diffuse = Colour3ds{{0, 128, 255}, std::nullopt, ColourForm::kFloatsThenBytes},
  });
  scene.entries.push_back(wing);
  scene.entries.push_back(body);
  scene.entries.push_back(Light3ds{.name = "Lamp", .position = {1.0f, 2.0f, 3.0f}});

  const fs::path dir = test_files::MakeTempDir("kx_writer3ds");
  ASSERT_FALSE(dir.empty());
  const fs::path path = dir / "two.3ds";
  ASSERT_TRUE(Write3dsFile(path, scene));
  EXPECT_FALSE(Write3dsFile(dir / "no such folder" / "two.3ds", scene));
  const Bytes bytes = Write3ds(scene);
  EXPECT_EQ(test_files::ReadBytes(path), std::string(bytes.begin(), bytes.end()));

  // The importer gives every face its own three vertices; joining identical ones restores the
  // shared corners. Vertices stay in file coordinates: the importer turns Z up into Y up with the
  // root node's transformation, not in the meshes. It names meshes by number, not by object
  // (object names reach it only through keyframer data, which this scene has none of).
  Assimp::Importer importer;
  const aiScene* s = importer.ReadFile(path.string(), aiProcess_JoinIdenticalVertices);
  ASSERT_NE(s, nullptr) << importer.GetErrorString();
  ASSERT_EQ(s->mNumMeshes, 2u);
  ASSERT_EQ(s->mNumMaterials, 2u);

  std::map<std::string, const aiMesh*> by_material;
  for (unsigned i = 0; i < s->mNumMeshes; ++i) {
    aiString name;
    s->mMaterials[s->mMeshes[i]->mMaterialIndex]->Get(AI_MATKEY_NAME, name);
    by_material[name.C_Str()] = s->mMeshes[i];
  }
  ASSERT_EQ(by_material.size(), 2u);
  ASSERT_TRUE(by_material.count("Red") && by_material.count("Blue"));

  struct Case {
    const char* material;
    const Mesh3ds* mesh;
    aiColor3D diffuse;
  };
  for (const Case& c : {Case{"Red", &wing, {1.0f, 64 / 255.0f, 0.0f}}, Case{"Blue", &body, {0.0f, 128 / 255.0f, 1.0f}}}) {
    SCOPED_TRACE(c.material);
    const aiMesh& m = *by_material[c.material];
    EXPECT_EQ(m.mNumVertices, c.mesh->vertices.size());
    EXPECT_EQ(m.mNumFaces, c.mesh->faces.size());
    EXPECT_EQ(TrianglesOf(m), TrianglesOf(*c.mesh));
    aiColor3D diffuse;
    ASSERT_EQ(s->mMaterials[m.mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
    EXPECT_NEAR(diffuse.r, c.diffuse.r, 1e-6);
    EXPECT_NEAR(diffuse.g, c.diffuse.g, 1e-6);
    EXPECT_NEAR(diffuse.b, c.diffuse.b, 1e-6);
  }

  const aiMesh& red = *by_material["Red"];
  ASSERT_TRUE(red.HasTextureCoords(0));
  for (unsigned i = 0; i < red.mNumVertices; ++i) {
    const aiVector3D& p = red.mVertices[i];
    const auto it = std::find(wing.vertices.begin(), wing.vertices.end(), std::array<float, 3>{p.x, p.y, p.z});
    ASSERT_NE(it, wing.vertices.end());
    const auto& uv = wing.uv[it - wing.vertices.begin()];
    EXPECT_EQ(red.mTextureCoords[0][i].x, uv[0]);
    EXPECT_EQ(red.mTextureCoords[0][i].y, uv[1]);
  }

  const aiMaterial& red_material = *s->mMaterials[red.mMaterialIndex];
  float opacity = 0;
  EXPECT_EQ(red_material.Get(AI_MATKEY_OPACITY, opacity), aiReturn_SUCCESS);
  EXPECT_FLOAT_EQ(opacity, 0.75f);
  aiString texture;
  EXPECT_EQ(red_material.Get(AI_MATKEY_TEXTURE_DIFFUSE(0), texture), aiReturn_SUCCESS);
  EXPECT_STREQ(texture.C_Str(), "skin.jpg");
  aiColor3D ambient;
  EXPECT_EQ(s->mMaterials[by_material["Blue"]->mMaterialIndex]->Get(AI_MATKEY_COLOR_AMBIENT, ambient), aiReturn_SUCCESS);
  EXPECT_NEAR(ambient.b, 30 / 255.0f, 1e-6);

  ASSERT_EQ(s->mNumLights, 1u);
  EXPECT_STREQ(s->mLights[0]->mName.C_Str(), "Lamp");
  EXPECT_EQ(s->mLights[0]->mPosition, aiVector3D(1.0f, 2.0f, 3.0f));
  fs::remove_all(dir);
}

}  // namespace
