// --print: every text the user copies also goes to standard output, one line
// each, written at once (no buffer holds it back). Standard output may be a
// pipe that nobody reads any more, or whose reader has gone: the picker never
// waits on it. A line that cannot be written at once (a full pipe) is dropped;
// once the reader has gone (or the output fails otherwise) nothing more is
// written. Neither ends, stops or slows the picker, and the clipboard gets
// the text all the same.
//
// A terminal whose user asked that background jobs not write to it (stty
// tostop) stops such a job that writes (SIGTTOU) until it is brought back:
// the picker in the background of such a terminal drops its lines instead,
// and writes the next ones once it is back in the foreground.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "app/linux/window_system_linux.h"
#include "app/window_system.h"

namespace {

// Where the lines go, or -1.
int print_fd = -1;
bool print_to_socket = false;
bool print_to_terminal = false;

// True when the lines go to our controlling terminal, its foreground is
// another process group, and it stops background jobs that write to it.
bool KeptFromTerminal(void) {
  if (!print_to_terminal) {
    return false;
  }
  pid_t foreground = tcgetpgrp(print_fd); // fails for another terminal than ours
  termios modes;
  return foreground > 0 && foreground != getpgrp() && tcgetattr(print_fd, &modes) == 0 && (modes.c_lflag & TOSTOP) != 0;
}

void StopPrinting(void) {
  close(print_fd);
  print_fd = -1;
}

// Writes what it can of bytes without waiting; the number written, 0 when
// it would have to wait, -1 when the output is gone.
ssize_t WriteWithoutWaiting(const char *bytes, size_t length) {
  for (;;) {
    pollfd ready{print_fd, POLLOUT, 0};
    int polled = poll(&ready, 1, 0);
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled < 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return -1;
    }
    if ((ready.revents & POLLOUT) == 0) {
      return 0;
    }
    // A pipe's own description is non-blocking (see StartPrintingCopies); a
    // socket is asked not to wait, and not to raise SIGPIPE. SIGTTOU is
    // blocked: a job put into the background between the look at the
    // terminal (KeptFromTerminal) and this write is not stopped (the kernel
    // lets a job that blocks the signal write).
    sigset_t stop_on_output;
    sigset_t before;
    sigemptyset(&stop_on_output);
    sigaddset(&stop_on_output, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &stop_on_output, &before);
    ssize_t written =
        print_to_socket ? send(print_fd, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL) : write(print_fd, bytes, length);
    int write_error = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = write_error;
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return 0;
    }
    return written < 0 ? -1 : written;
  }
}

} // namespace

void StartPrintingCopies(void) {
  struct stat output;
  if (fstat(STDOUT_FILENO, &output) != 0) {
    return; // no standard output at all: nothing to print to
  }
  int fd = -1;
  if (S_ISFIFO(output.st_mode) || S_ISCHR(output.st_mode)) {
    // A pipe or a terminal opened again: a description of our own, so that
    // not waiting on it changes nothing for the others that use the same
    // pipe or terminal (the shell). A pipe with no reader left cannot be
    // opened so; then the copy below, on which poll() alone keeps the picker
    // from waiting.
    fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) {
    // A file (whose offset and appending must stay shared with the shell's),
    // or a socket.
    fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  }
  if (fd < 0) {
    return;
  }
  print_fd = fd;
  print_to_socket = S_ISSOCK(output.st_mode);
  print_to_terminal = isatty(fd) != 0;
  // Standard output itself becomes /dev/null: nothing but the copied colours
  // reaches the reader, and no program the picker starts (the desktop's
  // opener, a browser) holds the reader's pipe open after the picker ends.
  int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
  }
}

void PrintCopiedText(const char *text) {
  if (print_fd < 0 || KeptFromTerminal()) {
    return;
  }
  size_t length = strlen(text);
  char *line = static_cast<char *>(AllocateOrStop(length + 2));
  memcpy(line, text, length);
  line[length] = '\n';
  size_t done = 0;
  while (done < length + 1) {
    ssize_t written = WriteWithoutWaiting(line + done, length + 1 - done);
    if (written < 0) {
      StopPrinting();
      break;
    }
    if (written == 0) {
      break; // the reader is not reading: this line is dropped
    }
    done += static_cast<size_t>(written);
  }
  free(line);
}
