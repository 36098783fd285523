/*
 * Keeps the rules for what the server's thread sends. A client's arrival forces the next
 * publication out and queues a describe request, a frame like the last one is dropped, and each
 * publication is taken once. Callers reach the handover only through Guarded's lock.
 */
#include "kv2d/linux/accessibility/shared.h"

namespace kv2d::platform::accessibility {

void Handover::BeginServing() {
  serving = true;
  send_next = true;
  to_send = false;
  requests.push_back({AccessibleRequest::Kind::kDescribe, 0, 0});
}

void Handover::StopServing() {
  serving = false;
  send_next = false;
  to_send = false;
  published.nodes.clear();
  published.title.clear();
}

bool Handover::Publish(Published next) {
  if (!serving) {
    return false; // the client left meanwhile
  }
  if (!send_next && SameFrame(published, next)) {
    return false; // a frame like the last one tells clients nothing new
  }
  send_next = false;
  // The alert is changed only through Alert, so a new frame carries over the box that is open.
  next.alert = std::move(published.alert);
  next.alert_window = published.alert_window;
  published = std::move(next);
  to_send = true;
  return true;
}

void Handover::Alert(std::optional<linux_desktop::OpenAlert> alert, SDL_Rect window) {
  published.alert = std::move(alert);
  published.alert_window = window;
  // With no client served nothing is marked to send, but the alert is kept for later publications
  // to carry.
  to_send = serving;
}

std::optional<Published> Handover::TakeToSend() {
  if (!to_send) return std::nullopt;
  to_send = false;
  // A copy, because published stays the base for SameFrame and for carrying the alert.
  return published;
}

} // namespace kv2d::platform::accessibility
