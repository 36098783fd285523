#include "kv2d/engine.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "kv2d/colour.h"
#include "kv2d/platform.h"

namespace kv2d {

namespace {

// The keyboard focus ring: this thick, this far outside its control (drawing
// pixels).
constexpr float kFocusRing = 2.0f;
constexpr float kFocusGap = 1.0f;

// Texts are converted once, where they come in.
std::string Utf8Of(const char *gbk) { return gbk == nullptr ? std::string() : platform::Utf8FromGbk(gbk); }

Rect Normalised(Rect r) {
  if (std::isnan(r.left) || std::isnan(r.top) || std::isnan(r.right) || std::isnan(r.bottom)) {
    return Rect{};
  }
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

bool Is32BitRgb(const SDL_PixelFormat *f) {
  return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
}

} // namespace

bool Engine::Create(const CreateOptions &options) {
  if (created()) {
    log_.Write("create: already attached to window %u", window_id_);
    return true;
  }
  log_.Open(options.log_path);
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  const SDL_version *ttf = TTF_Linked_Version();
  log_.Write("%s %s for %s: software drawing on SDL %d.%d.%d, SDL_ttf %d.%d.%d", kEngineName, kVersion,
             platform::kName, sdl.major, sdl.minor, sdl.patch, ttf->major, ttf->minor, ttf->patch);

  SDL_Window *window = nullptr;
  auto fail = [this, &window](const char *what, const char *detail) {
    log_.Write("create failed: %s%s%s", what, detail[0] ? ": " : "", detail);
    if (window != nullptr) {
      platform::ReleaseWindow(window);
    }
    if (ttf_started_) {
      TTF_Quit();
      ttf_started_ = false;
    }
    log_.Close();
    return false;
  };
  std::string why;
  window = platform::AdoptWindow(options.window, &why);
  if (window == nullptr) {
    return fail(why.c_str(), "");
  }
  // Before anything asks for the window's surface: otherwise SDL may back
  // it with OpenGL, which loads a whole GL stack for nothing.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  platform::FontSystemStart font_system;
  if (TTF_Init() != 0) {
    return fail("SDL_ttf cannot start", TTF_GetError());
  }
  ttf_started_ = true;

  width_ = std::clamp(options.width > 0 ? options.width : 800, 1, 8192);
  height_ = std::clamp(options.height > 0 ? options.height : 600, 1, 8192);
  // A scale the caller chose (tests do) is held to what the desktop may ask.
  scale_ = options.scale > 0 ? std::min(options.scale, platform::kLargestScale) : platform::DesktopScale(window, width_, height_);
  int want_w = width_ * scale_, want_h = height_ * scale_;
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(window, &now_w, &now_h);
  if (now_w != want_w || now_h != want_h) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_SetWindowSize(window, want_w, want_h);
    SDL_SetWindowPosition(window, x - (want_w - now_w) / 2, y - (want_h - now_h) / 2); // same centre
    log_.Write("window: resized from %dx%d to %dx%d", now_w, now_h, want_w, want_h);
  }
  SDL_Surface *surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    return fail("cannot draw on the window", SDL_GetError());
  }
  platform::PrepareSurface(surface);
  log_.Write("window %u: %dx%d drawing pixels at scale %d, video driver %s", options.window, width_, height_,
             scale_, SDL_GetCurrentVideoDriver());
  log_.Write("drawing: software, on the window surface (%dx%d, %s)", surface->w, surface->h,
             SDL_GetPixelFormatName(surface->format->format));

  // Black to start from, drawn while fontconfig starts (the memory's first
  // touch costs more than the drawing). It is not presented: the first
  // frame, presented whole, follows within milliseconds, and presenting the
  // black picture before it delayed it by about 10 ms.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0) {
    SDL_ShowWindow(window);
    log_.Write("window: shown");
  }
  if (!font_system.Succeeded()) {
    return fail("the system's fonts cannot be looked up", "");
  }
  window_ = window;
  window_id_ = SDL_GetWindowID(window);
  wait_.Attach(window);
  wait_.AlsoFor(&access_);
  fonts_.Attach(&log_, scale_, width_ * scale_);
  last_surface_ = nullptr;
  quit_ = false;
  frame_wanted_ = true;
  return true;
}

