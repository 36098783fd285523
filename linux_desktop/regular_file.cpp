#include "linux_desktop/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linux_desktop {

int OpenRegularFile(const char *path, int64_t *size) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    int error = errno;
    close(fd);
    errno = S_ISREG(info.st_mode) ? error : EINVAL;
    return -1;
  }
  *size = static_cast<int64_t>(info.st_size);
  return fd;
}

} // namespace linux_desktop
