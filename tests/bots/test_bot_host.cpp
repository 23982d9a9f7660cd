// test_bot_host.cpp: the plug-in host as a plug-in sees it — the scan, the seats RegisterDLL is
// given, the names, the ProcessAI calls of each frame and the two callbacks — through a recording
// plug-in built with the tests and copied into the folder the world scans.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "game/globals.h"
#include "game/world.h"
#include "platform/library.h"
#include "tests/bots/recorder_state.h"
#include "tests/support/files.h"
#include "arena/match_world.h"
#include "tests/support/message_capture.h"

namespace {

namespace fs = std::filesystem;

class BotHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FailOnAnyMessageBox();
    plugins_ = test_files::MakeTempDir("kx_plugins");
    ASSERT_FALSE(plugins_.empty());
    ASSERT_TRUE(world_.Open("[Settings]\r\nCollisions=1\r\nGraph=1\r\nFragLimit=50\r\n", KX_BASE_DIR, 320, 240,
                            true, plugins_))
        << world_.error;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(plugins_, ec);
  }

  // A file in the folder the world scans for plug-ins.
  std::string In(const std::string& name) const { return (plugins_ / name).string(); }

  // Removes every library from the scanned folder.
  void RemoveLibraries() const {
    for (const auto& entry : fs::directory_iterator(plugins_)) {
      if (entry.path().extension() == ".so") fs::remove(entry.path());
    }
  }

  // Puts the recorder into the scanned folder under `name`; a copy is a library of its own.
  void AddRecorder(const std::string& name) const { fs::copy_file(KX_RECORDER_BOT, In(name)); }

  // The state of the recorder loaded from `name`: opening it again gives the same loaded library.
  RecorderState* StateOf(const std::string& name) const {
    platform::LibraryHandle library = platform::LoadLibrary(In(name));
    if (!library) return nullptr;
    auto get = reinterpret_cast<RecorderState* (*)()>(platform::GetProcAddress(library, "RecorderGetState"));
    RecorderState* state = get ? get() : nullptr;
    platform::FreeLibrary(library);  // the host's own reference keeps it loaded
    return state;
  }

  // How many times the hostile plug-in loaded from `name` has been asked for keys.
  int HostileCalls(const std::string& name) const {
    platform::LibraryHandle library = platform::LoadLibrary(In(name));
    if (!library) return -1;
    const auto* calls = static_cast<const int*>(platform::GetProcAddress(library, "HostileProcessCalls"));
    const int n = calls ? *calls : -1;
    platform::FreeLibrary(library);
    return n;
  }

  fs::path plugins_;
  MatchWorld world_;
};

TEST_F(BotHostTest, ThreeBotSeatsAreAskedInTurnWithOneKeyRecordPerFrame) {
  AddRecorder("recorder.so");
  world_.StartMatch(1, 3, 7);
  ASSERT_EQ(World->Match.LastSeat, 3);
  ASSERT_EQ(World->Match.LastBot, 2);
  RecorderState* state = StateOf("recorder.so");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->process_calls, 0);  // nothing is asked before the first frame

  const int frames = 5;
  for (int f = 0; f < frames; ++f) world_.Frame(10);
  ASSERT_EQ(state->process_calls, 3 * frames);
  for (int n = 0; n < 3 * frames; ++n) {
    uint8_t expected_in[9] = {};
    if (n % 3 != 0) std::memcpy(expected_in, state->keys_out[n - 1], 9);  // carried from the seat before
    EXPECT_EQ(std::memcmp(state->keys_in[n], expected_in, 9), 0) << "call " << n;
  }
  // BotKeys row b holds what the record held after bot b's call of the last frame.
  for (int b = 0; b < 3; ++b) {
    const int n = 3 * (frames - 1) + b;
    EXPECT_EQ(std::memcmp(World->BotKeys[static_cast<size_t>(b)].data(), state->keys_out[n], 9), 0) << "bot " << b;
  }

  // On the menu no plug-in is asked.
  World->Mode = kModeMenu;
  world_.Frame(10);
  EXPECT_EQ(state->process_calls, 3 * frames);
}

