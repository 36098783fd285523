/*
 * Accepts an accessibility bus address only when each of its entries names one local unix socket.
 * IsLocalBusAddress limits the length and the characters, then splits entries on semicolons;
 * IsLocalEntry splits each entry on commas into key=value pairs.
 */
#include "kv2d/linux/accessibility/bus_address.h"

#include <cstddef>

namespace kv2d::platform::accessibility {
namespace {

constexpr size_t kLongestAddress = 4096;

// One entry: unix: with a path or an abstract name (and perhaps the
// server's guid), nothing else.
bool IsLocalEntry(std::string_view entry) {
  constexpr std::string_view kUnix = "unix:";
  if (entry.substr(0, kUnix.size()) != kUnix) return false;
  std::string_view rest = entry.substr(kUnix.size());
  bool socket = false;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view pair = rest.substr(0, comma);
    size_t equals = pair.find('=');
    // A pair without '=' or with an empty value refuses the entry, as in unix:path= .
    if (equals == std::string_view::npos || equals + 1 == pair.size()) return false;
    std::string_view key = pair.substr(0, equals);
    if (key == "path" || key == "abstract") {
      if (socket) return false; // one socket per entry
      socket = true;
    } else if (key != "guid") {
      return false;
    }
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  // An entry holding only a guid, as in unix:guid=x, or nothing after unix:, is refused.
  return socket;
}

} // namespace

bool IsLocalBusAddress(std::string_view address) {
  if (address.empty() || address.size() > kLongestAddress) return false;
  for (char c : address) {
    // Control bytes, space, DEL and any non-ASCII byte refuse the whole address.
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F) return false;
  }
  bool any = false;
  while (!address.empty()) {
    size_t semicolon = address.find(';');
    std::string_view entry = address.substr(0, semicolon);
    // Empty entries, as in a;;b, are skipped, but an address made only of semicolons is refused.
    if (!entry.empty()) {
      if (!IsLocalEntry(entry)) return false;
      any = true;
    }
    address = semicolon == std::string_view::npos ? std::string_view() : address.substr(semicolon + 1);
  }
  return any;
}

} // namespace kv2d::platform::accessibility
