// bot_host.h: the door through which bot plug-ins enter the game — opening a library, checking its
// three exports, and the two callbacks a plug-in reads the match through.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kestrix_bot.h"
#include "platform/library.h"

class TMatch;

// How long one call into a plug-in may run before it counts as hung: a frame lasts 10 ms and each
// bot seat asks once, so a plug-in that needs a whole second for one answer is stuck, not thinking.
inline constexpr unsigned kBotCallLimitMs = 1000;
// The most bytes of a bot's name that are read. The name is shown in a HUD row beside the frags,
// where a longer one would run over the next column anyway; a name without a terminator, or one of
// hundreds of megabytes, stops here.
inline constexpr size_t kMaxBotNameBytes = 64;

// One accepted plug-in library. The library stays loaded for the rest of the run even when its
// TBot is dropped at the next scan: a plug-in may keep pointers into itself that outlive a match.
struct TBot {
  platform::LibraryHandle LibraryHandle = nullptr;
  std::string File;     // as it was opened, for the messages that name it
  bool Failed = false;  // crashed, hung or wrote out of bounds: never called again
  double CallSeconds = 0.0;  // real time spent in its calls, to name the slow one
  // Work copy of a player record for CopyPlayerRecord; only the first library's is used.
  TPlayerRecord Scratch{};
  TGetBotInfoProc GetBotInfoEntry = nullptr;
  TProcessAIProc ProcessAIEntry = nullptr;
  TRegisterDLLProc RegisterDLLEntry = nullptr;
};

// The plug-ins of the run and the state of their calls. The world owns it; the callbacks below
// reach it through ConnectPlugIns, since a plug-in calls them without saying whose they are.
struct TBotTable {
  // The libraries the last scan accepted, in name order; in the game only the first one is asked
  // for keys.
  std::vector<std::unique_ptr<TBot>> Libraries;
  // When not empty, the scan opens exactly these files in this order instead of listing the
  // world's plug-in folder (the arena names one file per bot seat).
  std::vector<std::string> Files;
  // How long one call may run (0: no limit); whether each bot seat has a library of its own,
  // asked in seat order (the arena), or the first library answers for every bot seat (the game);
  // and the next to ask this frame.
  unsigned CallLimitMs = kBotCallLimitMs;
  // When not empty, the seats the libraries fly, one each in order (a network match, whose other
  // bot seats are flown at other machines and their keys come with the frames); otherwise the bot
  // seats from the first on.
  std::vector<int32_t> Seats;
  bool Flies(int32_t seat) const { return Seats.empty() || std::find(Seats.begin(), Seats.end(), seat) != Seats.end(); }
  bool EachSeatOwnLibrary = false;
  size_t Next = 0;
  // The first plug-in failure of the match, as a sentence naming the file and the call; fatal when
  // it crashed or hung (its code may have left the process in any state), not when it only wrote
  // outside its key record and was dropped.
  std::string Failure;
  bool FailureFatal = false;
  // Prints the sentence and keeps it if it is the match's first.
  void NoteFailure(const std::string& sentence, bool fatal);
};

// What the callbacks read from now on: the match's seats and bonuses, and the table's libraries
// and failures. Null for either leaves the callbacks answering with zeros and doing nothing.
void ConnectPlugIns(const TMatch* match, TBotTable* bots);

// Opens the library at `path`, which names a folder ("./name" for the working directory), and
// looks up "GetBotInfo", "RegisterDLL" and "ProcessAI". A file that does not load, or lacks any of the
// three, gives null and is closed again; nothing is shown to the user, since such a file may be
// any library. One that exports any of them as something other than a function is refused the
// same way, with a line on standard error naming the file. RegisterDLL is not called.
std::unique_ptr<TBot> OpenBotLibrary(const std::string& path);

// Calls into a plug-in, each guarded: a fault inside it, a call longer than limit_ms (0: no
// limit), or keys written outside the key record marks the plug-in Failed and gives false with a
// sentence naming the file and the call ("bot plug-in ./kite.so crashed in ProcessAI (SIGSEGV)").
// A Failed plug-in is not called; false, with no new sentence.
// The name is read with kMaxBotNameBytes as its bound.
bool AskBotName(TBot& bot, unsigned limit_ms, std::string& name, std::string& error);
bool RegisterBot(TBot& bot, int32_t seat, unsigned limit_ms, std::string& error);
// The plug-in writes its keys into a record of its own, placed against unmapped memory with a
// checked guard area before it; `keys` goes in and comes back through it.
bool AskBotForKeys(TBot& bot, TKeyRecord& keys, unsigned limit_ms, std::string& error);

// The world's BotProcessAI for plug-ins: asks the library whose turn it is (the first for every
// bot seat, or each seat's own in seat order) through AskBotForKeys, and notes a failure in the
// connected table.
void KX_BOT_CALL AskPlugInForKeys(TKeyRecord* keys);

// The callbacks handed to every plug-in's RegisterDLL. Both read the connected match.
// Copies seat `seat`'s record into `buffer` through the first library's Scratch; a seat outside
// 0..LastSeat (or a match without seats) gives 48828 zero bytes.
void KX_BOT_CALL CopyPlayerRecord(TPlayerRecord* buffer, int32_t seat);
// Fills the world-info record; bytes 9 to 11 keep what the plug-in's buffer held.
void KX_BOT_CALL GetWorldInfo(TWorldInfo* buffer);
