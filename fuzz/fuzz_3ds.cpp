// fuzz_3ds.cpp: the 3DS model reader on arbitrary files.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "assets/unit3ds.h"
#include "platform/message_box.h"

namespace {

// Removed when the fuzzer ends normally; after a crash the input is kept as the artifact anyway.
struct ScratchFile {
  std::string path;
  ~ScratchFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader takes a file name, as the programs give it; the input goes through a file in memory.
  static const ScratchFile scratch{"/dev/shm/kx_fuzz_3ds_" + std::to_string(getpid()) + ".3ds"};
  const std::string& path = scratch.path;
  static const bool quiet = [] {
    platform::SetMessageBoxSink([](const platform::MessageBoxRequest&) {});
    return true;
  }();
  (void)quiet;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  T3DModel model;
  if (model.LoadFromFile(path)) {
    for (const auto& object : model.Objects) {
      // Every face the reader kept names vertices that exist.
      for (const TFace& face : object->Faces) {
        for (int corner = 0; corner < 3; ++corner) {
          if (face.VertexIndex[corner] >= static_cast<uint32_t>(object->VertexCount)) __builtin_trap();
        }
      }
    }
  }
  return 0;
}
