// test_arena.cpp: the arena against the game's real drawing. The same bot match is played in this
// process with the real GL (SDL's offscreen driver) and by kestrix-arena with the no-op stand-in;
// the aircraft records, the bonuses and the random seed must end byte for byte the same.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "arena/arena_core.h"
#include "game/recording.h"
#include "tests/support/files.h"
#include "tests/support/message_capture.h"

namespace {

namespace fs = std::filesystem;

struct CommandRun {
  int status = -1;
  std::string out;
};

CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(ArenaTest, TheStandInGivesTheSameMatchAsTheRealGl) {
  FailOnAnyMessageBox();
  // Graphics level 0 removes blasts in the drawing and draws fewer flames; level 2 draws the full
  // models. One idle seat, two bots that shoot at it and at each other.
  for (const int graphics : {0, 2}) {
    ArenaOptions o;
    o.base_dir = KX_GAME_DIR "/base";
    o.idle_seats = 1;
    o.bot_files = {KX_KITE_BOT, KX_KITE_BOT};
    o.graphics = graphics;
    o.time_limit = 60000;
    o.frag_limit = 50;
    o.max_frames = 2000;
    o.with_window = true;
    ArenaMatch real;
    std::string error;
    ASSERT_TRUE(PlayArenaMatch(o, 99, real, error)) << error;
    ASSERT_EQ(real.records.size(), 3u);
    // Something happened worth comparing: hits were scored, aircraft went down and came back.
    int32_t best_frags = 0, deaths = 0;
    for (const ArenaSeat& seat : real.seats) {
      best_frags = std::max(best_frags, seat.frags);
      deaths += seat.deaths;
    }
    EXPECT_GT(best_frags, 0) << "graphics " << graphics;
    EXPECT_GT(deaths, 0) << "graphics " << graphics;

    const fs::path dump = fs::temp_directory_path() / ("kx_arena_dump_" + std::to_string(graphics));
    const CommandRun arena = RunCommand(Quote(KX_ARENA) + " --idle 1 --bot " + Quote(KX_KITE_BOT) + " --bot " +
                                 Quote(KX_KITE_BOT) + " --seed 99 --frag-limit 50 --max-frames 2000 --graphics " +
                                 std::to_string(graphics) + " --data " + Quote(KX_GAME_DIR) + " --dump " +
                                 Quote(dump.string()));
    ASSERT_EQ(arena.status, 0) << arena.out;
    const std::string bytes = test_files::ReadBytes(dump);
    fs::remove(dump);
    std::string expected;
    for (const TPlayerRecord& r : real.records) expected.append(reinterpret_cast<const char*>(&r), sizeof r);
    for (const TItemRecord& i : real.items) expected.append(reinterpret_cast<const char*>(&i), sizeof i);
    expected.append(reinterpret_cast<const char*>(&real.seed_after), sizeof real.seed_after);
    ASSERT_EQ(bytes.size(), expected.size()) << "graphics " << graphics;
    for (size_t s = 0; s < real.records.size(); ++s) {
      EXPECT_EQ(std::memcmp(bytes.data() + s * sizeof(TPlayerRecord), expected.data() + s * sizeof(TPlayerRecord),
                            sizeof(TPlayerRecord)),
                0)
          << "seat " << s << ", graphics " << graphics;
    }
    EXPECT_EQ(bytes, expected) << "graphics " << graphics;

    // The comparison can tell matches apart: another seed ends elsewhere.
    const CommandRun other = RunCommand(Quote(KX_ARENA) + " --idle 1 --bot " + Quote(KX_KITE_BOT) + " --bot " +
                                        Quote(KX_KITE_BOT) + " --seed 98 --frag-limit 50 --max-frames 2000 --graphics " +
                                        std::to_string(graphics) + " --data " + Quote(KX_GAME_DIR) + " --dump " +
                                        Quote(dump.string()));
    ASSERT_EQ(other.status, 0) << other.out;
    EXPECT_NE(test_files::ReadBytes(dump), expected);
    fs::remove(dump);
  }
}

TEST(ArenaTest, EachBotSeatIsFlownByItsOwnFile) {
  FailOnAnyMessageBox();
  // Swapping the files swaps which seat flies: each seat's calls reach its own library.
  for (const bool kite_first : {true, false}) {
    ArenaOptions o;
    o.base_dir = KX_GAME_DIR "/base";
    o.bot_files = kite_first ? std::vector<std::string>{KX_KITE_BOT, KX_IDLE_BOT}
                             : std::vector<std::string>{KX_IDLE_BOT, KX_KITE_BOT};
    o.max_frames = 600;
    o.with_window = true;
    ArenaMatch m;
    std::string error;
    ASSERT_TRUE(PlayArenaMatch(o, 5, m, error)) << error;
    ASSERT_EQ(m.seats.size(), 2u);
    const ArenaSeat& kite = m.seats[kite_first ? 0 : 1];
    const ArenaSeat& idle = m.seats[kite_first ? 1 : 0];
    // 600 frames of 10 ms are six seconds of game time, less what the first steps lack while
    // the frame step settles.
    EXPECT_NEAR(idle.longest_standstill, 6.0, 0.05) << kite_first;
    EXPECT_LT(kite.longest_standstill, 0.1) << kite_first;
    EXPECT_EQ(m.records[kite_first ? 0 : 1].EngineOn, 1) << kite_first;
  }
}

// A fast graphics card steps the game ten times as often as the tuned rate. The clocks that count
// whole ticks (spawn protection above all, during which nobody can fire) must still run out, so
// two kites fight about as much as at 100 frames a second; each death is stamped with game time.
TEST(ArenaTest, BotsFightAtAThousandFramesASecondAsAtTheTunedRate) {
  const std::string arena = Quote(KX_ARENA) + " --data " + Quote(KX_GAME_DIR) + " --bot " + Quote(KX_KITE_BOT) +
                            " --bot " + Quote(KX_KITE_BOT) + " --seed 11 --minutes 3 --events";
  int deaths[2] = {0, 0};
  for (const int ms : {10, 1}) {
    const CommandRun run = RunCommand(arena + " --frame-ms " + std::to_string(ms));
    ASSERT_EQ(run.status, 0) << run.out;
    // The time limit ends it after three minutes of game time, whatever the rate.
    const size_t match_line = run.out.find("frames (");
    ASSERT_NE(match_line, std::string::npos) << run.out;
    EXPECT_NEAR(std::atof(run.out.c_str() + match_line + 8), 180.0, 0.5) << run.out.substr(match_line, 60);
    double last_time = 0.0;
    for (size_t at = run.out.find("\nframe "); at != std::string::npos; at = run.out.find("\nframe ", at + 1)) {
      long long frame = 0;
      double seconds = 0.0;
      ASSERT_EQ(std::sscanf(run.out.c_str() + at, "\nframe %lld, %lf s: seat", &frame, &seconds), 2)
          << run.out.substr(at, 80);
      EXPECT_GE(seconds, last_time);
      EXPECT_NEAR(seconds, static_cast<double>(frame) * ms / 1000.0, 0.5);
      last_time = seconds;
      ++deaths[ms == 1];
    }
  }
  // Seed 11: 26 deaths at 10 ms a frame, 20 at 1 ms (none before the clocks kept game time).
  EXPECT_GE(deaths[0], 10);
  EXPECT_GE(deaths[1], deaths[0] / 2);
  EXPECT_LE(deaths[1], deaths[0] * 2);
}

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return h;
}

