// The clipboard keeper, a program of its own beside the picker's executable.
// X keeps no clipboard of its own: the text lives in the program that owns
// the selection and is gone when that program ends. So the picker, ending
// while it owns the clipboard, starts this keeper, which takes the selection
// over and serves the text until another program takes the clipboard or the
// display goes away.
//
// It holds nothing of the picker: not its directory (it works from /), not
// its libraries or its window's memory (it is a program of its own, linked
// with libX11 alone), no descriptor but its X connection.
//
//   vorhel-clipboard-keeper DISPLAY
//
// reads the text (UTF-8) from standard input until its end, then writes one
// byte to standard output: 1 once it owns the clipboard, 0 if it could not
// take it (and ends). From then on its standard streams are /dev/null.
//
// It can be found by its process name (the kernel cuts it to its first 15
// characters: "vorhel-clipboar"), by its window's class ("vorhel-clipboard")
// and by _NET_WM_PID on that window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "app/linux/keeper/selection_answer.h"
#include "linux_desktop/read_write_all.h"

namespace {

constexpr char kKeeperName[] = "vorhel-clipboard";
constexpr char kKeeperClass[] = "Vorhel-clipboard";
// More than any text the picker copies; a longer one is not kept at all.
constexpr size_t kMostTextBytes = 64 * 1024;

struct Text {
  char utf8[kMostTextBytes];
  int utf8_length = 0;
  // The text in Latin-1 (what STRING means), or -1 when it has characters
  // beyond Latin-1.
  char latin1[kMostTextBytes];
  long latin1_length = -1;
};

Text text;

int IgnoreError(Display *, XErrorEvent *) { return 0; }

// The display is gone: so is the clipboard.
int DisplayGone(Display *) { _exit(0); }

// Nothing inherited but the standard streams, and / as the working
// directory, so that no directory the picker was started from or lives in
// stays busy. (The picker starts it in a session of its own, with every
// signal at its default and none held back.)
void StandAlone(void) {
  close_range(3, ~0U, 0);
  if (chdir("/") != 0) {
    // Then it stays where it was started; it opens no file by a relative path.
  }
}

// Reads the text to keep from the standard input; false when it is longer
// than the keeper holds (a cut text would be a wrong one).
bool ReadText(void) {
  size_t length = 0;
  linux_desktop::ReadAll(0, text.utf8, sizeof text.utf8, &length);
  if (length == sizeof text.utf8) {
    char more;
    size_t extra = 0;
    linux_desktop::ReadAll(0, &more, 1, &extra);
    if (extra > 0) {
      return false;
    }
  }
  text.utf8_length = static_cast<int>(length);
  text.latin1_length = keeper::Latin1Of(text.utf8, length, text.latin1);
  return true;
}

// From now on the standard streams read and write /dev/null: whoever
// started the keeper may close its ends of them.
void LetGoOfStandardStreams(void) {
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    for (int fd = 0; fd < 3; ++fd) {
      dup2(null_fd, fd);
    }
    if (null_fd > 2) {
      close(null_fd);
    }
  }
}

void Report(char answer) { linux_desktop::WriteAll(1, &answer, 1); }

Window CreateKeeperWindow(Display *display) {
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XStoreName(display, window, kKeeperName);
  XClassHint hint;
  hint.res_name = const_cast<char *>(kKeeperName);
  hint.res_class = const_cast<char *>(kKeeperClass);
  XSetClassHint(display, window, &hint);
  long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char *>(&pid), 1);
  return window;
}

void Answer(Display *display, const keeper::Atoms &atoms, const XSelectionRequestEvent &request) {
  keeper::HeldText held{text.utf8, static_cast<size_t>(text.utf8_length), text.latin1, text.latin1_length};
  keeper::Request fields{request.selection, request.target, request.property};
  size_t most_bytes = static_cast<size_t>(XMaxRequestSize(display)) * 4 - 256;
  keeper::Answer answer = keeper::AnswerRequest(fields, atoms, held, most_bytes);
  if (answer.write) {
    XChangeProperty(display, request.requestor, answer.property, answer.type, answer.format, PropModeReplace,
                    static_cast<const unsigned char *>(answer.Data()), static_cast<int>(answer.count));
  }
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = answer.reply_property;
  XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
  XFlush(display);
}

} // namespace

int main(int argc, char **argv) {
  StandAlone();
  if (!ReadText()) {
    Report(0);
    return 0;
  }
  XSetErrorHandler(IgnoreError);
  XSetIOErrorHandler(DisplayGone);
  Display *display = XOpenDisplay(argc > 1 ? argv[1] : nullptr);
  if (display == nullptr) {
    Report(0);
    return 0;
  }
  keeper::Atoms atoms{XInternAtom(display, "CLIPBOARD", False),
                      XInternAtom(display, "TARGETS", False),
                      XInternAtom(display, "UTF8_STRING", False),
                      XInternAtom(display, "TEXT", False),
                      XA_STRING,
                      XA_ATOM};
  Window window = CreateKeeperWindow(display);
  XSetSelectionOwner(display, atoms.clipboard, window, CurrentTime);
  bool owner = XGetSelectionOwner(display, atoms.clipboard) == window;
  Report(owner ? 1 : 0);
  LetGoOfStandardStreams();
  if (!owner) {
    XCloseDisplay(display);
    return 0;
  }
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionRequest) {
      Answer(display, atoms, event.xselectionrequest);
    } else if (event.type == SelectionClear && event.xselectionclear.selection == atoms.clipboard) {
      XCloseDisplay(display);
      return 0;
    }
  }
}
