// What assistive technology is told of each frame, and what it asks of the
// controls, carried out as the engine's own input. The platform's side
// (platform::Accessibility) serves it to the desktop.
#include "kv2d/engine.h"

namespace kv2d {

// A text drawn in the frame, named as far as it can be seen (like its
// picture); box in device pixels.
void Engine::NoteDrawnText(const char *text_gbk, SDL_Rect box) {
  AccessibleNode node;
  node.name = platform::Utf8FromGbk(LeadingCharacters(text_gbk, SIZE_MAX, Encoding::kGbk, width_ * scale_));
  node.box = box;
  drawn_texts_.push_back(std::move(node));
}

// What assistive technology is told of the frame: the controls, with a
// scroll bar named by the text drawn nearest above it (its readout), and the
// texts drawn.
void Engine::DescribeFrame() {
  using Node = AccessibleNode;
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
  for (const AccessibleRequest &request : access_.TakeRequests()) {
    switch (request.kind) {
    case AccessibleRequest::Kind::kClick: panel_.ClickButton(request.control); break;
    case AccessibleRequest::Kind::kSetValue:
      panel_.SetValue(request.control, kPropertyValue, static_cast<float>(request.value));
      break;
    case AccessibleRequest::Kind::kFocus: panel_.FocusOn(request.control); break;
    case AccessibleRequest::Kind::kDescribe: client_came = true; break;
    }
    frame_wanted_ = true;
  }
  return client_came;
}

} // namespace kv2d
