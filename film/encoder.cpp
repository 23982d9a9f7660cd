// encoder.cpp: see encoder.h.
#include "film/encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace film {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// libx264 is what Debian's libavcodec encodes H.264 with; another H.264 encoder (a graphics
// card's) is taken only when it is missing.
const AVCodec* FindVideoEncoder() {
  if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264")) return x264;
  return avcodec_find_encoder(AV_CODEC_ID_H264);
}

}  // namespace

struct Encoder::State {
  std::string path, part;
  FilmFormat format;
  AVFormatContext* container = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  bool file_open = false;
  bool finished = false;
  int64_t pictures = 0;
  int64_t sound_frames = 0;       // handed to the audio encoder so far
  std::vector<int16_t> pending;   // sound not yet a whole encoder frame

  ~State() {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (container) {
      if (file_open) avio_closep(&container->pb);
      avformat_free_context(container);
    }
    if (!finished && !part.empty()) {
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
    }
  }

  bool Fail(const std::string& what, std::string& error) const {
    error = path + ": " + what;
    return false;
  }

  // Takes every packet the encoder has ready into the file.
  bool Drain(AVCodecContext* codec, AVStream* stream, std::string& error) {
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return Fail("encoding failed: " + AvError(got), error);
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int written = av_interleaved_write_frame(container, packet);
      if (written < 0) return Fail("cannot write: " + AvError(written), error);
    }
  }

  bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& error) {
    const int sent = avcodec_send_frame(codec, frame);
    if (sent < 0) return Fail("encoding failed: " + AvError(sent), error);
    return Drain(codec, stream, error);
  }

  // Hands `count` frames from the front of `pending` to the audio encoder as planar floats.
  bool SendSound(int count, std::string& error) {
    const int writable = av_frame_make_writable(sound);
    if (writable < 0) return Fail("encoding failed: " + AvError(writable), error);
    sound->nb_samples = count;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(pending.data());
    if (swr_convert(resampler, sound->data, count, &in, count) != count) return Fail("sound conversion failed", error);
    sound->pts = sound_frames;
    sound_frames += count;
    pending.erase(pending.begin(), pending.begin() + 2 * count);
    return Send(audio, audio_stream, sound, error);
  }

  bool OpenVideo(std::string& error) {
    const bool webp = format.kind == FilmKind::AnimatedWebp;
    const AVCodec* codec = webp ? avcodec_find_encoder_by_name("libwebp_anim") : FindVideoEncoder();
    if (!codec && webp) return Fail("this FFmpeg has no animated WebP encoder (libwebp_anim)", error);
    if (!codec) return Fail("this FFmpeg has no H.264 encoder (Debian's libavcodec has libx264)", error);
    video = avcodec_alloc_context3(codec);
    video->width = format.width;
    video->height = format.height;
    video->time_base = AVRational{1, format.frame_rate};
    video->framerate = AVRational{format.frame_rate, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->gop_size = 2 * format.frame_rate;  // a picture to seek to every two seconds
    if (container->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (webp) {
      // The effort of libwebp's default, for a clip of a few seconds that is looked at in a browser.
      av_opt_set(video->priv_data, "quality", "75", 0);
    } else {
      // A few percent larger than "medium" at a third of its time; the match's flat sky and ground
      // need little from the slower searches.
      av_opt_set(video->priv_data, "preset", "veryfast", 0);
      av_opt_set(video->priv_data, "crf", "21", 0);
    }
    const int opened = avcodec_open2(video, codec, nullptr);
    if (opened < 0) return Fail(std::string("the H.264 encoder ") + codec->name + " does not open: " + AvError(opened), error);
    video_stream = avformat_new_stream(container, nullptr);
    if (!video_stream) return Fail("out of memory", error);
    video_stream->time_base = video->time_base;
    video_stream->avg_frame_rate = video->framerate;
    avcodec_parameters_from_context(video_stream->codecpar, video);
    picture = av_frame_alloc();
    picture->format = video->pix_fmt;
    picture->width = format.width;
    picture->height = format.height;
    if (av_frame_get_buffer(picture, 0) < 0) return Fail("out of memory", error);
    scaler = sws_getContext(format.width, format.height, AV_PIX_FMT_RGBA, format.width, format.height,
                            AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return Fail("no conversion from RGBA pictures", error);
    return true;
  }

  bool OpenAudio(std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) return Fail("this FFmpeg has no AAC encoder", error);
    audio = avcodec_alloc_context3(codec);
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = format.sample_rate;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&audio->ch_layout, &stereo);
    audio->bit_rate = 160000;
    audio->time_base = AVRational{1, format.sample_rate};
    if (container->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(audio, codec, nullptr);
    if (opened < 0) return Fail("the AAC encoder does not open: " + AvError(opened), error);
    audio_stream = avformat_new_stream(container, nullptr);
    if (!audio_stream) return Fail("out of memory", error);
    audio_stream->time_base = audio->time_base;
    avcodec_parameters_from_context(audio_stream->codecpar, audio);
    sound = av_frame_alloc();
    sound->format = audio->sample_fmt;
    sound->sample_rate = audio->sample_rate;
    av_channel_layout_copy(&sound->ch_layout, &stereo);
    sound->nb_samples = audio->frame_size;
    if (av_frame_get_buffer(sound, 0) < 0) return Fail("out of memory", error);
    AVChannelLayout in = AV_CHANNEL_LAYOUT_STEREO, out = AV_CHANNEL_LAYOUT_STEREO;  // FFmpeg 5 takes them non-const
    if (swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLTP, format.sample_rate, &in, AV_SAMPLE_FMT_S16,
                            format.sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
      return Fail("no conversion from 16-bit sound", error);
    }
    return true;
  }
};

Encoder::Encoder() = default;
Encoder::~Encoder() = default;

std::string Encoder::VideoEncoderName() const {
  return state_ && state_->video ? state_->video->codec->name : "";
}

bool Encoder::Open(const std::string& path, const FilmFormat& format, std::string& error) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = path;
  s.format = format;
  if (format.width < 2 || format.height < 2 || format.width % 2 != 0 || format.height % 2 != 0) {
    return s.Fail("the picture size must be even in both directions", error);
  }
  if (format.frame_rate < 1 || format.sample_rate < 8000) return s.Fail("no such frame or sample rate", error);
  // FFmpeg's own reports would break the caller's lines on the terminal; failures are told here.
  av_log_set_level(AV_LOG_QUIET);
  const std::string part = path + ".part";
  const bool webp = format.kind == FilmKind::AnimatedWebp;
  // The MP4 muxer reopens the file by this name to move its index to the front.
  if (avformat_alloc_output_context2(&s.container, nullptr, webp ? "webp" : "mp4", part.c_str()) < 0) {
    return s.Fail(webp ? "this FFmpeg cannot write WebP" : "this FFmpeg cannot write MP4", error);
  }
  if (!s.OpenVideo(error) || (!webp && !s.OpenAudio(error))) return false;
  s.packet = av_packet_alloc();
  s.part = part;
  const int opened = avio_open(&s.container->pb, s.part.c_str(), AVIO_FLAG_WRITE);
  if (opened < 0) {
    s.part.clear();  // nothing was made, and a file of that name that was there is not ours
    return s.Fail("cannot write: " + AvError(opened), error);
  }
  s.file_open = true;
  // An MP4's index goes at the front, so a player starts the film before it has all of it; a clip
  // plays over and over.
  AVDictionary* options = nullptr;
  av_dict_set(&options, webp ? "loop" : "movflags", webp ? "0" : "+faststart", 0);
  const int header = avformat_write_header(s.container, &options);
  av_dict_free(&options);
  if (header < 0) return s.Fail("cannot write: " + AvError(header), error);
  return true;
}

