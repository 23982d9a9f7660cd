// encoder.h: a film as an MP4 file, H.264 pictures at a fixed rate and AAC sound, written with
// FFmpeg's libraries. The file appears under its name only once it is whole: until Finish it is
// written beside it as NAME.part, and an encoder dropped before that removes what it wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace film {

// An MP4 film with sound, or a short clip as an animated WebP picture: no sound, looping, shown by
// browsers and image viewers where a video is not.
enum class FilmKind { Mp4, AnimatedWebp };

struct FilmFormat {
  FilmKind kind = FilmKind::Mp4;
  int width = 640;  // both even: the pictures are stored with colour at half resolution
  int height = 480;
  int frame_rate = 50;
  int sample_rate = 44100;  // of the stereo sound handed in, and of the film's
};

class Encoder {
 public:
  Encoder();
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Opens the film for writing. Every failure here and below is one line in `error` that names
  // the file.
  bool Open(const std::string& path, const FilmFormat& format, std::string& error);
  // The next picture: width x height RGBA pixels, the bottom row first, as glReadPixels reads them.
  bool AddPicture(const uint8_t* rgba, std::string& error);
  // The next `frames` frames of sound, interleaved left and right, at the format's sample rate. An
  // animated picture has no sound and takes none.
  bool AddSound(const int16_t* stereo, size_t frames, std::string& error);
  // Ends both streams and puts the file in place under its name.
  bool Finish(std::string& error);

  // The picture encoder in use, e.g. "libx264"; empty before Open.
  std::string VideoEncoderName() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace film
