// Hook order and the frame loop: awake/on_enable inside the activating call, start once before the
// first step, fixed steps per frame, input edges across fixed steps, exceptions in hooks.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "runtime_fixture.h"
#include "platform/runtime/world_driver.h"

namespace {

using namespace runtime_test;
using strings = std::vector<std::string>;

TEST(Hooks, AwakeAndOnEnableRunInsideAddComponentThenStartBeforeTheFirstStep) {
  fixture f;
  auto& o = f.w.create_object("a");
  o.add_component<probe>();
  EXPECT_EQ(f.take_log(), (strings{"a.awake", "a.on_enable"}));

  f.w.frame(0.01f);  // no fixed step in this frame: start comes before update
  EXPECT_EQ(f.take_log(), (strings{"a.start", "a.update", "a.late_update"}));

  auto& b = f.w.create_object("b");
  b.add_component<probe>();
  f.take_log();
  f.w.frame(0.02f);  // one fixed step: start comes before the fixed update
  EXPECT_EQ(f.take_log(), (strings{"b.start", "a.fixed_update", "b.fixed_update", "a.update", "b.update",
                                   "a.late_update", "b.late_update"}));
}

TEST(Hooks, SetActiveRunsHooksSynchronouslyAndStartOnlyOnce) {
  fixture f;
  auto& root = f.w.create_object("root");
  auto& o = f.w.create_object("a", &root);
  root.set_active(false);
  auto& p = o.add_component<probe>();
  EXPECT_TRUE(f.take_log().empty());  // inactive: nothing runs yet

  root.set_active(true);
  EXPECT_EQ(f.take_log(), (strings{"a.awake", "a.on_enable"}));
  f.frames(2, 0.02f);
  root.set_active(false);
  EXPECT_EQ(f.take_log().back(), "a.on_disable");
  f.frames(2, 0.02f);
  EXPECT_TRUE(f.take_log().empty());  // nothing runs while the ancestor is inactive

  root.set_active(true);
  EXPECT_EQ(f.take_log(), (strings{"a.on_enable"}));  // no second awake
  f.frames(3, 0.02f);
  EXPECT_EQ(p.starts, 1);
  EXPECT_EQ(p.fixed_updates, 5);
  EXPECT_EQ(p.updates, 5);
}

TEST(Hooks, DisabledComponentAwakesButGetsNoOtherHookUntilEnabled) {
  fixture f;
  auto& o = f.w.create_object("a");
  o.set_active(false);
  auto& p = o.add_component<probe>();
  p.set_enabled(false);
  o.set_active(true);
  EXPECT_EQ(f.take_log(), (strings{"a.awake"}));
  f.frames(2, 0.02f);
  EXPECT_EQ(p.updates, 0);

  p.set_enabled(true);
  EXPECT_EQ(f.take_log(), (strings{"a.on_enable"}));
  f.w.frame(0.02f);
  EXPECT_EQ(f.take_log(), (strings{"a.start", "a.fixed_update", "a.update", "a.late_update"}));
  p.set_enabled(false);
  EXPECT_EQ(f.take_log(), (strings{"a.on_disable"}));
}

TEST(Hooks, ComponentAddedDuringUpdateStartsBeforeItsFirstStep) {
  fixture f;
  auto& spawner = f.w.create_object("spawner");
  auto& s = spawner.add_component<probe>();
  probe* added = nullptr;
  s.on_update = [&](probe& self) {
    if (!added) added = &f.w.create_object("late", &self.object()).add_component<probe>();
  };
  f.w.frame(0.02f);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->updates, 0);  // joins the slots from the next one after its start
  f.take_log();
  f.w.frame(0.02f);
  auto log = f.take_log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "late.start");
  EXPECT_EQ(added->starts, 1);
  EXPECT_EQ(added->fixed_updates, 1);
}

