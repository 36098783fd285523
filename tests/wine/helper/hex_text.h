// Texts between the Wine tests and their Win32 helpers travel as hex digits,
// so that GBK and UTF-8 bytes pass any command line and pipe untouched.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string Hex(const void *bytes, size_t count) {
  std::string out;
  char pair[3];
  for (size_t i = 0; i < count; ++i) {
    snprintf(pair, sizeof pair, "%02X", static_cast<const unsigned char *>(bytes)[i]);
    out += pair;
  }
  return out;
}

inline std::string Hex(const std::string &bytes) { return Hex(bytes.data(), bytes.size()); }

inline std::string FromHex(const char *hex) {
  std::string out;
  for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    char pair[3] = {hex[i], hex[i + 1], '\0'};
    out += static_cast<char>(strtoul(pair, nullptr, 16));
  }
  return out;
}
