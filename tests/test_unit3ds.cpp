// test_unit3ds.cpp: the 3DS reader on files built chunk by chunk, including damaged ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "assets/unit3ds.h"
#include "platform/message_box.h"
#include "tests/support/message_capture.h"
#include "tests/support/files.h"
#include "tools/writer_3ds.h"

namespace {

// --- A small 3DS writer: little-endian fields and chunks whose length counts the header. ---

std::string U16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// Two little-endian halves, low first, so 0x00010203 is written as the bytes 03 02 01 00.
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

// Writes the float's exact bit pattern, so every coordinate the tests write reads back bit for bit
// and can be compared with EXPECT_EQ.
std::string F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }

// Names inside chunks end with a NUL byte, which the reader needs in order to find where the data
// after the name starts.
std::string Cstr(const std::string& s) { return s + std::string(1, '\0'); }

std::string Chunk(uint16_t id, const std::string& body) {
  // The length counts the two-byte id and the four-byte length as well as the body, so an empty
  // body gives a length of 6.
  return U16(id) + U32(static_cast<uint32_t>(6 + body.size())) + body;
}

// A chunk whose length field says what the test wants, whatever follows.
std::string ChunkWithLength(uint16_t id, uint32_t length, const std::string& body) {
  // Nothing ties the length to the body, so a test can write lengths that are zero, too small,
  // past the parent or past the file.
  return U16(id) + U32(length) + body;
}

// The outermost chunk. Without it the file is not taken as 3DS at all (see the not_3ds list).
std::string Main(const std::string& body) { return Chunk(0x4D4D, body); }

// The editor chunk, with the mesh version first as real files have it.
std::string Editor(const std::string& body) { return Chunk(0x3D3D, Chunk(0x3D3E, U32(3)) + body); }

// Holds a four-byte version. The reader warns when this value is above 3.
std::string Version(uint32_t v) { return Chunk(0x0002, U32(v)); }

std::string Vertices(const std::vector<TVector>& points) {
  // A 16-bit count, then x, y and z as floats for each point, in the file's Z-up axes.
  std::string body = U16(static_cast<uint16_t>(points.size()));
  for (const TVector& p : points) body += F32(p.x) + F32(p.y) + F32(p.z);
  return Chunk(0x4110, body);
}

struct Tri {
  uint16_t a, b, c;
};

// The face list with its children (material groups) inside it, as the format nests them.
std::string Faces(const std::vector<Tri>& faces, const std::string& children = "") {
  std::string body = U16(static_cast<uint16_t>(faces.size()));
  // Each face record is eight bytes: three vertex indices and a fourth word that this writer
  // always sets to 7.
  for (const Tri& f : faces) body += U16(f.a) + U16(f.b) + U16(f.c) + U16(7);
  // The children are written after the face records inside the same chunk, so the face list's
  // length covers them.
  return Chunk(0x4120, body + children);
}

std::string MaterialGroup(const std::string& name, uint16_t faces = 1) {
  // A NUL-terminated material name, a 16-bit count, then that many face indices numbered from 0.
  std::string body = Cstr(name) + U16(faces);
  for (uint16_t i = 0; i < faces; ++i) body += U16(i);
  return Chunk(0x4130, body);
}

std::string Mesh(const std::string& children) { return Chunk(0x4100, children); }

std::string Object(const std::string& name, const std::string& children) {
  // The object name comes before the children, so the reader must step past the name's NUL to find
  // the mesh.
  return Chunk(0x4000, Cstr(name) + children);
}

std::string Rgb(uint8_t r, uint8_t g, uint8_t b) {
  // Three raw bytes, one per channel, each from 0 to 255.
  return Chunk(0x0011, std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)});
}

// A 16-bit percentage, used for transparency and shininess.
std::string Percent(uint16_t p) { return Chunk(0x0030, U16(p)); }

std::string Material(const std::string& name, const std::string& children) {
  // The name chunk comes first, so a material is named before any colour in it is read.
  return Chunk(0xAFFF, Chunk(0xA000, Cstr(name)) + children);
}

// One triangle, file coordinates (Z up) in the XY plane, counter-clockwise seen from above.
std::string Triangle(const std::string& extra = "") {
  // Vertices first, then faces, the order most of these tests rely on. The extra bytes end up
  // inside the face chunk.
  return Mesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 2}}, extra));
}

