// test_content_models.cpp: the generated aircraft, descriptions and rocket, read back the way the game reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/unit3ds.h"
#include "platform/ini_file.h"
#include "tests/support/message_capture.h"
#include "tools/content/content.h"

namespace fs = std::filesystem;

namespace {

// What each description file is meant to say.
struct Expected {
  const char* name;
  const char* poor;
  int propellers;
  int flames;
  const char* engine;
};

constexpr Expected kAircraft[] = {
    {"Kestrix", "Kestrix2", 1, 1, "10.wav"},
    {"Osprell", "Osprell2", 2, 2, "12.wav"},
    {"Vireo", "Vireo2", 1, 1, "11.wav"},
};

fs::path MeshDir() {
  const char* base = std::getenv("KX_BASE_DIR");
  return fs::path(base ? base : "base") / "mesh";
}

// A model read through the game's reader; the test fails on any message box it raises.
struct Loaded {
  T3DModel model;
  bool ok = false;
};

void Load(const fs::path& path, Loaded& out) {
  MessageCapture capture;
  out.ok = out.model.LoadFromFile(path.string());
  EXPECT_TRUE(out.ok) << path;
  for (const auto& box : capture.boxes) ADD_FAILURE() << path << ": message " << box.caption << ": " << box.text;
}

// Where a reader vertex shows in the aircraft frame (x forward, y up, z toward the camera).
TVector InFlight(const TVector& v) { return {v.x, v.z, -v.y}; }

TVector CentreInFlight(const T3DObject& o) {
  return InFlight({(o.BoundsMin.x + o.BoundsMax.x) / 2, (o.BoundsMin.y + o.BoundsMax.y) / 2,
                   (o.BoundsMin.z + o.BoundsMax.z) / 2});
}

const T3DObject* Find(const T3DModel& model, const std::string& prefix) {
  for (const auto& o : model.Objects) {
    if (o->Name.rfind(prefix, 0) == 0) return o.get();
  }
  return nullptr;
}

bool ParsesAsReal(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return *end == '\0' && text.find(',') == std::string::npos;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ContentModels, DescriptionsSayWhatEachAircraftNeeds) {
  std::set<std::string> listed;
  for (const auto& entry : fs::directory_iterator(MeshDir())) {
    if (entry.path().extension() == ".ini") listed.insert(entry.path().stem().string());
  }
  // The settings program offers every description as a model; the low-detail models must not
  // appear there, and the default model must.
  EXPECT_EQ(listed, (std::set<std::string>{"Kestrix", "Osprell", "Vireo"}));

  for (const Expected& e : kAircraft) {
    SCOPED_TRACE(e.name);
    const platform::IniFile ini = platform::IniFile::Load((MeshDir() / (std::string(e.name) + ".ini")).string());
    EXPECT_EQ(ini.ReadInteger("Main", "NUB", -1), e.propellers);
    EXPECT_EQ(ini.ReadInteger("Main", "NUF", -1), e.flames);
    EXPECT_EQ(ini.ReadString("Main", "Poor", ""), e.poor);
    EXPECT_EQ(ini.ReadString("Sound", "Engine", ""), e.engine);
    // The engine loop the game will load for this aircraft is one the sound generator wrote.
    EXPECT_TRUE(fs::is_regular_file(MeshDir().parent_path() / "sound" / e.engine)) << e.engine;
    // Every number the game reads is present and written with a full stop; a propeller has a scale.
    for (int p = 1; p <= e.propellers; ++p) {
      for (int j = 1; j <= 7; ++j) {
        const std::string value = ini.ReadString("BuHT", std::to_string(p) + std::to_string(j), "");
        EXPECT_TRUE(ParsesAsReal(value)) << "BuHT " << p << j << "=" << value;
      }
      EXPECT_GT(std::strtod(ini.ReadString("BuHT", std::to_string(p) + "7", "0").c_str(), nullptr), 0.0);
    }
    for (int j = 1; j <= 7; ++j) EXPECT_TRUE(ParsesAsReal(ini.ReadString("BuHTB", std::to_string(j), "")));
    for (int f = 1; f <= e.flames; ++f) {
      for (int j = 1; j <= 5; ++j) {
        EXPECT_TRUE(ParsesAsReal(ini.ReadString("Fire", std::to_string(f) + std::to_string(j), "")));
      }
      EXPECT_GT(std::strtod(ini.ReadString("Fire", std::to_string(f) + "4", "0").c_str(), nullptr), 0.0);
    }
    for (int j = 1; j <= 5; ++j) EXPECT_TRUE(ParsesAsReal(ini.ReadString("FireB", std::to_string(j), "")));
  }
}

// Every object of every model loads silently, has a surface, and shows a solid, visible colour.
TEST(ContentModels, EveryModelLoadsWithoutMessagesAndEveryObjectShows) {
  std::vector<std::string> files = {"rocket"};
  for (const Expected& e : kAircraft) {
    files.push_back(e.name);
    files.push_back(e.poor);
  }
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    Loaded loaded;
    Load(MeshDir() / (file + ".3ds"), loaded);
    ASSERT_GE(loaded.model.ObjectCount(), 2);
    for (const auto& o : loaded.model.Objects) {
      SCOPED_TRACE(o->Name);
      EXPECT_GT(o->FaceCount, 0);
      const TColor4& c = o->Material.Diffuse.Color;
      EXPECT_EQ(c.a, 1.0f);
      EXPECT_GT(c.r + c.g + c.b, 0.1f);
      // A vertex with a zero normal is one no triangle uses, or one where triangles cancel out:
      // both show as black specks under lighting.
      for (const TVector& n : o->Normals) ASSERT_GT(n.x * n.x + n.y * n.y + n.z * n.z, 0.5f);
    }
  }
}

