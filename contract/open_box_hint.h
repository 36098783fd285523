// The open message box, as the program tells our engine on Linux: the one
// agreement between them that is not an entry point.
//
// What: while the program's own message box is open, the SDL hint
// VORHEL_OPEN_ALERT holds the box, five fields parted by kOpenBoxSeparator
// (which no text of a box holds):
//   <SDL window ID of the box> <x>,<y>,<w>,<h> of its OK button in the box's
//   pixels <title> <text> <OK button's text>   (texts in UTF-8)
// and it is empty while no box is open. The program and our engine load the
// one shared SDL library, so the hint crosses between them in the process.
// Who writes it: the program's Linux window system (app/linux/message_box.cpp)
// as the box shows and as it goes, set over anything the environment says.
// Who reads it: our engine's accessibility module (kv2d/linux/accessibility/
// module.cpp), which watches it and serves the box to assistive technology
// as an alert. Both write and read through linux_desktop/open_alert.h.
//
// The recording engine does not read it: it stands for an engine that serves
// no assistive technology, and what a box says reaches the tests through the
// test build's own log of every box (app/test_seam.h); nothing of the
// entry-point calls, and so nothing of a trace, depends on the hint.
#pragma once

inline constexpr char kOpenBoxHint[] = "VORHEL_OPEN_ALERT";
inline constexpr char kOpenBoxSeparator = '\x1f';
