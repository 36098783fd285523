// The desktop's scale: how many device pixels a logical pixel takes, as the
// desktop's Xft.dpi resource says (96 dpi is 1). The program's window system
// and our engine both take it from here, so the window, what the engine
// draws in it and the program's boxes are all at one scale.
#pragma once

struct _XDisplay;

namespace linux_desktop {

// The largest scale the desktop may ask for; a larger one is taken for a
// mistake, not a display.
inline constexpr int kLargestScale = 4;

// The scale that a resource-manager string (as XResourceManagerString gives
// it) asks for: Xft.dpi / 96, rounded to a whole number and at least 1. The
// value is read as a plain decimal number (digits, a point and digits); a
// missing, empty or unreadable value gives 1, and so does one that asks for
// more than kLargestScale (it is ignored, not cut down), and a null string.
int ScaleFromResources(const char *resources);

// The largest scale up to `scale` at which a window whose client area is
// width by height at scale 1 fits a work area of work_width by work_height;
// at least 1. A work area of no size (unknown) limits nothing.
int FittingScale(int scale, int width, int height, int work_width, int work_height);

// The scale for such a window on SDL's display sdl_display (its work area as
// SDL reports it), read from the X display (or, for null, from a connection
// of its own to the default display, closed again; no display gives 1).
int ReadDesktopScale(_XDisplay *display, int sdl_display, int width, int height);

} // namespace linux_desktop