// Each test gets its own temporary directory, which is removed in TearDown. Message boxes shown
// during a load are collected rather than displayed.
class Unit3DSTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_files::MakeTempDir("kx_unit3ds");
    // An ASSERT in SetUp stops the test before it can write into an empty path.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
  }

  std::string Write(const std::string& bytes, const std::string& name = "model.3ds") {
    const auto path = dir_ / name;
    // Later calls with the same name overwrite the file, so each Load replaces the bytes of the
    // one before it.
    test_files::WriteBytes(path, bytes);
    return path.string();
  }

  // The same model_ is loaded again and again within a test, which is what the replace-and-empty
  // tests depend on.
  bool Load(const std::string& bytes) { return model_.LoadFromFile(Write(bytes)); }

  // at() turns an object index past the end into an exception instead of a read out of range.
  T3DObject& Obj(int i) { return *model_.Objects.at(static_cast<size_t>(i)); }

  std::filesystem::path dir_;
  MessageCapture capture_;
  // Declared after capture_, so it is bound to a member that is already built.
  std::vector<platform::MessageBoxRequest>& boxes_ = capture_.boxes;
  // Shared by every Load in a test. Each load is expected to replace what the model held before.
  T3DModel model_;
};

void ExpectVec(const TVector& v, float x, float y, float z) {
  // Exact equality is enough here: the axis change only swaps and negates, and neither step
  // rounds.
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

// --- Geometry ---------------------------------------------------------------------------------

TEST_F(Unit3DSTest, VerticesTurnFromZUpToYUpWithBounds) {
  // A texture-coordinate chunk: a count of 2, then u and v for each coordinate.
  const std::string tex = Chunk(0x4140, U16(2) + F32(0.25f) + F32(0.5f) + F32(1) + F32(-2));
  // Axes change from (x, y, z) to (x, z, -y). So (1,2,3) becomes (1,3,-2) and (-4,5,-6) becomes
  // (-4,-6,-5). Their per-axis maxima are (1,3,-2) and minima are (-4,-6,-5), which makes the size
  // (5,9,3).
  ASSERT_TRUE(Load(Main(Editor(Object("Box", Mesh(Vertices({{1, 2, 3}, {-4, 5, -6}}) + tex))))));
  ASSERT_EQ(model_.ObjectCount(), 1);
  const T3DObject& box = Obj(0);
  EXPECT_EQ(box.Name, "Box");
  ASSERT_EQ(box.VertexCount, 2);
  ExpectVec(box.Vertices[0], 1, 3, -2);
  ExpectVec(box.Vertices[1], -4, -6, -5);
  ExpectVec(box.BoundsMax, 1, 3, -2);
  ExpectVec(box.BoundsMin, -4, -6, -5);
  ExpectVec(box.BoundsSize, 5, 9, 3);
  ASSERT_EQ(box.TexCoordCount, 2);
  EXPECT_EQ(box.TexCoords[0].u, 0.25f);
  EXPECT_EQ(box.TexCoords[0].v, 0.5f);
  EXPECT_EQ(box.TexCoords[1].v, -2.0f);
}

TEST_F(Unit3DSTest, ListsShorterThanTheirCountKeepZeros) {
  // Three vertices declared, one present: the missing two are zero and still bound the box.
  const std::string short_list = Chunk(0x4110, U16(3) + F32(2) + F32(2) + F32(2));
  // No editor chunk this time: an object placed directly in the main chunk is still read.
  ASSERT_TRUE(Load(Main(Object("A", Mesh(short_list + Faces({{0, 1, 2}}))))));
  const T3DObject& a = Obj(0);
  ASSERT_EQ(a.VertexCount, 3);
  // The one vertex present, (2,2,2), becomes (2,2,-2). The two zero vertices pull the minimum to
  // (0,0,-2).
  ExpectVec(a.Vertices[0], 2, 2, -2);
  ExpectVec(a.Vertices[2], 0, 0, 0);
  ExpectVec(a.BoundsMin, 0, 0, -2);
  // The face names indices 0 to 2, which are all below the declared count of 3, so it is kept even
  // though two of its vertices were never in the file.
  EXPECT_EQ(a.FaceCount, 1);
}

TEST_F(Unit3DSTest, LightsAndCamerasAreEmptyObjectsThatStillTakeANumber) {
  // Light and camera chunks carry no mesh. Each still adds an object, in file order.
  const std::string light = Object("Sun", Chunk(0x4600, F32(1) + F32(2) + F32(3)));
  const std::string camera = Object("Cam", Chunk(0x4700, std::string(32, '\0')));
  // A keyframe section after the editor chunk does not add objects.
  const std::string keyframes = Chunk(0xB000, Chunk(0xB002, std::string(20, 'x')));
  ASSERT_TRUE(Load(Main(Editor(light + Object("Wing", Triangle()) + camera) + keyframes)));
  ASSERT_EQ(model_.ObjectCount(), 3);
  const char* names[] = {"Sun", "Wing", "Cam"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Obj(i).Name, names[i]);
    // Numbers count from 1 in the order the objects appear, whether or not an object has geometry.
    EXPECT_EQ(Obj(i).Number, i + 1);
    EXPECT_EQ(Obj(i).Visible, 1);
  }
  EXPECT_EQ(Obj(0).VertexCount, 0);
  EXPECT_EQ(Obj(0).FaceCount, 0);
  // With no vertices there are no normals, which keeps Normals the same size as Vertices.
  EXPECT_TRUE(Obj(0).Normals.empty());
  EXPECT_EQ(Obj(1).FaceCount, 1);
}