// At the tuned rate (Dt = 1 from the first frame, the arena's clock settled in the menu) a whole
// match ends with the same records, bonuses and seed whatever is rearranged beneath it: bots and
// the arena's figures see no change. The digests were taken with kestrix-arena once the match's
// first frames ran at Dt = 1 too, and held through the rules that count in whole ticks.
TEST(ArenaTest, AtTheTunedRateAMatchEndsAsItAlwaysHas) {
  struct Case {
    int graphics;
    size_t size;
    uint64_t digest;
  };
  for (const Case& c : {Case{0, 97660, 0xeda4aebc5c261896ULL}, Case{1, 97688, 0x09c09e3686d411ceULL},
                        Case{2, 97660, 0xd0f513dd77627d84ULL}}) {
    const fs::path dump = fs::temp_directory_path() / ("kx_arena_tuned_" + std::to_string(c.graphics));
    const CommandRun run = RunCommand(Quote(KX_ARENA) + " --data " + Quote(KX_GAME_DIR) + " --bot " +
                                      Quote(KX_KITE_BOT) + " --bot " + Quote(KX_KITE_BOT) +
                                      " --seed 7 --minutes 3 --graphics " + std::to_string(c.graphics) +
                                      " --dump " + Quote(dump.string()));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string bytes = test_files::ReadBytes(dump);
    fs::remove(dump);
    EXPECT_EQ(bytes.size(), c.size) << "graphics " << c.graphics;
    EXPECT_EQ(Fnv1a(bytes), c.digest) << "graphics " << c.graphics;
  }
}

TEST(ArenaTest, TheArenaLoadsNeitherGlNorGlu) {
  const CommandRun ldd = RunCommand("ldd " + Quote(KX_ARENA));
  ASSERT_EQ(ldd.status, 0) << ldd.out;
  for (const char* library : {"libGL.so", "libGLU.so", "libOpenGL.so", "libGLX.so", "libEGL.so"}) {
    EXPECT_EQ(ldd.out.find(library), std::string::npos) << library << " in\n" << ldd.out;
  }
}

