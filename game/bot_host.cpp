// bot_host.cpp: opening bot plug-ins, the scan at every new match, and the host callbacks.
#include "game/bot_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "game/match.h"
#include "platform/guarded_call.h"

namespace {

const TMatch* g_match = nullptr;
TBotTable* g_bots = nullptr;

// Where CopyPlayerRecord works when no library is in the list, so a stray call still sees zeros
// instead of reaching into nothing.
TPlayerRecord g_spare_scratch;

// dlsym hands back data pointers; the exports are functions of the types the header declares,
// which the loader's symbol table has confirmed.
template <typename Proc>
Proc LookUp(platform::LibraryHandle library, const char* name, std::string& not_functions) {
  bool not_a_function = false;
  void* address = platform::GetFunctionAddress(library, name, not_a_function);
  if (not_a_function) not_functions += (not_functions.empty() ? "" : ", ") + std::string(name);
  return reinterpret_cast<Proc>(address);
}

// The key record a plug-in writes, one for the process: the first call makes it.
platform::GuardedRecord& Keys() {
  static platform::GuardedRecord record(sizeof(TKeyRecord));
  return record;
}

// Runs `body` (which calls into the plug-in) under the guard and turns what happened into the
// plug-in's state and a sentence.
template <typename Body>
bool Guarded(TBot& bot, const char* call, unsigned limit_ms, std::string& error, Body body) {
  if (bot.Failed) return false;
  const auto start = std::chrono::steady_clock::now();
  const platform::GuardedResult result = platform::RunGuarded(
      [](void* context) { (*static_cast<Body*>(context))(); }, &body, limit_ms);
  bot.CallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result.outcome == platform::GuardedOutcome::Returned) return true;
  bot.Failed = true;
  error = "bot plug-in " + bot.File +
          (result.outcome == platform::GuardedOutcome::Crashed
               ? " crashed in " + std::string(call) + " (" + platform::SignalName(result.signal) + ")"
               : " did not return from " + std::string(call) + " within " + std::to_string(limit_ms) + " ms");
  return false;
}

}  // namespace

std::unique_ptr<TBot> OpenBotLibrary(const std::string& path) {
  const platform::LibraryHandle library = platform::LoadLibrary(path);
  if (!library) return nullptr;
  auto bot = std::make_unique<TBot>();
  bot->LibraryHandle = library;
  bot->File = path;
  std::string not_functions;
  bot->GetBotInfoEntry = LookUp<TGetBotInfoProc>(library, "GetBotInfo", not_functions);
  bot->RegisterDLLEntry = LookUp<TRegisterDLLProc>(library, "RegisterDLL", not_functions);
  bot->ProcessAIEntry = LookUp<TProcessAIProc>(library, "ProcessAI", not_functions);
  if (!not_functions.empty()) {
    std::fprintf(stderr, "bot plug-in %s refused: it exports %s as data, not as functions.\n", path.c_str(),
                 not_functions.c_str());
  }
  // A library without all three cannot take part: calling a missing RegisterDLL or ProcessAI
  // would jump through a null pointer, so it is turned away before anything of it runs.
  if (!bot->GetBotInfoEntry || !bot->RegisterDLLEntry || !bot->ProcessAIEntry) {
    platform::FreeLibrary(library);
    return nullptr;
  }
  return bot;
}

bool AskBotName(TBot& bot, unsigned limit_ms, std::string& name, std::string& error) {
  const char* text = nullptr;
  if (!Guarded(bot, "GetBotInfo", limit_ms, error, [&] { text = bot.GetBotInfoEntry(); })) return false;
  name = platform::ReadForeignString(text, kMaxBotNameBytes);
  return true;
}

bool RegisterBot(TBot& bot, int32_t seat, unsigned limit_ms, std::string& error) {
  return Guarded(bot, "RegisterDLL", limit_ms, error,
                 [&] { bot.RegisterDLLEntry(CopyPlayerRecord, GetWorldInfo, seat); });
}

bool AskBotForKeys(TBot& bot, TKeyRecord& keys, unsigned limit_ms, std::string& error) {
  platform::GuardedRecord& page = Keys();
  TKeyRecord* record = page.Data() ? static_cast<TKeyRecord*>(page.Data()) : &keys;
  *record = keys;
  page.ArmGuard();
  if (!Guarded(bot, "ProcessAI", limit_ms, error, [&] { bot.ProcessAIEntry(record); })) return false;
  if (!page.GuardIntact()) {
    bot.Failed = true;
    error = "bot plug-in " + bot.File + " wrote outside its " + std::to_string(sizeof(TKeyRecord)) +
            "-byte key record in ProcessAI; it is dropped";
    return false;
  }
  keys = *record;
  return true;
}

void ConnectPlugIns(const TMatch* match, TBotTable* bots) {
  g_match = match;
  g_bots = bots;
}

void KX_BOT_CALL CopyPlayerRecord(TPlayerRecord* buffer, int32_t seat) {
  TPlayerRecord& scratch = g_bots && !g_bots->Libraries.empty() ? g_bots->Libraries.front()->Scratch : g_spare_scratch;
  const TPlayer* player = nullptr;
  if (g_match && seat >= 0 && seat <= g_match->LastSeat && static_cast<size_t>(seat) < g_match->Seats.size()) {
    player = g_match->Seats[static_cast<size_t>(seat)].get();
  }
  if (player) {
    std::memcpy(&scratch, &player->Rec, sizeof scratch);
  } else {
    std::memset(&scratch, 0, sizeof scratch);
  }
  if (buffer) std::memcpy(buffer, &scratch, sizeof scratch);
}

void KX_BOT_CALL GetWorldInfo(TWorldInfo* buffer) {
  if (!buffer || !g_match) return;
  const TMatch& m = *g_match;
  // Member by member, so the three bytes after Collisions are never written.
  buffer->LastSeat = m.LastSeat;
  buffer->LastBot = m.LastBot;
  buffer->Collisions = m.Collisions;
  static_assert(sizeof buffer->Items == sizeof m.Items);
  std::memcpy(buffer->Items, m.Items.data(), sizeof buffer->Items);
  buffer->ItemCount = m.ItemCount;
  buffer->TimeLeft = static_cast<float>(m.TimeLeft);
  buffer->MatchFragLimit = m.MatchFragLimit;
}

void KX_BOT_CALL AskPlugInForKeys(TKeyRecord* keys) {
  if (!g_bots || g_bots->Libraries.empty() || !keys) return;
  TBotTable& bots = *g_bots;
  const size_t k = bots.EachSeatOwnLibrary ? bots.Next++ % bots.Libraries.size() : 0;
  TBot& bot = *bots.Libraries[k];
  const bool failed_before = bot.Failed;
  std::string error;
  if (AskBotForKeys(bot, *keys, bots.CallLimitMs, error) || failed_before) return;
  // A plug-in that returned but wrote outside its record is only dropped; a crash or a hang is not
  // survivable for the code that was running.
  bots.NoteFailure(error, error.find(" crashed in ") != std::string::npos ||
                              error.find(" did not return ") != std::string::npos);
}

void TBotTable::NoteFailure(const std::string& sentence, bool fatal) {
  std::fprintf(stderr, "%s.\n", sentence.c_str());
  if (Failure.empty()) {
    Failure = sentence;
    FailureFatal = fatal;
  }
}
