// Opening a file that must be a regular one (a cache, a font, a log) at a
// path that something else may have taken: a FIFO, a device, a link to one.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace linux_desktop {

// A descriptor for reading the regular file at path, with its size in
// *size; -1 (errno set, EINVAL for what is not a regular file) otherwise.
// The open does not wait on whatever stands at the path, and the descriptor
// is closed on exec.
int OpenRegularFile(const char *path, int64_t *size);

// A descriptor for appending to the regular file at path, made with mode
// (less the umask) when nothing is there; -1 (errno set, EINVAL for what is
// not a regular file) otherwise. As above, the open does not wait (a FIFO
// without a reader would hold it for ever) and the descriptor is closed on
// exec; writes to it block as usual.
int OpenRegularFileToAppend(const char *path, mode_t mode);

} // namespace linux_desktop
