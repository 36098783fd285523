// Text from outside (a command-line argument) as it may be shown on a
// terminal: nothing in it may move the cursor or change the terminal's
// state.
#pragma once

#include <stddef.h>

// Copies the first length bytes of text into shown (room for length bytes
// and a zero byte), each control character replaced by one '?': the C0
// controls and DEL, U+0080 to U+009F encoded in UTF-8, and any byte from 0x80
// to 0x9F that is not part of a well-formed UTF-8 character (a terminal
// reading eight-bit controls takes it for one). Everything else, UTF-8 or
// not, is kept as it is. Returns the length of shown.
size_t TerminalSafeText(const char *text, size_t length, char *shown);
