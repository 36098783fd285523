// Assistive technology on Windows is not served yet (its way would be UI
// Automation): nothing starts, and the engine describes no frame.
#include "kv2d/platform.h"

namespace kv2d::platform {

struct Accessibility::State {};

Accessibility::Accessibility() = default;
Accessibility::~Accessibility() = default;
void Accessibility::Start(SDL_Window *, std::string *) {}
void Accessibility::Stop() {}
bool Accessibility::wanted() const { return false; }
void Accessibility::Publish(std::vector<AccessibleNode>) {}
std::vector<AccessibleRequest> Accessibility::TakeRequests() { return {}; }
intptr_t Accessibility::WakeHandle() const { return -1; }

} // namespace kv2d::platform