void Engine::Stop() {
  if (!created()) {
    return;
  }
  log_.Write("stopped after %llu frames, %llu of them drawn", static_cast<unsigned long long>(stats_.frames),
             static_cast<unsigned long long>(stats_.rasterized));
  quit_ = true;
  access_.Stop();
  access_started_ = false;
  drawn_texts_.clear();
  panel_.Clear();
  canvas_.Reset();
  fonts_.Clear();
  if (canvas_surface_ != nullptr) {
    SDL_FreeSurface(canvas_surface_);
    canvas_surface_ = nullptr;
  }
  if (ttf_started_) {
    TTF_Quit();
    ttf_started_ = false;
  }
  frame_function_ = nullptr;
  render_function_ = nullptr;
  wait_.Detach();
  platform::ReleaseWindow(window_);
  window_ = nullptr;
  window_id_ = 0;
  last_surface_ = nullptr;
  log_.Close();
}

void Engine::LoadFont(int32_t slot, const char *face_gbk) {
  if (created()) {
    fonts_.Load(slot, Utf8Of(face_gbk));
  }
}

void Engine::AddButton(int32_t id, Rect rect, int32_t slot, int32_t ink, const char *text, int32_t fill,
                       int32_t fill_hot) {
  if (!created()) return;
  Control c;
  c.id = id;
  c.kind = ControlKind::kButton;
  c.rect = Normalised(rect);
  c.font_slot = slot;
  c.text = Utf8Of(text);
  c.ink = ink;
  c.paint = fill;
  c.paint_hot = fill_hot;
  panel_.Add(std::move(c));
}

void Engine::AddScrollBar(int32_t id, Rect rect, int32_t track, int32_t thumb, float top) {
  if (!created()) return;
  Control c;
  c.id = id;
  c.kind = ControlKind::kScrollBar;
  c.rect = Normalised(rect);
  c.ink = track;
  c.paint = thumb;
  if (std::isfinite(top)) {
    c.low = std::min(0.0f, top);
    c.high = std::max(0.0f, top);
  } else {
    log_.Write("scroll bar %d: top of range is not a number; range 0 to 0", static_cast<int>(id));
  }
  panel_.Add(std::move(c));
}

void Engine::AddLabel(int32_t id, Rect rect, int32_t slot, int32_t ink, const char *text, int32_t background) {
  if (!created()) return;
  Control c;
  c.id = id;
  c.kind = ControlKind::kLabel;
  c.rect = Normalised(rect);
  c.font_slot = slot;
  c.text = Utf8Of(text);
  c.ink = ink;
  c.paint = background;
  panel_.Add(std::move(c));
}

void Engine::SetEventReceiver(int32_t id, int32_t event, kv2d_callback callback) {
  if (created() && !panel_.Bind(id, event, callback)) {
    log_.Write("event receiver for control %d, event %d: no such control or event", static_cast<int>(id),
               static_cast<int>(event));
  }
}

float Engine::GetFloat(int32_t id, int32_t property) const { return created() ? panel_.Value(id, property) : 0.0f; }

void Engine::SetFloat(int32_t id, int32_t property, float value) {
  if (created()) panel_.SetValue(id, property, value);
}

void Engine::Call(kv2d_callback callback) {
  if (callback != nullptr) {
    ++calls_in_flight_;
    callback(); // may stop the engine, open a modal box, or never return
    --calls_in_flight_;
  }
}

void Engine::DeliverEvents() {
  while (created()) {
    auto id = panel_.TakeClick();
    if (!id) {
      break;
    }
    const Control *control = panel_.Find(*id);
    if (control == nullptr || control->on_click == nullptr) {
      continue;
    }
    Call(control->on_click);
    if (created()) {
      ResyncPointer();
      frame_wanted_ = true;
    }
  }
}

void Engine::ResyncPointer() {
  // A receiver that ran a modal loop of its own may have taken our window's
  // mouse events; SDL still knows where the mouse is.
  if (SDL_GetMouseFocus() != window_) {
    return;
  }
  int x = 0, y = 0;
  uint32_t buttons = SDL_GetMouseState(&x, &y);
  PointerAt(x, y);
  if (input_.Held(kVkLeftButton) && (buttons & SDL_BUTTON_LMASK) == 0) {
    input_.Release(kVkLeftButton);
    panel_.CancelPress();
  }
}

