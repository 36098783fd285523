/*
 * Loads and unloads the engine DLL through the ANSI Win32 loader, passing the module handle around
 * as an opaque pointer.
 */
#include "app/engine_loader.h"

#include <windows.h>

#include "contract/engine_file.h"

// The name joins the engine name and ".dll" at compile time.
const char *EngineLibraryFileName(void) { return KV2D_ENGINE_NAME ".dll"; }

void *OpenEngineLibrary(const char *path) { return reinterpret_cast<void *>(LoadLibraryA(path)); }

void *FindEngineEntry(void *library, const char *name) {
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseEngineLibrary(void *library) { FreeLibrary(static_cast<HMODULE>(library)); }