TEST(Hooks, DestroyRunsOnDisableThenOnDestroyAtTheEndOfTheFrame) {
  fixture f;
  auto& parent = f.w.create_object("parent");
  auto& child = f.w.create_object("child", &parent);
  parent.add_component<probe>();
  auto& cp = child.add_component<probe>();
  f.w.frame(0.02f);
  f.take_log();
  cp.on_update = [&](probe&) { f.w.destroy(parent); };
  f.w.frame(0.02f);
  auto log = f.take_log();
  // Both still get late_update in the frame of the call; removal comes after.
  strings tail(log.end() - 6, log.end());
  EXPECT_EQ(tail, (strings{"parent.late_update", "child.late_update", "parent.on_disable", "child.on_disable",
                           "child.on_destroy", "parent.on_destroy"}));
  f.w.frame(0.02f);
  EXPECT_TRUE(f.take_log().empty());
}

// Hooks are found whatever their access and wherever between the type and component they sit.
struct private_hooks : engine::component {
  int calls = 0;

 private:
  void update() override { ++calls; }
  void late_update() override { ++calls; }
};
struct base_with_update : engine::component {
  int calls = 0;
  void update() override { ++calls; }
};
struct derived_without_update : base_with_update {
  void fixed_update() override { ++calls; }
};
struct derived_with_update : base_with_update {
  void update() override { calls += 10; }
};

TEST(Hooks, OverridesAreCalledWhateverTheirAccessOrDepth) {
  fixture f;
  auto& o = f.w.create_object("a");
  auto& a = o.add_component<private_hooks>();
  auto& b = o.add_component<derived_without_update>();
  auto& c = o.add_component<derived_with_update>();
  std::unique_ptr<engine::component> plain = std::make_unique<derived_with_update>();  // not made by the engine
  auto& d = static_cast<derived_with_update&>(o.attach(std::move(plain)));
  f.w.frame(0.02f);
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 2);
  EXPECT_EQ(c.calls, 10);
  EXPECT_EQ(d.calls, 10);
}

// Fixed steps per frame for several frame lengths; the catch-up cap (0.333 s) bounds a long frame.
TEST(Loop, FixedStepsPerFrame) {
  struct row {
    float dt;
    int frames;
    std::vector<int> first_frames;  // fixed steps in the first frames
    int total;
  };
  const row rows[] = {
      {1.0f / 60, 60, {0, 1, 1, 1, 1, 1, 0, 1}, 50},
      {1.0f / 30, 30, {1, 2, 2, 1, 2, 2}, 50},
      {0.02f, 50, {1, 1, 1, 1}, 50},
      {0.01f, 100, {0, 1, 0, 1}, 50},
      {0.5f, 3, {16, 17, 17}, 50},  // 0.333 s of catch-up per frame at most
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.dt);
    fixture f;
    auto& p = f.w.create_object("a").add_component<probe>();
    std::vector<int> per_frame;
    for (int i = 0; i < r.frames; ++i) {
      int before = p.fixed_updates;
      f.w.frame(r.dt);
      per_frame.push_back(p.fixed_updates - before);
      EXPECT_EQ(p.updates, i + 1);
    }
    EXPECT_EQ(std::vector<int>(per_frame.begin(), per_frame.begin() + static_cast<long>(r.first_frames.size())),
              r.first_frames);
    EXPECT_EQ(p.fixed_updates, r.total);
  }
}

TEST(Loop, FixedStepSeesFixedDeltaAndFrameSeesFrameDelta) {
  fixture f;
  auto& p = f.w.create_object("a").add_component<probe>();
  std::vector<float> fixed_dt, frame_dt;
  p.on_fixed = [&](probe& self) { fixed_dt.push_back(self.world().time().delta_time()); };
  p.on_update = [&](probe& self) { frame_dt.push_back(self.world().time().delta_time()); };
  f.frames(2, 0.05f);
  EXPECT_EQ(fixed_dt, std::vector<float>(5, 0.02f));
  EXPECT_EQ(frame_dt, std::vector<float>(2, 0.05f));
  EXPECT_NEAR(f.w.time().time(), 0.1, 1e-6);
}

