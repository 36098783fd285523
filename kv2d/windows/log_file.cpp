// Opening the log file on Windows.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "kv2d/platform_functions.h"

namespace kv2d::platform {

// Two engines can be given the same path (two pickers started from one
// directory): the first opens the file sharing it for reading only, so a
// second cannot open it for writing and keeps no log rather than cut the
// first one's short or write over it. The handle is not inheritable, so the
// programs the process starts (the desktop's opener) do not hold it. Only a
// file on a disk is a log: a directory of that name cannot be opened so, and
// whatever else the name may lead to (a link to a pipe or a device, whose
// writes could wait for ever) is closed again, and there is no log.
std::FILE *OpenLogFile(const char *path) {
  HANDLE handle =
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_APPEND | _O_TEXT);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE *file = _fdopen(fd, "a");
  if (file == nullptr) {
    _close(fd);
  }
  return file;
}

} // namespace kv2d::platform
