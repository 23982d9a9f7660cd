// unit3ds_chunks.h: the 3DS reader's machinery: the file held in memory and the chunk it is read
// through. Only the reader (unit3ds.cpp) includes it; callers see models, objects and materials.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/unit3ds.h"

// Names longer than this are cut to it; the rest of the name is still consumed so the data after
// it is read from the right place.
inline constexpr size_t k3DSMaxNameLength = 257;
// Chunks nested deeper than this stop the read: the format never needs more than a handful of
// levels, and each level is a native stack frame.
inline constexpr int k3DSMaxNesting = 64;

// A model file held whole in memory while it is read. Chunks read it through their byte counts,
// which never let a read go past the end of the buffer.
struct T3DSFile {
  std::vector<uint8_t> Bytes;
  size_t Position = 0;
  int Nesting = 0;
  // Set when a chunk turns out cut short or malformed: what was read so far is kept and every
  // dispatcher stops.
  bool Stopped = false;
  // The materials defined so far; an object's material group can name only these.
  std::vector<std::unique_ptr<TMaterial>> Materials;
};

// One chunk being read: a 6-byte header (identifier, length counting the header) and its data.
class TChunk {
 public:
  TChunk(T3DModel* model, T3DSFile* file) : Model(model), FileHandle(file) {}

  uint16_t ID = 0;
  int32_t Length = 0;
  int32_t BytesRead = 0;  // header included
  T3DModel* Model;        // not owned
  T3DSFile* FileHandle;   // the file being read, not owned

  // Reads the identifier and length at the file's position; BytesRead counts the bytes read.
  void ReadHeader();
  // Reads the header of a child of parent. A header that does not fit in what parent has left,
  // or whose length is smaller than a header, stops the whole read and returns false. A length
  // that runs past parent is cut to parent's end and sets cut: the chunk is still read as far as
  // it goes, and the read stops after it.
  bool ReadHeaderWithin(const TChunk& parent, bool& cut);
  int32_t Remaining() const { return Length - BytesRead; }
  bool HasMore() const { return BytesRead < Length; }
  // Reads up to n bytes, never past the chunk or the file; returns the count read.
  int32_t ReadBytes(void* buffer, int32_t n);
  void ReadRest(std::vector<uint8_t>& buffer);
  // A zero-terminated name, cut to k3DSMaxNameLength; the terminator is consumed.
  void ReadName(std::string& s);
  void SkipRest();
  // The scene dispatcher: version, editor data, named objects and materials among the children
  // of parent (the main chunk or the editor chunk).
  void ReadSceneChunks(TChunk& parent);
};

