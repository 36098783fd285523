// Loading the engine library: its file name, opening it, finding an entry
// point and closing it, one implementation per platform
// (app/<platform>/engine_loader.cpp).
#pragma once

// The engine library's file name on this platform.
const char *EngineLibraryFileName(void);

// Loads the library at path (absolute, or a bare file name for the system's
// standard search). Returns null when it cannot be loaded.
void *OpenEngineLibrary(const char *path);

// The address of the exported, undecorated name, or null.
void *FindEngineEntry(void *library, const char *name);

void CloseEngineLibrary(void *library);
