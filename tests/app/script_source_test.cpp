/*
 * Follows an input script from its text to the input state a game reads. parse_input_script turns
 * timed lines into events, and script_source feeds the due ones into an input_state, one call per
 * frame. The playing tests step a small helper through time and count on how many frames each key,
 * button, axis and click shows. The error tests check the file, line and message carried by
 * script_error, and the last one reads scripts from disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/script_source.h"

namespace {

using engine::axis;
using engine::button;
using engine::input_state;
using engine::key;

// Plays a script frame by frame the way the world does: begin_frame, then feed with the frame's time.
struct player {
  engine::script_source src;
  input_state in;
  double t = 0;
  explicit player(const std::string& text) : src(engine::parse_input_script(text, "test.script")) {}
  void frame(double dt = 1.0 / 60.0) {
    // The step is rounded to float before it is added. One sixtieth as a float is about
    // 0.0166666675, a little above the true value, so 30 frames reach 0.5 s instead of stopping
    // just short of it.
    t += static_cast<float>(dt);
    in.begin_frame();
    src.feed(in, t);
  }
};

TEST(InputScript, GoodLinesPlayFrameByFrame) {
  player p(R"(# a comment line

0.5 hold W
1.0 release W   # a trailing comment
1.0 press E
1.2 hold Fire1
2   axis "Mouse X" 2.5 for 0.5
2.5 axis "Mouse Y" -1
3   click @Menu/play_button
3   press "LeftShift"
4 end
)");
  EXPECT_EQ(p.src.script().end_time, 4.0);
  // The comment, the blank line and the end line produce no events. The end line only sets
  // end_time.
  ASSERT_EQ(p.src.script().events.size(), 8u);
  EXPECT_EQ(p.src.script().events[3].line, 6);

  int w_frames = 0, e_downs = 0, e_held = 0, fire_downs = 0, x_frames = 0, y_frames = 0, clicks = 0, shift_held = 0;
  float x_sum = 0;
  bool w_up_seen = false;
  // 300 frames are 5 s, one second past the end line, so that finished() can be checked after the
  // loop.
  for (int f = 0; f < 300; ++f) {
    p.frame();
    if (p.in.get_key(key::W)) {
      ++w_frames;
      // W goes down on frame 30 and up on frame 60, so it is held on frames 30 to 59, which is the
      // 30 counted below. The small margin absorbs rounding in the summed time.
      EXPECT_GE(p.t, 0.5 - 1e-6);
      EXPECT_LT(p.t, 1.0 - 1e-6);
    }
    w_up_seen = w_up_seen || p.in.get_key_up(key::W);
    e_downs += p.in.get_key_down(key::E);
    e_held += p.in.get_key(key::E);
    fire_downs += p.in.get_button_down(button::Fire1);
    shift_held += p.in.get_key(key::LeftShift);
    if (p.in.get_axis(axis::MouseX) != 0) {
      ++x_frames;
      x_sum += p.in.get_axis(axis::MouseX);
    }
    if (p.in.get_axis(axis::MouseY) != 0) {
      ++y_frames;
      EXPECT_FLOAT_EQ(p.in.get_axis("Mouse Y"), -1);
    }
    if (p.in.clicked("Menu/play_button")) ++clicks;
    // The click target is listed on its one frame and the list is empty on the others, so a click
    // must not linger. The @ of the script isn't part of the path.
    EXPECT_EQ(p.in.clicks().size(), p.in.clicked("Menu/play_button") ? 1u : 0u);
  }
  EXPECT_EQ(w_frames, 30);
  EXPECT_TRUE(w_up_seen);
  EXPECT_EQ(e_downs, 1);
  EXPECT_EQ(e_held, 1);  // a press holds for one frame
  EXPECT_EQ(fire_downs, 1);
  EXPECT_TRUE(p.in.get_button("Fire1"));  // held to the end
  EXPECT_EQ(shift_held, 1);
  EXPECT_EQ(x_frames, 30);  // 0.5 s at 60 frames a second
  // 30 frames of 2.5 each: the axis gives its full value on every frame it lasts, not a share of
  // it.
  EXPECT_FLOAT_EQ(x_sum, 75);
  EXPECT_EQ(y_frames, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(p.src.finished());
}

TEST(InputScript, EventsDueInOneLongFrameAllApplyInOrder) {
  player p("0.1 hold W\n0.2 release W\n0.2 hold A\n0.3 axis \"Mouse X\" 1 for 0.01\n");
  // One step of 0.5 s passes all four times at once. W is pressed and released within it and ends
  // up, while A, held at the same time as that release, stays down.
  p.frame(0.5);
  EXPECT_FALSE(p.in.get_key(key::W));
  EXPECT_TRUE(p.in.get_key(key::A));
  EXPECT_FLOAT_EQ(p.in.get_axis(axis::MouseX), 1);  // a short axis still lasts one frame
  p.frame(0.5);
  EXPECT_FLOAT_EQ(p.in.get_axis(axis::MouseX), 0);
}

TEST(InputScript, HoldAfterPressKeepsTheKeyDown) {
  // A press alone lets go after one frame. The hold that follows at the same time must cancel that
  // release, so the key is still down two frames later.
  player p("1 press Space\n1 hold Space\n");
  p.frame(1.0);
  EXPECT_TRUE(p.in.get_key_down(key::Space));
  p.frame();
  p.frame();
  EXPECT_TRUE(p.in.get_key(key::Space));
}

TEST(InputScript, MalformedLinesNameFileLineAndWhatWasExpected) {
  struct bad {
    const char* text;
    int line;
    const char* says;
  };
  const std::vector<bad> cases = {
      {"abc hold W", 1, "expected a time in seconds"},
      {"-1 hold W", 1, "expected a time in seconds"},
      {"1.0", 1, "expected an action after the time"},
      {"1.0 jump", 1, "expected an action (hold, release, press, axis, click or end), got \"jump\""},
      {"1.0 hold", 1, "hold needs a key or button name"},
      {"# intro\n1.0 hold Foo", 2, "unknown key or button \"Foo\""},
      {"1.0 press W W", 1, "unexpected \"W\" after W"},
      {"2.0 hold W\n\n1.0 release W", 3, "time 1.0 is earlier than line 1: times must not go backwards"},
      {"1.0 axis \"Mouse Z\" 1", 1, "unknown axis \"Mouse Z\""},
      {"1.0 axis \"Mouse X\"", 1, "axis needs a name and a value"},
      {"1.0 axis \"Mouse X\" fast", 1, "expected a number for the value of axis \"Mouse X\", got \"fast\""},
      {"1.0 axis \"Mouse X\" 1 during 2", 1, "expected \"for SECONDS\" after the axis value"},
      {"1.0 axis \"Mouse X\" 1 for", 1, "expected a number of seconds after \"for\""},
      {"1.0 axis \"Mouse X\" 1 for -2", 1, "expected a number of seconds (at least 0)"},
      {"1.0 axis \"Mouse X 1", 1, "a quoted name is not closed"},
      {"1.0 click Menu/play", 1, "click needs an object path starting with @"},
      {"1.0 click @a @b", 1, "unexpected \"@b\" after the click target"},
      {"1 end\n2 hold W", 2, "nothing may follow the end line (line 1)"},
      {"1 end now", 1, "unexpected \"now\" after end"},
      {"nan hold W", 1, "expected a time in seconds"},
      {"0.5 axis \"Mouse X\" 1e300 for 1", 1, "the value of axis \"Mouse X\" must be between -1000000 and 1000000"},
      {"0.5 axis \"Mouse Y\" -3e38", 1, "the value of axis \"Mouse Y\" must be between -1000000 and 1000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      engine::parse_input_script(c.text, "levels/x.script");
      // Reached only if the bad text was accepted, since parsing should already have thrown.
      ADD_FAILURE() << "accepted";
    } catch (const engine::script_error& e) {
      EXPECT_EQ(e.file, "levels/x.script");
      EXPECT_EQ(e.line, c.line);
      std::string msg = e.what();
      // The message must start with file:line:, for example "levels/x.script:2: ".
      EXPECT_EQ(msg.rfind("levels/x.script:" + std::to_string(c.line) + ": ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
  }
}

TEST(InputScript, MissingFileIsAnError) {
  EXPECT_THROW(engine::load_input_script("tests/levels/no_such.script"), engine::script_error);
  EXPECT_THROW(engine::load_input_script("tests/levels"), engine::script_error);
  auto s = engine::load_input_script("tests/levels/app_walk.script");
  // Four events plus an end line at 1 s. The program test that expects 60 frames plays the same
  // script, so editing it affects both.
  EXPECT_EQ(s.events.size(), 4u);
  EXPECT_EQ(s.end_time, 1.0);
}

}  // namespace
