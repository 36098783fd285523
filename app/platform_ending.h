// What each platform's window system supplies to the program's end
// (app/ending.cpp); the rest of the program sees only app/window_system.h.
#pragma once

#include <stdint.h>

// Everything that ends with the process, in the order that keeps each step's
// needs alive; the engine library is unloaded here. Runs once.
void ShutDownWindowSystem(void);

// Ends the process with code. Never returns.
[[noreturn]] void EndProcess(int32_t code);
