#include "kv2d/engine.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "kv2d/colour.h"
#include "kv2d/platform_functions.h"

namespace kv2d {

namespace {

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
Control TextControl(ControlKind kind, int32_t id, Rect rect, int32_t slot, int32_t text_colour, const char *text_gbk,
                    int32_t fill) {
  Control c;
  c.id = id;
  c.kind = kind;
  c.rect = Normalised(rect);
  c.font_slot = slot;
  c.text = Utf8Of(text_gbk);
  c.text_or_track = text_colour;
  c.fill_or_thumb = fill;
  return c;
}

} // namespace

bool Engine::Create(const CreateOptions &options) {
  if (created()) {
    log_.Write("create: already attached to window %u", window_id_);
    return true;
  }
  log_.Open(options.log_path);
  LogVersions();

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

  SizeWindow(window, options);
  if (!ShowOnSurface(window, options.window, font_system.Busy())) {
    return fail("cannot draw on the window", SDL_GetError());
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

void Engine::LogVersions() {
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  const SDL_version *ttf = TTF_Linked_Version();
  log_.Write("%s %s for %s: software drawing on SDL %d.%d.%d, SDL_ttf %d.%d.%d", kEngineName, kVersion, platform::kName,
             sdl.major, sdl.minor, sdl.patch, ttf->major, ttf->minor, ttf->patch);
}

void Engine::SizeWindow(SDL_Window *window, const CreateOptions &options) {
  width_ = std::clamp(options.width > 0 ? options.width : 800, 1, 8192);
  height_ = std::clamp(options.height > 0 ? options.height : 600, 1, 8192);
  // A scale the caller chose (tests do) is held to what the desktop may ask.
  scale_ = options.scale > 0 ? std::min(options.scale, platform::kLargestScale)
                             : platform::DesktopScale(window, width_, height_);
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
}

bool Engine::ShowOnSurface(SDL_Window *window, uint32_t handle, bool fonts_starting) {
  SDL_Surface *surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    return false;
  }
  platform::PrepareSurface(surface);
  log_.Write("window %u: %dx%d drawing pixels at scale %d, video driver %s", handle, width_, height_, scale_,
             SDL_GetCurrentVideoDriver());
  log_.Write("drawing: software, on the window surface (%dx%d, %s)", surface->w, surface->h,
             SDL_GetPixelFormatName(surface->format->format));

  // Black to start from, drawn while fontconfig starts (the memory's first
  // touch costs more than the drawing). It is not presented: the first
  // frame, presented whole, follows within milliseconds, and presenting a
  // picture before it only puts it off (bench/README.md). Without fontconfig
  // to wait for (a remembered font), the first frame's own drawing of the
  // whole window is all there is to it.
  if (fonts_starting) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0) {
    SDL_ShowWindow(window);
    log_.Write("window: shown");
  }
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

void Engine::AddButton(int32_t id, Rect rect, int32_t slot, int32_t text_colour, const char *text, int32_t fill,
                       int32_t fill_hot) {
  if (!created()) return;
  Control c = TextControl(ControlKind::kButton, id, rect, slot, text_colour, text, fill);
  c.fill_hot = fill_hot;
  panel_.Add(std::move(c));
}

void Engine::AddScrollBar(int32_t id, Rect rect, int32_t track, int32_t thumb, float top) {
  if (!created()) return;
  Control c;
  c.id = id;
  c.kind = ControlKind::kScrollBar;
  c.rect = Normalised(rect);
  c.text_or_track = track;
  c.fill_or_thumb = thumb;
  if (std::isfinite(top)) {
    c.low = std::min(0.0f, top);
    c.high = std::max(0.0f, top);
  } else {
    log_.Write("scroll bar %d: top of range is not a number; range 0 to 0", static_cast<int>(id));
  }
  panel_.Add(std::move(c));
}

void Engine::AddLabel(int32_t id, Rect rect, int32_t slot, int32_t text_colour, const char *text, int32_t background) {
  if (!created()) return;
  panel_.Add(TextControl(ControlKind::kLabel, id, rect, slot, text_colour, text, background));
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

} // namespace kv2d
