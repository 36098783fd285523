#include "linux_desktop/desktop_scale.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

namespace linux_desktop {

namespace {

constexpr char kDpiResource[] = "Xft.dpi";
constexpr double kBaseDpi = 96.0;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The plain decimal number that [p, end) is (digits, and a point with more
// digits), or -1 when it is anything else: no sign, exponent, hexadecimal,
// infinity or NaN, and no dependence on the locale's decimal point.
double DecimalOf(const char *p, const char *end) {
  double value = 0, unit = 1;
  bool digits = false, point = false;
  for (; p < end; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = true;
      if (point) {
        unit /= 10;
        value += (*p - '0') * unit;
      } else {
        value = value * 10 + (*p - '0'); // a very long number becomes infinite, which is past any range
      }
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return -1;
    }
  }
  return digits ? value : -1;
}

// The value of the Xft.dpi line, or -1 when there is none that reads as a
// number. The last such line wins, as with the resource manager.
double DpiOf(const char *resources) {
  double dpi = -1;
  const size_t name_length = strlen(kDpiResource);
  for (const char *line = resources; *line != '\0';) {
    const char *end = strchr(line, '\n');
    if (end == nullptr) {
      end = line + strlen(line);
    }
    const char *p = line;
    while (p < end && IsBlank(*p)) {
      ++p;
    }
    if (static_cast<size_t>(end - p) > name_length && strncmp(p, kDpiResource, name_length) == 0) {
      p += name_length;
      while (p < end && IsBlank(*p)) {
        ++p;
      }
      if (p < end && *p == ':') {
        ++p;
        const char *last = end;
        while (p < last && IsBlank(*p)) {
          ++p;
        }
        while (last > p && IsBlank(last[-1])) {
          --last;
        }
        double value = DecimalOf(p, last);
        if (value >= 0) {
          dpi = value;
        }
      }
    }
    line = *end == '\n' ? end + 1 : end;
  }
  return dpi;
}

} // namespace

int ScaleFromResources(const char *resources) {
  if (resources == nullptr) {
    return 1;
  }
  double scale = DpiOf(resources) / kBaseDpi;
  // Past the range (infinity included) the value is ignored; within it, it
  // rounds to a whole number, half up.
  if (!(scale >= 0) || scale >= kLargestScale + 0.5) {
    return 1;
  }
  int whole = static_cast<int>(scale + 0.5);
  return whole < 1 ? 1 : whole;
}

int FittingScale(int scale, int width, int height, int work_width, int work_height) {
  auto fits = [&](int s) {
    return (work_width <= 0 || static_cast<long long>(width) * s <= work_width) &&
           (work_height <= 0 || static_cast<long long>(height) * s <= work_height);
  };
  while (scale > 1 && !fits(scale)) {
    --scale;
  }
  return scale < 1 ? 1 : scale;
}

int ReadDesktopScale(_XDisplay *display, int sdl_display, int width, int height) {
  SDL_Rect work{};
  if (sdl_display < 0 || SDL_GetDisplayUsableBounds(sdl_display, &work) != 0) {
    work = SDL_Rect{};
  }
  Display *own = nullptr;
  if (display == nullptr) {
    own = XOpenDisplay(nullptr);
    if (own == nullptr) {
      return 1;
    }
    display = own;
  }
  int scale = ScaleFromResources(XResourceManagerString(display));
  if (own != nullptr) {
    XCloseDisplay(own);
  }
  return FittingScale(scale, width, height, work.w, work.h);
}

} // namespace linux_desktop
