// The desktop's scale from a resource string that any X client may set: any
// bytes give a scale from 1 to the largest, and a window that fits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "linux_desktop/desktop_scale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // As Xlib hands it over: a C string (what follows a zero byte is unseen).
  std::string resources(reinterpret_cast<const char *>(data), size);
  int scale = linux_desktop::ScaleFromResources(resources.c_str());
  if (scale < 1 || scale > linux_desktop::kLargestScale) {
    abort();
  }
  // The work area from the first bytes, as any number a desktop may report.
  int sizes[2] = {0, 0};
  memcpy(sizes, data, size < sizeof sizes ? size : sizeof sizes);
  int fitting = linux_desktop::FittingScale(scale, 800, 600, sizes[0], sizes[1]);
  if (fitting < 1 || fitting > scale) {
    abort();
  }
  return 0;
}
