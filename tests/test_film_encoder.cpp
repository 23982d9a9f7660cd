// test_film_encoder.cpp: films written by the encoder and read back with FFmpeg's decoders:
// streams, size, rate, length, which way up the picture is and which side the sound is on; and
// that a film that fails or is abandoned leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "film/encoder.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// What a film holds, as a player decodes it.
struct Decoded {
  bool opened = false;
  AVCodecID video_codec = AV_CODEC_ID_NONE, audio_codec = AV_CODEC_ID_NONE;
  int width = 0, height = 0;
  double frame_rate = 0;
  int pictures = 0;
  // The first picture's luma and colour (Cb, Cr) in the middle of its top and bottom rows.
  int top_y = 0, top_cb = 0, top_cr = 0, bottom_cb = 0, bottom_cr = 0;
  int sample_rate = 0, channels = 0;
  int64_t sound_frames = 0;
  double left_rms = 0, right_rms = 0;
};

// Opens the file with libavformat, keeps the index of the last video and the last audio stream it
// meets, and opens a decoder for each. It then reads every packet, flushes both decoders and fills
// in a Decoded. If the file cannot be opened, it returns a Decoded whose fields are all still zero
// and whose opened is false.
Decoded Decode(const fs::path& file) {
  Decoded d;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, file.c_str(), nullptr, nullptr) < 0) return d;
  // This fills the codec parameters and avg_frame_rate read below. Its result is not checked, so a
  // file that opens at all counts as opened.
  avformat_find_stream_info(in, nullptr);
  d.opened = true;
  AVCodecContext* decoders[2] = {};
  int video = -1, audio = -1;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVCodecParameters* p = in->streams[i]->codecpar;
    // The kind is 0 for video and 1 for audio, which is also the index into decoders; streams of
    // any other type are skipped.
    const int kind = p->codec_type == AVMEDIA_TYPE_VIDEO ? 0 : p->codec_type == AVMEDIA_TYPE_AUDIO ? 1 : -1;
    if (kind < 0) continue;
    (kind == 0 ? video : audio) = static_cast<int>(i);
    decoders[kind] = avcodec_alloc_context3(avcodec_find_decoder(p->codec_id));
    avcodec_parameters_to_context(decoders[kind], p);
    avcodec_open2(decoders[kind], nullptr, nullptr);
  }
  if (video >= 0) {
    const AVCodecParameters* p = in->streams[video]->codecpar;
    d.video_codec = p->codec_id;
    d.width = p->width;
    d.height = p->height;
    // The stream's average rate as a double: 50 pictures spread over one second read back as 50.0.
    d.frame_rate = av_q2d(in->streams[video]->avg_frame_rate);
  }
  if (audio >= 0) {
    const AVCodecParameters* p = in->streams[audio]->codecpar;
    d.audio_codec = p->codec_id;
    d.sample_rate = p->sample_rate;
    d.channels = p->ch_layout.nb_channels;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  double sums[2] = {};
  // Drains every frame the decoder has ready after one send. Only the first picture is sampled.
  // Sound counts only when it is planar float stereo; frames in any other layout add nothing to
  // the sums or to sound_frames.
  auto take = [&](int kind) {
    while (avcodec_receive_frame(decoders[kind], frame) == 0) {
      if (kind == 0) {
        if (d.pictures++ == 0) {
          // The chroma reads assume 4:2:0 planes at half the width and height. At 160x120, mid is
          // 80 and last is 119, so colour comes from chroma column 40 of row 0 and of row 59. Luma
          // row 0 needs no linesize.
          const int mid = frame->width / 2, last = frame->height - 1;
          d.top_y = frame->data[0][mid];
          d.top_cb = frame->data[1][mid / 2];
          d.top_cr = frame->data[2][mid / 2];
          d.bottom_cb = frame->data[1][(last / 2) * frame->linesize[1] + mid / 2];
          d.bottom_cr = frame->data[2][(last / 2) * frame->linesize[2] + mid / 2];
        }
      } else if (frame->format == AV_SAMPLE_FMT_FLTP && frame->ch_layout.nb_channels == 2) {
        for (int c = 0; c < 2; ++c) {
          const float* s = reinterpret_cast<const float*>(frame->data[c]);
          // Sums the squares per channel over every sample, so the RMS below spans the whole
          // decoded sound.
          for (int i = 0; i < frame->nb_samples; ++i) sums[c] += double(s[i]) * s[i];
        }
        d.sound_frames += frame->nb_samples;
      }
    }
  };
  while (av_read_frame(in, packet) >= 0) {
    const int kind = packet->stream_index == video ? 0 : packet->stream_index == audio ? 1 : -1;
    // A packet the decoder refuses is dropped without draining. Packets of other streams are only
    // unreferenced.
    if (kind >= 0 && avcodec_send_packet(decoders[kind], packet) == 0) take(kind);
    av_packet_unref(packet);
  }
  for (int kind = 0; kind < 2; ++kind) {
    if (!decoders[kind]) continue;
    // A null packet puts the decoder into draining mode, so frames it still holds come out.
    // Without this, trailing pictures and the last sound frames would be missed.
    avcodec_send_packet(decoders[kind], nullptr);
    take(kind);
  }
  if (d.sound_frames > 0) {
    // Float samples lie in -1..1, so multiplying by 32768 puts the RMS on the int16 scale of the
    // input. A sine of amplitude 10000 gives about 7071.
    d.left_rms = std::sqrt(sums[0] / static_cast<double>(d.sound_frames)) * 32768.0;
    d.right_rms = std::sqrt(sums[1] / static_cast<double>(d.sound_frames)) * 32768.0;
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  for (AVCodecContext*& c : decoders) avcodec_free_context(&c);
  avformat_close_input(&in);
  return d;
}

// RGBA pictures as GL reads them: the bottom half (first rows) blue, the top half red.
std::vector<uint8_t> RedOverBlue(int width, int height) {
  // Row-major RGBA at 4 bytes a pixel, with row 0 first in memory.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      // Rows from height/2 upward are the top of the picture as shown, because GL counts rows from
      // the bottom. At a height of 120, rows 60 to 119 are red.
      const bool top = y >= height / 2;
      p[0] = top ? 220 : 20;
      p[1] = 20;
      p[2] = top ? 20 : 220;
      p[3] = 255;
    }
  }
  return rgba;
}

