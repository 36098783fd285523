// The exported entry points, generated from the entry-point list. Each one
// hands its arguments, in order, to the function of the same name below,
// whose parameters are named for their role and take their types from the
// list; unnamed parameters are the ones the engine has no use for.
#include <cmath>

#include "contract/entry_points.h"
#include "kv2d/colour.h"
#include "kv2d/engine.h"

namespace {

// The one engine behind the exports. Made by System_CreateKV2D and destroyed
// by System_KV2DStop, or when the loop or receiver that stopped it returns.
kv2d::Engine *engine = nullptr;

// Gives the engine only while it is attached to a window, so after a failed Create or a Stop every
// call below that goes through here does nothing and reads back 0.
kv2d::Engine *Current() { return engine != nullptr && engine->created() ? engine : nullptr; }

// Deletes the engine only once it has been stopped and no loop or callback is running in it; a
// Stop made from inside a frame or receiver leaves the object alive until that call returns, where
// the caller's own call to this function deletes it.
void DestroyIfStopped() {
  if (engine != nullptr && !engine->created() && !engine->busy()) {
    delete engine;
    engine = nullptr;
  }
}

kv2d::Rect RectOf(float left, float top, float right, float bottom) { return kv2d::Rect{left, top, right, bottom}; }

} // namespace

namespace entry {

int32_t System_CreateKV2D(auto, auto window, auto, auto, auto, auto, auto, auto, auto, auto width, auto height, auto,
                          auto, auto, auto, auto, auto, auto log_path, auto) {
  // Clears out an engine stopped earlier. A busy one is kept, and Create runs on that same object.
  DestroyIfStopped();
  if (engine == nullptr) {
    engine = new kv2d::Engine;
  }
  // The scale is left at 0, so the engine asks the desktop for it.
  kv2d::CreateOptions options;
  options.window = window;
  options.width = width;
  options.height = height;
  options.log_path = log_path;
  bool created = engine->Create(options);
  // A failed Create leaves the engine unattached, so it is deleted here unless it is busy, and the
  // result is 0.
  DestroyIfStopped();
  return created ? 1 : 0;
}

void Resource_LoadFont(auto slot, auto face, auto, auto, auto, auto) {
  if (auto *e = Current()) e->LoadFont(slot, face);
}

int32_t Tool_ARGB(auto alpha, auto red, auto green, auto blue) { return kv2d::PackArgb(alpha, red, green, blue); }
int32_t Tool_GetR(auto colour) { return kv2d::RedOf(colour); }
int32_t Tool_GetG(auto colour) { return kv2d::GreenOf(colour); }
int32_t Tool_GetB(auto colour) { return kv2d::BlueOf(colour); }

// The trailing pack takes the remaining parameters of the list, which are not used.
void GUI_AddButton(auto id, auto left, auto top, auto right, auto bottom, auto slot, auto text_colour, auto text, auto,
                   auto, auto, auto fill, auto fill_hot, auto...) {
  if (auto *e = Current()) e->AddButton(id, RectOf(left, top, right, bottom), slot, text_colour, text, fill, fill_hot);
}

void GUI_AddScrollBar(auto id, auto left, auto top, auto right, auto bottom, auto, auto track, auto thumb, auto, auto,
                      auto, auto, auto, auto, auto, auto, auto, auto, auto top_of_range, auto...) {
  if (auto *e = Current()) e->AddScrollBar(id, RectOf(left, top, right, bottom), track, thumb, top_of_range);
}

void GUI_AddLabel(auto id, auto left, auto top, auto right, auto bottom, auto slot, auto text_colour, auto text, auto,
                  auto, auto, auto, auto, auto background, auto) {
  if (auto *e = Current()) e->AddLabel(id, RectOf(left, top, right, bottom), slot, text_colour, text, background);
}

void GUI_SetEvenReceiver(auto id, auto event, auto callback, auto) {
  if (auto *e = Current()) e->SetEventReceiver(id, event, callback);
}

void System_SetFrameFunction(auto callback) {
  if (auto *e = Current()) e->SetFrameFunction(callback);
}

void System_SetRenderFunction(auto callback) {
  if (auto *e = Current()) e->SetRenderFunction(callback);
}

void System_KV2DRun() {
  if (auto *e = Current()) e->Run();
  // Run returns once the loop ends; the engine is freed only if that end came through Stop.
  DestroyIfStopped();
}

// Reaches the engine even when it is not attached, so a repeated Stop is harmless. When Stop comes
// from inside Run or a receiver, the delete waits for that call to return.
void System_KV2DStop() {
  if (engine != nullptr) engine->Stop();
  DestroyIfStopped();
}

float GUI_GetGUIObjFloatValue(auto id, auto property) {
  auto *e = Current();
  return e != nullptr ? e->GetFloat(id, property) : 0.0f;
}

void GUI_SetGUIObjValue_Float(auto id, auto property, auto value) {
  if (auto *e = Current()) e->SetFloat(id, property, value);
}

// Receivers called here may stop the engine, so deletion is checked after they have all run.
void GUI_OnEven() {
  if (auto *e = Current()) e->DeliverEvents();
  DestroyIfStopped();
}

void Media_MediaOnEvent() {}

int32_t InputWin32_KeyUp(auto key) {
  auto *e = Current();
  return e != nullptr ? e->KeyUp(key) : 0;
}

int32_t InputWin32_GetTheKeyState(auto key) {
  auto *e = Current();
  return e != nullptr ? e->KeyState(key) : 0;
}

// The two pointers are written through only when they are not null; MousePosition checks each one.
void InputWin32_GetMousePos(auto x, auto y) {
  if (auto *e = Current()) {
    e->MousePosition(x, y);
  }
}

void Render_Clear(auto colour) {
  if (auto *e = Current()) e->Clear(colour);
}

void Render_BeginScene() {
  if (auto *e = Current()) e->BeginScene();
}

void Render_EndScene() {
  if (auto *e = Current()) e->EndScene();
}

void GUI_RenderAll() {
  if (auto *e = Current()) e->RenderControls();
}

void Render_RenderFont(auto text, auto x, auto y, auto colour, auto, auto slot) {
  if (auto *e = Current()) e->DrawText(text, x, y, colour, slot);
}

void Render_Draw2DQuad(auto left, auto top, auto right, auto bottom, auto top_left, auto top_right, auto bottom_right,
                       auto bottom_left, auto, auto, auto, auto, auto, auto filled, auto) {
  if (auto *e = Current()) {
    // Colours go clockwise from the top left, the order DrawQuad expects, which differs from the
    // order of the arguments.
    const int32_t corners[4] = {top_left, top_right, bottom_right, bottom_left};
    e->DrawQuad(left, top, right, bottom, corners, filled != 0);
  }
}

} // namespace entry

// Which symbols leave the library is the linker's business, told by a list
// generated from the entry-point list (kv2d/<platform>/platform.cmake).
#define KV2D_EXPORT(ret, name, kinds)                                                                                  \
  extern "C" KV2D_TYPE_##ret KV2D_CALL name(KV2D_PARAMS kinds) { return entry::name(KV2D_ARGS kinds); }
// Defines one C-linkage function per entry in the list. Each forwards its arguments to the entry
// function of the same name, whose auto parameters take the listed types.
KV2D_ENTRY_POINTS(KV2D_EXPORT)
#undef KV2D_EXPORT
