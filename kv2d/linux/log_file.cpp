// Opening the log file on Linux.
#include <sys/file.h>
#include <unistd.h>

#include "kv2d/platform_functions.h"
#include "linux_desktop/regular_file.h"

namespace kv2d::platform {

// Two engines can be given the same path (two pickers started from one
// directory): the first holds the file, locked, for as long as it runs, and
// a second keeps no log rather than cut the first one's short or write over
// it. The file is not handed down to the programs the engine's process
// starts (the desktop's opener, and the browser after it). Only a regular
// file is a log: whatever else stands at the path (a FIFO, which would hold
// the open and with it the first frame for ever, a device, a directory) means
// no log, and is neither waited on nor written.
std::FILE *OpenLogFile(const char *path) {
  int fd = linux_desktop::OpenRegularFileToAppend(path, 0666);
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
