// The benchmark's floor (see bench/run): the least a program can do to show
// the picker's window at all. It is written directly on Xlib and MIT-SHM:
// it opens the same 800 by 600 window as the picker, with the same class and
// size hints, centred on the screen as the picker centres its own, puts one
// frame of the picker's first-frame colours into it through a shared-memory
// image, and then waits until it is ended (SIGTERM, or the window closed).
//
//   vorhel-bench-floor
//
// Exit status 1 when there is no display or it lacks MIT-SHM; the floor
// has no other way to draw, since drawing any other way would not be the
// floor the picker is measured against.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The picker's executable name, which its window carries as its class.
constexpr char kClass[] = "vorhel-colour-picker";
// The picker's title, in UTF-8.
constexpr char kTitle[] = "Vorhel\xe9\xa2\x9c\xe8\x89\xb2\xe9\x80\x89\xe6\x8b\xa9\xe5\x99\xa8   by Vorhel Software Lab";

struct Rgb {
  uint8_t red, green, blue;
};

// The picker's 7 by 7 palette, column by column from the left, each column
// from the top; swatch c, r (from 0) covers 510 + 40c to 550 + 40c across
// and 220 + 40r to 260 + 40r down. The benchmark's probe looks for the
// centre of the first one.
constexpr Rgb kPalette[49] = {
    {255, 128, 128}, {255, 0, 0},     {128, 64, 64},   {128, 0, 0},   {64, 0, 0},   {0, 0, 0},       {255, 128, 255},
    {255, 255, 128}, {255, 255, 0},   {255, 128, 64},  {255, 128, 0}, {128, 64, 0}, {128, 128, 0},   {255, 0, 255},
    {128, 255, 128}, {128, 255, 0},   {0, 255, 0},     {0, 128, 0},   {0, 64, 0},   {128, 128, 64},  {255, 0, 128},
    {0, 255, 128},   {0, 255, 64},    {0, 128, 128},   {0, 128, 64},  {0, 64, 64},  {128, 128, 128}, {128, 0, 255},
    {128, 255, 255}, {0, 255, 255},   {0, 64, 128},    {0, 0, 255},   {0, 0, 128},  {64, 128, 128},  {255, 255, 255},
    {0, 128, 255},   {0, 128, 192},   {128, 128, 255}, {0, 0, 160},   {0, 0, 64},   {192, 192, 192}, {100, 255, 255},
    {255, 128, 192}, {128, 128, 192}, {128, 0, 64},    {128, 0, 128}, {64, 0, 64},  {64, 0, 128},    {192, 0, 192},
};

// A pixel of the visual from 8-bit channels, through its masks.
unsigned long Pixel(const Visual *visual, Rgb c) {
  auto channel = [](unsigned long mask, uint8_t value) {
    if (mask == 0) return 0UL;
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0) ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1UL) != 0) ++bits;
    unsigned long v = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return (v << shift) & mask;
  };
  return channel(visual->red_mask, c.red) | channel(visual->green_mask, c.green) | channel(visual->blue_mask, c.blue);
}

void Fill(XImage *image, const Visual *visual, int left, int top, int right, int bottom, Rgb colour) {
  unsigned long pixel = Pixel(visual, colour);
  for (int y = top; y < bottom; ++y) {
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
      // The common case, written directly: the floor should not be slowed
      // by a call a pixel.
      auto *row = reinterpret_cast<uint32_t *>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
      std::fill(row + left, row + right, static_cast<uint32_t>(pixel));
      continue;
    }
    for (int x = left; x < right; ++x) {
      XPutPixel(image, x, y, pixel);
    }
  }
}

void Outline(XImage *image, const Visual *visual, int left, int top, int right, int bottom) {
  constexpr Rgb white{255, 255, 255};
  Fill(image, visual, left, top, right, top + 1, white);
  Fill(image, visual, left, bottom - 1, right, bottom, white);
  Fill(image, visual, left, top, left + 1, bottom, white);
  Fill(image, visual, right - 1, top, right, bottom, white);
}