// An edge (went down / went up) holds for every fixed step of its frame and for the frame's update,
// and is gone in the next frame.
TEST(Loop, KeyEdgesAreSeenByEveryFixedStepOfTheFrame) {
  fixture f;
  scripted_keys keys;
  keys.frames = {{engine::key::W}, {engine::key::W}, {}};
  engine::world_driver::set_input_source(f.w, &keys);
  auto& p = f.w.create_object("a").add_component<probe>();
  std::vector<std::string> seen;
  auto look = [&](const char* where) {
    auto& in = f.w.input();
    seen.push_back(std::string(where) + (in.get_key_down(engine::key::W) ? " down" : "") +
                   (in.get_key(engine::key::W) ? " held" : "") + (in.get_key_up(engine::key::W) ? " up" : ""));
  };
  p.on_fixed = [&](probe&) { look("fixed"); };
  p.on_update = [&](probe&) { look("update"); };
  f.frames(3, 0.06f);  // three fixed steps a frame
  EXPECT_EQ(seen, (strings{"fixed down held", "fixed down held", "fixed down held", "update down held",
                           "fixed held", "fixed held", "fixed held", "update held",
                           "fixed up", "fixed up", "fixed up", "update up"}));
}

TEST(Loop, ExceptionInAHookIsReportedOnceWithThePathAndTheLoopGoesOn) {
  fixture f;
  auto& root = f.w.create_object("root");
  auto& bad = f.w.create_object("bad", &root).add_component<probe>();
  auto& good = f.w.create_object("good").add_component<probe>();
  bad.on_update = [](probe&) { throw std::runtime_error("boom"); };
  f.frames(5, 0.02f);
  EXPECT_EQ(good.updates, 5);
  EXPECT_EQ(bad.late_updates, 5);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("root/bad#probe"), std::string::npos) << f.errors[0];
  EXPECT_NE(f.errors[0].find("update"), std::string::npos);
  EXPECT_NE(f.errors[0].find("boom"), std::string::npos);
}

TEST(Find, ByNameAndTagSeeOnlyActiveObjects) {
  fixture f;
  auto& a = f.w.create_object("crate");
  a.set_tag("box");
  auto& holder = f.w.create_object("holder");
  auto& b = f.w.create_object("crate", &holder);
  b.set_tag("box");
  auto& hidden = f.w.create_object("hidden");
  hidden.set_tag("box");
  hidden.set_active(false);

  EXPECT_EQ(f.w.find("crate"), &a);
  EXPECT_EQ(f.w.find("hidden"), nullptr);
  EXPECT_EQ(f.w.find("holder/crate"), &b);
  EXPECT_EQ(f.w.find_all_with_tag("box"), (std::vector<engine::game_object*>{&a, &b}));
  a.set_active(false);
  EXPECT_EQ(f.w.find("crate"), &b);
  EXPECT_EQ(f.w.find_with_tag("box"), &b);
  holder.set_active(false);  // an inactive ancestor hides the child too
  EXPECT_EQ(f.w.find("crate"), nullptr);
  EXPECT_EQ(f.w.find("holder/crate"), nullptr);
  EXPECT_EQ(f.w.find_with_tag("box"), nullptr);
  EXPECT_TRUE(f.w.find_all_with_tag("box").empty());
  EXPECT_EQ(f.w.find_path("holder/crate"), &b);  // exact paths reach inactive objects
}

}  // namespace

namespace {

struct says_disabled : engine::component {
  void on_disable() override { world().log(engine::log_level::info, "disabled", &object()); }
};

// Switching an object's own flag is traced (activate / deactivate) before the hooks it runs;
// a flag that does not change, or a template's, is not.
TEST(Trace, SwitchingAnObjectOnOrOffIsTracedBeforeItsHooks) {
  runtime_test::fixture f;
  std::vector<std::string> lines;
  f.w.trace().capture(&lines);
  auto& door = f.w.create_object("door");
  auto& leaf = f.w.create_object("leaf", &door);
  leaf.add_component<says_disabled>();
  auto& tpl = f.w.create_template("shell");
  f.w.frame(0.02f);
  lines.clear();

  door.set_active(false);
  door.set_active(false);
  leaf.set_active(false);  // under an inactive parent: its own flag still changes
  tpl.set_active(false);
  door.set_active(true);
  std::vector<std::string> seen;
  for (auto& l : lines) {
    auto j = nlohmann::json::parse(l);
    seen.push_back(j["event"].get<std::string>() + " " + j["object"].get<std::string>());
    EXPECT_TRUE(j.contains("frame") && j.contains("t")) << l;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"deactivate door", "log door/leaf", "deactivate door/leaf", "activate door"}));
}

}  // namespace