TEST_F(Unit3DSTest, NormalsPointOutOfCounterClockwiseFaces) {
  // The triangle lies flat in the file's XY plane, so in GL axes it faces up (+y).
  ASSERT_TRUE(Load(Main(Editor(Object("Flat", Triangle())))));
  // One normal per vertex, not one per face.
  ASSERT_EQ(Obj(0).Normals.size(), 3u);
  for (const TVector& n : Obj(0).Normals) ExpectVec(n, 0, 1, 0);
}

TEST_F(Unit3DSTest, FacesNamingMissingVerticesAreDroppedAndUnusedVerticesGetZeroNormals) {
  const std::string mesh = Mesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}) +
                                Faces({{0, 1, 2}, {0, 1, 4}, {65535, 0, 1}, {2, 1, 0}}));
  ASSERT_TRUE(Load(Main(Object("A", mesh))));
  const T3DObject& a = Obj(0);
  ASSERT_EQ(a.FaceCount, 2);
  ASSERT_EQ(a.Faces.size(), 2u);
  // The second kept face starts with vertex 2, so it is the file's {2,1,0}, with the order kept.
  EXPECT_EQ(a.Faces[1].VertexIndex[0], 2u);
  // The two kept faces face opposite ways, so their normals cancel; vertex 3 has no face.
  for (const TVector& n : a.Normals) ExpectVec(n, 0, 0, 0);

  // Faces read before any vertex list are judged against the vertices the object ends with.
  const std::string late = Mesh(Faces({{0, 1, 2}}) + Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  ASSERT_TRUE(Load(Main(Object("B", late))));
  EXPECT_EQ(Obj(0).FaceCount, 1);
  // Faces and vertices read in the reverse order still give the same upward normal as Triangle().
  ExpectVec(Obj(0).Normals[0], 0, 1, 0);
}

TEST_F(Unit3DSTest, LongNamesAreCutAndTheDataAfterThemStillRead) {
  // A 300-character name is kept as its first 257 characters. A name of exactly 257 characters is
  // kept whole.
  const std::string long_name(300, 'n');
  // The second object has an empty body: only its name, with no mesh.
  ASSERT_TRUE(Load(Main(Object(long_name, Triangle()) + Object(std::string(257, 'k'), ""))));
  ASSERT_EQ(model_.ObjectCount(), 2);
  EXPECT_EQ(Obj(0).Name, std::string(257, 'n'));
  // All three vertices are still read after the cut name, so the reader skips to the name's real
  // NUL, not to where it cut the name.
  EXPECT_EQ(Obj(0).VertexCount, 3);
  EXPECT_EQ(Obj(1).Name, std::string(257, 'k'));
}

// --- Normals: the one-pass builder against a search of every face for every vertex. ------

std::vector<TVector> NaiveNormals(const T3DObject& object) {
  std::vector<TVector> face_normals;
  for (const TFace& f : object.Faces) {
    TVector pr, rq, n;
    // Unnormalised face normal: (v0 - v2) crossed with (v2 - v1). For Triangle() in GL axes the
    // result is (0,-1,0).
    VecSub(object.Vertices[f.VertexIndex[0]], object.Vertices[f.VertexIndex[2]], pr);
    VecSub(object.Vertices[f.VertexIndex[2]], object.Vertices[f.VertexIndex[1]], rq);
    VecCross(pr, rq, n);
    face_normals.push_back(n);
  }
  std::vector<TVector> normals(object.Vertices.size());
  for (uint32_t i = 0; i < normals.size(); ++i) {
    TVector sum;
    VecClear(sum);
    int count = 0;
    for (size_t j = 0; j < object.Faces.size(); ++j) {
      const uint32_t* v = object.Faces[j].VertexIndex;
      // The test is an "or", so a face that names vertex i twice is still counted only once for
      // it.
      if (v[0] == i || v[1] == i || v[2] == i) {
        VecAdd(sum, face_normals[j], sum);
        ++count;
      }
    }
    // Dividing by -count averages the face normals and flips them. Triangle()'s (0,-1,0) becomes
    // (0,1,0), matching NormalsPointOutOfCounterClockwiseFaces. A vertex with no faces divides a
    // zero sum by zero; the test below expects such vertices to end up as zero.
    VecDivScalar(sum, normals[i], static_cast<float>(-count));
    VecNormalize(normals[i]);
  }
  return normals;
}

