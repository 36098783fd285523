// The accessibility server's handling of one message from the bus, from its
// bytes: a call answered from a small tree, or anything else read as a reply
// to each call the server awaits and as a signal it listens to. Any client on
// the accessibility bus, a sandboxed one among them, may send such bytes.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/message_from_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return kv2d::platform::accessibility::TakeMessageBytes(data, size);
}
