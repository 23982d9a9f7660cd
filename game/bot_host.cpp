// bot_host.cpp: opening bot plug-ins, the scan at every new match, and the host callbacks.
#include "game/bot_host.h"

#include <cstring>

#include "game/globals.h"
#include "game/world.h"

namespace {

// Where CopyPlayerRecord works when no library is in the list, so a stray call still sees zeros
// instead of reaching into nothing.
TPlayerRecord g_spare_scratch;

// dlsym hands back data pointers; the exports are functions of the types the header declares.
template <typename Proc>
Proc LookUp(platform::LibraryHandle library, const char* name) {
  return reinterpret_cast<Proc>(platform::GetProcAddress(library, name));
}

}  // namespace

std::unique_ptr<TBot> OpenBotLibrary(const std::string& path) {
  const platform::LibraryHandle library = platform::LoadLibrary(path);
  if (!library) return nullptr;
  auto bot = std::make_unique<TBot>();
  bot->LibraryHandle = library;
  bot->GetBotInfoEntry = LookUp<TGetBotInfoProc>(library, "GetBotInfo");
  bot->RegisterDLLEntry = LookUp<TRegisterDLLProc>(library, "RegisterDLL");
  bot->ProcessAIEntry = LookUp<TProcessAIProc>(library, "ProcessAI");
  // A library without all three cannot take part: calling a missing RegisterDLL or ProcessAI
  // would jump through a null pointer, so it is turned away before anything of it runs.
  if (!bot->GetBotInfoEntry || !bot->RegisterDLLEntry || !bot->ProcessAIEntry) {
    platform::FreeLibrary(library);
    return nullptr;
  }
  return bot;
}

void KX_BOT_CALL CopyPlayerRecord(TPlayerRecord* buffer, int32_t seat) {
  TPlayerRecord& scratch =
      World && !World->BotLibraries.empty() ? World->BotLibraries.front()->Scratch : g_spare_scratch;
  const TPlayer* player = nullptr;
  if (World && seat >= 0 && seat <= World->LastSeat && static_cast<size_t>(seat) < World->Seats.size()) {
    player = World->Seats[static_cast<size_t>(seat)].get();
  }
  if (player) {
    std::memcpy(&scratch, &player->Rec, sizeof scratch);
  } else {
    std::memset(&scratch, 0, sizeof scratch);
  }
  if (buffer) std::memcpy(buffer, &scratch, sizeof scratch);
}

void KX_BOT_CALL GetWorldInfo(TWorldInfo* buffer) {
  if (!buffer || !World) return;
  const TWorld& w = *World;
  // Member by member, so the three bytes after Collisions are never written.
  buffer->LastSeat = w.LastSeat;
  buffer->LastBot = w.LastBot;
  buffer->Collisions = w.Collisions;
  static_assert(sizeof buffer->Items == sizeof w.Items);
  std::memcpy(buffer->Items, w.Items.data(), sizeof buffer->Items);
  buffer->ItemCount = w.ItemCount;
  buffer->TimeLeft = w.TimeLeft;
  buffer->MatchFragLimit = w.MatchFragLimit;
}
