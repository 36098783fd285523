// Starting the clipboard keeper (app/linux/keeper/): a program of its own,
// found in the program directory, which takes the clipboard over when the
// program ends and serves the text until another program takes it.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "app/linux/window_system_linux.h"
#include "app/program_directory.h"
#include "app/window_system.h"
#include "linux_desktop/read_write_all.h"

extern char **environ;

namespace {

// How long the program waits for the keeper to take the clipboard over.
constexpr int kHandOverMilliseconds = 5000;

// Starts the keeper with the text's pipe as its standard input, the answer's
// pipe as its standard output and /dev/null as its standard error, in a
// session of its own with every signal at its default and none held back.
// Returns its process id, or -1.
pid_t Spawn(const char *keeper, const char *display_name, int text_fd, int answer_fd) {
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&files) != 0) {
    return -1;
  }
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&files);
    return -1;
  }
  posix_spawn_file_actions_adddup2(&files, text_fd, 0);
  posix_spawn_file_actions_adddup2(&files, answer_fd, 1);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char *argv[] = {const_cast<char *>(keeper), const_cast<char *>(display_name), nullptr};
  pid_t child = -1;
  if (posix_spawn(&child, keeper, &files, &attributes, argv, environ) != 0) {
    child = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return child;
}

// Milliseconds from now until deadline (CLOCK_MONOTONIC), 0 once it has
// passed.
int MillisecondsUntil(const timespec &deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long left = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

bool StartClipboardKeeper(const char *display_name, const char *text) {
  char *directory = GetProgramDirectory();
  char *keeper = JoinDirectoryAndFile(directory, VORHEL_KEEPER_NAME);
  free(directory);
  int text_pipe[2], answer_pipe[2];
  bool kept = false;
  if (pipe2(text_pipe, O_CLOEXEC) == 0) {
    if (pipe2(answer_pipe, O_CLOEXEC) == 0) {
      pid_t child = Spawn(keeper, display_name, text_pipe[0], answer_pipe[1]);
      close(text_pipe[0]);
      close(answer_pipe[1]);
      text_pipe[0] = -1;
      // A keeper that is not there, or that stopped reading, ends its side
      // of both pipes: the answer is then no answer.
      bool sent = child > 0 && linux_desktop::WriteAll(text_pipe[1], text, strlen(text));
      close(text_pipe[1]);
      text_pipe[1] = -1;
      if (sent) {
        // Wait until the keeper owns the clipboard, so that it is never
        // empty between our end and the keeper's start.
        // One deadline for the whole wait: a signal that interrupts it
        // (any program of the user may send them, over and over) does not
        // start the wait again.
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += kHandOverMilliseconds / 1000;
        deadline.tv_nsec += kHandOverMilliseconds % 1000 * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
          deadline.tv_sec += 1;
          deadline.tv_nsec -= 1000000000L;
        }
        pollfd wait{answer_pipe[0], POLLIN, 0};
        int result;
        do {
          result = poll(&wait, 1, MillisecondsUntil(deadline));
        } while (result < 0 && errno == EINTR);
        char answer = 0;
        kept = result == 1 && read(answer_pipe[0], &answer, 1) == 1 && answer == 1;
      }
      close(answer_pipe[0]);
    }
    if (text_pipe[0] >= 0) {
      close(text_pipe[0]);
    }
    if (text_pipe[1] >= 0) {
      close(text_pipe[1]);
    }
  }
  free(keeper);
  return kept;
}
