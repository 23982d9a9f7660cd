// bench_3ds_load.cpp: loading a large 3DS model with our reader and with assimp's importer, same run.
//
// The model is a finely divided sphere of about 60,000 faces with shared vertices (so normals
// average over neighbours), written once by the project's 3DS writer. At the end the run prints
// how many times faster our reader is than assimp's.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "assets/unit3ds.h"
#include "platform/message_box.h"
#include "tools/writer_3ds.h"

namespace {

// A sphere of rings x segments quads, each two triangles, split into two objects so the 16-bit
// vertex and face counts of the format are respected.
std::filesystem::path WriteLargeModel() {
  const auto path = std::filesystem::temp_directory_path() / "kx_bench_large.3ds";
  tools3ds::Scene3ds scene;
  tools3ds::Material3ds material;
  material.name = "Body";
  material.diffuse = tools3ds::Colour3ds{{200, 40, 40}};
  scene.entries.emplace_back(material);
  constexpr int kRings = 120, kSegments = 125;  // 2 x 120 x 125 = 30,000 faces per half
  for (int half = 0; half < 2; ++half) {
    tools3ds::Mesh3ds mesh;
    mesh.name = half == 0 ? "North" : "South";
    for (int r = 0; r <= kRings; ++r) {
      const double theta = (half + static_cast<double>(r) / kRings) * M_PI / 2.0;
      for (int s = 0; s <= kSegments; ++s) {
        const double phi = 2.0 * M_PI * s / kSegments;
        mesh.vertices.push_back({static_cast<float>(std::sin(theta) * std::cos(phi)),
                                 static_cast<float>(std::sin(theta) * std::sin(phi)),
                                 static_cast<float>(std::cos(theta))});
      }
    }
    tools3ds::MaterialGroup group{"Body", {}};
    for (int r = 0; r < kRings; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        const auto a = static_cast<uint16_t>(r * (kSegments + 1) + s);
        const auto b = static_cast<uint16_t>(a + kSegments + 1);
        group.faces.push_back(static_cast<uint16_t>(mesh.faces.size()));
        mesh.faces.push_back({a, b, static_cast<uint16_t>(a + 1)});
        group.faces.push_back(static_cast<uint16_t>(mesh.faces.size()));
        mesh.faces.push_back({static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1)});
      }
    }
    mesh.groups.push_back(group);
    scene.entries.emplace_back(mesh);
  }
  if (!tools3ds::Write3dsFile(path, scene)) std::abort();
  return path;
}

const std::filesystem::path& LargeModel() {
  static const std::filesystem::path path = WriteLargeModel();
  return path;
}

void BM_OurReader(benchmark::State& state) {
  int faces = 0;
  for (auto _ : state) {
    T3DModel model;
    if (!model.LoadFromFile(LargeModel().string())) state.SkipWithError("our reader failed");
    faces = 0;
    for (const auto& object : model.Objects) faces += object->FaceCount;
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces"] = faces;
}

// Normals as our reader gives them (smoothed over shared vertices), so both do the same work.
void BM_AssimpImporter(benchmark::State& state) {
  int faces = 0;
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(LargeModel().string(), aiProcess_GenSmoothNormals);
    if (!scene) state.SkipWithError("assimp failed");
    faces = 0;
    for (unsigned i = 0; scene && i < scene->mNumMeshes; ++i) faces += static_cast<int>(scene->mMeshes[i]->mNumFaces);
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces"] = faces;
}

BENCHMARK(BM_OurReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpImporter)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration, to print the ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions, the mean stands for the benchmark; without, its single run does.
    for (const Run& run : runs) {
      if (run.aggregate_name.empty() || run.aggregate_name == "mean") {
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    const auto ours = times_.find("BM_OurReader");
    const auto theirs = times_.find("BM_AssimpImporter");
    if (ours == times_.end() || theirs == times_.end() || ours->second <= 0) return;
    std::printf("our reader is %.2f times as fast as assimp's 3DS importer (%.2f ms against %.2f ms)\n",
                theirs->second / ours->second, ours->second, theirs->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // The reader reports damaged files in message boxes; a benchmark must never wait on one.
  platform::SetMessageBoxSink([](const platform::MessageBoxRequest& box) {
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
  });
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  std::filesystem::remove(LargeModel());
  return 0;
}
