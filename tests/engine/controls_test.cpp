// Buttons, scroll bars, values, keys and the loop, driven by injected events.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace kv2d_test {
namespace {

// Kept at namespace scope because a receiver is a plain function with no arguments; each test sets
// it to 0 before it counts.
int clicks = 0;
int32_t KV2D_CALL CountClick() {
  ++clicks;
  return 1;
}

// The program's close button sits at 690,560 .. 790,590.
struct ClickCase {
  const char *name;
  std::vector<SDL_Point> path; // pressed at the first point, released at the last
  int expected;
};

void PrintTo(const ClickCase &c, std::ostream *os) { *os << c.name; }

class ButtonTest : public EngineTest, public ::testing::WithParamInterface<ClickCase> {};

// The button is pressed at the first point, the middle points are each followed by a frame, and
// three frames run after the release before the count is checked. The cases show the button's left
// and top edges count as inside and its right edge does not, and that leaving and coming back
// before the release still clicks.
TEST_P(ButtonTest, ClicksOnceOnReleaseOverThePressedButton) {
  AddProgramControls(engine);
  engine.SetEventReceiver(100, kEventClick, CountClick);
  clicks = 0;
  const auto &path = GetParam().path;
  Press(path.front().x, path.front().y);
  ASSERT_TRUE(Frames());
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    Move(path[i].x, path[i].y);
    ASSERT_TRUE(Frames());
  }
  Release(path.back().x, path.back().y);
  // Three frames run after the release before the clicks are counted.
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(clicks, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, ButtonTest,
                         ::testing::Values(ClickCase{"inside", {{740, 575}, {745, 578}}, 1},
                                           ClickCase{"on_the_top_left_edge", {{690, 560}, {690, 560}}, 1},
                                           ClickCase{"released_outside", {{740, 575}, {740, 520}}, 0},
                                           ClickCase{"released_on_the_right_edge", {{740, 575}, {790, 575}}, 0},
                                           ClickCase{"pressed_outside", {{740, 520}, {740, 575}}, 0},
                                           ClickCase{"pressed_on_another_button", {{580, 575}, {740, 575}}, 0},
                                           ClickCase{"out_and_back", {{740, 575}, {400, 300}, {740, 575}}, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, ReceiverMayStopTheEngine) {
  AddProgramControls(engine);
  // Static, because the lambda must capture nothing to convert to the plain function pointer a
  // receiver takes.
  static kv2d::Engine *target = nullptr;
  target = &engine;
  engine.SetEventReceiver(100, kEventClick, []() -> int32_t {
    target->Stop();
    return 1;
  });
  Press(740, 575);
  Release(740, 575);
  // Once the receiver has stopped the engine, Frames reports failure, the engine is no longer
  // created, and reading the bar gives 0.
  EXPECT_FALSE(Frames(2));
  EXPECT_FALSE(engine.created());
  EXPECT_EQ(engine.GetFloat(102, kPropertyValue), 0.0f);
}

// The red bar: 550,60 .. 750,80, range 0..255, a 20-pixel thumb, so 180
// pixels of travel.
struct Gesture {
  // For kWheel, y holds the x coordinate the pointer moves to, at height 70 inside the bar, before
  // the wheel turns.
  enum Kind { kPress, kMove, kRelease, kWheel } kind;
  int x, y; // for kWheel: x is the number of steps
};

struct ScrollCase {
  const char *name;
  std::vector<Gesture> gestures;
  float expected;
};

void PrintTo(const ScrollCase &c, std::ostream *os) { *os << c.name; }

class ScrollBarTest : public EngineTest, public ::testing::WithParamInterface<ScrollCase> {};

// Worked values for the red bar, thumb at 550..570 when the value is 0: dragging from 560 to 650
// moves 90 pixels, giving 127.5, even though the pointer leaves the bar's height. Clicking the
// track at 700 centres the thumb there, putting its left edge at 690, 140 pixels in, about 198.3;
// then dragging 10 pixels further gives 150 pixels' worth. Each wheel step adds one, and the wheel
// only acts with the pointer over the bar.
TEST_P(ScrollBarTest, FollowsThePointer) {
  AddProgramControls(engine);
  ASSERT_TRUE(Frames());
  ASSERT_EQ(engine.GetFloat(102, kPropertyValue), 0.0f); // a new bar starts at the bottom of its range
  for (const Gesture &g : GetParam().gestures) {
    switch (g.kind) {
    case Gesture::kPress: Press(g.x, g.y); break;
    case Gesture::kMove: Move(g.x, g.y); break;
    case Gesture::kRelease: Release(g.x, g.y); break;
    // The comma runs Move first, so the wheel is turned where the pointer now is.
    case Gesture::kWheel: Move(g.y, 70), Wheel(g.x); break;
    }
    ASSERT_TRUE(Frames());
  }
  EXPECT_NEAR(engine.GetFloat(102, kPropertyValue), GetParam().expected, 1e-3);
  EXPECT_EQ(engine.GetFloat(104, kPropertyValue), 0.0f); // the others stay
}

// 255 units over 180 pixels of travel, for example 90 pixels gives 127.5.
constexpr float kPerPixel = 255.0f / 180.0f;

INSTANTIATE_TEST_SUITE_P(
    Gestures, ScrollBarTest,
    ::testing::Values(
        ScrollCase{"drag_thumb",
                   {{Gesture::kPress, 560, 70}, {Gesture::kMove, 650, 90}, {Gesture::kRelease, 650, 90}},
                   90 * kPerPixel},
        ScrollCase{"drag_past_the_end", {{Gesture::kPress, 560, 70}, {Gesture::kMove, 900, 70}}, 255},
        ScrollCase{"drag_out_and_back_ends_where_it_began",
                   {{Gesture::kPress, 565, 70},
                    {Gesture::kMove, 700, 10},
                    {Gesture::kMove, 613, 300},
                    {Gesture::kMove, 565, 75}},
                   0},
        ScrollCase{"track_click_centres_the_thumb",
                   {{Gesture::kPress, 700, 70}, {Gesture::kRelease, 700, 70}},
                   140 * kPerPixel},
        ScrollCase{"track_click_then_drag", {{Gesture::kPress, 700, 70}, {Gesture::kMove, 710, 70}}, 150 * kPerPixel},
        ScrollCase{"press_on_the_thumb_keeps_the_value", {{Gesture::kPress, 551, 70}}, 0},
        ScrollCase{"wheel_up", {{Gesture::kWheel, 1, 600}, {Gesture::kWheel, 2, 600}}, 3},
        ScrollCase{"wheel_down_stops_at_zero", {{Gesture::kWheel, -1, 600}}, 0},
        ScrollCase{"wheel_elsewhere", {{Gesture::kWheel, 1, 400}}, 0},
        ScrollCase{"move_without_press", {{Gesture::kMove, 560, 70}, {Gesture::kMove, 700, 70}}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Writes are clamped to 0..255 and NaN is ignored. The NaN case reads back 64 only because the
// case before it wrote 64, so the cases' order matters; unknown controls, unknown properties and
// labels all read 0.
TEST_F(EngineTest, ValuesWrittenAreReadBackWithinRange) {
  AddProgramControls(engine);
  struct Case {
    int32_t id, property;
    float written, read;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int32_t value = kPropertyValue;
  const Case cases[] = {
      {102, value, 127.5f, 127.5f},  {102, value, 300.0f, 255.0f}, {102, value, -5.0f, 0.0f},
      {104, value, 64.0f, 64.0f},    {104, value, nan, 64.0f}, // NaN leaves the value
      {999, value, 10.0f, 0.0f},                               // no such control
      {106, value + 1, 10.0f, 0.0f},                           // no such property
      {107, value, 10.0f, 0.0f},                               // a label has no value
  };
  for (const Case &c : cases) {
    engine.SetFloat(c.id, c.property, c.written);
    EXPECT_EQ(engine.GetFloat(c.id, c.property), c.read) << c.id << "," << c.property << " <- " << c.written;
  }
}

// KeyState stays 1 in every frame while the button is held, whereas KeyUp is 1 only in the frame
// in which Return came up, and 0 in the frame after.
TEST_F(EngineTest, KeyStatesFollowTheEvents) {
  std::vector<int> left, enter_up;
  on_frame = [&](kv2d::Engine &e) {
    left.push_back(e.KeyState(kVkLeftButton));
    enter_up.push_back(e.KeyUp(kVkEnter));
  };
  Press(10, 10);
  Key(SDLK_RETURN, true);
  ASSERT_TRUE(Frames());
  ASSERT_TRUE(Frames()); // still held
  Release(10, 10);
  Key(SDLK_RETURN, false);
  ASSERT_TRUE(Frames());
  ASSERT_TRUE(Frames());
  EXPECT_EQ(left, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(enter_up, (std::vector<int>{0, 0, 1, 0}));
}

// A press and release with no frame between them are not lost: the first frame sees the button
// down and the next sees it up.
TEST_F(EngineTest, AQuickClickBetweenTwoFramesCountsAsDownForOneFrame) {
  std::vector<int> left;
  on_frame = [&](kv2d::Engine &e) { left.push_back(e.KeyState(kVkLeftButton)); };
  Press(10, 10);
  Release(10, 10);
  ASSERT_TRUE(Frames());
  ASSERT_TRUE(Frames());
  EXPECT_EQ(left, (std::vector<int>{1, 0}));
}

// Input that waits for one frame goes in, in order, until the pointer moves
// after a button changed or a button changes twice; the rest goes to the next
// frames. Each frame: where the pointer is, whether the left button counts as
// down, and whether Return is held.
struct QueuedInputCase {
  const char *name;
  std::function<void(EngineTest &)> queue;
  std::vector<std::string> frames;
};

void PrintTo(const QueuedInputCase &c, std::ostream *os) { *os << c.name; }

class QueuedInputTest : public EngineTest, public ::testing::WithParamInterface<QueuedInputCase> {};

// Traced for click_then_leave: Move, Press, then Release is a second button change, so frame one
// stops at 30,40 with the button down; in frame two the Release is followed by Move(700,5), a move
// after a change, so that frame stays at 30,40 with the button up; the move comes in frame three.
TEST_P(QueuedInputTest, EachFrameSeesWhatItMustNotMiss) {
  std::vector<std::string> frames;
  on_frame = [&](kv2d::Engine &e) {
    float x = 0, y = 0;
    e.MousePosition(&x, &y);
    char line[64];
    snprintf(line, sizeof line, "%g,%g left=%d return=%d", x, y, e.KeyState(kVkLeftButton), e.KeyState(kVkEnter));
    frames.emplace_back(line);
  };
  GetParam().queue(*this);
  // One frame is run for each line expected, so a frame that came in too early or too late shows
  // as a difference.
  ASSERT_TRUE(Frames(static_cast<int>(GetParam().frames.size())));
  EXPECT_EQ(frames, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Queued, QueuedInputTest,
    ::testing::Values(
        // Clicked and gone before the frame: the click is seen where it was made.
        QueuedInputCase{"click_then_leave",
                        [](EngineTest &t) { t.Move(30, 40), t.Press(30, 40), t.Release(30, 40), t.Move(700, 5); },
                        {"30,40 left=1 return=0", "30,40 left=0 return=0", "700,5 left=0 return=0"}},
        QueuedInputCase{"moves_before_a_press_go_together",
                        [](EngineTest &t) { t.Move(1, 1), t.Move(2, 2), t.Press(3, 3); },
                        {"3,3 left=1 return=0", "3,3 left=1 return=0"}},
        QueuedInputCase{"a_drag_ends_where_the_button_went_up",
                        [](EngineTest &t) { t.Press(5, 5), t.Move(50, 5), t.Move(90, 5), t.Release(90, 5); },
                        {"5,5 left=1 return=0", "90,5 left=0 return=0"}},
        QueuedInputCase{"keys_do_not_split_a_frame",
                        [](EngineTest &t) { t.Press(8, 8), t.Key(SDLK_RETURN, true), t.Release(8, 8); },
                        {"8,8 left=1 return=1", "8,8 left=0 return=1"}}),
    [](const ::testing::TestParamInfo<QueuedInputCase> &info) { return std::string(info.param.name); });

// The keyboard. The program's focusable controls in creation order: close,
// the three bars, learn more, copy (the hint label is skipped).
TEST_F(EngineTest, TabAndShiftTabMoveTheFocusRoundTheButtonsAndBars) {
  // From no focus, Tab visits 100, 102, 104, 106, 108 and 109, skipping the label 107, and then
  // comes back round to 100. Shift-Tab from 100 wraps round to 109, then 108 and 106.
  AddProgramControls(engine);
  ASSERT_TRUE(Frames());
  EXPECT_FALSE(engine.focused().has_value()); // nothing has it until Tab is used
  std::vector<int32_t> forwards, backwards;
  for (int i = 0; i < 7; ++i) {
    Tap(SDLK_TAB);
    ASSERT_TRUE(Frames());
    forwards.push_back(engine.focused().value_or(-1));
  }
  EXPECT_EQ(forwards, (std::vector<int32_t>{100, 102, 104, 106, 108, 109, 100}));
  for (int i = 0; i < 3; ++i) {
    Tap(SDLK_TAB, KMOD_LSHIFT);
    ASSERT_TRUE(Frames());
    backwards.push_back(engine.focused().value_or(-1));
  }
  EXPECT_EQ(backwards, (std::vector<int32_t>{109, 108, 106}));
}

// A key that SDL gives no window (no window of the process had the keyboard
// in that moment) is the engine's window's; another window's key is not.
TEST_F(EngineTest, AKeyOfNoWindowIsTheWindowsAndAnotherWindowsIsNot) {
  AddProgramControls(engine);
  ASSERT_TRUE(Frames());
  // Pushes a bare key-down for Tab with the given window id, so the engine has to tell whose
  // window the key belongs to.
  auto tab_for = [](uint32_t id) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_TAB;
    SDL_PushEvent(&e);
  };
  // An id assumed to be none of this process's windows: the key must be ignored and nothing gains
  // the focus.
  tab_for(window_id + 1000);
  ASSERT_TRUE(Frames());
  EXPECT_FALSE(engine.focused().has_value());
  tab_for(0);
  ASSERT_TRUE(Frames());
  EXPECT_EQ(engine.focused(), std::optional<int32_t>(100));
}

// With no focus, Shift-Tab starts at the last focusable control, the copy button 109, not at the
// first.
TEST_F(EngineTest, ShiftTabWithoutFocusStartsAtTheLastControl) {
  AddProgramControls(engine);
  Tap(SDLK_TAB, KMOD_RSHIFT);
  ASSERT_TRUE(Frames());
  EXPECT_EQ(engine.focused(), std::optional<int32_t>(109));
}

struct KeyPress {
  SDL_Keycode key;
  uint16_t mod = KMOD_NONE;
};

struct FocusedBarCase {
  const char *name;
  float start;
  std::vector<KeyPress> keys;
  float expected;
};

void PrintTo(const FocusedBarCase &c, std::ostream *os) { *os << c.name; }

class FocusedBarTest : public EngineTest, public ::testing::WithParamInterface<FocusedBarCase> {};

// The green bar has the focus (three Tabs); the keys act on it alone.
TEST_P(FocusedBarTest, KeysMoveIt) {
  AddProgramControls(engine);
  // The value is set before the Tabs, and three Tabs move the focus through 100 and 102 to 104.
  engine.SetFloat(104, kPropertyValue, GetParam().start);
  for (int i = 0; i < 3; ++i) Tap(SDLK_TAB);
  ASSERT_TRUE(Frames());
  ASSERT_EQ(engine.focused(), std::optional<int32_t>(104));
  for (const KeyPress &k : GetParam().keys) {
    Tap(k.key, k.mod);
    ASSERT_TRUE(Frames());
  }
  EXPECT_EQ(engine.GetFloat(104, kPropertyValue), GetParam().expected);
  EXPECT_EQ(engine.GetFloat(102, kPropertyValue), 0.0f);
  EXPECT_EQ(engine.GetFloat(106, kPropertyValue), 0.0f);
}

// Worked steps: shift arrows and Page Up/Down move by 10, so 100+10+10-10 is 110; from 250, Page
// Up clamps at 255, Right stays there, Home gives 0, and Left and Page Down stay at 0; a fraction
// is kept, so 7.25 becomes 8.25.
INSTANTIATE_TEST_SUITE_P(
    Keys, FocusedBarTest,
    ::testing::Values(
        FocusedBarCase{"right_and_up_add_one", 100, {{SDLK_RIGHT}, {SDLK_RIGHT}, {SDLK_UP}}, 103},
        FocusedBarCase{"left_and_down_take_one", 100, {{SDLK_LEFT}, {SDLK_DOWN}}, 98},
        FocusedBarCase{"shift_arrows_step_ten",
                       100,
                       {{SDLK_RIGHT, KMOD_LSHIFT}, {SDLK_RIGHT, KMOD_LSHIFT}, {SDLK_DOWN, KMOD_RSHIFT}},
                       110},
        FocusedBarCase{"page_up_and_down_step_ten", 100, {{SDLK_PAGEUP}, {SDLK_PAGEUP}, {SDLK_PAGEDOWN}}, 110},
        FocusedBarCase{"home_goes_to_zero", 100.5f, {{SDLK_HOME}}, 0},
        FocusedBarCase{"end_goes_to_the_top", 3, {{SDLK_END}}, 255},
        FocusedBarCase{
            "steps_stop_at_the_ends", 250, {{SDLK_PAGEUP}, {SDLK_RIGHT}, {SDLK_HOME}, {SDLK_LEFT}, {SDLK_PAGEDOWN}}, 0},
        FocusedBarCase{"a_fraction_stays_a_fraction", 7.25f, {{SDLK_RIGHT}}, 8.25f},
        FocusedBarCase{"space_and_other_keys_leave_it", 42, {{SDLK_SPACE}, {SDLK_RETURN}, {SDLK_a}}, 42}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, SpaceClicksTheFocusedButtonAsTheMouseDoes) {
  AddProgramControls(engine);
  engine.SetEventReceiver(109, kEventClick, CountClick);
  clicks = 0;
  // This Space is handled before the Tab that follows in the same frame, while nothing has the
  // focus yet, so it clicks nothing.
  Tap(SDLK_SPACE); // no focus yet: nothing
  Tap(SDLK_TAB, KMOD_LSHIFT);
  ASSERT_TRUE(Frames());
  ASSERT_EQ(engine.focused(), std::optional<int32_t>(109));
  EXPECT_EQ(clicks, 0);
  Tap(SDLK_SPACE);
  ASSERT_TRUE(Frames());
  EXPECT_EQ(clicks, 1);
  // Held down, the key repeats; it still clicks once.
  Key(SDLK_SPACE, true);
  // The fourth argument marks a repeat: repeats of a Space already held add no click, so the press
  // and release give one click in all.
  Key(SDLK_SPACE, true, KMOD_NONE, true);
  Key(SDLK_SPACE, true, KMOD_NONE, true);
  Key(SDLK_SPACE, false);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(clicks, 2);
  // Arrows do nothing to a button; the bars stay.
  Tap(SDLK_RIGHT);
  Tap(SDLK_END);
  ASSERT_TRUE(Frames());
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(engine.GetFloat(102, kPropertyValue) + engine.GetFloat(104, kPropertyValue) +
                engine.GetFloat(106, kPropertyValue),
            0.0f);
}

class LoopEndTest : public EngineTest, public ::testing::WithParamInterface<int> {};

// Each parameter ends the loop its own way (an SDL quit, the window's close, Escape, or Stop from
// the frame function), and after each one Run has returned and the engine is no longer busy.
TEST_P(LoopEndTest, RunReturns) {
  switch (GetParam()) {
  case 0: {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    break;
  }
  case 1: PushWindowEvent(SDL_WINDOWEVENT_CLOSE); break;
  case 2: Key(SDLK_ESCAPE, true); break;
  case 3: {
    static kv2d::Engine *target = nullptr;
    target = &engine;
    // Static for the same reason as in ReceiverMayStopTheEngine: the frame function must be a
    // lambda without captures.
    engine.SetFrameFunction([]() -> int32_t {
      target->Stop();
      return 1;
    });
    break;
  }
  }
  engine.Run();
  EXPECT_FALSE(engine.busy());
}

// Indexed by the parameter, so its order must match the cases in RunReturns.
std::string WayName(const ::testing::TestParamInfo<int> &info) {
  const char *names[] = {"quit", "close_box", "escape", "stop_from_frame_function"};
  return names[info.param];
}
INSTANTIATE_TEST_SUITE_P(Ways, LoopEndTest, ::testing::Values(0, 1, 2, 3), WayName);

// After Stop, a second Stop and every drawing, event and loop call do nothing; the value written
// earlier reads back 0 and Frames fails.
TEST_F(EngineTest, StopTwiceAndCallsAfterStopAreHarmless) {
  AddProgramControls(engine);
  engine.SetFloat(102, kPropertyValue, 42.0f);
  engine.Stop();
  engine.Stop();
  EXPECT_FALSE(engine.created());
  EXPECT_EQ(engine.GetFloat(102, kPropertyValue), 0.0f);
  const int32_t corners[4] = {kOpaqueRed, kOpaqueRed, kOpaqueRed, kOpaqueRed};
  engine.Clear(0);
  engine.BeginScene();
  engine.DrawQuad(0, 0, 10, 10, corners, true);
  engine.DrawText(kReadout, 0, 0, kOpaqueRed, kFontSlot);
  engine.RenderControls();
  engine.EndScene();
  engine.DeliverEvents();
  engine.Run();
  EXPECT_FALSE(Frames());
}

TEST(EngineCreate, FailsForAWindowThatDoesNotExist) {
  kv2d::Engine engine;
  kv2d::CreateOptions options;
  // A window id assumed not to exist, so Create fails and leaves the engine not created.
  options.window = 987654;
  EXPECT_FALSE(engine.Create(options));
  EXPECT_FALSE(engine.created());
}

} // namespace
} // namespace kv2d_test