TEST(Unit3DSNormals, OnePassMatchesTheFullSearchBitForBit) {
  // A fixed seed gives the same mesh on every run, so a failure can be reproduced.
  std::mt19937 random(20261213);
  std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
  T3DObject object;
  // The count is set by hand to match the list, as a loaded object would have it.
  object.VertexCount = 400;
  for (int i = 0; i < object.VertexCount; ++i)
    object.Vertices.push_back({coordinate(random), coordinate(random), coordinate(random)});
  // Few distinct indices per face range, so vertices share many faces; some faces name a vertex
  // twice, and the top indices are never used.
  std::uniform_int_distribution<uint32_t> index(0, 379);
  for (int j = 0; j < 3000; ++j) {
    TFace f{{index(random), index(random), index(random)}};
    // Every 50th face repeats its first index, which checks that the builder counts such a face
    // once for that vertex.
    if (j % 50 == 0) f.VertexIndex[2] = f.VertexIndex[0];
    object.Faces.push_back(f);
  }
  // Kept equal to Faces.size(), as ExpectConsistent requires of a loaded object.
  object.FaceCount = static_cast<int32_t>(object.Faces.size());

  // Worked out before BuildNormals runs, so the reference reads the same faces and vertices as the
  // builder.
  const std::vector<TVector> expected = NaiveNormals(object);
  object.BuildNormals();
  ASSERT_EQ(object.Normals.size(), expected.size());
  int zero = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // Comparing bits rather than using a tolerance requires the builder to add the face normals in
    // the same order as the reference, in face order.
    EXPECT_EQ(std::bit_cast<uint32_t>(object.Normals[i].x), std::bit_cast<uint32_t>(expected[i].x));
    EXPECT_EQ(std::bit_cast<uint32_t>(object.Normals[i].y), std::bit_cast<uint32_t>(expected[i].y));
    EXPECT_EQ(std::bit_cast<uint32_t>(object.Normals[i].z), std::bit_cast<uint32_t>(expected[i].z));
    if (expected[i].x == 0 && expected[i].y == 0 && expected[i].z == 0) ++zero;
  }
  EXPECT_GE(zero, 20);  // the unused vertices really were part of the comparison
}

// --- Materials --------------------------------------------------------------------------------

TEST_F(Unit3DSTest, MaterialGroupsCopyTheLastMatchingEarlierMaterial) {
  // Fifty percent shininess is expected to read as 64, halfway between 128 for 0 percent and 0 for
  // 100 percent, as the colour table test shows.
  const std::string red = Material("Red", Chunk(0xA020, Rgb(255, 0, 0)) + Chunk(0xA040, Percent(50)));
  const std::string blue = Material("Blue", Chunk(0xA020, Rgb(0, 0, 255)));
  const std::string late = Material("Late", Chunk(0xA020, Rgb(0, 255, 0)));
  const std::string objects =
      Object("TwoGroups", Triangle(MaterialGroup("Blue") + MaterialGroup("Red"))) +
      Object("Unknown", Triangle(MaterialGroup("Red") + MaterialGroup("Nowhere"))) +
      Object("WrongCase", Triangle(MaterialGroup("red"))) +
      Object("BeforeItsMaterial", Triangle(MaterialGroup("Late"))) +
      Object("AlsoRed", Triangle(MaterialGroup("Red")));
  // Late is defined after every object, which is how the fourth object comes to miss it.
  ASSERT_TRUE(Load(Main(Editor(red + blue + objects + late))));
  ASSERT_EQ(model_.ObjectCount(), 5);

  struct Expect {
    const char* name;
    float red, blue, shininess;
  };
  const Expect expected[] = {
      {"Red", 1, 0, 64},      // the last group that matched wins
      {"Nowhere", 1, 0, 64},  // a miss sets only the name
      {"red", 0, 0, 0},       // names match case-sensitively
      {"Late", 0, 0, 0},      // materials are only found once defined
      {"Red", 1, 0, 64},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(Obj(i).Name);
    const TMaterial& m = Obj(i).Material;
    EXPECT_EQ(m.Name, expected[i].name);
    EXPECT_EQ(m.Diffuse.Color.r, expected[i].red);
    EXPECT_EQ(m.Diffuse.Color.b, expected[i].blue);
    // Alpha is 1 only when a diffuse colour was copied and stays 0 otherwise, so red + blue gives
    // the expected alpha for these pure colours.
    EXPECT_EQ(m.Diffuse.Color.a, expected[i].red + expected[i].blue);  // defaults are all zero
    EXPECT_EQ(m.Shininess, expected[i].shininess);
  }
  // Every object owns its copy.
  Obj(0).Material.Diffuse.Color.g = 0.5f;
  EXPECT_EQ(Obj(4).Material.Diffuse.Color.g, 0.0f);
}