void Engine::PointerAt(int window_x, int window_y) {
  input_.x = static_cast<float>(window_x) / static_cast<float>(scale_);
  input_.y = static_cast<float>(window_y) / static_cast<float>(scale_);
  panel_.PointerMoved(input_.x, input_.y);
}

// The program sees the mouse once a frame: where it is and which buttons
// are down. When a press, a release and a move away all wait for one
// frame (the picker was busy, or the hand was quick), the frame would see
// only where the pointer ended, and the click would be lost. So the events
// of one frame stop before the pointer moves after a button changed, or a
// button changes a second time; the rest goes to the next frames, which
// run without waiting for more input.
//
//   taken so far                  next event        taken this frame?
//   no button change              move or button    yes
//   a button changed              move              no
//   button B changed              B again           no
//   button B changed              other button      yes
//   anything                      key, wheel, ...   yes
void Engine::TakeInEvents() {
  // A client that has just come is answered from a described frame, which
  // therefore runs before the pump takes in anything more (where a client's
  // questions arrive as the window's messages, they come with the pump).
  if (CarryOutRequests()) {
    return;
  }
  SDL_PumpEvents();
  uint32_t buttons_changed = 0;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (event.type == SDL_MOUSEMOTION && buttons_changed != 0) {
      break;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
      uint8_t number = event.button.button;
      uint32_t button = number >= 1 && number <= 32 ? 1u << (number - 1) : 0u;
      if ((buttons_changed & button) != 0) {
        break;
      }
      buttons_changed |= button;
    }
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
      break;
    }
    HandleEvent(event);
  }
}

void Engine::HandleEvent(const SDL_Event &e) {
  frame_wanted_ = true;
  auto ours = [this](uint32_t id) { return id == window_id_; };
  switch (e.type) {
  case SDL_QUIT:
    quit_ = true;
    break;
  case SDL_WINDOWEVENT:
    if (!ours(e.window.windowID)) break;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      present_all_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The window gets a new surface, possibly at the old one's address:
      // either way it holds none of our picture.
      last_surface_ = nullptr;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input_.ForgetKeys();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      if (!input_.Held(kVkLeftButton)) {
        // Report where the mouse really is, outside the window.
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window_, &wx, &wy);
        PointerAt(gx - wx, gy - wy);
      }
      break;
    default:
      break;
    }
    break;
  case SDL_MOUSEMOTION:
    if (ours(e.motion.windowID)) PointerAt(e.motion.x, e.motion.y);
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    if (!ours(e.button.windowID)) break;
    PointerAt(e.button.x, e.button.y);
    int vk = VirtualKeyOfButton(e.button.button);
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    if (down) {
      input_.Press(vk);
    } else {
      input_.Release(vk);
    }
    if (vk == kVkLeftButton) {
      if (down) {
        panel_.PointerPressed(input_.x, input_.y);
      } else {
        panel_.PointerReleased(input_.x, input_.y);
      }
    }
    break;
  }
  case SDL_MOUSEWHEEL: {
    if (!ours(e.wheel.windowID)) break;
    float steps = static_cast<float>(e.wheel.y + e.wheel.x);
    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
    panel_.Wheel(input_.x, input_.y, steps);
    break;
  }
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    // A key that reaches the window in the moment no window of the process
    // has the keyboard in SDL's eyes (a box has just closed, the window
    // manager has not yet given the window the focus back) names no window;
    // the boxes wait for their keys themselves, so it is this window's.
    if (e.key.windowID != 0 && !ours(e.key.windowID)) break;
    int vk = VirtualKeyOfKey(e.key.keysym.sym);
    if (e.type == SDL_KEYDOWN) {
      input_.Press(vk);
      KeyDown(vk, (e.key.keysym.mod & KMOD_SHIFT) != 0 || input_.Held(kVkShift), e.key.repeat != 0);
    } else {
      input_.Release(vk);
    }
    break;
  }
  default:
    break;
  }
}

