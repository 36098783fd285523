// The values that the program and an engine agree on beyond the entry
// points' signatures: property and event ids, virtual-key codes, and how our
// engine packs a colour. The program, our engine and the recording engine
// take them from here; the Python side of the tests reads this file too
// (tests/support/contract_values.py), so each value is written once, here,
// one `inline constexpr int32_t kName = value;` a line.
#pragma once

#include <stdint.h>

// Properties of a control (GUI_GetGUIObjFloatValue, GUI_SetGUIObjValue_Float).
inline constexpr int32_t kPropertyValue = 7; // a scroll bar's value, a float

// Events of a control (GUI_SetEvenReceiver).
inline constexpr int32_t kEventClick = 2;

// Virtual-key codes (InputWin32_GetTheKeyState, InputWin32_KeyUp): the
// mouse buttons and the keys that the program or our engine acts on.
inline constexpr int32_t kVkLeftButton = 0x01;
inline constexpr int32_t kVkRightButton = 0x02;
inline constexpr int32_t kVkMiddleButton = 0x04;
inline constexpr int32_t kVkExtraButton1 = 0x05;
inline constexpr int32_t kVkExtraButton2 = 0x06;
inline constexpr int32_t kVkBackspace = 0x08;
inline constexpr int32_t kVkTab = 0x09;
inline constexpr int32_t kVkEnter = 0x0D;
inline constexpr int32_t kVkShift = 0x10;
inline constexpr int32_t kVkControl = 0x11;
inline constexpr int32_t kVkAlt = 0x12;
inline constexpr int32_t kVkPause = 0x13;
inline constexpr int32_t kVkEscape = 0x1B;
inline constexpr int32_t kVkSpace = 0x20;
inline constexpr int32_t kVkPageUp = 0x21;
inline constexpr int32_t kVkPageDown = 0x22;
inline constexpr int32_t kVkEnd = 0x23;
inline constexpr int32_t kVkHome = 0x24;
inline constexpr int32_t kVkLeft = 0x25;
inline constexpr int32_t kVkUp = 0x26;
inline constexpr int32_t kVkRight = 0x27;
inline constexpr int32_t kVkDown = 0x28;
inline constexpr int32_t kVkInsert = 0x2D;
inline constexpr int32_t kVkDelete = 0x2E;
inline constexpr int32_t kVkDigit0 = 0x30;  // to 0x39, as the digits' characters
inline constexpr int32_t kVkLetterA = 0x41; // to 0x5A, as the capital letters
inline constexpr int32_t kVkF1 = 0x70;      // to F12 at 0x7B
// Codes are below this; others name no key.
inline constexpr int32_t kVkCount = 0x100;

// Our engine's packed colour: a<<24 | r<<16 | g<<8 | b as a signed 32-bit
// value, each channel taken modulo 256 first. The program never relies on
// this layout (it asks the engine to pack and unpack), and the recording
// engine packs differently on purpose, so that tests show it.
inline constexpr int32_t kArgbAlphaShift = 24;
inline constexpr int32_t kArgbRedShift = 16;
inline constexpr int32_t kArgbGreenShift = 8;
inline constexpr int32_t kArgbBlueShift = 0;
