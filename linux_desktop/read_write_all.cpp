/*
 * Moves a whole buffer with read, pread or write through one template loop. The loop retries calls
 * cut short by EINTR, stops at end of file or on an error, and keeps in *done the bytes moved so
 * far.
 */
#include "linux_desktop/read_write_all.h"

#include <errno.h>
#include <unistd.h>

namespace linux_desktop {
namespace {

// The one loop: step(buffer offset, bytes left) moves some bytes, as read,
// pread and write do.
template <typename Step> bool Whole(size_t size, size_t *done, Step step) {
  *done = 0;
  while (*done < size) {
    ssize_t n = step(*done, size - *done);
    if (n < 0 && errno == EINTR) continue;
    // A return of zero means end of file for a read, so the loop returns true with *done short.
    // For a write, WriteAll's done == size check turns that same zero into false.
    if (n <= 0) return n == 0;
    *done += static_cast<size_t>(n);
  }
  return true;
}

} // namespace

bool ReadAll(int fd, void *data, size_t size, size_t *done) {
  return Whole(size, done, [&](size_t at, size_t left) { return read(fd, static_cast<char *>(data) + at, left); });
}

bool ReadAllAt(int fd, void *data, size_t size, off_t offset, size_t *done) {
  return Whole(size, done, [&](size_t at, size_t left) {
    return pread(fd, static_cast<char *>(data) + at, left, offset + static_cast<off_t>(at));
  });
}

bool WriteAll(int fd, const void *data, size_t size) {
  size_t done = 0;
  return Whole(size, &done,
               [&](size_t at, size_t left) { return write(fd, static_cast<const char *>(data) + at, left); }) &&
         done == size;
}

} // namespace linux_desktop
