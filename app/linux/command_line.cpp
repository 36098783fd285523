// The Linux command line, GNU style. --help and --version answer on standard
// output and end with 0, before anything of the display or the engine
// starts; an unknown option or a stray argument is one line on standard
// error and exit status 2, and no window. --print has every colour the user
// copies written to standard output as well (app/linux/printed_copies.cpp).
// Options are taken in order, wherever they stand among the arguments; "--"
// ends them.
#include "app/command_line.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/linux/terminal_text.h"
#include "app/linux/window_system_linux.h"

namespace {

constexpr char kProgramName[] = "vorhel-colour-picker";

constexpr char kHelp[] = "Usage: vorhel-colour-picker [--print]\n"
                         "  or:  vorhel-colour-picker --help | --version\n"
                         "Open the colour picker: compose a colour with the red, green and blue\n"
                         "scroll bars or pick one of the swatches, and copy it to the clipboard as\n"
                         "eight hexadecimal digits.\n"
                         "\n"
                         "      --print    also write each copied colour to standard output, one line\n"
                         "                 of eight digits per copy, as soon as it is copied\n"
                         "      --help     show this help and exit\n"
                         "      --version  show the name and version and exit\n"
                         "\n"
                         "Example: colour=$(vorhel-colour-picker --print | tail -n 1)\n"
                         "\n"
                         "Exit status: 0 once the window is closed, 2 for a wrong command line,\n"
                         "255 when the window or the engine cannot be started.\n"
                         "\n"
                         "Full documentation: man vorhel-colour-picker\n";

constexpr char kVersion[] = "vorhel-colour-picker " VORHEL_VERSION "\n";

// An argument as the error line shows it: at most 64 bytes, and no control
// character that would move a terminal's cursor or change its state
// (app/linux/terminal_text.h).
constexpr size_t kShownArgumentBytes = 64;

[[noreturn]] void Answer(const char *text) {
  // An answer that could not be written (a full disk, say) is no success.
  if (fputs(text, stdout) == EOF || fflush(stdout) != 0) {
    perror(kProgramName);
    exit(1);
  }
  exit(0);
}

[[noreturn]] void Refuse(const char *what, const char *argument) {
  char shown[kShownArgumentBytes + 1];
  size_t length = strnlen(argument, kShownArgumentBytes);
  TerminalSafeText(argument, length, shown);
  fprintf(stderr, "%s: %s '%s%s' (try '%s --help')\n", kProgramName, what, shown, argument[length] != '\0' ? "..." : "",
          kProgramName);
  exit(2);
}

} // namespace

void TakeCommandLine(int argc, char **argv) {
  bool print = false;
  bool options_ended = false;
  const char *stray = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char *argument = argv[i];
    if (options_ended || argument[0] != '-' || argument[1] == '\0') {
      if (stray == nullptr) {
        stray = argument;
      }
    } else if (strcmp(argument, "--") == 0) {
      options_ended = true;
    } else if (strcmp(argument, "--help") == 0) {
      Answer(kHelp);
    } else if (strcmp(argument, "--version") == 0) {
      Answer(kVersion);
    } else if (strcmp(argument, "--print") == 0) {
      print = true;
    } else {
      Refuse("unknown option", argument);
    }
  }
  if (stray != nullptr) {
    Refuse("unexpected argument", stray);
  }
  if (print) {
    StartPrintingCopies();
  }
}
