/*
 * Keeps the controls in a vector and turns pointer, wheel and keyboard input into state: hot_ is
 * the topmost control under the pointer, active_ the one a press landed on, and focus_ the
 * keyboard target. Every scroll bar value change goes through SetScrollValue, which clamps it and
 * sets changed_. Clicks queue in clicks_, holding at most kMaxPendingClicks and dropping the
 * oldest. Callers collect results with TakeClick and TakeChanged, and each clears what it returns.
 * A release clicks, and a move drags, only after a press has gone through PointerPressed.
 */
#include "kv2d/controls.h"

#include <algorithm>
#include <cmath>

namespace kv2d {

namespace {

// A square bar counts as horizontal.
bool Vertical(const Control &c) { return c.rect.height() > c.rect.width(); }
float Along(const Control &c, float x, float y) { return Vertical(c) ? y : x; }
float Start(const Control &c) { return Vertical(c) ? c.rect.top : c.rect.left; }
float Length(const Control &c) { return std::max(0.0f, Vertical(c) ? c.rect.height() : c.rect.width()); }

// A square thumb as thick as the bar, but never more than half its length.
float ThumbLength(const Control &c) {
  float thickness = std::max(0.0f, Vertical(c) ? c.rect.width() : c.rect.height());
  // For example, a bar 100 wide and 12 high gets a 12-long thumb, while one 20 wide and 12 high
  // gets 10.
  return std::min(thickness, Length(c) / 2);
}

// This is zero for a bar with no length, which callers check before dividing by it.
float Travel(const Control &c) { return Length(c) - ThumbLength(c); }

} // namespace

void Panel::Add(Control control) {
  // Replacing in place keeps the control's place in both stacking and focus order.
  if (Control *old = Find(control.id)) {
    *old = std::move(control);
  } else {
    controls_.push_back(std::move(control));
  }
}

Control *Panel::Find(int32_t id) {
  for (Control &c : controls_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

void Panel::Clear() {
  controls_.clear();
  controls_.shrink_to_fit();
  clicks_.clear();
  hot_.reset();
  active_.reset();
  focus_.reset();
  held_ = false;
}

float Panel::Value(int32_t id, int32_t property) const {
  for (const Control &c : controls_) {
    if (c.id == id) {
      // The first control with a matching id decides the result, so a match of another kind gives
      // 0 without searching further.
      return c.kind == ControlKind::kScrollBar && property == kPropertyValue ? c.value : 0.0f;
    }
  }
  return 0.0f;
}

void Panel::SetValue(int32_t id, int32_t property, float value) {
  Control *c = Find(id);
  if (c != nullptr && c->kind == ControlKind::kScrollBar && property == kPropertyValue) {
    SetScrollValue(*c, value);
  }
}

void Panel::SetScrollValue(Control &c, float value) {
  // NaN must return here because std::clamp would pass it through unchanged.
  if (std::isnan(value)) {
    return;
  }
  value = std::clamp(value, c.low, c.high);
  // Only a real change sets changed_, so writing the same value again does not ask for a frame.
  if (value != c.value) {
    c.value = value;
    changed_ = true;
  }
}

bool Panel::Bind(int32_t id, int32_t event, kv2d_callback callback) {
  Control *c = Find(id);
  if (c == nullptr || event != kEventClick) {
    return false;
  }
  c->on_click = callback;
  return true;
}

Control *Panel::TopmostAt(float x, float y) {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if (it->rect.Contains(x, y)) return &*it;
  }
  return nullptr;
}

Rect Panel::Thumb(const Control &c) {
  float span = c.high - c.low;
  // A zero or inverted range puts the thumb at the start. For example, with range 0 to 200, value
  // 50, length 100 and thumb 12, the fraction is 0.25 and from = start + 88 × 0.25 = start + 22.
  float fraction = span > 0 ? (c.value - c.low) / span : 0.0f;
  float from = Start(c) + Travel(c) * fraction;
  float to = from + ThumbLength(c);
  Rect thumb = c.rect;
  if (Vertical(c)) {
    thumb.top = from;
    thumb.bottom = to;
  } else {
    thumb.left = from;
    thumb.right = to;
  }
  return thumb;
}

void Panel::DragTo(Control &c, float x, float y) {
  float travel = Travel(c);
  if (travel <= 0) {
    return;
  }
  // Always measured from where the drag started, so nothing accumulates.
  float moved = Along(c, x, y) - drag_from_;
  // With a travel of 88, a range of 0 to 200 and the pointer 22 past the drag start, the value
  // becomes the start value + 50.
  SetScrollValue(c, drag_from_value_ + moved / travel * (c.high - c.low));
}

void Panel::PointerMoved(float x, float y) {
  Control *under = TopmostAt(x, y);
  // hot_ keeps updating during a press, so ShowsHot can tell whether the pressed button is still
  // under the pointer.
  hot_ = under ? std::optional(under->id) : std::nullopt;
  if (active_) {
    if (Control *c = Find(*active_); c != nullptr && c->kind == ControlKind::kScrollBar) {
      DragTo(*c, x, y);
    }
  }
}

void Panel::PointerPressed(float x, float y) {
  PointerMoved(x, y);
  held_ = true;
  active_.reset();
  Control *c = TopmostAt(x, y);
  if (c == nullptr || c->kind == ControlKind::kLabel) {
    return;
  }
  active_ = c->id;
  if (c->kind == ControlKind::kScrollBar) {
    if (!Thumb(*c).Contains(x, y) && Travel(*c) > 0) {
      // A press on the track brings the thumb's middle under the pointer.
      float thumb_start = Along(*c, x, y) - ThumbLength(*c) / 2;
      SetScrollValue(*c, c->low + (thumb_start - Start(*c)) / Travel(*c) * (c->high - c->low));
    }
    // The baseline is taken after any jump on the track, so the drag moves relative to the new
    // value.
    drag_from_ = Along(*c, x, y);
    drag_from_value_ = c->value;
  }
}

void Panel::PointerReleased(float x, float y) {
  PointerMoved(x, y);
  if (active_) {
    Control *c = Find(*active_);
    // A click needs the release over the same button the press went down on.
    if (c != nullptr && c->kind == ControlKind::kButton && c->rect.Contains(x, y)) {
      QueueClick(c->id);
    }
  }
  active_.reset();
  held_ = false;
}

void Panel::QueueClick(int32_t id) {
  if (clicks_.size() == kMaxPendingClicks) {
    clicks_.pop_front();
  }
  clicks_.push_back(id);
  changed_ = true;
}

void Panel::CancelPress() {
  active_.reset();
  held_ = false;
}

void Panel::Wheel(float x, float y, float steps) {
  Control *c = TopmostAt(x, y);
  // A bar being dragged ignores the wheel, because DragTo would recompute its value from
  // drag_from_value_ anyway.
  if (c != nullptr && c->kind == ControlKind::kScrollBar && active_ != c->id) {
    SetScrollValue(*c, c->value + steps);
  }
}

void Panel::MoveFocus(bool backwards) {
  const size_t n = controls_.size();
  // The search starts from the focused control; with none, from just before
  // the first (going forwards) or just after the last (going backwards).
  size_t at = backwards ? 0 : n - 1;
  for (size_t i = 0; focus_ && i < n; ++i) {
    if (controls_[i].id == *focus_) at = i;
  }
  for (size_t step = 1; step <= n; ++step) {
    // Labels are skipped, and if every control is a label the focus is left as it was.
    const Control &c = controls_[backwards ? (at + n - step) % n : (at + step) % n];
    if (c.kind != ControlKind::kLabel) {
      if (focus_ != c.id) changed_ = true;
      focus_ = c.id;
      return;
    }
  }
}

Control *Panel::FocusedOf(ControlKind kind) {
  Control *c = focus_ ? Find(*focus_) : nullptr;
  return c != nullptr && c->kind == kind ? c : nullptr;
}

bool Panel::ClickFocused() {
  Control *c = FocusedOf(ControlKind::kButton);
  if (c != nullptr) QueueClick(c->id);
  return c != nullptr;
}

bool Panel::StepFocused(float by) {
  Control *c = FocusedOf(ControlKind::kScrollBar);
  if (c != nullptr) SetScrollValue(*c, c->value + by);
  return c != nullptr;
}

bool Panel::MoveFocusedToEnd(bool high) {
  Control *c = FocusedOf(ControlKind::kScrollBar);
  if (c != nullptr) SetScrollValue(*c, high ? c->high : c->low);
  return c != nullptr;
}

bool Panel::ClickButton(int32_t id) {
  Control *c = Find(id);
  if (c == nullptr || c->kind != ControlKind::kButton) return false;
  QueueClick(id);
  return true;
}

bool Panel::FocusOn(int32_t id) {
  Control *c = Find(id);
  if (c == nullptr || c->kind == ControlKind::kLabel) return false;
  if (focus_ != id) changed_ = true;
  focus_ = id;
  return true;
}

std::optional<int32_t> Panel::TakeClick() {
  if (clicks_.empty()) {
    return std::nullopt;
  }
  int32_t id = clicks_.front();
  clicks_.pop_front();
  return id;
}

bool Panel::TakeChanged() {
  bool changed = changed_;
  changed_ = false;
  return changed;
}

bool Panel::ShowsHot(const Control &c) const {
  if (active_) {
    // While a press is active, only the pressed control shows hot, and only while under the
    // pointer. A press on nothing or on a label leaves held_ set and nothing hot.
    return *active_ == c.id && hot_ == c.id;
  }
  return !held_ && hot_ == c.id;
}

} // namespace kv2d
