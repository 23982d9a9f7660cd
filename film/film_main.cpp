// film_main.cpp: kestrix-film, a recorded match replayed offscreen with the game's own drawing
// and sound, and encoded as an MP4 film or an animated WebP clip. kestrix-arena --film runs it
// with the same arguments.
#include <GL/gl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arena/arena_core.h"
#include "arena/replay_world.h"
#include "film/encoder.h"
#include "game/globals.h"
#include "game/recording.h"
#include "game/world.h"
#include "platform/audio.h"
#include "platform/game_files.h"
#include "platform/message_box.h"

namespace {

constexpr int kFilmRate = 50;  // pictures a second of a film
constexpr int kClipRate = 25;  // and of an animated WebP clip, which every viewer plays smoothly
constexpr int kSampleRate = 44100;  // the game's sound output runs at this rate
constexpr int kMinSide = 32, kMaxSide = 4096;

std::string program = "kestrix-film";

const char kUsage[] =
    "usage: %s --film OUT.mp4 --replay FILE [--from S] [--to S] [--size WxH] [--data DIR]\n"
    "  --film OUT.mp4    the film to write: H.264 pictures at 50 a second and AAC sound; a name\n"
    "                    ending in .webp makes a looping animated WebP picture at 25 a second,\n"
    "                    without sound, for short clips\n"
    "  --replay FILE     the recorded match to film (kestrix-arena --record makes them)\n"
    "  --from S, --to S  the stretch of the match to film, in seconds of match time (default: all)\n"
    "  --size WxH        the picture size, two even numbers from 32 to 4096 (default 640x480)\n"
    "  --data DIR        the game folder holding base/ (default: beside the program, or installed)\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "%s: %s (see %s --help)\n", program.c_str(), problem.c_str(), program.c_str());
  return 2;
}

int Fail(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
  return 1;
}

// Ctrl-C or a kill ends the film after the picture in hand, and what was written of it is removed.
volatile std::sig_atomic_t stop_requested = 0;
void OnStopSignal(int) { stop_requested = 1; }

std::optional<double> ParseSeconds(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != 'x') return false;
  const char* rest = end + 1;
  const long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0') return false;
  if (w < kMinSide || w > kMaxSide || h < kMinSide || h > kMaxSide || w % 2 != 0 || h % 2 != 0) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

std::string OwnFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

// The bar on a terminal, redrawn in place: how far, which frame, and how fast against the film's
// own time.
class Progress {
 public:
  Progress(int64_t total, int rate)
      : total_(total), rate_(rate), start_(Clock::now()), terminal_(isatty(STDERR_FILENO) == 1) {}

  void Show(int64_t done) {
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    if (done < total_ && now - shown_ < std::chrono::milliseconds(100)) return;
    shown_ = now;
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(done * kWidth / std::max<int64_t>(total_, 1));
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    std::fprintf(stderr, "\r[%s] %3d%%  frame %lld/%lld  %.1fx real time ", bar.c_str(),
                 static_cast<int>(done * 100 / std::max<int64_t>(total_, 1)), static_cast<long long>(done),
                 static_cast<long long>(total_), Speed(done));
    std::fflush(stderr);
  }

  // Ends the bar's line, so that what is written next, a failure too, starts on a line of its own.
  ~Progress() { Close(); }
  void Close() {
    if (terminal_ && !closed_) std::fputc('\n', stderr);
    closed_ = true;
  }

  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  double Speed(int64_t done) const {
    const double wall = Seconds();
    return wall > 0 ? static_cast<double>(done) / rate_ / wall : 0.0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  int64_t total_;
  int rate_;
  Clock::time_point start_, shown_;
  bool terminal_;
  bool closed_ = false;
};

// The encoder on a thread of its own, so that converting and encoding a picture overlaps with
// drawing the next. Work is done in the order it is handed in; the first failure is kept and
// reported at the next hand-over.
class EncoderThread {
 public:
  explicit EncoderThread(film::Encoder& encoder) : encoder_(encoder), thread_([this] { Run(); }) {}
  ~EncoderThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  bool AddPicture(const std::vector<uint8_t>& rgba, std::string& error) { return Hand(Job{true, rgba, {}}, error); }
  bool AddSound(const int16_t* stereo, size_t frames, std::string& error) {
    return Hand(Job{false, {}, std::vector<int16_t>(stereo, stereo + 2 * frames)}, error);
  }
  // Waits for everything handed in, then finishes the film.
  bool Finish(std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    return encoder_.Finish(error);
  }