// The objects follow what the game does with them: the propeller first and centred on its hub,
// the body next, then at least eight parts to lose, no more than the 18 objects the debris records
// allow, and the low-detail model breaking apart in the same order with fewer triangles.
TEST(ContentModels, ObjectsFollowTheGamesConventions) {
  for (const Expected& e : kAircraft) {
    SCOPED_TRACE(e.name);
    Loaded full, poor;
    Load(MeshDir() / (std::string(e.name) + ".3ds"), full);
    Load(MeshDir() / (std::string(e.poor) + ".3ds"), poor);
    ASSERT_TRUE(full.ok && poor.ok);
    EXPECT_GE(full.model.ObjectCount(), 2 + 8);
    EXPECT_LE(full.model.ObjectCount(), 18);
    ASSERT_EQ(poor.model.ObjectCount(), full.model.ObjectCount());
    int full_faces = 0, poor_faces = 0;
    for (int i = 0; i < full.model.ObjectCount(); ++i) {
      EXPECT_EQ(poor.model.Objects[i]->Name, full.model.Objects[i]->Name);
      full_faces += full.model.Objects[i]->FaceCount;
      poor_faces += poor.model.Objects[i]->FaceCount;
    }
    EXPECT_LT(poor_faces * 2, full_faces);

    const T3DObject& prop = *full.model.Objects[0];
    EXPECT_EQ(prop.Name, "Propeller");
    // The game spins it about x at each placement: its blades are balanced about that axis (their
    // mean lies on it) and sweep a disc far wider than the propeller is deep.
    double mean_y = 0, mean_z = 0, reach = 0;
    for (const TVector& v : prop.Vertices) {
      mean_y += v.y;
      mean_z += v.z;
      reach = std::max(reach, std::sqrt(double(v.y) * v.y + double(v.z) * v.z));
    }
    mean_y /= prop.VertexCount;
    mean_z /= prop.VertexCount;
    EXPECT_NEAR(mean_y, 0.0, 0.02 * reach);
    EXPECT_NEAR(mean_z, 0.0, 0.02 * reach);
    EXPECT_LT(prop.BoundsSize.x, 0.6 * reach);
    EXPECT_EQ(full.model.Objects[1]->Name, "Fuselage");
  }
}