// The picker's first frame, less its text and controls: the black
// background, the preview's outline, the palette and its outlines.
void DrawFirstFrame(XImage *image, const Visual *visual) {
  if (image->bits_per_pixel == 32 && Pixel(visual, {0, 0, 0}) == 0) {
    std::memset(image->data, 0, static_cast<size_t>(image->bytes_per_line) * kHeight);
  } else {
    Fill(image, visual, 0, 0, kWidth, kHeight, {0, 0, 0});
  }
  Outline(image, visual, 15, 15, 501, 501);
  for (int k = 0; k < 49; ++k) {
    int left = 510 + 40 * (k / 7), top = 220 + 40 * (k % 7);
    Fill(image, visual, left, top, left + 40, top + 40, kPalette[k]);
    Outline(image, visual, left, top, left + 41, top + 41);
  }
}

} // namespace

int main() {
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "vorhel-bench-floor: cannot open the display\n");
    return 1;
  }
  if (!XShmQueryExtension(display)) {
    std::fprintf(stderr, "vorhel-bench-floor: the display has no MIT-SHM\n");
    return 1;
  }
  int screen = DefaultScreen(display);
  Window root = RootWindow(display, screen);
  Visual *visual = DefaultVisual(display, screen);
  int depth = DefaultDepth(display, screen);
  // Centred as the picker centres its window; C's division, as the picker's.
  int left = (DisplayWidth(display, screen) - kWidth) / 2;
  int top = (DisplayHeight(display, screen) - kHeight) / 2;

  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None; // the frame covers it all; no clearing by the server
  attributes.border_pixel = 0;
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  Window window = XCreateWindow(display, root, left, top, kWidth, kHeight, 0, depth, InputOutput, visual,
                                CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);

  // Fixed size, at the position the program chose, as the picker's window.
  XSizeHints size{};
  size.flags = PMinSize | PMaxSize | USPosition;
  size.x = left;
  size.y = top;
  size.min_width = size.max_width = kWidth;
  size.min_height = size.max_height = kHeight;
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  char class_name[sizeof kClass];
  std::memcpy(class_name, kClass, sizeof kClass);
  XClassHint class_hint{class_name, class_name};
  XSetWMProperties(display, window, nullptr, nullptr, nullptr, 0, &size, &hints, &class_hint);

  // One round trip for all the atoms.
  char atom_wm_protocols[] = "WM_PROTOCOLS", atom_delete[] = "WM_DELETE_WINDOW", atom_name[] = "_NET_WM_NAME",
       atom_utf8[] = "UTF8_STRING", atom_pid[] = "_NET_WM_PID";
  char *names[] = {atom_wm_protocols, atom_delete, atom_name, atom_utf8, atom_pid};
  Atom atoms[5] = {};
  XInternAtoms(display, names, 5, False, atoms);
  XSetWMProtocols(display, window, &atoms[1], 1);
  XChangeProperty(display, window, atoms[2], atoms[3], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(kTitle), static_cast<int>(sizeof kTitle - 1));
  long pid = getpid();
  XChangeProperty(display, window, atoms[4], XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&pid),
                  1);

  // The frame, in a segment that the server reads directly.
  XShmSegmentInfo segment{};
  XImage *image =
      XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment, kWidth, kHeight);
  if (image == nullptr) {
    std::fprintf(stderr, "vorhel-bench-floor: no shared-memory image\n");
    return 1;
  }
  segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    std::perror("vorhel-bench-floor: shmget");
    return 1;
  }
  segment.shmaddr = image->data = static_cast<char *>(shmat(segment.shmid, nullptr, 0));
  if (segment.shmaddr == reinterpret_cast<char *>(-1)) {
    std::perror("vorhel-bench-floor: shmat");
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return 1;
  }
  segment.readOnly = True;
  XShmAttach(display, &segment);
  XSync(display, False);
  // Both sides are attached: the segment goes when the last of them detaches.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  DrawFirstFrame(image, visual);

  GC gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) {
      XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.format == 32 &&
               static_cast<Atom>(event.xclient.data.l[0]) == atoms[1]) {
      break;
    }
  }
  XShmDetach(display, &segment);
  image->data = nullptr; // the segment's, not the heap's
  XDestroyImage(image);
  shmdt(segment.shmaddr);
  XCloseDisplay(display);
  return 0;
}
