// What the files of the Linux window system share with each other; the rest
// of the program sees only app/window_system.h.
#pragma once

struct SDL_Window;

// MainWindow, or null before it is opened (or when it could not be).
SDL_Window *MainWindowOrNull(void);

// True when SDL's video subsystem started, that is, there is a display.
bool VideoIsReady(void);

// The desktop's scale (1 on an ordinary screen, 2 at 192 dpi).
int DesktopScale(void);

// At shutdown: if the program still owns the clipboard, hands the text to a
// detached keeper process so it can still be pasted after the program ends.
void HandClipboardToKeeper(void);

// Starts the keeper: a detached child with its own connection to the display
// named display_name, which owns the clipboard and serves text until another
// program takes the clipboard or the display goes away. Returns true once
// the keeper owns the clipboard.
bool StartClipboardKeeper(const char *display_name, const char *text);

// Gives a window the program's icon.
void GiveWindowTheProgramIcon(SDL_Window *window);

// Messages of a drag sent to the program's windows (on window's X
// connection) are dropped before SDL sees them. Called for each window the
// program opens, once it is open.
void TakeNoDrops(SDL_Window *window);

// An X error about a window that is not the program's own (another
// program's, gone meanwhile), or about an atom another program named, no
// longer ends the program, as SDL would make it. Called before SDL starts.
void ForgiveErrorsAboutOtherWindows(void);

// --print (app/linux/command_line.cpp): from now on every text put on the
// clipboard is also written to standard output, as a line of its own. Called
// before the window system starts; standard output is then /dev/null for
// everything else.
void StartPrintingCopies(void);

// Writes text and a newline to standard output when --print asked for it,
// at once and without waiting: see app/linux/printed_copies.cpp.
void PrintCopiedText(const char *text);
