// What the clipboard keeper answers to a request for the selection it holds:
// the X-free part of its work, so that it can be tested and fuzzed without a
// display. The fields of a request come from another client and may be
// anything.
#pragma once

#include <cstddef>

namespace keeper {

// An X atom (Xlib's Atom); 0 is None.
using XAtom = unsigned long;
inline constexpr XAtom kNone = 0;

// The atoms the keeper deals in. STRING and ATOM are X's predefined ones.
struct Atoms {
  XAtom clipboard;
  XAtom targets;
  XAtom utf8_string;
  XAtom text;
  XAtom string;
  XAtom atom;
};

// The text held, in UTF-8, and in Latin-1 (what STRING means) when it has no
// character beyond Latin-1 (latin1_length -1 otherwise).
struct HeldText {
  const char *utf8;
  size_t utf8_length;
  const char *latin1;
  long latin1_length;
};

// The fields of a SelectionRequest that decide the answer.
struct Request {
  XAtom selection;
  XAtom target;
  XAtom property;
};

// The answer: at most one property written on the requestor's window, then
// a SelectionNotify naming reply_property (None: refused).
struct Answer {
  bool write = false;
  XAtom property = kNone;
  XAtom type = kNone;
  int format = 8;
  const char *text = nullptr;    // the bytes written in format 8
  unsigned long targets[4] = {}; // the atoms written in format 32 (longs, as Xlib takes them)
  size_t count = 0;              // items of the format
  XAtom reply_property = kNone;

  // What is written: count items of the format.
  const void *Data() const { return format == 32 ? static_cast<const void *>(targets) : text; }
};

// The answer to request for text, when a request may carry at most
// most_bytes of data. A request that names no property (ICCCM allows it of
// obsolete clients) means the target as the property.
Answer AnswerRequest(const Request &request, const Atoms &atoms, const HeldText &text, size_t most_bytes);

// Latin-1 of the UTF-8 text utf8[0, length) into out (room for length
// bytes): its length, or -1 when the text has a character beyond Latin-1 or
// is not UTF-8 there.
long Latin1Of(const char *utf8, size_t length, char *out);

} // namespace keeper