// Each test writes into its own temporary folder, which TearDown removes with everything in it.
class FilmEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_files::MakeTempDir("kx_film");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FilmEncoderTest, AFilmPlaysBackAsItWasHandedIn) {
  const fs::path out = dir_ / "one second.mp4";
  film::FilmFormat format;
  format.width = 160;
  format.height = 120;
  std::string error;
  film::Encoder encoder;
  ASSERT_TRUE(encoder.Open(out.string(), format, error)) << error;
  // The mp4 path is expected to use the libx264 backend.
  EXPECT_EQ(encoder.VideoEncoderName(), "libx264");
  const std::vector<uint8_t> picture = RedOverBlue(format.width, format.height);
  // One second: a 441 Hz tone on the left, nothing on the right, in pieces of uneven length as a
  // match's steps deliver them.
  std::vector<int16_t> sound(2 * 44100);
  // Interleaved stereo: even indices are left and odd indices stay zero. At 441 Hz and 44100
  // samples a second a period is 100 samples, so the second holds exactly 441 whole periods.
  for (size_t i = 0; i < 44100; ++i) sound[2 * i] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * 441 * i / 44100.0)));
  size_t given = 0;
  for (int k = 0; k < 50; ++k) {
    ASSERT_TRUE(encoder.AddPicture(picture.data(), error)) << error;
    // Pieces are 877 to 887 frames long. The first 49 sum to 49 * 877 + 230 = 43203, so the last
    // call hands in the remaining 897.
    const size_t upto = k == 49 ? 44100 : given + 877 + static_cast<size_t>(k % 11);
    ASSERT_TRUE(encoder.AddSound(sound.data() + 2 * given, upto - given, error)) << error;
    given = upto;
  }
  EXPECT_FALSE(fs::exists(out));  // not before it is whole
  // Only Finish puts the film under its own name, and no .part file may be left behind.
  ASSERT_TRUE(encoder.Finish(error)) << error;
  EXPECT_FALSE(fs::exists(out.string() + ".part"));

  const Decoded d = Decode(out);
  ASSERT_TRUE(d.opened);
  EXPECT_EQ(d.video_codec, AV_CODEC_ID_H264);
  EXPECT_EQ(d.width, 160);
  EXPECT_EQ(d.height, 120);
  // The format leaves frame_rate at its default, so this checks that default.
  EXPECT_DOUBLE_EQ(d.frame_rate, 50.0);
  EXPECT_EQ(d.pictures, 50);
  // Red at the top (much Cr, little Cb), blue at the bottom: GL's last row is the film's first.
  EXPECT_GT(d.top_cr, 200);
  EXPECT_LT(d.top_cb, 128);
  EXPECT_GT(d.bottom_cb, 200);
  EXPECT_LT(d.bottom_cr, 128);
  EXPECT_EQ(d.audio_codec, AV_CODEC_ID_AAC);
  EXPECT_EQ(d.sample_rate, 44100);
  EXPECT_EQ(d.channels, 2);
  // Whole encoder frames of 1024, the last padded; the decoder gives back at least all of it.
  EXPECT_GE(d.sound_frames, 44100);
  EXPECT_LE(d.sound_frames, 44100 + 2 * 1024);
  // The RMS of a sine of amplitude 10000 is 10000/sqrt(2), about 7071. The 400 allows for AAC's
  // losses.
  EXPECT_NEAR(d.left_rms, 10000 / std::sqrt(2.0), 400);
  EXPECT_LT(d.right_rms, 100);
}

