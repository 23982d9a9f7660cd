// bot_host.h: the door through which bot plug-ins enter the game — opening a library, checking its
// three exports, and the two callbacks a plug-in reads the match through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kestrix_bot.h"
#include "platform/library.h"

// One accepted plug-in library. The library stays loaded for the rest of the run even when its
// TBot is dropped at the next scan: a plug-in may keep pointers into itself that outlive a match.
struct TBot {
  platform::LibraryHandle LibraryHandle = nullptr;
  // Work copy of a player record for CopyPlayerRecord; only the first library's is used.
  TPlayerRecord Scratch{};
  TGetBotInfoProc GetBotInfoEntry = nullptr;
  TProcessAIProc ProcessAIEntry = nullptr;
  TRegisterDLLProc RegisterDLLEntry = nullptr;
};

// Opens the library at `path` (give "./name" for a file in the working directory) and looks up
// "GetBotInfo", "RegisterDLL" and "ProcessAI". A file that does not load, or lacks any of the
// three, gives null and is closed again; nothing is shown to the user. RegisterDLL is not called.
std::unique_ptr<TBot> OpenBotLibrary(const std::string& path);

// The callbacks handed to every plug-in's RegisterDLL. Both read the one `World`.
// Copies seat `seat`'s record into `buffer` through the first library's Scratch; a seat outside
// 0..LastSeat (or a match without seats) gives 48828 zero bytes.
void KX_BOT_CALL CopyPlayerRecord(TPlayerRecord* buffer, int32_t seat);
// Fills the world-info record; bytes 9 to 11 keep what the plug-in's buffer held.
void KX_BOT_CALL GetWorldInfo(TWorldInfo* buffer);
