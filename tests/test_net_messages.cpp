// test_net_messages.cpp: the peers' messages as bytes: each kind there and back, how small a run
// of frames travels, and a table of bad messages, each refused with its reason.
#include <gtest/gtest.h>

#include <string>

#include "net/messages.h"

namespace {

net::Inputs SomeInputs() {
  net::Inputs inputs;
  inputs.seat = 2;
  inputs.first_frame = 123456;
  for (int f = 0; f < 20; ++f) {
    net::SeatInput frame;
    frame.controls = f < 10 ? 0x005 : 0x201;
    frame.pad_y = f < 15 ? 0xFFFFFFFFu : 40000u;
    frame.joy_y = f == 7 ? 77u : 0u;
    frame.bot_keys[3] = f >= 18 ? 1 : 0;
    inputs.frames.push_back(frame);
  }
  return inputs;
}

TEST(NetMessages, EveryKindComesBackAsItWent) {
  net::Lineup lineup;
  lineup.your_peer = 1;
  lineup.collisions = true;
  lineup.graphics = 2;
  lineup.time_limit = 30000;
  lineup.frag_limit = 10;
  lineup.seed = 0xDEADBEEF;
  lineup.input_delay = 7;
  lineup.seats = {{0, false, {"Хозяин", "kestrix"}}, {1, false, {"Guest", "biplane"}}, {0, true, {"Kite", "kestrix"}}};
  const net::Message messages[] = {
      net::Hello{net::kProtocol, "1.1.0", 0x0123456789ABCDEFull, {{"Quaver", "kestrix"}, {"Tesseract", "biplane"}}},
      net::Hello{net::kProtocol, "1.1.0", 1, {}, {{"Kite", "kestrix"}}},
      net::Refuse{"the host plays version 1.2.0, this is 1.1.0"},
      lineup,
      net::Controls{123400, {SomeInputs()}},
      net::Controls{9, {}},
      net::Controls{7, {SomeInputs(), net::Inputs{3, 9, {net::SeatInput{}}}}},
      net::Digest{4321, 0xFEEDFACECAFEBEEFull},
      net::Bye{},
      net::Bye{6000},
  };
  for (const net::Message& message : messages) {
    SCOPED_TRACE(message.index());
    const std::string bytes = net::Encode(message);
    net::Message back;
    std::string problem;
    ASSERT_TRUE(net::Decode(bytes, back, problem)) << problem;
    EXPECT_TRUE(back == message);
  }
}

TEST(NetMessages, AFrameTakesOnlyWhatChangedSinceTheOneBefore) {
  net::Inputs still;
  net::SeatInput held;
  held.controls = 1;
  still.frames.assign(32, held);
  // Kind, what the sender has, the number of runs; a run's seat, first frame and count; the first
  // frame's byte and its change; one byte for the 31 frames that change nothing.
  EXPECT_EQ(net::Encode(net::Controls{0, {still}}).size(), 1u + 4 + 1 + 1 + 4 + 1 + 3 + 1);
  // The same heads; six frames with changes, a byte each and the changes: the controls twice (2
  // bytes each), the joystick there and back (8 each), the pad once (4), the bot keys once (9);
  // and five runs of frames between them that change nothing, a byte each.
  EXPECT_EQ(net::Encode(net::Controls{0, {SomeInputs()}}).size(), 12u + 6 + 4 + 16 + 4 + 9 + 5);
  // A second seat's run costs its own head and frames only.
  EXPECT_EQ(net::Encode(net::Controls{0, {still, still}}).size(), 1u + 4 + 1 + 2 * (1 + 4 + 1 + 3 + 1));
}

TEST(NetMessages, BadMessagesAreRefusedWithTheirReason) {
  const std::string hello = net::Encode(net::Hello{net::kProtocol, "1.1.0", 1, {{"A", "kestrix"}}});
  const std::string inputs = net::Encode(net::Controls{5, {SomeInputs()}});
  const std::string digest = net::Encode(net::Digest{1, 2});
  auto with = [](std::string bytes, size_t at, char value) {
    bytes[at] = value;
    return bytes;
  };
  net::Lineup lineup;
  lineup.seats = {{0, false, {"A", "kestrix"}}};
  const std::string good_lineup = net::Encode(lineup);
  net::Lineup bot_first = lineup;
  bot_first.seats = {{0, true, {"Kite", "kestrix"}}, {0, false, {"A", "kestrix"}}};
  struct Case {
    const char* name;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"empty", "", "an empty message"},
      {"unknown kind", std::string("\x09", 1), "unknown kind 9"},
      {"kind zero", std::string("\x00", 1), "unknown kind 0"},
      {"cut short", digest.substr(0, digest.size() - 1), "cut short"},
      {"a byte too many", digest + "x", "1 bytes after the end"},
      {"nobody at all", net::Encode(net::Hello{net::kProtocol, "1.1.0", 1, {}, {}}), "0 seats at one machine"},
      {"two people and two bots",
       net::Encode(net::Hello{net::kProtocol, "1.1.0", 1, {{"A", "k"}, {"B", "k"}}, {{"C", "k"}, {"D", "k"}}}),
       "4 seats at one machine"},
      {"four people", with(hello, 1 + 2 + 1 + 5 + 8, 4), "4 people"},
      {"a name of 200 bytes", with(hello, 1 + 2 + 1 + 5 + 8 + 1, static_cast<char>(200)), "longer than 31"},
      {"a control character in a name", with(hello, 1 + 2 + 1 + 5 + 8 + 2, '\n'), "control character"},
      {"five runs", with(inputs, 5, 5), "5 seats' runs"},
      {"seat 4", with(inputs, 6, 4), "seat 4"},
      {"no frames", with(inputs, 11, 0), "0 frames"},
      {"33 frames", with(inputs, 11, 33), "33 frames"},
      {"unknown fields", with(inputs, 12, static_cast<char>(0x10)), "unknown fields"},
      {"more unchanged frames than it holds", with(inputs, 15, static_cast<char>(0xFF)), "more unchanged frames"},
      {"frames past the last number",
       with(with(with(with(inputs, 7, '\xFF'), 8, '\xFF'), 9, '\xFF'), 10, '\xFF'), "beyond the last frame"},
      {"graphics 3", with(good_lineup, 3, 3), "graphics level 3"},
      {"input delay 0", with(good_lineup, 16, 0), "input delay 0"},
      {"input delay 51", with(good_lineup, 16, 51), "input delay 51"},
      {"no seats", with(good_lineup, 17, 0), "0 seats"},
      {"five seats", with(good_lineup, 17, 5), "5 seats"},
      {"a person after a bot", net::Encode(bot_first), "a person after a bot"},
      {"collisions 2", with(good_lineup, 2, 2), "neither 0 nor 1"},
      {"peer 7", with(good_lineup, 1, 7), "peer number 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::Message message;
    std::string problem;
    EXPECT_FALSE(net::Decode(c.bytes, message, problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

}  // namespace
