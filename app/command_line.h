// The program's command line. The Linux picker answers --help and --version,
// takes --print, and refuses anything else; the Windows program takes no
// arguments and ignores any it is given. One implementation per platform
// lives in app/<platform>/command_line.cpp, and the build picks it.
#pragma once

// Start-up step 0, before the window system starts: reads the arguments.
// Ends the process itself when they ask for an answer rather than the window
// (the help, the version) or cannot be understood; otherwise returns.
void TakeCommandLine(int argc, char **argv);
