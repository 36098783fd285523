#include "linux_desktop/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linux_desktop {

namespace {

// Opens path without waiting on what stands there; the descriptor only if
// it is a regular file, with its state in *info.
int OpenIfRegular(const char *path, int flags, mode_t mode, struct stat *info) {
  int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    return -1;
  }
  if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
    int error = errno;
    close(fd);
    errno = S_ISREG(info->st_mode) ? error : EINVAL;
    return -1;
  }
  return fd;
}

} // namespace

int OpenRegularFile(const char *path, int64_t *size) {
  struct stat info {};
  int fd = OpenIfRegular(path, O_RDONLY, 0, &info);
  if (fd >= 0) {
    *size = static_cast<int64_t>(info.st_size);
  }
  return fd;
}

int OpenRegularFileToAppend(const char *path, mode_t mode) {
  struct stat info {};
  int fd = OpenIfRegular(path, O_WRONLY | O_CREAT | O_APPEND, mode, &info);
  if (fd < 0) {
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

} // namespace linux_desktop
