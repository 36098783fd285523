// The engine library's name, without the platform's suffix for shared
// libraries (".so", ".dll"): the program loads the library by it, and our
// engine and the recording engine are built with it. The build reads it from
// here (cmake/contract.cmake).
#pragma once

#define KV2D_ENGINE_NAME "Kelvaran 2D NOC"