// Seen through the aircraft frame, every aircraft flies nose first toward +x, upright, at the size
// the contact box expects, with its propellers ahead of its middle.
TEST(ContentModels, AircraftAreUprightNoseForwardAndSizedForTheContactBox) {
  for (const Expected& e : kAircraft) {
    SCOPED_TRACE(e.name);
    Loaded loaded;
    Load(MeshDir() / (std::string(e.name) + ".3ds"), loaded);
    ASSERT_TRUE(loaded.ok);
    const T3DModel& m = loaded.model;
    TVector lo = InFlight(m.Objects[1]->BoundsMin), hi = lo;
    for (int i = 1; i < m.ObjectCount(); ++i) {
      for (const TVector& v : m.Objects[i]->Vertices) {
        const TVector f = InFlight(v);
        lo = {std::min(lo.x, f.x), std::min(lo.y, f.y), std::min(lo.z, f.z)};
        hi = {std::max(hi.x, f.x), std::max(hi.y, f.y), std::max(hi.z, f.z)};
      }
    }
    // Scaled by 1.5, the length and height stay within the 0.8 x 0.6 contact box and fill most of it.
    EXPECT_GT((hi.x - lo.x) * 1.5f, 0.35f);
    EXPECT_LT((hi.x - lo.x) * 1.5f, 0.6f);
    EXPECT_LT((hi.y - lo.y) * 1.5f, 0.3f);

    const T3DObject* fuselage = m.Objects[1].get();
    const T3DObject* fin = Find(m, "Fin");
    const T3DObject* cockpit = Find(m, "Canopy") ? Find(m, "Canopy") : Find(m, "Windscreen");
    const T3DObject* right = Find(m, "WheelR");
    const T3DObject* left = Find(m, "WheelL");
    ASSERT_TRUE(fin && cockpit && right && left);
    const TVector body = CentreInFlight(*fuselage);
    EXPECT_LT(CentreInFlight(*fin).x, body.x - 0.05f);
    EXPECT_GT(CentreInFlight(*fin).y, body.y);
    EXPECT_GT(CentreInFlight(*cockpit).y, body.y);
    EXPECT_LT(CentreInFlight(*right).y, body.y - 0.02f);
    EXPECT_GT(CentreInFlight(*right).z, 0.02f);
    EXPECT_LT(CentreInFlight(*left).z, -0.02f);

    const platform::IniFile ini = platform::IniFile::Load((MeshDir() / (std::string(e.name) + ".ini")).string());
    for (int p = 1; p <= e.propellers; ++p) {
      const double x = std::strtod(ini.ReadString("BuHT", std::to_string(p) + "1", "0").c_str(), nullptr);
      const double z = std::strtod(ini.ReadString("BuHT", std::to_string(p) + "3", "0").c_str(), nullptr);
      EXPECT_GT(x, (lo.x + hi.x) / 2 + 0.05);
      EXPECT_LE(x, hi.x + 0.02);
      EXPECT_GT(z, lo.z);
      EXPECT_LT(z, hi.z);
    }
  }
}

// The rocket flies along +x in its own axes: a long body that takes the seat colour, its nose in
// front.
TEST(ContentModels, RocketBodyComesFirstAndPointsForward) {
  Loaded loaded;
  Load(MeshDir() / "rocket.3ds", loaded);
  ASSERT_TRUE(loaded.ok);
  const T3DObject& body = *loaded.model.Objects[0];
  const T3DObject& tip = *loaded.model.Objects[1];
  EXPECT_GT(body.BoundsSize.x, 4 * body.BoundsSize.y);
  EXPECT_GT(tip.BoundsMax.x, body.BoundsMax.x);
  EXPECT_NEAR(body.BoundsSize.y, body.BoundsSize.z, 0.001f);
}

TEST(ContentModels, TwoRunsWriteIdenticalBytes) {
  const fs::path root = fs::temp_directory_path() / ("kx_models_" + std::to_string(::getpid()));
  fs::remove_all(root);
  std::vector<fs::path> dirs = {root / "a", root / "b"};
  for (const fs::path& dir : dirs) {
    fs::create_directories(dir / "mesh");
    ASSERT_TRUE(content::WriteModels(dir.string()));
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dirs[0] / "mesh")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names.size(), 10u);  // three aircraft with low-detail models and descriptions, and the rocket
  for (const std::string& name : names) {
    const std::string a = FileBytes(dirs[0] / "mesh" / name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == FileBytes(dirs[1] / "mesh" / name)) << name << " differs between runs";
    // The build's own tree came from the same code.
    EXPECT_TRUE(a == FileBytes(MeshDir() / name)) << name << " differs from the built base tree";
  }
  fs::remove_all(root);
}

}  // namespace