void Engine::KeyDown(int vk, bool shift, bool repeat) {
  // Keys that move a focused scroll bar, and by how much; Home and End go to
  // the ends of its range.
  const float step = shift ? 10.0f : 1.0f;
  switch (vk) {
  case kVkEscape: quit_ = true; break;
  case kVkTab: panel_.MoveFocus(shift); break;
  case kVkSpace:
    if (!repeat) panel_.ClickFocused(); // one click a press, however long it is held
    break;
  case kVkLeft:
  case kVkDown: panel_.StepFocused(-step); break;
  case kVkRight:
  case kVkUp: panel_.StepFocused(step); break;
  case kVkPageDown: panel_.StepFocused(-10.0f); break;
  case kVkPageUp: panel_.StepFocused(10.0f); break;
  case kVkHome: panel_.MoveFocusedToEnd(false); break;
  case kVkEnd: panel_.MoveFocusedToEnd(true); break;
  default: break;
  }
}

int Engine::RefreshRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return std::min(mode.refresh_rate, 1000);
  }
  return 60;
}

void Engine::RunFrame() {
  frame_wanted_ = false;
  ++stats_.frames;
  Call(frame_function_);
  if (!created()) return;
  Call(render_function_);
  if (!created()) return;
  input_.EndFrame();
  if (panel_.TakeChanged()) {
    frame_wanted_ = true; // what changed shows in the next frame
  }
  if (access_.wanted()) {
    DescribeFrame();
  }
}

// What assistive technology is told of the frame: the controls, with a
// scroll bar named by the text drawn nearest above it (its readout), and the
// texts drawn.
void Engine::DescribeFrame() {
  using Node = platform::AccessibleNode;
  std::vector<Node> nodes;
  for (const Control &c : panel_.controls()) {
    Node node;
    node.control = c.id;
    node.box = DeviceRect(c.rect);
    node.focused = panel_.focused() == c.id;
    switch (c.kind) {
    case ControlKind::kButton:
      node.role = Node::Role::kButton;
      node.name = c.text;
      break;
    case ControlKind::kScrollBar: {
      node.role = Node::Role::kScrollBar;
      node.value = c.value;
      node.minimum = c.low;
      node.maximum = c.high;
      const Node *nearest = nullptr;
      int nearest_gap = 0;
      for (const Node &text : drawn_texts_) {
        int gap = node.box.y - (text.box.y + text.box.h);
        bool overlaps = text.box.x < node.box.x + node.box.w && node.box.x < text.box.x + text.box.w;
        if (gap >= -node.box.h / 2 && overlaps && (nearest == nullptr || gap < nearest_gap)) {
          nearest = &text;
          nearest_gap = gap;
        }
      }
      if (nearest != nullptr) node.name = nearest->name;
      break;
    }
    case ControlKind::kLabel:
      node.role = Node::Role::kText;
      node.name = c.text;
      break;
    }
    nodes.push_back(std::move(node));
  }
  nodes.insert(nodes.end(), drawn_texts_.begin(), drawn_texts_.end());
  access_.Publish(std::move(nodes));
}

bool Engine::CarryOutRequests() {
  if (!access_.started()) {
    return false;
  }
  bool client_came = false;
  for (const platform::AccessibleRequest &request : access_.TakeRequests()) {
    switch (request.kind) {
    case platform::AccessibleRequest::Kind::kClick: panel_.ClickButton(request.control); break;
    case platform::AccessibleRequest::Kind::kSetValue:
      panel_.SetValue(request.control, kPropertyValue, static_cast<float>(request.value));
      break;
    case platform::AccessibleRequest::Kind::kFocus: panel_.FocusOn(request.control); break;
    case platform::AccessibleRequest::Kind::kDescribe: client_came = true; break;
    }
    frame_wanted_ = true;
  }
  return client_came;
}