TEST(ArenaTest, PrintsThePlacesAndRefusesWhatItCannotPlay) {
  const std::string arena = Quote(KX_ARENA) + " --data " + Quote(KX_GAME_DIR);
  const CommandRun ok = RunCommand(arena + " --idle 1 --bot " + Quote(KX_KITE_BOT) + " --time-limit 300 --matches 2");
  ASSERT_EQ(ok.status, 0) << ok.out;
  EXPECT_NE(ok.out.find("Match 1 (seed 1): ended by the time limit after 300 frames"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("Match 2 (seed 2)"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("Summary of 2 match(es): 0 ended by the frag limit, 2 by the time limit"), std::string::npos)
      << ok.out;

  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"--idle 1", 2, "at least one of them --bot"},
      {"--idle 3 --bot a.so --bot b.so", 2, "one to four seats"},
      {"--bot " + Quote(KX_KITE_BOT) + " --seed -4", 2, "bad or incomplete option --seed"},
      {"--bot " + Quote(KX_KITE_BOT) + " --matches", 2, "bad or incomplete option --matches"},
      {"--bot " + Quote(KX_KITE_BOT) + " --frame-ms 0", 2, "bad or incomplete option --frame-ms"},
      {"--bot " + Quote(KX_KITE_BOT) + " --frame-ms 0.4", 2, "bad or incomplete option --frame-ms"},
      {"--bot " + Quote(KX_KITE_BOT) + " --frame-ms 6.94x", 2, "bad or incomplete option --frame-ms"},
      {"--bot " + Quote(KX_KITE_BOT) + " --stall 200", 2, "bad or incomplete option --stall"},
      {"--bot " + Quote(KX_KITE_BOT) + " --stall 200,0", 2, "bad or incomplete option --stall"},
      {"--bot " + Quote(KX_KITE_BOT) + " --record /dev/null/x", 1, "cannot make the folder /dev/null/x"},
      {"--bot /nonexistent/bot.so", 1, "no plug-in file /nonexistent/bot.so"},
      {"--bot " + Quote(KX_NO_EXPORTS_LIBRARY), 1, "was not accepted"},
  };
  for (const Case& c : cases) {
    const CommandRun run = RunCommand(arena + " " + c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
  }
}

// Ctrl-C in the middle of a match: the arena stops after the frame, removes the folder of the
// match's plug-in copies and ends with the shell's code for an interrupt. Two different files for
// the two bot seats, so that the match makes its copies.
TEST(ArenaTest, AnInterruptedArenaLeavesNoTemporaryFolderBehind) {
  const fs::path tmp = test_files::MakeTempDir("kx_arena_tmp");
  ASSERT_FALSE(tmp.empty());
  const fs::path other = test_files::MakeTempDir("kx_arena_bot");
  ASSERT_FALSE(other.empty());
  const std::string second_bot = (other / "kite2.so").string();
  fs::copy_file(KX_KITE_BOT, second_bot);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("TMPDIR", tmp.c_str(), 1);
    freopen("/dev/null", "w", stdout);
    execl(KX_ARENA, KX_ARENA, "--data", KX_GAME_DIR, "--bot", KX_KITE_BOT, "--bot", second_bot.c_str(), "--matches",
          "100000", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until a match is under way: its folder exists.
  bool started = false;
  for (int i = 0; i < 200 && !started; ++i) {
    usleep(50000);
    started = !fs::is_empty(tmp);
  }
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(started);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 130);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp)) left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
  fs::remove_all(tmp);
  fs::remove_all(other);
}

