// The library as the program sees it: loaded at run time, every entry point
// looked up by its plain name, called with the program's arguments.
#include <dlfcn.h>

#include <cstring>

#include "contract/entry_points.h"
#include "engine_fixture.h"

namespace kv2d_test {
namespace {

// Opens the built library once per suite and fills one static pointer per entry point in
// KV2D_ENTRY_POINTS. Each test therefore calls the library the way a run-time importer would.
class ExportsTest : public ::testing::Test {
public:
  static void SetUpTestSuite() {
    // Kept mapped after dlclose, so leak reports keep the library's frames.
    library = dlopen(KV2D_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library, nullptr) << dlerror();
// Looks each symbol up by its stringized plain name. A symbol that is not found leaves its pointer
// null, which EveryEntryPointIsExportedByItsPlainName then reports by name.
#define KV2D_LOOK_UP(ret, name, kinds) name = reinterpret_cast<name##_fn>(dlsym(library, #name));
    KV2D_ENTRY_POINTS(KV2D_LOOK_UP)
#undef KV2D_LOOK_UP
  }
  static void TearDownTestSuite() {
    if (library != nullptr) dlclose(library);
    library = nullptr;
  }

  static void *library;
// Inline static members, so the pointers need no separate out-of-class definitions, unlike
// library.
#define KV2D_POINTER(ret, name, kinds) static inline name##_fn name = nullptr;
  KV2D_ENTRY_POINTS(KV2D_POINTER)
#undef KV2D_POINTER
};

void *ExportsTest::library = nullptr;

TEST_F(ExportsTest, EveryEntryPointIsExportedByItsPlainName) {
#define KV2D_CHECK(ret, name, kinds) EXPECT_NE(reinterpret_cast<void *>(name), nullptr) << #name;
  KV2D_ENTRY_POINTS(KV2D_CHECK)
#undef KV2D_CHECK
}

// The packed layout, least significant byte first, is b, g, r, a: (255,18,52,86) gives 56 34 12
// FF. Out-of-range channels keep only their low byte, so in the last case 256 becomes 00, -1
// becomes FF, 300 becomes 2C and -255 becomes 01.
TEST_F(ExportsTest, PackedColoursRoundTrip) {
  struct Case {
    int32_t a, r, g, b;
    uint8_t bytes[4]; // least significant first
  };
  const Case cases[] = {
      {255, 18, 52, 86, {0x56, 0x34, 0x12, 0xFF}},
      {0, 0, 0, 0, {0x00, 0x00, 0x00, 0x00}},
      {255, 255, 255, 255, {0xFF, 0xFF, 0xFF, 0xFF}},
      {100, 255, 255, 255, {0xFF, 0xFF, 0xFF, 0x64}},
      {128, 1, 2, 3, {0x03, 0x02, 0x01, 0x80}},
      {256, -1, 300, -255, {0x01, 0x2C, 0xFF, 0x00}}, // out of range: modulo 256
  };
  for (const Case &c : cases) {
    int32_t packed = Tool_ARGB(c.a, c.r, c.g, c.b);
    uint8_t bytes[4];
    std::memcpy(bytes, &packed, sizeof bytes);
    EXPECT_EQ(std::memcmp(bytes, c.bytes, 4), 0) << c.a << "," << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(Tool_GetR(packed), c.r & 0xFF);
    EXPECT_EQ(Tool_GetG(packed), c.g & 0xFF);
    EXPECT_EQ(Tool_GetB(packed), c.b & 0xFF);
  }
}

// Window ID 987654 is not one this program created, so creation returns 0. Control 102 then reads
// 0.0f, since no control was added.
TEST_F(ExportsTest, CreationFailsForAnUnknownWindow) {
  EXPECT_EQ(System_CreateKV2D(1, 987654, 1, 1, 1, 0, 1, 0, 1, 800, 600, 32, -1, 0, 0, "", "", "", 1), 0);
  EXPECT_EQ(GUI_GetGUIObjFloatValue(102, kPropertyValue), 0.0f);
}

// Installed as the frame function, it stops the engine through the exported entry point while
// System_KV2DRun is still inside its loop.
int32_t KV2D_CALL StopFromInside() {
  ExportsTest::System_KV2DStop();
  return 1;
}

TEST_F(ExportsTest, ASessionAsTheProgramRunsIt) {
  SDL_Window *window = SDL_CreateWindow("exports test", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  std::string log = OutputPath("exports-test.log");
  ASSERT_NE(System_CreateKV2D(1, SDL_GetWindowID(window), 1, 1, 1, 0, 1, 0, 1, 800, 600, 32, -1, 0, 0, "", "",
                              log.c_str(), 1),
            0);
  // Creation shows the window even though it was created hidden.
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u); // shown
  Resource_LoadFont(100, kHeiti, 10, 25, 20, 0);
  GUI_AddScrollBar(102, 550, 60, 750, 80, 0, kTranslucentWhite, kOpaqueRed, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255.0f, 0, 0,
                   -1);
  GUI_SetGUIObjValue_Float(102, kPropertyValue, 77.0f);
  EXPECT_EQ(GUI_GetGUIObjFloatValue(102, kPropertyValue), 77.0f);

  // The frame function stops the engine from inside the loop.
  System_SetFrameFunction(StopFromInside);
  System_KV2DRun();
  // Once Run has returned, control 102 reads 0.0f again instead of 77. The two following Stop
  // calls must go through on an already stopped engine without failing the test.
  EXPECT_EQ(GUI_GetGUIObjFloatValue(102, kPropertyValue), 0.0f);
  System_KV2DStop();
  System_KV2DStop();

  // And it can be made again afterwards.
  EXPECT_NE(System_CreateKV2D(1, SDL_GetWindowID(window), 1, 1, 1, 0, 1, 0, 1, 800, 600, 32, -1, 0, 0, "", "",
                              log.c_str(), 1),
            0);
  System_KV2DStop();
  SDL_DestroyWindow(window);
}

} // namespace
} // namespace kv2d_test