bool Encoder::AddPicture(const uint8_t* rgba, std::string& error) {
  State& s = *state_;
  const int writable = av_frame_make_writable(s.picture);
  if (writable < 0) return s.Fail("encoding failed: " + AvError(writable), error);
  // Read from the last row up with a negative stride: the film's top row is GL's last.
  const int stride = 4 * s.format.width;
  const uint8_t* rows[1] = {rgba + static_cast<size_t>(s.format.height - 1) * static_cast<size_t>(stride)};
  const int strides[1] = {-stride};
  sws_scale(s.scaler, rows, strides, 0, s.format.height, s.picture->data, s.picture->linesize);
  s.picture->pts = s.pictures++;
  return s.Send(s.video, s.video_stream, s.picture, error);
}

bool Encoder::AddSound(const int16_t* stereo, size_t frames, std::string& error) {
  State& s = *state_;
  if (!s.audio) return true;
  s.pending.insert(s.pending.end(), stereo, stereo + 2 * frames);
  const size_t frame_size = static_cast<size_t>(s.audio->frame_size);
  while (s.pending.size() / 2 >= frame_size) {
    if (!s.SendSound(s.audio->frame_size, error)) return false;
  }
  return true;
}

bool Encoder::Finish(std::string& error) {
  State& s = *state_;
  // The last piece of sound is shorter than an encoder frame; the encoder pads it with silence.
  if (!s.pending.empty() && !s.SendSound(static_cast<int>(s.pending.size() / 2), error)) return false;
  if (!s.Send(s.video, s.video_stream, nullptr, error)) return false;
  if (s.audio && !s.Send(s.audio, s.audio_stream, nullptr, error)) return false;
  const int trailer = av_write_trailer(s.container);
  if (trailer < 0) return s.Fail("cannot write: " + AvError(trailer), error);
  s.file_open = false;
  const int closed = avio_closep(&s.container->pb);
  if (closed < 0) return s.Fail("cannot write: " + AvError(closed), error);
  std::error_code ec;
  std::filesystem::rename(s.part, s.path, ec);
  if (ec) return s.Fail("cannot put the film in place: " + ec.message(), error);
  s.finished = true;
  return true;
}

}  // namespace film