TEST_F(BotHostTest, OnlyTheFirstLibraryNamesAndDrivesAndEveryOneIsRegisteredAtEachNewMatch) {
  // In name order: a recorder, a text file, a library without the three exports, a library with
  // only GetBotInfo, a directory, a second recorder.
  AddRecorder("a_recorder.so");
  test_files::WriteBytes(In("b_not_a_library.so"), "this is not an ELF file\n");
  fs::copy_file(KX_NO_EXPORTS_LIBRARY, In("c_no_exports.so"));
  fs::copy_file(KX_ONLY_INFO_BOT, In("d_only_info.so"));
  fs::create_directory(In("e_directory.so"));
  AddRecorder("f_recorder.so");
  AddRecorder("g_recorder.txt");  // not a library name: never opened
  MessageCapture boxes;

  world_.StartMatch(1, 3, 7);
  ASSERT_EQ(World->Bots.Libraries.size(), 2u);
  EXPECT_EQ(World->Match.LastBot, 2);
  EXPECT_TRUE(boxes.boxes.empty());
  RecorderState* first = StateOf("a_recorder.so");
  RecorderState* second = StateOf("f_recorder.so");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  EXPECT_EQ(BotNames[0], "Alpha");
  EXPECT_EQ(BotNames[1], "Beta");
  EXPECT_EQ(BotNames[2], "");  // a null name
  EXPECT_EQ(BotNames[3], "Delta");
  EXPECT_EQ(first->get_bot_info_calls, 4);
  EXPECT_EQ(second->get_bot_info_calls, 0);
  ASSERT_EQ(first->register_count, 1);
  ASSERT_EQ(second->register_count, 1);
  EXPECT_EQ(first->register_seats[0], 1);
  EXPECT_EQ(second->register_seats[0], 2);
  // Records can be read from inside RegisterDLL: the seat given is a bot seat already in place.
  EXPECT_EQ(first->register_record_seat[0], 1);
  EXPECT_EQ(first->register_record_is_bot[0], 1);

  for (int f = 0; f < 3; ++f) world_.Frame(10);
  EXPECT_EQ(first->process_calls, 9);
  EXPECT_EQ(second->process_calls, 0);

  // A new match with another seat count: every library again, with the new numbering.
  world_.StartMatch(2, 1, 8);
  ASSERT_EQ(first->register_count, 2);
  ASSERT_EQ(second->register_count, 2);
  EXPECT_EQ(first->register_seats[1], 2);
  EXPECT_EQ(second->register_seats[1], 3);
  EXPECT_EQ(second->register_record_seat[1], 0);  // seat 3 does not exist in a three-seat match
  EXPECT_EQ(first->get_bot_info_calls, 8);
  world_.Frame(10);
  EXPECT_EQ(first->process_calls, 10);
  EXPECT_EQ(second->process_calls, 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(BotHostTest, WithoutAnAcceptedLibraryTheBotSeatsLeaveTheMatch) {
  test_files::WriteBytes(In("broken.so"), std::string(4096, '\x7f'));
  fs::copy_file(KX_NO_EXPORTS_LIBRARY, In("plain.so"));
  fs::copy_file(KX_ONLY_INFO_BOT, In("only_info.so"));
  BotNames = {"keep0", "keep1", "keep2", "keep3"};
  MessageCapture boxes;
  world_.StartMatch(2, 2, 7);
  EXPECT_TRUE(World->Bots.Libraries.empty());
  EXPECT_EQ(World->BotProcessAI, nullptr);
  EXPECT_EQ(BotCount, 0);
  EXPECT_EQ(World->Match.LastBot, -1);
  EXPECT_EQ(World->Match.LastSeat, 1);
  EXPECT_EQ(World->Match.Seats.size(), 2u);
  EXPECT_EQ(BotNames[0], "keep0");  // no names are fetched
  for (int f = 0; f < 3; ++f) world_.Frame(10);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(BotHostTest, CallbacksCopyRecordsAndWorldInfoAtTheDocumentedOffsets) {
  AddRecorder("recorder.so");
  world_.StartMatch(2, 2, 7);
  RecorderState* state = StateOf("recorder.so");
  ASSERT_NE(state, nullptr);

  TPlayerRecord& r = World->Match.Seats[1]->Rec;
  r.Lives = 5;
  r.Ammo[KX_WEAPON_ROCKETS] = 7;
  r.BonusTimers[KX_BONUS_SHIELD] = 1234;
  state->copy_seat = 1;
  World->Match.ItemCount = 1;
  World->Match.Items[0] = TItemRecord{2.5f, -3.0f, 0, 0, 0, KX_BONUS_MINES, {}, 900};
  World->Match.MatchStopped = 1;  // nothing moves, so the values stay as set
  world_.Frame(10);
  ASSERT_GE(state->process_calls, 1);
  EXPECT_EQ(state->copy_lives, 5);
  EXPECT_EQ(state->copy_rockets, 7);
  EXPECT_EQ(state->copy_shield_timer, 1234);
  EXPECT_EQ(state->copy_projectile_count, r.ProjectileCount);
  EXPECT_EQ(state->copy_seat_field, 1);
  // The copy went through the first library's Scratch, which now holds the record whole.
  EXPECT_EQ(std::memcmp(&World->Bots.Libraries[0]->Scratch, &r, sizeof r), 0);

  EXPECT_EQ(state->world_last_seat, 3);
  EXPECT_EQ(state->world_last_bot, 1);
  EXPECT_EQ(state->world_collisions, 1);
  EXPECT_EQ(state->world_item_count, 1);
  EXPECT_EQ(state->world_item0_x, 2.5f);
  EXPECT_EQ(state->world_item0_kind, KX_BONUS_MINES);
  EXPECT_EQ(state->world_time_left, World->Match.TimeLeft);
  EXPECT_EQ(state->world_frag_limit, 50);
  const uint8_t untouched[3] = {0xAB, 0xAB, 0xAB};
  EXPECT_EQ(std::memcmp(state->world_bytes_9_to_11, untouched, 3), 0);

  // Seats outside 0..LastSeat give zeros, the buffer's earlier bytes all overwritten.
  for (int32_t seat : {7, 4, -1}) {
    state->copy_seat = seat;
    world_.Frame(10);
    EXPECT_EQ(state->copy_nonzero_bytes, 0) << "seat " << seat;
  }
  state->copy_seat = 3;
  world_.Frame(10);
  EXPECT_GT(state->copy_nonzero_bytes, 0);
  EXPECT_EQ(state->copy_seat_field, 3);
}

// --- Plug-ins that break the rules ------------------------------------------------------------

TEST_F(BotHostTest, NamesAreReadToTheirBoundWhateverTheirEnd) {
  struct Case {
    const char* file;
    std::string name;
  };
  const Case cases[] = {
      // Eight letters and then memory that cannot be read: no terminator to stop at.
      {KX_HOSTILE_UNTERMINATED_NAME, "XXXXXXXX"},
      // 256 MB of name: the first 64 bytes are all that is read, four times.
      {KX_HOSTILE_HUGE_NAME, std::string(64, 'N')},
  };
  // A file name of its own each: a library stays loaded under its name once opened.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RemoveLibraries();
    fs::copy_file(c.file, In("name" + std::to_string(n++) + ".so"));
    const auto start = std::chrono::steady_clock::now();
    world_.StartMatch(1, 1, 7);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    ASSERT_EQ(World->Bots.Libraries.size(), 1u);
    for (const std::string& name : BotNames) EXPECT_EQ(name, c.name);
    EXPECT_TRUE(World->Bots.Failure.empty()) << World->Bots.Failure;
  }
}

TEST_F(BotHostTest, AnExportThatIsDataIsRefusedWithALineNamingTheFile) {
  fs::copy_file(KX_DATA_EXPORT_BOT, In("data.so"));
  testing::internal::CaptureStderr();
  world_.StartMatch(1, 1, 7);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(World->Bots.Libraries.empty());
  EXPECT_EQ(World->Match.LastSeat, 0);
  EXPECT_NE(err.find("bot plug-in " + In("data.so") + " refused: it exports ProcessAI as data, not as functions."),
            std::string::npos)
      << err;
  world_.Frame(10);  // nothing of it is called
}

// Each fault is stopped at the plug-in's edge, named by file and call, and the plug-in is never
// asked again; only one that wrote outside its record and returned can be survived.
TEST_F(BotHostTest, AFaultyPlugInIsStoppedNamedAndNotAskedAgain) {
  struct Case {
    const char* file;
    unsigned limit_ms;
    const char* failure;
    bool fatal;
  };
  const Case cases[] = {
      {KX_HOSTILE_CRASHES, 1000, "crashed in ProcessAI (SIGSEGV)", true},
      {KX_HOSTILE_WRITES_PAST_KEYS, 1000, "crashed in ProcessAI (SIGSEGV)", true},
      {KX_HOSTILE_SLEEPS, 100, "did not return from ProcessAI within 100 ms", true},
      {KX_HOSTILE_WRITES_BEFORE_KEYS, 1000, "wrote outside its 9-byte key record in ProcessAI; it is dropped", false},
  };
  // A file name of its own each: a library stays loaded under its name once opened.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RemoveLibraries();
    const std::string name = "hostile" + std::to_string(n++) + ".so";
    const std::string failure = "bot plug-in " + In(name) + " " + c.failure;
    fs::copy_file(c.file, In(name));
    World->Bots.CallLimitMs = c.limit_ms;
    testing::internal::CaptureStderr();
    world_.StartMatch(1, 2, 7);
    ASSERT_EQ(World->Bots.Libraries.size(), 1u);
    world_.Frame(10);
    const int after_first_frame = HostileCalls(name);
    ASSERT_GE(after_first_frame, 0) << "the plug-in's call counter is not exported";
    for (int f = 0; f < 3; ++f) world_.Frame(10);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(HostileCalls(name), after_first_frame);  // two bot seats, four frames: not asked again
    EXPECT_EQ(World->Bots.Failure, failure);
    EXPECT_EQ(World->Bots.FailureFatal, c.fatal);
    EXPECT_NE(err.find(failure + "."), std::string::npos) << err;
    EXPECT_TRUE(World->Bots.Libraries[0]->Failed);
  }
}

}  // namespace
