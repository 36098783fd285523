// The client area's accessible object, as clients (screen readers) hold it:
// its controls and texts are simple elements of it.
#pragma once

#include <windows.h>

#include <oleacc.h>

namespace kv2d::platform::msaa {

struct Service;
class ClientObject;

// A new object for the service's window, with one reference: the service's.
ClientObject *NewClientObject(Service *service);
IAccessible *AccessibleOf(ClientObject *object);
// The window goes: every call fails from now on. Clients that still hold the
// object are cut off (their calls fail with RPC_E_DISCONNECTED, and COM
// drops its references, so the object goes before the engine's library can
// be unloaded), and the service's reference is dropped.
void DisconnectClientObject(ClientObject *object);

} // namespace kv2d::platform::msaa
