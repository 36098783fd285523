// The ways the program ends, the same on every platform: the exit routines,
// memory or the fatal stop, the normal end and the fatal one. What differs
// (shutting the window system down, ending the process) is the platform's,
// behind app/platform_ending.h.
#include <stdlib.h>

#include "app/platform_ending.h"
#include "app/test_seam.h"
#include "app/texts.h"
#include "app/window_system.h"

namespace {

// The exit routines, in order of registration.
void (**exit_routines)(void) = nullptr;
int exit_routine_count = 0;

bool shut_down = false;

// Empties the list and hands back what it held, so that a routine that ends
// the program itself does not run the routines again.
void (**TakeExitRoutines(int *count))(void) {
  void (**routines)(void) = exit_routines;
  *count = exit_routine_count;
  exit_routines = nullptr;
  exit_routine_count = 0;
  return routines;
}

// Once only, however the program came to end (a fatal stop while shutting
// down, say).
void ShutDownOnce(void) {
  if (shut_down) {
    return;
  }
  shut_down = true;
  ShutDownWindowSystem();
}

} // namespace

void RegisterExitRoutine(void (*routine)(void)) {
  size_t bytes = (static_cast<size_t>(exit_routine_count) + 1) * sizeof *exit_routines;
  void *grown = realloc(static_cast<void *>(exit_routines), bytes);
  if (grown == nullptr) {
    FatalStop(kFatalNoMemoryText);
  }
  exit_routines = static_cast<void (**)(void)>(grown);
  exit_routines[exit_routine_count++] = routine;
}

void *AllocateOrStop(size_t bytes) {
  void *memory = calloc(1, bytes == 0 ? 1 : bytes);
  if (memory == nullptr) {
    FatalStop(kFatalNoMemoryText);
  }
  return memory;
}

void EndProgram(int32_t code) {
  int count = 0;
  void (**routines)(void) = TakeExitRoutines(&count);
  for (int i = 0; i < count; ++i) {
    routines[i]();
    SeamNoteExitRoutine(i + 1);
  }
  free(static_cast<void *>(routines));
  ShutDownOnce();
  EndProcess(code);
}

void FatalStop(const char *text) {
  ShowMessageBox(text, kFatalTitle, kBoxIconError);
  int count = 0;
  free(static_cast<void *>(TakeExitRoutines(&count)));
  ShutDownOnce();
  EndProcess(-1);
}