// A float colour in between reads as the byte form of the nearest byte would.
TEST_F(Unit3DSTest, AFloatColourReadsAsItsNearestBytes) {
  ASSERT_TRUE(Load(Main(Editor(Material("M", Chunk(0xA020, Chunk(0x0010, F32(0.5f) + F32(0.25f) + F32(0.999f)))) +
                               Object("O", Triangle(MaterialGroup("M")))))));
  TColor4 want{};
  // The nearest bytes are 0.5×255 = 127.5 → 128, 0.25×255 = 63.75 → 64 and 0.999×255 ≈ 254.7 →
  // 255. They are packed with red in the lowest byte.
  ByteColorToRGBA(want, 128u | (64u << 8) | (255u << 16));
  const TColor4& got = Obj(0).Material.Diffuse.Color;
  EXPECT_EQ(got.r, want.r);
  EXPECT_EQ(got.g, want.g);
  EXPECT_EQ(got.b, want.b);
  // A colour that is read gives full opacity when there is no transparency chunk.
  EXPECT_EQ(got.a, 1.0f);
}

TEST_F(Unit3DSTest, MaterialColoursPercentagesAndTextureName) {
  struct Case {
    const char* what;
    std::string children;
    TColor4 ambient, diffuse, specular;
    float shininess;
    std::string texture;
  };
  // A material's default colours are all zero, alpha included.
  const TColor4 none{0, 0, 0, 0};
  // Transparency 25 sets the diffuse alpha to 0.75. A diffuse colour read later sets the alpha
  // back to 1. Float colours are clamped, so 7.5 becomes 1 and -1 and NaN become 0. A float colour
  // with two values, an empty colour chunk and a one-byte percentage are all ignored and leave the
  // defaults.
  const Case cases[] = {
      {"colours", Chunk(0xA010, Rgb(0, 255, 0)) + Chunk(0xA020, Rgb(255, 0, 255)) + Chunk(0xA030, Rgb(0, 0, 255)),
       {0, 1, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}, 0, ""},
      {"transparency 25", Chunk(0xA020, Rgb(255, 255, 255)) + Chunk(0xA050, Percent(25)),
       none, {1, 1, 1, 0.75f}, none, 0, ""},
      {"a diffuse colour after the transparency makes it opaque",
       Chunk(0xA050, Percent(25)) + Chunk(0xA020, Rgb(255, 255, 255)), none, {1, 1, 1, 1}, none, 0, ""},
      {"shininess 0", Chunk(0xA040, Percent(0)), none, none, none, 128, ""},
      {"shininess 100", Chunk(0xA040, Percent(100)), none, none, none, 0, ""},
      // A float colour first: read as floats, 0 to 1, scaled to bytes; the second,
      // gamma-corrected colour is skipped.
      {"float colour then gamma colour",
       Chunk(0xA020, Chunk(0x0010, F32(1) + F32(0) + F32(1)) + Chunk(0x0012, "\x01\x02\x03")),
       none, {1, 0, 1, 1}, none, 0, ""},
      {"float colour out of range", Chunk(0xA030, Chunk(0x0013, F32(7.5f) + F32(-1) + F32(std::nanf("")))),
       none, none, {1, 0, 0, 1}, none.r, ""},
      {"float colour cut short", Chunk(0xA010, Chunk(0x0010, F32(1) + F32(1))), none, none, none, 0, ""},
      {"texture map name", Chunk(0xA200, Chunk(0xA300, Cstr("Skin.JPG")) + Chunk(0xA351, U16(0))),
       none, none, none, 0, "Skin.JPG"},
      {"empty colour chunk", Chunk(0xA020, ""), none, none, none, 0, ""},
      {"percentage of one byte", Chunk(0xA040, Chunk(0x0030, "\x05")), none, none, none, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case loads into the same model_, so it also checks that a load clears the material from
    // the case before.
    ASSERT_TRUE(Load(Main(Editor(Material("M", c.children) + Object("O", Triangle(MaterialGroup("M")))))));
    ASSERT_EQ(model_.ObjectCount(), 1);
    const TMaterial& m = Obj(0).Material;
    const std::pair<TColor4, TColor4> colours[] = {
        {m.Ambient.Color, c.ambient}, {m.Diffuse.Color, c.diffuse}, {m.Specular.Color, c.specular}, {m.Emission.Color, none}};
    for (const auto& [got, want] : colours) {
      EXPECT_EQ(got.r, want.r);
      EXPECT_EQ(got.g, want.g);
      EXPECT_EQ(got.b, want.b);
      EXPECT_EQ(got.a, want.a);
    }
    EXPECT_EQ(m.Shininess, c.shininess);
    EXPECT_EQ(m.TextureFile, c.texture);
    EXPECT_EQ(m.Name, "M");
  }
}

// A scene from the project's own writer, an encoder written apart from this reader and checked
// against another importer, reads back as it was written.
TEST_F(Unit3DSTest, TheProjectWritersScenesReadAsWritten) {
  tools3ds::Material3ds paint;
  paint.name = "Paint";
  // The byte form comes first here, so (255, 0, 51) is read and the later floats of 0.5 are not.
  paint.diffuse = tools3ds::Colour3ds{{255, 0, 51}, std::array<float, 3>{0.5f, 0.5f, 0.5f},
                                      tools3ds::ColourForm::kBytesThenFloats};
  paint.specular = tools3ds::Colour3ds{{255, 0, 0}, std::nullopt, tools3ds::ColourForm::kFloatsThenBytes};
  paint.shininess = 50;
  // Transparency 25 gives the diffuse alpha of 0.75 checked below.
  paint.transparency = 25;
  paint.texture_file = "Skin.jpg";
  tools3ds::Mesh3ds body;
  body.name = "Body";
  body.vertices = {{1, 2, 3}, {4, 5, 6}, {0, 0, 1}};
  body.faces = {{0, 1, 2}};
  body.uv = {{0.5f, 0.25f}, {1, 1}, {0, 0}};
  body.groups = {{"Paint", {0}}};
  tools3ds::Scene3ds scene;
  scene.version = 3;
  // The material does not count as an object, so only Body and Lamp are expected.
  scene.entries = {paint, body, tools3ds::Light3ds{"Lamp", {1, 1, 1}}};
  // An unknown keyframer chunk at the end of the main chunk must not stop the load or add an
  // object.
  scene.main_extras = {tools3ds::Chunk(tools3ds::kKeyframer, tools3ds::Bytes(10, 0))};
  const tools3ds::Bytes bytes = tools3ds::Write3ds(scene);
  ASSERT_FALSE(bytes.empty());

  ASSERT_TRUE(Load(std::string(bytes.begin(), bytes.end())));
  // The writer's version is 3, so no warning is shown.
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(model_.ObjectCount(), 2);
  const T3DObject& b = Obj(0);
  EXPECT_EQ(b.Name, "Body");
  ASSERT_EQ(b.VertexCount, 3);
  ExpectVec(b.Vertices[1], 4, 6, -5);
  ASSERT_EQ(b.TexCoordCount, 3);
  EXPECT_EQ(b.TexCoords[0].v, 0.25f);
  EXPECT_EQ(b.FaceCount, 1);
  const TMaterial& m = b.Material;
  EXPECT_EQ(m.Name, "Paint");
  EXPECT_EQ(m.Diffuse.Color.r, 1.0f);
  const float k = std::bit_cast<float>(0x3B808081u);
  EXPECT_EQ(m.Diffuse.Color.b, 51 * k);
  EXPECT_EQ(m.Diffuse.Color.a, 0.75f);
  // The float form comes first here, and is the one read.
  EXPECT_EQ(m.Specular.Color.r, 1.0f);
  EXPECT_EQ(m.Specular.Color.g, 0.0f);
  EXPECT_EQ(m.Specular.Color.b, 0.0f);
  EXPECT_EQ(m.Shininess, 64.0f);
  EXPECT_EQ(m.TextureFile, "Skin.jpg");
  EXPECT_EQ(Obj(1).Name, "Lamp");
  EXPECT_EQ(Obj(1).VertexCount, 0);
}

// --- The version warning -----------------------------------------------------------------------

TEST_F(Unit3DSTest, VersionAboveThreeWarnsOncePerChunkAndLoadingGoesOn) {
  // A version of 3 shows no warning.
  ASSERT_TRUE(Load(Main(Version(3) + Editor(Object("A", Triangle())))));
  EXPECT_TRUE(boxes_.empty());

  // One version above 3 in the main chunk and one in the editor chunk give two boxes. The editor's
  // mesh-version chunk, which holds 3, adds none.
  ASSERT_TRUE(Load(Main(Version(4) + Editor(Version(0xFFFFFFFFu) + Object("A", Triangle())))));
  ASSERT_EQ(boxes_.size(), 2u);
  for (const auto& box : boxes_) {
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.text, "Unsupported file version.");
    EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
  }
  EXPECT_EQ(Obj(0).FaceCount, 1);

  // A version chunk too short to hold a version is skipped; a longer one reads its first four
  // bytes.
  boxes_.clear();
  // A two-byte body is too short to hold a version and is skipped. The eight-byte one reads as 2,
  // so neither warns.
  const std::string short_version = Chunk(0x0002, U16(9));
  const std::string long_version = Chunk(0x0002, U32(2) + U32(99));
  ASSERT_TRUE(Load(Main(short_version + long_version + Object("B", Triangle()))));
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(model_.ObjectCount(), 1);
  EXPECT_EQ(Obj(0).Name, "B");
}

