// paths.h: file names resolved without regard to case, and the directory of the running program.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The programs name their files as a case-blind file system would ("Kestrix.ini", "base/Mesh"),
// so every file they open goes through here. Returns `path` itself when it exists as written;
// otherwise the existing path whose components equal those of `path` ignoring ASCII case, found
// component by component; otherwise `path` unchanged, so the caller's open fails as it would have.
// Where several names differ only in case, the one spelled exactly as asked wins, then the first
// in byte order; a component followed by others must be a directory, and when one choice leads
// nowhere the next is tried. "." and ".." are kept as written. Relative paths start from the
// working directory; a trailing slash asks for a directory.
std::string ResolvePath(std::string_view path);

// The absolute directory holding the running executable, without a trailing slash; "." if the
// system cannot tell.
std::string ExecutableDirectory();

}  // namespace platform
