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

// A control that shows a text (a button, a label), as every such control
// starts.
Control TextControl(ControlKind kind, int32_t id, Rect rect, int32_t slot, int32_t ink, const char *text_gbk,
                    int32_t paint) {
  Control c;
  c.id = id;
  c.kind = kind;
  c.rect = Normalised(rect);
  c.font_slot = slot;
  c.text = Utf8Of(text_gbk);
  c.ink = ink;
  c.paint = paint;
  return c;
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
  Control c = TextControl(ControlKind::kButton, id, rect, slot, ink, text, fill);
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
  panel_.Add(TextControl(ControlKind::kLabel, id, rect, slot, ink, text, background));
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
    NoteDrawnText(text_gbk, SDL_Rect{piece.x, static_cast<int>(device_y), piece.image->width(), piece.image->height()});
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