// --- Files ---------------------------------------------------------------------------------------

TEST_F(Unit3DSTest, ALoadReplacesWhatTheModelHeldAndAFailedLoadEmptiesIt) {
  // Two objects are loaded first, so the second load shows it replaced them instead of adding to
  // them.
  ASSERT_TRUE(Load(Main(Object("A", Triangle()) + Object("B", Triangle()))));
  ASSERT_EQ(model_.ObjectCount(), 2);
  ASSERT_TRUE(Load(Main(Object("C", Triangle()))));
  ASSERT_EQ(model_.ObjectCount(), 1);
  EXPECT_EQ(Obj(0).Name, "C");
  // Numbers start from 1 again after a reload.
  EXPECT_EQ(Obj(0).Number, 1);

  // An empty file, the bare main id, a main header cut short at four bytes, a small PPM image, and
  // an editor chunk with no main chunk around it.
  const std::string not_3ds[] = {"", "MM", std::string("\x4D\x4D\x00\x00", 4), "P6\n1 1\n255\n\xFF\xFF\xFF",
                                 Chunk(0x3D3D, Object("X", Triangle()))};
  for (const std::string& bytes : not_3ds) {
    // Each failing load follows a good one, so the check shows that a failure empties the model.
    ASSERT_TRUE(Load(Main(Object("A", Triangle()))));
    EXPECT_FALSE(Load(bytes));
    EXPECT_EQ(model_.ObjectCount(), 0);
  }
  EXPECT_FALSE(model_.LoadFromFile((dir_ / "missing.3ds").string()));
  // Opening a directory must fail rather than read it as a file.
  EXPECT_FALSE(model_.LoadFromFile(dir_.string()));  // a directory
  // A FIFO with no writer would block an ordinary open for ever.
  const std::string fifo = (dir_ / "fifo.3ds").string();
  // Mode 0600 lets only the owner read and write the FIFO.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(model_.LoadFromFile(fifo));
  // None of these failures shows a message box.
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Unit3DSTest, FileNamesAreFoundWhateverTheirCase) {
  std::filesystem::create_directory(dir_ / "Mesh");
  Write(Main(Object("A", Triangle())), "Mesh/Plane.3DS");
  // The file was written as Mesh/Plane.3DS and is found under a lower-case path, directory name
  // included.
  ASSERT_TRUE(model_.LoadFromFile((dir_ / "mesh/plane.3ds").string()));
  EXPECT_EQ(model_.ObjectCount(), 1);
}

