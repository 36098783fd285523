// Opening the log file on Linux.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "kv2d/platform.h"

namespace kv2d::platform {

// Two engines can be given the same path (two pickers started from one
// directory): the first holds the file, locked, for as long as it runs, and
// a second keeps no log rather than cut the first one's short or write over
// it. The file is not handed down to the programs the engine's process
// starts (the desktop's opener, and the browser after it).
std::FILE *OpenLogFile(const char *path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    return nullptr;
  }
  std::FILE *file = nullptr;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && ftruncate(fd, 0) == 0) {
    file = fdopen(fd, "a");
  }
  if (file == nullptr) {
    close(fd);
  }
  return file;
}

} // namespace kv2d::platform
