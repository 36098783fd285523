// The server's handling of one message from outside, from its bytes alone:
// the way in for a fuzzer (and for tests of hostile messages). No bus, no
// thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv2d::platform::accessibility {

// Takes bytes as they come on the wire (a whole message, any byte order);
// a call is answered from a small tree, and any other message is read as a
// reply to each call the server awaits and as a signal it listens to.
// Returns 0, as libFuzzer's entry does.
int TakeMessageBytes(const uint8_t *data, size_t size);

} // namespace kv2d::platform::accessibility
