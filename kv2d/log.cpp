/*
 * Keeps one log file: Open closes any earlier file, takes a new one from the platform and notes
 * the tick count, and Write stamps each line with the milliseconds passed since then.
 */
#include "kv2d/log.h"
#include "kv2d/platform_functions.h"

#include <SDL.h>

#include <cstdarg>

namespace kv2d {

void Log::Open(const char *path) {
  Close();
  if (path == nullptr || path[0] == '\0') {
    return;
  }
  file_ = platform::OpenLogFile(path);
  opened_at_ = SDL_GetTicks64();
}

void Log::Close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void Log::Write(const char *format, ...) {
  if (file_ == nullptr) {
    return;
  }
  // A line written 1500 ms after Open starts "[  1500 ms] ".
  std::fprintf(file_, "[%6llu ms] ", static_cast<unsigned long long>(SDL_GetTicks64() - opened_at_));
  va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
  std::fputc('\n', file_);
  // Few lines, and the program may end the process at any moment.
  std::fflush(file_);
}

} // namespace kv2d
