// files.cpp: one bounded, non-blocking whole-file read for the settings, model and texture loaders.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

FileRead ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t max_bytes) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? FileRead::Missing : FileRead::Unreadable;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return FileRead::Unreadable;
  }
  // The size is only a hint: the file may grow or shrink while it is read.
  bytes.reserve(std::min(static_cast<size_t>(info.st_size), max_bytes));
  uint8_t chunk[65536];
  while (bytes.size() < max_bytes) {
    const ssize_t got = read(fd, chunk, std::min(sizeof chunk, max_bytes - bytes.size()));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      close(fd);
      bytes.clear();
      return FileRead::Unreadable;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  close(fd);
  return FileRead::Ok;
}

}  // namespace platform
