// The ids of the engine controls the program creates and the engine font slot
// every text names: ground data that the control panel, the per-frame
// callbacks and the copy routine all use.
#pragma once

#include <stdint.h>

inline constexpr int32_t kButtonClose = 100;
inline constexpr int32_t kScrollRed = 102;
inline constexpr int32_t kScrollGreen = 104;
inline constexpr int32_t kScrollBlue = 106;
inline constexpr int32_t kLabelHint = 107;
inline constexpr int32_t kButtonLearnMore = 108;
inline constexpr int32_t kButtonCopy = 109;

inline constexpr int32_t kFontMain = 100;
