// library.h: dynamic libraries (the bot plug-ins) and the directory listing that finds them.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct LoadedLibrary;  // opaque: what the system's loader returned
using LibraryHandle = LoadedLibrary*;

// Opens a shared library with every symbol bound now, so a library missing a dependency fails
// here rather than in the middle of a frame, and with its symbols kept to itself, so two plug-ins
// exporting the same names never bind to each other. A name without a slash is looked up on the
// system's library path: pass "./name" for a file in the working directory. Returns null on any
// failure; nothing is shown to the user.
LibraryHandle LoadLibrary(const std::string& path);

// The address of an exported symbol, or null when the library has none or `library` is null.
void* GetProcAddress(LibraryHandle library, const char* name);

// The address of an exported function: like GetProcAddress, but a symbol of that name that is not
// a function (data exported under the name, which would be jumped into) gives null too, with
// `not_a_function` set so the caller can say why.
void* GetFunctionAddress(LibraryHandle library, const char* name, bool& not_a_function);

// Closes a library; null is ignored.
void FreeLibrary(LibraryHandle library);

// Names (not paths) of the regular files in `dir` ("" is the working directory) whose names end
// with `suffix` compared without regard to ASCII case, sorted in byte order so that "the first
// library" is the same on every run. Symbolic links count by what they point to. An unreadable or
// missing directory gives an empty list.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix);

// The file-name ending of shared libraries on this platform.
std::string LibrarySuffix();

}  // namespace platform
