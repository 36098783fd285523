// What a frame draws: the program's quads and texts and the engine's own
// controls, recorded on the canvas in device pixels and, at the end of the
// scene, rasterized where they changed and shown in the window.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "kv2d/colour.h"
#include "kv2d/engine.h"

namespace kv2d {

namespace {

// The keyboard focus ring: this thick, this far outside its control (drawing
// pixels).
constexpr float kFocusRing = 2.0f;
constexpr float kFocusGap = 1.0f;

bool Is32BitRgb(const SDL_PixelFormat *f) {
  return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
}

} // namespace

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
      canvas_.Quad(box, flat(panel_.ShowsHot(c) ? c.fill_hot : c.fill_or_thumb).data(), true, 0, box);
      if (TextImageRef text = fonts_.Render(c.font_slot, c.text, Encoding::kUtf8, 0).image) {
        int x = box.x + (box.w - text->width()) / 2;
        int y = box.y + (box.h - text->height()) / 2;
        canvas_.Text(text, x, y, c.text_or_track, box);
      }
      break;
    }
    case ControlKind::kScrollBar:
      canvas_.Quad(box, flat(c.text_or_track).data(), true, 0, box);
      canvas_.Quad(DeviceRect(Panel::Thumb(c)), flat(c.fill_or_thumb).data(), true, 0, box);
      break;
    case ControlKind::kLabel:
      canvas_.Quad(box, flat(c.fill_or_thumb).data(), true, 0, box);
      if (TextPiece text = fonts_.Render(c.font_slot, c.text, Encoding::kUtf8, box.x); text.image) {
        canvas_.Text(text.image, text.x, box.y + (box.h - text.image->height()) / 2, c.text_or_track, box);
      }
      break;
    }
  }
  // The keyboard focus: a ring in the control's text or track colour, made
  // opaque, around it with a pixel's gap, over the other controls.
  if (auto id = panel_.focused()) {
    if (const Control *c = panel_.Find(*id)) {
      const Rect &r = c->rect;
      int32_t opaque = PackArgb(255, RedOf(c->text_or_track), GreenOf(c->text_or_track), BlueOf(c->text_or_track));
      const int32_t ring[4] = {opaque, opaque, opaque, opaque};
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

} // namespace kv2d
