// files.h: reading a whole file at once, as every loader of outside files does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace platform {

enum class FileRead { Ok, Missing, Unreadable };

// Reads the regular file at path (taken as it is: resolve its case first where that applies),
// at most max_bytes of it. Anything but a regular file (a directory; a FIFO, which would block
// until a writer came) is Unreadable rather than waited for; a name that leads nowhere is Missing.
// On failure bytes is left empty.
FileRead ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                       size_t max_bytes = std::numeric_limits<size_t>::max());

}  // namespace platform
