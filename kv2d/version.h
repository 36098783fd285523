// The engine's name and version, as it tells them (its log, assistive
// technology).
#pragma once

#include "contract/engine_file.h"

namespace kv2d {

inline constexpr const char *kEngineName = KV2D_ENGINE_NAME;
inline constexpr const char *kVersion = "1.0";

} // namespace kv2d