void Engine::Run() {
  if (!created() || running_) {
    return;
  }
  running_ = true;
  quit_ = false;
  frame_wanted_ = true;
  int rate = RefreshRate();
  log_.Write("loop: started with %u controls, at most %d frames a second",
             static_cast<unsigned>(panel_.controls().size()), rate);
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t period = frequency / static_cast<uint64_t>(rate);
  uint64_t next = 0;
  auto sleep_until_next = [&] {
    if (uint64_t now = SDL_GetPerformanceCounter(); now < next) {
      SDL_Delay(static_cast<uint32_t>((next - now) * 1000 / frequency) + 1);
    }
  };
  while (created() && !quit_) {
    if (!frame_wanted_) {
      // Input comes in streams: a moving mouse sends an event every few
      // milliseconds. Sleeping out the frame's period before waiting lets a
      // stream wake the process once a frame rather than once an event.
      sleep_until_next();
      wait_.Wait(); // idle: sleep until something happens
    }
    // At most one frame a period: sleep out the rest of it first. What comes
    // in meanwhile is taken in just before the frame, in order, by one pump
    // (which also turns a signal that came while we slept into a quit event).
    sleep_until_next();
    TakeInEvents();
    if (quit_) {
      break;
    }
    if (frame_wanted_) {
      next = SDL_GetPerformanceCounter() + period;
      RunFrame();
      if (!access_started_ && created()) {
        // Never on the way to the first frame.
        access_started_ = true;
        std::string note;
        access_.Start(window_, &note);
        if (!note.empty()) log_.Write("%s", note.c_str());
      }
    }
  }
  running_ = false;
  if (created()) {
    log_.Write("loop: ended");
  }
}

bool Engine::RunFrames(int count) {
  quit_ = false;
  for (int i = 0; i < count && created(); ++i) {
    TakeInEvents();
    if (quit_) {
      break;
    }
    RunFrame();
  }
  return created() && !quit_;
}

SDL_Rect Engine::DeviceRect(float left, float top, float right, float bottom) const {
  if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) {
    return SDL_Rect{0, 0, 0, 0};
  }
  // Pixel x is covered when left <= x < right: from ceil(left) to
  // ceil(right) - 1, in device pixels.
  auto edge = [this](float v) {
    double d = std::ceil(static_cast<double>(v) * scale_);
    return static_cast<int>(std::clamp(d, -1.0e7, 1.0e7));
  };
  int x0 = edge(std::min(left, right)), x1 = edge(std::max(left, right));
  int y0 = edge(std::min(top, bottom)), y1 = edge(std::max(top, bottom));
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

void Engine::Clear(int32_t colour) {
  if (created()) canvas_.Clear(colour);
}

void Engine::BeginScene() {
  if (!created()) return;
  canvas_.Begin();
  drawn_texts_.clear();
}

void Engine::DrawQuad(float left, float top, float right, float bottom, const int32_t corners[4], bool filled) {
  if (!created()) return;
  SDL_Rect space{0, 0, width_ * scale_, height_ * scale_};
  canvas_.Quad(DeviceRect(left, top, right, bottom), corners, filled, scale_, space);
}

void Engine::DrawText(const char *text_gbk, int32_t x, int32_t y, int32_t colour, int32_t slot) {
  if (!created() || text_gbk == nullptr || AlphaOf(colour) == 0) return;
  // In device pixels a position near the integer limits needs more than 32
  // bits. A text whose line lies wholly above or below the space is not
  // looked at (no line is four times the text's height).
  int64_t device_x = int64_t{x} * scale_, device_y = int64_t{y} * scale_;
  SDL_Rect space{0, 0, width_ * scale_, height_ * scale_};
  if (device_y >= space.h || device_y <= -int64_t{4} * Fonts::kPixelSize * scale_) return;
  TextPiece piece = fonts_.Render(slot, text_gbk, SIZE_MAX, Encoding::kGbk, device_x);
  if (piece.image && access_.wanted()) {
    // Named as far as it can be seen, like its picture.
    platform::AccessibleNode node;
    node.name = platform::Utf8FromGbk(LeadingCharacters(text_gbk, SIZE_MAX, Encoding::kGbk, space.w));
    node.box = SDL_Rect{piece.x, static_cast<int>(device_y), piece.image->width(), piece.image->height()};
    drawn_texts_.push_back(std::move(node));
  }
  canvas_.Text(std::move(piece.image), piece.x, static_cast<int>(device_y), colour, space);
}

