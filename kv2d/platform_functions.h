// What the engine needs of the platform it runs on: one small set of
// functions, defined by same-named files in kv2d/linux/ and kv2d/windows/
// (CMake builds the folder of the platform). The rest of kv2d/ is the same on
// every platform and includes no platform header but SDL's.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kv2d/accessible.h"

namespace kv2d::platform {

// The platform's name, for the log.
extern const char *const kName;

// The window: the program hands over its window's handle (kind w of the
// entry-point list). Null, with the reason in *why, when there is no such
// window or SDL cannot serve it. What Adopt set up, Release undoes; the
// program's window itself stays.
SDL_Window *AdoptWindow(uint32_t handle, std::string *why);
void ReleaseWindow(SDL_Window *window);

// The largest scale a desktop may ask for.
inline constexpr int kLargestScale = 4;

// Device pixels per drawing pixel, as the desktop asks (1 to kLargestScale),
// for a drawing space of width by height: never so large that the window
// would not fit the screen's work area.
int DesktopScale(SDL_Window *window, int width, int height);

// Readies fresh window memory before the first frame touches it.
void PrepareSurface(const SDL_Surface *surface);

// GBK text, as the program hands it over, in UTF-8. A byte that is not GBK
// never stops the conversion.
std::string Utf8FromGbk(std::string_view gbk);

// The start of the system's font lookup, begun before the window is readied
// so that the two may go on at once. Succeeded waits for it.
class FontSystemStart {
public:
  FontSystemStart();
  FontSystemStart(const FontSystemStart &) = delete;
  FontSystemStart &operator=(const FontSystemStart &) = delete;
  ~FontSystemStart();
  bool Succeeded();
  // True while the start goes on beside the caller (then other work can
  // overlap it); false when there is nothing to wait for.
  bool Busy() const { return state_ != nullptr; }

private:
  struct State;
  std::unique_ptr<State> state_;
};

// A font for a face name (UTF-8; empty for the default): preferably one with
// Chinese glyphs.
struct FontFile {
  std::string path;        // empty when the system knows no font at all
  int index = 0;           // the face within a font collection
  bool has_cjk = false;    // false: no font has the Chinese glyphs; this is merely the best font
  bool remembered = false; // the choice of an earlier run
};
FontFile FindFont(std::string_view face);

// The font file, read as the font engine asks for it (not copied whole).
SDL_RWops *OpenFontFile(const std::string &path);

// The engine's log file at the path the program names, opened for appending
// and emptied by the engine that holds it; null when it cannot be opened or
// another engine holds it (two pickers started from one directory). Not
// handed down to programs the engine's process starts.
std::FILE *OpenLogFile(const char *path);

class Accessibility;

// Sleeping until the window system has something for the engine.
class EventWait {
public:
  // Uses what the window's connection to the window system offers.
  void Attach(SDL_Window *window) { window_ = window; }
  void Detach() { window_ = nullptr; }
  // Also wakes when assistive technology asks the engine for something.
  void AlsoFor(const Accessibility *access) { access_ = access; }

  // Returns when an event may be waiting or the process got a signal, at
  // once when SDL's queue already holds events.
  void Wait();

private:
  SDL_Window *window_ = nullptr;
  const Accessibility *access_ = nullptr;
};

// Serving assistive technology. Nothing of it is loaded until Start finds
// that assistive technology runs on the desktop; until it serves a client,
// wanted() is false and the engine describes nothing.
class Accessibility {
public:
  Accessibility();
  Accessibility(const Accessibility &) = delete;
  Accessibility &operator=(const Accessibility &) = delete;
  ~Accessibility();

  // After the first frame. Any line for the log goes to *note.
  void Start(SDL_Window *window, std::string *note);
  void Stop();
  // True while a client may be listening: the engine then describes each
  // frame with Publish.
  bool wanted() const;
  // True once Start found an accessibility bus to watch.
  bool started() const { return state_ != nullptr; }
  void Publish(std::vector<AccessibleNode> nodes);
  // What clients asked since the last call.
  std::vector<AccessibleRequest> TakeRequests();
  // What the platform's wait sleeps on besides the window system while a
  // client may ask something (a descriptor on Linux); -1 for nothing.
  intptr_t WakeHandle() const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace kv2d::platform
