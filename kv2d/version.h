// The engine's name and version, as it tells them (its log, assistive
// technology).
#pragma once

namespace kv2d {

inline constexpr const char *kEngineName = "Kelvaran 2D NOC";
inline constexpr const char *kVersion = "1.0";

} // namespace kv2d