// --- Damaged files ------------------------------------------------------------------------------

// Two objects with materials, texture coordinates and a version: every kind of chunk the reader
// handles.
std::string FullFile() {
  const std::string material = Material("Paint", Chunk(0xA020, Rgb(10, 20, 30)) + Chunk(0xA050, Percent(40)));
  // Only three texture coordinates for four vertices.
  const std::string tex = Chunk(0x4140, U16(3) + F32(0) + F32(0) + F32(1) + F32(0) + F32(0) + F32(1));
  const std::string first = Object("First", Mesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}) + tex +
                                                 Faces({{0, 1, 2}, {2, 1, 3}}, MaterialGroup("Paint", 2))));
  const std::string second = Object("Second", Triangle(MaterialGroup("Paint")));
  // Version first, then the material before the objects, so the groups can find Paint.
  return Main(Version(3) + Editor(material + first + second));
}

// Every load of a damaged file must keep its objects consistent enough to draw.
void ExpectConsistent(const T3DModel& model) {
  for (const auto& object : model.Objects) {
    // A drawable object needs a vertex list matching its count, one normal per vertex, a face list
    // matching its count, and every face index inside the vertex list.
    EXPECT_EQ(object->Vertices.size(), static_cast<size_t>(object->VertexCount));
    EXPECT_EQ(object->Normals.size(), object->Vertices.size());
    EXPECT_EQ(object->Faces.size(), static_cast<size_t>(object->FaceCount));
    for (const TFace& f : object->Faces) {
      for (const uint32_t index : f.VertexIndex) EXPECT_LT(index, object->Vertices.size());
    }
  }
}

