// The little arithmetic of the pictures the program draws in code (its icon,
// the icons of its message boxes), written out so that the program needs no
// maths library: the files using it are compiled without errno for
// mathematics (app/CMakeLists.txt), so that sqrt of a sum of squares is one
// instruction.
#pragma once

#include <math.h>
#include <stdint.h>

inline float MaxOf(float a, float b) { return a > b ? a : b; }
inline float MinOf(float a, float b) { return a < b ? a : b; }
inline float Clamp01(float v) { return MinOf(MaxOf(v, 0.0f), 1.0f); }

// The length of (x, y) as the library's hypotf works it out: in double
// precision, rounded to float once.
inline float Hypot(float x, float y) {
  double dx = x, dy = y;
  return static_cast<float>(sqrt(dx * dx + dy * dy));
}

// v, from 0 up to 2^31, rounded half away from zero (as lroundf). The sum is
// exact in double precision, so that it rounds once.
inline uint32_t Rounded(float v) { return static_cast<uint32_t>(static_cast<double>(v) + 0.5); }