// An animated WebP file's chunks: the canvas, the loop count and each frame's duration.
struct Clip {
  bool riff = false;
  // A loops value of -1 means no ANIM chunk was found.
  int width = 0, height = 0, loops = -1;
  std::vector<int> durations;  // milliseconds
};

// Walks the RIFF chunks from byte 12 and reads only VP8X, ANIM and ANMF. A file that is not
// RIFF/WEBP returns riff false.
Clip ReadClip(const std::string& bytes) {
  Clip clip;
  // Reads a 24-bit little-endian value starting at the given offset.
  auto u24 = [&](size_t at) { return int(uint8_t(bytes[at])) | int(uint8_t(bytes[at + 1])) << 8 | int(uint8_t(bytes[at + 2])) << 16; };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WEBP") != 0) return clip;
  clip.riff = true;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string kind = bytes.substr(at, 4);
    // The chunk size is 32-bit little-endian: the low three bytes come from u24 and the fourth
    // byte supplies bits 24 to 31.
    const size_t size = static_cast<size_t>(u24(at + 4)) | size_t(uint8_t(bytes[at + 7])) << 24;
    const size_t payload = at + 8;
    // A chunk that claims more bytes than remain ends the walk, which keeps the reads inside the
    // string.
    if (payload + size > bytes.size()) break;
    if (kind == "VP8X" && size >= 10) {
      // VP8X stores the canvas width and height minus one, as 24-bit fields at payload offsets 4
      // and 7.
      clip.width = u24(payload + 4) + 1;
      clip.height = u24(payload + 7) + 1;
    } else if (kind == "ANIM" && size >= 6) {
      // The ANIM loop count is 16 bits at payload offset 4, and 0 means loop forever.
      clip.loops = int(uint8_t(bytes[payload + 4])) | int(uint8_t(bytes[payload + 5])) << 8;
    } else if (kind == "ANMF" && size >= 16) {
      // The ANMF frame duration is 24 bits at payload offset 12, in milliseconds.
      clip.durations.push_back(u24(payload + 12));
    }
    // Chunks are padded to an even length, so a 7-byte payload advances 8 + 7 + 1 bytes.
    at = payload + size + size % 2;
  }
  return clip;
}