// A plug-in that crashes, hangs or holds up the match loses it, named with the call and the
// reason, and the arena goes on with the next match and exits normally.
TEST(ArenaTest, AFailingPlugInLosesItsMatchAndTheNextOneIsPlayed) {
  const std::string arena = Quote(KX_ARENA) + " --data " + Quote(KX_GAME_DIR) + " --time-limit 3000 --matches 2";
  struct Case {
    std::string args;
    std::string says;
  };
  const std::string lost = "lost by seat(s) of the failed plug-in: ";
  const Case cases[] = {
      {"--bot " + Quote(KX_HOSTILE_CRASHES) + " --bot " + Quote(KX_KITE_BOT),
       lost + "bot plug-in " + KX_HOSTILE_CRASHES + " crashed in ProcessAI (SIGSEGV)\n"},
      {"--bot " + Quote(KX_KITE_BOT) + " --bot " + Quote(KX_HOSTILE_SLEEPS) + " --call-limit 200",
       lost + "bot plug-in " + KX_HOSTILE_SLEEPS + " did not return from ProcessAI within 200 ms\n"},
      {"--bot " + Quote(KX_KITE_BOT) + " --bot " + Quote(KX_HOSTILE_SLOW) + " --match-limit 1",
       lost + "the match ran past 1 s of real time; bot plug-in " + KX_HOSTILE_SLOW + " took "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CommandRun run = RunCommand(arena + " --idle 2 " + c.args);
    EXPECT_EQ(run.status, 0) << run.out;
    size_t count = 0;
    for (size_t at = run.out.find(c.says); at != std::string::npos; at = run.out.find(c.says, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << run.out;
    EXPECT_NE(run.out.find("Match 2 (seed 2): ended by the failure of a plug-in"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 by a failed plug-in"), std::string::npos) << run.out;
  }
}

}  // namespace

// A match recorded by the arena replays without its plug-ins to the same end, at every graphics
// level and at frame steps a real machine takes (not whole milliseconds, with stalls); a recording
// with one control of one frame changed, a damaged file, another program version or other models
// are refused with one line saying so. The folder for the recordings is made when missing.
TEST(ArenaRecordings, ARecordedMatchReplaysToTheSameEndAndAnAlteredOneDoesNot) {
  const fs::path top = test_files::MakeTempDir("kx_recordings");
  const fs::path dir = top / "made by" / "the arena";
  const std::string arena = Quote(KX_ARENA) + " --data " + Quote(KX_GAME_DIR);
  const char* const clocks[] = {"--frame-ms 10", "--frame-ms 6.94 --stall 150,97", "--frame-ms 16.67 --stall 400,333"};
  for (int graphics = 0; graphics <= 2; ++graphics) {
    const CommandRun played = RunCommand(arena + " --bot " + Quote(KX_KITE_BOT) + " --bot " + Quote(KX_KITE_BOT) +
                                         " --idle 1 --seed 11 --time-limit 2000 --graphics " +
                                         std::to_string(graphics) + " " + clocks[graphics] + " --record " +
                                         Quote(dir.string()));
    ASSERT_EQ(played.status, 0) << played.out;
    const fs::path file = dir / "match-11.kxr";
    const CommandRun checked = RunCommand(arena + " --replay " + Quote(file.string()) + " --check");
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("the replay ends as the match did"), std::string::npos) << checked.out;

    std::string error;
    std::optional<recording::Recording> rec = recording::Load(file.string(), error);
    ASSERT_TRUE(rec) << error;
    EXPECT_EQ(rec->header.humans, 1);
    ASSERT_EQ(rec->header.seats.size(), 3u);
    EXPECT_TRUE(rec->header.seats[1].bot && rec->header.seats[2].bot && !rec->header.seats[0].bot);
    ASSERT_GT(rec->frames.size(), 200u);
    recording::Recording altered = *rec;
    altered.frames[150].seat_controls[1] ^= 1u;  // the first bot climbs, or does not, for one frame
    const fs::path other = dir / "altered.kxr";
    ASSERT_TRUE(recording::Save(other.string(), altered, error)) << error;
    const CommandRun refused = RunCommand(arena + " --replay " + Quote(other.string()) + " --check");
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(refused.out.find("the replay ends in another state than the recorded match"), std::string::npos)
        << refused.out;
  }

  // One byte of the file changed, a recording from another version, and one made with other models.
  const fs::path file = dir / "match-11.kxr";
  std::string bytes = test_files::ReadBytes(file);
  bytes[bytes.size() - 5] = static_cast<char>(bytes[bytes.size() - 5] ^ 1);
  test_files::WriteBytes(dir / "flipped.kxr", bytes);
  std::string error;
  recording::Recording rec = *recording::Load(file.string(), error);
  rec.header.program_version = "0.9.0";
  ASSERT_TRUE(recording::Save((dir / "older.kxr").string(), rec, error));
  rec = *recording::Load(file.string(), error);
  rec.header.content_digest ^= 1;
  ASSERT_TRUE(recording::Save((dir / "models.kxr").string(), rec, error));
  for (const auto& [name, why] : std::vector<std::pair<std::string, std::string>>{
           {"flipped.kxr", "damaged"}, {"older.kxr", "recorded by version 0.9.0"}, {"models.kxr", "other models"}}) {
    const CommandRun refused = RunCommand(arena + " --replay " + Quote((dir / name).string()) + " --check");
    EXPECT_EQ(refused.status, 1) << name << ": " << refused.out;
    EXPECT_NE(refused.out.find(why), std::string::npos) << name << ": " << refused.out;
    EXPECT_NE(refused.out.find((dir / name).string()), std::string::npos) << "the message names the file: " << refused.out;
  }
  fs::remove_all(top);
}