TEST_F(Unit3DSTest, ACutFileKeepsWhatCameBeforeTheCut) {
  const std::string full = FullFile();
  // Returns where a marker first appears plus an offset. If the marker is missing, the test fails
  // but still returns a value.
  const auto at = [&full](const std::string& marker, int offset = 0) {
    const size_t found = full.find(marker);
    EXPECT_NE(found, std::string::npos) << marker;
    return found + offset;
  };
  const std::string second_header = std::string("\x00\x40", 2);
  // 0x4000 written little-endian is 00 40. The last such pair marks the second object's header.
  const size_t second_object = full.rfind(second_header);
  struct Case {
    const char* where;
    size_t cut;
    int objects;
    int first_vertices, first_faces, second_faces;
  };
  // Cutting the main header fails the load, while a bare header loads with no objects. At id + 20
  // the vertex list holds its 6-byte header, 2-byte count and one whole vertex, yet the count of 4
  // is kept. At 6 + 2 + 8 + 3 the face list has one whole face. The file's last byte lies in the
  // second object's material group, so its face is already complete.
  const Case cases[] = {
      {"inside the main header", 4, -1, 0, 0, 0},
      {"after the main header", 6, 0, 0, 0, 0},
      {"inside the first name", at("First", 3), 1, 0, 0, 0},
      {"inside the vertex list", at(std::string("\x10\x41", 2), 20), 1, 4, 0, 0},
      {"inside the face list", at(std::string("\x20\x41", 2), 6 + 2 + 8 + 3), 1, 4, 1, 0},
      {"inside the second header", second_object + 3, 1, 4, 2, 0},
      {"inside the second object's faces", full.rfind(std::string("\x20\x41", 2)) + 6 + 2 + 3, 2, 4, 2, 0},
      {"before the last byte", full.size() - 1, 2, 4, 2, 1},
      {"whole", full.size(), 2, 4, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const bool loaded = Load(full.substr(0, c.cut));
    ExpectConsistent(model_);
    if (c.objects < 0) {
      EXPECT_FALSE(loaded);
      continue;
    }
    ASSERT_TRUE(loaded);
    ASSERT_EQ(model_.ObjectCount(), c.objects);
    if (c.objects >= 1) {
      EXPECT_EQ(Obj(0).VertexCount, c.first_vertices);
      EXPECT_EQ(Obj(0).FaceCount, c.first_faces);
    }
    if (c.objects >= 2) {
      EXPECT_EQ(Obj(1).FaceCount, c.second_faces);
    }
  }
  // And every other cut point: no read past the data, nothing left inconsistent.
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    Load(full.substr(0, cut));
    ExpectConsistent(model_);
    // A cut file can never hold more objects than the whole file's two.
    EXPECT_LE(model_.ObjectCount(), 2);
  }
}

TEST_F(Unit3DSTest, RandomlyDamagedBytesLeaveConsistentObjects) {
  const std::string full = FullFile();
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> position(0, full.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = full;
    // Each round damages between one and four bytes, cycling with the round number.
    for (int k = 0; k <= round % 4; ++k) damaged[position(random)] = static_cast<char>(byte(random));
    Load(damaged);
    ExpectConsistent(model_);
    // Stopping at the first bad round keeps one damaged file from reporting thousands of failures
    // and names the round to replay.
    if (HasFailure()) {
      ADD_FAILURE() << "round " << round;
      return;
    }
  }
}

TEST_F(Unit3DSTest, MalformedLengthsStopTheReadWithoutLoopingOrOverrunning) {
  const std::string good = Object("Good", Triangle());
  const std::string after = Object("After", Triangle());
  struct Case {
    const char* what;
    std::string file;
    int objects;
  };
  // Far deeper than any stack could follow by recursion.
  std::string deep;
  const std::string innermost = Triangle();
  const uint32_t levels = 300000;
  // Every level is a six-byte header with no body, so the size is known before the loop.
  deep.reserve(levels * 6 + innermost.size());
  // Built from the outside in: level i's length covers the i headers inside it, its own included,
  // plus the innermost mesh. Level 1 is 6 + innermost.size(), exactly its header and the triangle.
  for (uint32_t i = levels; i >= 1; --i) deep += ChunkWithLength(0x4100, 6 * i + static_cast<uint32_t>(innermost.size()), "");
  deep += innermost;
  // A zero length, a length below six or a length with its top bit set ends the read, so After is
  // never reached. The main chunk's own short length likewise hides After, and three trailing
  // bytes cannot form a header.
  const Case cases[] = {
      {"a length of zero", Main(good + ChunkWithLength(0x4000, 0, "") + after), 1},
      {"a length smaller than its header", Main(good + ChunkWithLength(0x1234, 5, "") + after), 1},
      {"a negative length", Main(good + ChunkWithLength(0x4000, 0x80000000u, "x") + after), 1},
      // The object claims more than its parent holds: it is read up to the parent's end, and the
      // read ends there, since nothing after it can be trusted.
      {"a child running past its parent",
       Main(good + ChunkWithLength(0x4000, 1000, Cstr("Over") + Triangle()) + std::string(600, '\0') + after), 2},
      {"an unknown chunk running past the file", Main(good + ChunkWithLength(0x7777, 0x7FFFFFFF, "")), 1},
      {"a main chunk shorter than the file",
       ChunkWithLength(0x4D4D, static_cast<uint32_t>(6 + good.size()), good + after), 1},
      {"trailing bytes too short for a header", Main(good + "\x01\x02\x03"), 1},
      {"nesting too deep to follow", Main(good + Object("Deep", deep) + after), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(c.file));
    ExpectConsistent(model_);
    ASSERT_EQ(model_.ObjectCount(), c.objects);
    // Every case starts with Good, so each one also checks that damage coming later leaves it
    // whole.
    EXPECT_EQ(Obj(0).Name, "Good");
    EXPECT_EQ(Obj(0).FaceCount, 1);
  }
}

}  // namespace
