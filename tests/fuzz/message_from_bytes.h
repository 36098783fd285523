// The accessibility server's handling of one message from outside, from its
// bytes alone: the way in for the fuzz target accessibility_message (and for
// the in-process tests of hostile messages). No bus, no thread. It drives the
// server's parts (kv2d/linux/accessibility/parts.cmake) and is built only
// with them, in the fuzz targets and the tests, never in the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv2d/linux/accessibility/tree.h"

namespace kv2d::platform::accessibility {

// Takes bytes as they come on the wire (a whole message, any byte order);
// a call is answered from a small tree, and any other message is read as a
// reply to each call the server awaits and as a signal it listens to.
// Returns 0, as libFuzzer's entry does.
int TakeMessageBytes(const uint8_t *data, size_t size);

// The tree that calls are answered from: a window with a button, a scroll
// bar and a text, and an open box (so that seeds can name its objects).
const Tree &SampleTree();

} // namespace kv2d::platform::accessibility