 private:
  struct Job {
    bool picture;
    std::vector<uint8_t> rgba;
    std::vector<int16_t> sound;
  };
  // Pictures waiting at most: enough to ride out one slow picture, and bounded memory.
  static constexpr size_t kQueued = 3;

  bool Hand(Job&& job, std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.size() < kQueued || !error_.empty(); });
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    jobs_.push_back(std::move(job));
    changed_.notify_all();
    return true;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !jobs_.empty() || closing_; });
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      std::string error;
      const bool ok = job.picture ? encoder_.AddPicture(job.rgba.data(), error)
                                  : encoder_.AddSound(job.sound.data(), job.sound.size() / 2, error);
      lock.lock();
      busy_ = false;
      if (!ok && error_.empty()) error_ = error;
      changed_.notify_all();
    }
  }

  film::Encoder& encoder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool busy_ = false, closing_ = false;
  std::string error_;
  std::thread thread_;
};

struct FilmOptions {
  std::string out, replay, data;
  double from = 0.0;
  std::optional<double> to;
  int width = 640, height = 480;
  bool clip = false;  // an animated WebP picture
  int Rate() const { return clip ? kClipRate : kFilmRate; }
};

// Draws and mixes `pictures` pictures' worth of the match from `o.from` into the encoder.
bool Film(const recording::Recording& rec, ReplayWorld& world, film::Encoder& film_encoder, const FilmOptions& o,
          int64_t pictures, std::string& error) {
  EncoderThread encoder(film_encoder);
  // The sound is mixed by match time from its start, so it keeps in step with the pictures however
  // long the film; what lies before --from is mixed too (a sound it starts may still be heard in
  // the film) and dropped.
  const int64_t first_sample = std::llround(o.from * kSampleRate);
  const int64_t sound_total = pictures * kSampleRate / o.Rate();
  int64_t mixed = 0;
  std::vector<int16_t> pcm;
  auto mix_until = [&](int64_t sample) {
    while (mixed < sample) {
      const int64_t n = std::min<int64_t>(sample - mixed, 4096);
      pcm.resize(static_cast<size_t>(2 * n));
      platform::AudioRenderOffline(pcm.data(), static_cast<size_t>(n));
      const int64_t keep_from = std::clamp(first_sample - mixed, int64_t{0}, n);
      const int64_t keep_to = std::clamp(first_sample + sound_total - mixed, int64_t{0}, n);
      mixed += n;
      if (keep_to > keep_from &&
          !encoder.AddSound(pcm.data() + 2 * keep_from, static_cast<size_t>(keep_to - keep_from), error)) {
        return false;
      }
    }
    return true;
  };

  std::vector<uint8_t> rgba(static_cast<size_t>(o.width) * static_cast<size_t>(o.height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  Progress progress(pictures, o.Rate());
  bool drawn = false;
  for (int64_t k = 0; k < pictures; ++k) {
    // The picture of film time t is the first one the match drew at or after t; a recording that
    // ends first leaves its last picture standing.
    const double t = o.from + static_cast<double>(k) / o.Rate();
    while (!stop_requested && (!drawn || world.GameSeconds() < t - 1e-9)) {
      // The match runs a frame every 10 ms and the film shows one every 20: a frame whose picture
      // will not be taken runs with its drawing thrown away, which halves the rendering. The frame
      // that reaches t, and the recording's last, are drawn.
      const size_t next = world.FramesPlayed();
      const float dt = next < rec.frames.size() ? rec.frames[next].dt : 0.0f;
      const bool shown = next + 1 >= rec.frames.size() || !std::isfinite(dt) ||
                         world.GameSeconds() + static_cast<double>(dt) / 100.0 >= t - 1e-6;
      World->ShowFrame = shown;
      const bool stepped = world.Step();
      World->ShowFrame = true;
      if (!stepped) break;
      drawn = true;
      if (!mix_until(std::llround(world.GameSeconds() * kSampleRate))) return false;
    }
    if (stop_requested) {
      error = "interrupted";
      return false;
    }
    if (!drawn) {
      error = o.replay + ": the recording holds no frame";
      return false;
    }
    // The offscreen surface has a single buffer: what the frame drew is still there after it was
    // presented.
    glReadPixels(0, 0, o.width, o.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (!encoder.AddPicture(rgba, error)) return false;
    progress.Show(k + 1);
  }
  progress.Close();
  // Sounds still ringing when the recording ends are mixed on to the film's end.
  if (!mix_until(first_sample + sound_total) || !encoder.Finish(error)) return false;
  std::fprintf(stderr, "%s: %lld pictures, %.2f s of the match from %.2f s, %dx%d, %s%s, in %.1f s: %.1fx real time\n",
               o.out.c_str(), static_cast<long long>(pictures), static_cast<double>(pictures) / o.Rate(), o.from,
               o.width, o.height, film_encoder.VideoEncoderName().c_str(), o.clip ? " without sound" : " and AAC",
               progress.Seconds(), progress.Speed(pictures));
  return true;
}

// Whatever stops the game with a message box (a missing texture, no GL context) stops the film:
// the message becomes the one line it ends with, and the unfinished film is removed.
std::string unfinished_film;

void StopOnMessageBox(const platform::MessageBoxRequest& box) {
  std::string text = box.text;
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::fprintf(stderr, "%s: %s: %s\n", program.c_str(), box.caption.c_str(), text.c_str());
  std::error_code ignored;
  if (!unfinished_film.empty()) std::filesystem::remove(unfinished_film, ignored);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0) program = std::filesystem::path(argv[0]).filename().string();
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  // The game draws into an offscreen window on Mesa; its sound goes to the offline mixer.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  FilmOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::printf(kUsage, program.c_str());
      return 0;
    } else if (arg == "--film" && has_value) {
      o.out = argv[++i];
    } else if (arg == "--replay" && has_value) {
      o.replay = argv[++i];
    } else if (arg == "--data" && has_value) {
      o.data = argv[++i];
    } else if ((arg == "--from" || arg == "--to") && has_value) {
      const std::optional<double> v = ParseSeconds(argv[++i]);
      if (!v) return Usage("bad " + arg + " " + argv[i] + ": seconds of match time, 0 or more");
      (arg == "--from" ? o.from : o.to.emplace()) = *v;
    } else if (arg == "--size" && has_value) {
      if (!ParseSize(argv[++i], o.width, o.height)) {
        return Usage(std::string("bad --size ") + argv[i] + ": two even numbers from 32 to 4096, as 640x480");
      }
    } else {
      return Usage("bad or incomplete option " + arg);
    }
  }
  if (o.out.empty() || o.replay.empty()) return Usage("--film OUT.mp4 goes with --replay FILE");
  std::string extension = std::filesystem::path(o.out).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  o.clip = extension == ".webp";
  if (o.to && *o.to <= o.from) return Usage("--to must come after --from");

  std::string error;
  const std::optional<recording::Recording> rec = recording::Load(o.replay, error);
  if (!rec) return Fail(error);
  // Opened before the long work, so that a place the film cannot be written is known at once.
  film::FilmFormat format;
  format.width = o.width;
  format.height = o.height;
  format.kind = o.clip ? film::FilmKind::AnimatedWebp : film::FilmKind::Mp4;
  format.frame_rate = o.Rate();
  format.sample_rate = kSampleRate;
  film::Encoder encoder;
  if (!encoder.Open(o.out, format, error)) return Fail(error);
  unfinished_film = o.out + ".part";
  platform::SetMessageBoxSink(StopOnMessageBox);

  const std::string base = o.data.empty() ? platform::LocateGameFiles(OwnFolder(), OwnFolder(), "").content
                                          : (std::filesystem::path(o.data) / "base").string();
  platform::AudioUseOffline(true);
  bool filmed = false;
  {
    ReplayWorld world;
    if (!world.Open(*rec, base, KX_VERSION, o.width, o.height, true, true, error)) {
      error = o.replay + ": " + error;
    } else {
      const double end = std::min(o.to.value_or(world.TotalSeconds()), world.TotalSeconds());
      const int64_t pictures = std::llround((end - o.from) * o.Rate());
      if (pictures <= 0) {
        char line[120];
        std::snprintf(line, sizeof line, ": nothing to film from %.2f s, the match lasts %.2f s", o.from,
                      world.TotalSeconds());
        error = o.replay + line;
      } else {
        filmed = Film(*rec, world, encoder, o, pictures, error);
      }
    }
  }
  EndArena();
  if (filmed) return 0;
  Fail(error == "interrupted" ? o.out + ": interrupted, not written" : error);
  return error == "interrupted" ? 130 : 1;
}
