// Reading and writing a whole buffer through a descriptor, going on after a
// call that a signal cut short (EINTR) or that moved only part of it.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace linux_desktop {

// Reads size bytes into data (from offset, when one is given, without moving
// the descriptor's position), or fewer when the end of the file comes first;
// *done is the number read. False on a read error (*done is what came
// before it).
bool ReadAll(int fd, void *data, size_t size, size_t *done);
bool ReadAllAt(int fd, void *data, size_t size, off_t offset, size_t *done);

// Writes all size bytes of data; false when a write fails or writes nothing
// (a reader that has gone).
bool WriteAll(int fd, const void *data, size_t size);

} // namespace linux_desktop
