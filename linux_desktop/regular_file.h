// Opening a file that must be a regular one (a cache, a font) at a path that
// something else may have taken: a FIFO, a device, a link to one.
#pragma once

#include <cstdint>

namespace linux_desktop {

// A descriptor for reading the regular file at path, with its size in
// *size; -1 (errno set, EINVAL for what is not a regular file) otherwise.
// The open does not wait on whatever stands at the path, and the descriptor
// is closed on exec.
int OpenRegularFile(const char *path, int64_t *size);

} // namespace linux_desktop