void Engine::RenderControls() {
  if (!created()) return;
  for (const Control &c : panel_.controls()) {
    SDL_Rect box = DeviceRect(c.rect);
    auto flat = [](int32_t colour) { return std::array<int32_t, 4>{colour, colour, colour, colour}; };
    switch (c.kind) {
    case ControlKind::kButton: {
      canvas_.Quad(box, flat(panel_.ShowsHot(c) ? c.paint_hot : c.paint).data(), true, 0, box);
      if (TextImageRef text = fonts_.Render(c.font_slot, c.text, Encoding::kUtf8, 0).image) {
        int x = box.x + (box.w - text->width()) / 2;
        int y = box.y + (box.h - text->height()) / 2;
        canvas_.Text(text, x, y, c.ink, box);
      }
      break;
    }
    case ControlKind::kScrollBar:
      canvas_.Quad(box, flat(c.ink).data(), true, 0, box);
      canvas_.Quad(DeviceRect(Panel::Thumb(c)), flat(c.paint).data(), true, 0, box);
      break;
    case ControlKind::kLabel:
      canvas_.Quad(box, flat(c.paint).data(), true, 0, box);
      if (TextPiece text = fonts_.Render(c.font_slot, c.text, Encoding::kUtf8, box.x); text.image) {
        canvas_.Text(text.image, text.x, box.y + (box.h - text.image->height()) / 2, c.ink, box);
      }
      break;
    }
  }
  // The keyboard focus: a ring in the control's ink, made opaque, around it
  // with a pixel's gap, over the other controls.
  if (auto id = panel_.focused()) {
    if (const Control *c = panel_.Find(*id)) {
      const Rect &r = c->rect;
      int32_t ink = PackArgb(255, RedOf(c->ink), GreenOf(c->ink), BlueOf(c->ink));
      const int32_t ring[4] = {ink, ink, ink, ink};
      SDL_Rect space{0, 0, width_ * scale_, height_ * scale_};
      float out = kFocusGap + kFocusRing;
      canvas_.Quad(DeviceRect(r.left - out, r.top - out, r.right + out, r.bottom + out), ring, false,
                   static_cast<int>(kFocusRing) * scale_, space);
    }
  }
}

SDL_Surface *Engine::Target() {
  SDL_Surface *surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr && !surface_failed_logged_) {
    surface_failed_logged_ = true;
    log_.Write("drawing failed: no window surface: %s", SDL_GetError());
  }
  return surface;
}

void Engine::EndScene() {
  if (!created()) return;
  SDL_Surface *target = Target();
  if (target == nullptr) {
    canvas_.Reset();
    return;
  }
  bool fresh = target != last_surface_ || target->w != last_surface_w_ || target->h != last_surface_h_;
  last_surface_ = target;
  last_surface_w_ = target->w;
  last_surface_h_ = target->h;

  SDL_Surface *draw_on = target;
  if (!Is32BitRgb(target->format)) {
    if (canvas_surface_ == nullptr || canvas_surface_->w != target->w || canvas_surface_->h != target->h) {
      SDL_FreeSurface(canvas_surface_);
      canvas_surface_ = SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, SDL_PIXELFORMAT_XRGB8888);
      fresh = true;
      if (canvas_surface_ == nullptr) {
        canvas_.Reset();
        return;
      }
      SDL_SetSurfaceBlendMode(canvas_surface_, SDL_BLENDMODE_NONE);
    }
    draw_on = canvas_surface_;
  }

  std::optional<SDL_Rect> changed = canvas_.Finish(draw_on, fresh);
  if (changed) {
    if (draw_on != target) {
      SDL_Rect from = *changed, to = *changed;
      SDL_BlitSurface(draw_on, &from, target, &to);
    }
    ++stats_.rasterized;
    stats_.last_update = *changed;
    frame_wanted_ = true; // a picture that moves may move on
    bool whole = changed->w == target->w && changed->h == target->h;
    if (whole || present_all_) {
      SDL_UpdateWindowSurface(window_);
    } else {
      SDL_UpdateWindowSurfaceRects(window_, &*changed, 1);
    }
    present_all_ = false;
  } else if (present_all_) {
    SDL_UpdateWindowSurface(window_);
    present_all_ = false;
  }
}

void Engine::MousePosition(float *x, float *y) const {
  if (x != nullptr) *x = created() ? input_.x : 0.0f;
  if (y != nullptr) *y = created() ? input_.y : 0.0f;
}

} // namespace kv2d
