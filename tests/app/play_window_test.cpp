// The window's parts that need no window: its input, the recording of input as a script, the
// clock, the marks of shots and impacts, and where a click on the screen lands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_pacer.h"
#include "app/ui_layout.h"
#include "app/view_marks.h"
#include "app/window_input.h"
#include "platform/input/random_input.h"
#include "platform/input/script_recorder.h"
#include "platform/input/script_source.h"

namespace {

using engine::input_state;

/// One frame of input as the game sees it.
struct frame_input {
  std::vector<bool> keys;
  bool fire1 = false, fire2 = false;
  float mx = 0, my = 0;
  std::vector<std::string> clicks;
  bool operator==(const frame_input&) const = default;
};

frame_input snapshot(const input_state& in) {
  frame_input f;
  for (int i = 0; i < engine::key_count; ++i) f.keys.push_back(in.get_key(static_cast<engine::key>(i)));
  f.fire1 = in.get_button(engine::button::Fire1);
  f.fire2 = in.get_button(engine::button::Fire2);
  f.mx = in.get_axis(engine::axis::MouseX);
  f.my = in.get_axis(engine::axis::MouseY);
  f.clicks = in.clicks();
  return f;
}

/// Feeds `source` for `frames` frames of `dt` as the world does (times are sums of float steps).
std::vector<frame_input> play(engine::input_source& source, int frames, float dt) {
  input_state in;
  std::vector<frame_input> out;
  double t = 0;
  for (int i = 0; i < frames; ++i) {
    t += dt;
    in.begin_frame();
    source.feed(in, t);
    out.push_back(snapshot(in));
  }
  return out;
}

TEST(ScriptRecorder, ARecordedSessionPlaysBackFrameForFrame) {
  // A random player stands for the window: keys held and tapped, buttons, mouse moves, clicks
  // (one on a path with a blank, which the script must quote).
  for (float dt : {1.0f / 60, 1.0f / 120, 0.05f}) {
    engine::random_input_source random(7, [] { return std::vector<std::string>{"Menu/play button", "Menu/quit#2"}; });
    std::string text;
    engine::script_recorder rec(&random, [&text](std::string_view l) { text.append(l).append("\n"); });
    const int frames = 3000;
    auto live = play(rec, frames, dt);
    rec.end(frames * static_cast<double>(dt));

    engine::script_source replay(engine::parse_input_script(text, "recorded"));
    ASSERT_TRUE(replay.script().end_time);
    auto again = play(replay, frames, dt);
    ASSERT_EQ(live.size(), again.size());
    for (std::size_t i = 0; i < live.size(); ++i) ASSERT_TRUE(live[i] == again[i]) << "frame " << i + 1 << " of dt " << dt;
    // `sandbox run` counts the frames of the end line as the session ran them.
    EXPECT_EQ(static_cast<int>(std::ceil(*replay.script().end_time / static_cast<double>(dt) - 1e-9)), frames);
    EXPECT_NE(text.find("click \"@Menu/play button\""), std::string::npos);
  }
}

TEST(ScriptRecorder, TimesAreWrittenShortAndNeverLate) {
  struct row {
    double t;
    const char* text;
  } rows[] = {{0, "0"}, {1.5, "1.5"}, {0.016666668, "0.016666"}, {2.9999999, "2.999999"}, {3.0000004, "3"}, {120.25, "120.25"}};
  for (auto& r : rows) EXPECT_EQ(engine::script_recorder::time_text(r.t), r.text) << r.t;
}

TEST(WindowInput, QuickTapsLastOneFrameAndMouseYGoesUp) {
  app::window_input w;
  input_state in;
  w.key(engine::key::E, true);
  w.key(engine::key::E, false);  // down and up between two frames
  w.mouse_button(engine::button::Fire1, true);
  w.look(10, 20);
  w.click("Menu/game1_button");
  in.begin_frame();
  w.feed(in, 0.1);
  EXPECT_TRUE(in.get_key_down(engine::key::E));
  EXPECT_TRUE(in.get_button(engine::button::Fire1));
  EXPECT_FLOAT_EQ(in.get_axis(engine::axis::MouseX), 10 * app::mouse_sensitivity);
  EXPECT_FLOAT_EQ(in.get_axis(engine::axis::MouseY), -20 * app::mouse_sensitivity);
  EXPECT_TRUE(in.clicked("Menu/game1_button"));
  in.begin_frame();
  w.feed(in, 0.2);
  EXPECT_TRUE(in.get_key_up(engine::key::E));
  EXPECT_TRUE(in.get_button(engine::button::Fire1));  // still held
  EXPECT_EQ(in.get_axis(engine::axis::MouseX), 0);
  EXPECT_TRUE(in.clicks().empty());
  w.release_all();
  in.begin_frame();
  w.feed(in, 0.3);
  EXPECT_FALSE(in.get_button(engine::button::Fire1));
}

TEST(WindowInput, TheMouseIsHeldWhileTheGameHidesOrLocksTheCursor) {
  struct row {
    bool visible, locked, overlay, watching, captured;
  } rows[] = {
      {false, false, false, false, true},   // the player controller's start: hidden
      {true, true, false, false, true},     // L: locked
      {false, true, false, false, true},
      {true, false, false, false, false},   // menus: a free, visible cursor
      {false, false, true, false, false},   // F12: the overlay frees the mouse
      {false, true, true, false, false},
      {false, true, false, true, false},    // watching a script: the mouse is not the game's
  };
  for (auto& r : rows)
    EXPECT_EQ(app::capture_mouse(r.visible, r.locked, r.overlay, r.watching), r.captured)
        << r.visible << r.locked << r.overlay << r.watching;
}

TEST(FramePacer, GameFramesFollowTheWallClockAtAnyDrawRate) {
  for (int fps : {1, 10, 30, 60, 120, 144}) {
    app::frame_pacer pacer(1.0 / 60, fps);
    int frames = 0;
    for (int i = 0; i < fps * 10; ++i) frames += pacer.frames_due(1.0 / fps);
    EXPECT_NEAR(frames, 600, 1) << fps;
  }
  // A stall (a long load, a dragged window) is not made up for with hundreds of frames.
  app::frame_pacer pacer(1.0 / 60, 120);
  EXPECT_EQ(pacer.frames_due(2.0), pacer.most_frames_per_draw());
  EXPECT_EQ(pacer.frames_due(1.0 / 120), 0);
  EXPECT_EQ(pacer.frames_due(-1), 0);
}

TEST(ViewMarks, ShotsEffectsAndBlastsBecomeBriefMarks) {
  app::view_marks m;
  m.on_trace(R"({"frame":3,"t":0.05,"event":"shot","object":"rycle","start":[0,1,0],"direction":[0,0,2],"damage":5,"hit":"wall","tag":"stone","point":[0,1,7]})");
  m.on_trace(R"({"frame":3,"t":0.05,"event":"shot","object":"rycle","start":[0,1,0],"direction":[0,0,2],"damage":5,"hit":null,"tag":null})");
  m.on_trace(R"({"frame":3,"t":0.05,"event":"effect","object":"pool/blood_1","pool":"blood_particle","position":[1,2,3],"facing":[0,0,-1]})");
  m.on_trace(R"({"frame":4,"t":0.06,"event":"blast","object":"grenade","centre":[5,0,5],"r_door":3,"r_prop":4,"r_head":2,"damage":100})");
  m.on_trace(R"({"frame":4,"t":0.06,"event":"sound","object":"x","clip":"shot"})");
  m.on_trace(R"({"frame":4,"t":0.06,"event":"shot","object":"broken","start":"nowhere"})");
  ASSERT_EQ(m.tracers().size(), 2u);
  EXPECT_TRUE(m.tracers()[0].hit);
  EXPECT_FLOAT_EQ(m.tracers()[0].to.z, 7);
  EXPECT_FALSE(m.tracers()[1].hit);
  EXPECT_FLOAT_EQ(m.tracers()[1].to.z, app::view_marks::miss_length);
  ASSERT_EQ(m.impacts().size(), 1u);
  EXPECT_EQ(m.impacts()[0].color.r, app::view_marks::pool_color("blood").r);
  ASSERT_EQ(m.blasts().size(), 1u);
  EXPECT_FLOAT_EQ(m.blasts()[0].radius, 4);

  m.expire(0.05 + app::view_marks::tracer_life);  // tracers are gone first, impacts stay a while
  EXPECT_TRUE(m.tracers().empty());
  EXPECT_EQ(m.impacts().size(), 1u);
  m.on_trace(R"({"frame":9,"t":0.2,"event":"scene","object":"","name":"Menu","mode":"single"})");
  EXPECT_TRUE(m.impacts().empty());
  EXPECT_TRUE(m.blasts().empty());
}

TEST(UiLayout, AClickLandsOnTheButtonUnderIt) {
  std::vector<app::ui_item> items(3);
  items[0] = {app::ui_item::kind::text, nullptr, "hp", "HP : 100", 0, true, 10, 10, 300, 20};
  items[1] = {app::ui_item::kind::button, nullptr, "a", "Game 1", 0, true, 100, 100, 200, 40};
  items[2] = {app::ui_item::kind::button, nullptr, "b", "Game 2", 0, false, 100, 150, 200, 40};
  EXPECT_EQ(app::button_at(items, 15, 15), nullptr);  // texts take no clicks
  EXPECT_EQ(app::button_at(items, 150, 120), &items[1]);
  EXPECT_EQ(app::button_at(items, 299, 189), &items[2]);
  EXPECT_EQ(app::button_at(items, 300, 120), nullptr);
  EXPECT_EQ(app::button_at(items, 150, 145), nullptr);  // between the buttons
}

}  // namespace
