// library.cpp: dlopen/dlsym behind the library calls, and the sorted, case-blind file search.
#include "platform/library.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/ascii.h"

namespace platform {
LibraryHandle LoadLibrary(const std::string& path) {
  if (path.empty()) return nullptr;
  return static_cast<LibraryHandle>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* GetProcAddress(LibraryHandle library, const char* name) {
  // A null handle must not reach dlsym: there it means "search every loaded object".
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

void* GetFunctionAddress(LibraryHandle library, const char* name, bool& not_a_function) {
  not_a_function = false;
  void* address = GetProcAddress(library, name);
  if (address == nullptr) return nullptr;
  // The loader's own record of the symbol tells code from data; an address it cannot place in any
  // symbol is no function either.
  Dl_info info{};
  void* entry = nullptr;
  const bool placed = dladdr1(address, &info, &entry, RTLD_DL_SYMENT) != 0;
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  if (!placed || symbol == nullptr) {
    not_a_function = true;
    return nullptr;
  }
  const unsigned type = ELF64_ST_TYPE(symbol->st_info);
  if (type != STT_FUNC && type != STT_GNU_IFUNC) {
    not_a_function = true;
    return nullptr;
  }
  return address;
}

void FreeLibrary(LibraryHandle library) {
  if (library != nullptr) dlclose(library);
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  const std::string base = dir.empty() ? "." : dir;
  DIR* handle = opendir(base.c_str());
  if (handle == nullptr) return names;
  while (const dirent* entry = readdir(handle)) {
    const std::string name = entry->d_name;
    if (!EndsWithIgnoringAsciiCase(name, suffix)) continue;
    const std::string path = base.back() == '/' ? base + name : base + '/' + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  closedir(handle);
  std::sort(names.begin(), names.end());
  return names;
}

std::string LibrarySuffix() { return ".so"; }

}  // namespace platform