TEST_F(FilmEncoderTest, AClipIsALoopingAnimatedWebpWithoutSound) {
  const fs::path out = dir_ / "clip.webp";
  film::FilmFormat format;
  format.kind = film::FilmKind::AnimatedWebp;
  format.width = 96;
  format.height = 64;
  format.frame_rate = 25;
  std::string error;
  film::Encoder encoder;
  ASSERT_TRUE(encoder.Open(out.string(), format, error)) << error;
  // Sound is handed in below, but the WebP clip carries no sound stream; AddSound must still
  // succeed.
  EXPECT_EQ(encoder.VideoEncoderName(), "libwebp_anim");
  const std::vector<int16_t> sound(2 * 1764, 1000);
  for (int k = 0; k < 25; ++k) {
    // A white stripe moving across, so that no picture repeats the one before.
    std::vector<uint8_t> picture = RedOverBlue(96, 64);
    // Overwrites 12 bytes per row, which turns three pixels white and opaque starting at column
    // 3k. At k = 24 that is columns 72 to 74, still inside the 96-pixel width.
    for (int y = 0; y < 64; ++y) std::fill_n(&picture[(static_cast<size_t>(y) * 96 + 3 * static_cast<size_t>(k)) * 4], 12, 255);
    ASSERT_TRUE(encoder.AddPicture(picture.data(), error)) << error;
    ASSERT_TRUE(encoder.AddSound(sound.data(), 1764, error)) << error;
  }
  ASSERT_TRUE(encoder.Finish(error)) << error;
  EXPECT_FALSE(fs::exists(out.string() + ".part"));
  const Clip clip = ReadClip(test_files::ReadBytes(out));
  ASSERT_TRUE(clip.riff);
  EXPECT_EQ(clip.width, 96);
  EXPECT_EQ(clip.height, 64);
  EXPECT_EQ(clip.loops, 0);  // for ever
  // At 25 frames a second each frame lasts 1000 / 25 = 40 ms.
  EXPECT_EQ(clip.durations, std::vector<int>(25, 40));
}

TEST_F(FilmEncoderTest, AFilmThatCannotBeMadeSaysWhyInOneLineAndLeavesNothing) {
  // A regular file stands where a folder would be, so no path through it can be created.
  test_files::WriteBytes(dir_ / "a file", "not a folder");
  struct Case {
    std::string path;
    int width, height;
    const char* says;
  };
  const Case cases[] = {
      {(dir_ / "no such folder" / "film.mp4").string(), 160, 120, "cannot write"},
      {(dir_ / "a file" / "film.mp4").string(), 160, 120, "cannot write"},
      {(dir_ / "odd.mp4").string(), 161, 120, "even"},
      {(dir_ / "odd.mp4").string(), 160, 0, "even"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    film::FilmFormat format;
    format.width = c.width;
    format.height = c.height;
    std::string error;
    {
      film::Encoder encoder;
      EXPECT_FALSE(encoder.Open(c.path, format, error));
    }
    // An rfind at position 0 tests for a prefix: the message must start with the path and ": ".
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(c.path));
    EXPECT_FALSE(fs::exists(c.path + ".part"));
  }
}

// An encoder destroyed without Finish must remove its .part file and leave an existing file at the
// target unchanged.
TEST_F(FilmEncoderTest, AnAbandonedFilmLeavesTheOldFileAlone) {
  const fs::path out = dir_ / "film.mp4";
  test_files::WriteBytes(out, "an older film");
  film::FilmFormat format;
  format.width = 64;
  format.height = 48;
  std::string error;
  {
    film::Encoder encoder;
    ASSERT_TRUE(encoder.Open(out.string(), format, error)) << error;
    const std::vector<uint8_t> picture = RedOverBlue(64, 48);
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(encoder.AddPicture(picture.data(), error)) << error;
    // While writing, the film goes to a .part file beside the target.
    EXPECT_TRUE(fs::exists(out.string() + ".part"));
  }
  EXPECT_FALSE(fs::exists(out.string() + ".part"));
  EXPECT_EQ(test_files::ReadBytes(out), "an older film");
}

}  // namespace
