// Navigation on the real Recast/Detour: nav meshes from static colliders, agents walking them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/level/loader.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"

namespace {

using engine::vec3;

struct nav_scene : testing_support::test_world {
  engine::game_object& box(const std::string& name, vec3 pos, vec3 size) {
    auto& o = w.create_object(name);
    o.transform().set_position(pos);
    o.add_component<engine::box_collider>().size = size;
    return o;
  }
  /// A 20 x 20 floor whose top is at y = 0.
  engine::game_object& floor() { return box("floor", {0, -0.5f, 0}, {20, 1, 20}); }
  engine::nav_mesh_agent& agent(const std::string& name, vec3 pos, int priority = 50) {
    auto& o = w.create_object(name);
    o.transform().set_position(pos);
    auto& a = o.add_component<engine::nav_mesh_agent>();
    a.radius = 0.4f;
    a.avoidance_priority = priority;
    return a;
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (auto& e : events("log"))
      if (e["level"] == "warning") out.push_back(e["message"]);
    return out;
  }
  /// Runs until the agent arrives or `seconds` pass; returns the time taken (or -1).
  float walk(engine::nav_mesh_agent& a, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      w.frame(1.0f / 60);
      if (a.arrived()) return static_cast<float>(i + 1) / 60;
    }
    return -1;
  }
};

float flat_distance(vec3 a, vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(Nav, AgentWalksAroundAWallToItsDestination) {
  nav_scene t;
  t.floor();
  t.box("wall", {0, 1, 0}, {8, 2, 0.5f});
  auto& a = t.agent("walker", {0, 0, -4});
  ASSERT_TRUE(t.w.nav().build_now());
  ASSERT_TRUE(a.is_on_nav_mesh());
  ASSERT_TRUE(a.set_destination({0, 0, 4}));
  EXPECT_GE(a.remaining_distance(), 7.99f);  // straight line; the path is only known next frame

  float widest = 0;
  bool faced_motion = false;
  for (int i = 0; i < 60 * 15 && !a.arrived(); ++i) {
    t.w.frame(1.0f / 60);
    vec3 p = a.transform().position();
    widest = std::max(widest, std::abs(p.x));
    // Never through the wall (half thickness 0.25 plus the agent radius).
    if (std::abs(p.z) < 0.6f) {
      EXPECT_GT(std::abs(p.x), 4.0f) << "at " << engine::to_string(p);
    }
    vec3 v = a.velocity();
    if (i == 60 && std::hypot(v.x, v.z) > 1) {
      // Half a second in, the object has turned to where it walks (120 degrees per second).
      faced_motion = engine::angle(a.transform().forward(), vec3{v.x, 0, v.z}) < 20;
    }
  }
  ASSERT_TRUE(a.arrived());
  EXPECT_LT(flat_distance(a.transform().position(), {0, 0, 4}), 0.2f);
  EXPECT_NEAR(a.transform().position().y, 0, 0.01f);
  EXPECT_GT(widest, 4.0f);
  EXPECT_TRUE(faced_motion);
  EXPECT_LT(a.remaining_distance(), 0.2f);
  // The trace tells the walk's start and end.
  auto nav = t.events("nav");
  int moving = 0, arrived = 0;
  for (auto& e : nav) {
    if (e["object"] != "walker") continue;
    moving += e["state"] == "moving";
    arrived += e["state"] == "arrived";
  }
  EXPECT_EQ(moving, 1);
  EXPECT_EQ(arrived, 1);
}

TEST(Nav, DestinationOffTheMeshGoesToTheNearestPointOnIt) {
  nav_scene t;
  t.floor();
  auto& a = t.agent("walker", {0, 0, 0});
  ASSERT_TRUE(t.w.nav().build_now());
  ASSERT_TRUE(a.set_destination({30, 5, 2}));
  // The floor ends at x = 10; the mesh keeps the agent radius from the edge.
  EXPECT_GT(a.destination().x, 9.0f);
  EXPECT_LT(a.destination().x, 10.0f);
  EXPECT_NEAR(a.destination().z, 2, 0.3f);
  EXPECT_NEAR(a.destination().y, 0, 0.2f);
  // Far beyond the mesh (beyond Detour's tile numbers): no destination, the agent stays where it is.
  engine::nav_mesh_agent& b = t.agent("other", {-3, 0, -3});
  t.frames(1);
  EXPECT_FALSE(b.set_destination({-1e20f, 0, 5}));
  t.frames(10);
  EXPECT_LT(flat_distance(b.transform().position(), {-3, 0, -3}), 0.01f);
  float took = t.walk(a, 10);
  EXPECT_LT(flat_distance(a.transform().position(), a.destination()), 0.2f) << engine::to_string(a.transform().position()) << engine::to_string(a.destination()) << a.remaining_distance();
  ASSERT_GT(took, 0);
}

TEST(Nav, AgentOffTheMeshReportsOnceAndStandsStill) {
  struct scene_case {
    const char* name;
    bool with_floor;
    vec3 at;
  };
  for (auto c : {scene_case{"beside the floor", true, {40, 0, 40}}, scene_case{"no geometry at all", false, {0, 0, 0}},
                 scene_case{"high above the floor", true, {0, 10, 0}}, scene_case{"far out", true, {-1e20f, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    nav_scene t;
    if (c.with_floor) t.floor();
    auto& a = t.agent("lost", c.at);
    EXPECT_EQ(t.w.nav().build_now(), c.with_floor);
    EXPECT_FALSE(a.is_on_nav_mesh());
    a.set_destination({1, 0, 1});
    t.run(1);
    EXPECT_EQ(a.transform().position(), c.at);
    EXPECT_EQ(a.velocity(), vec3{});
    ASSERT_EQ(t.warnings().size(), 1u);
    EXPECT_NE(t.warnings()[0].find("stands still"), std::string::npos);
    t.w.nav().build_now();  // still off: no second report
    t.run(0.5f);
    EXPECT_EQ(t.warnings().size(), 1u);
    if (c.with_floor) {
      // Warped onto the mesh it goes on to its destination.
      EXPECT_TRUE(a.warp({-3, 0, -3}));
      ASSERT_GT(t.walk(a, 10), 0);
      EXPECT_LT(flat_distance(a.transform().position(), {1, 0, 1}), 0.2f);
    }
  }
}

TEST(Nav, DynamicBodiesTriggersAndObstaclesAreNotWalkedOn) {
  nav_scene t;
  t.floor();
  // A table: a static box the agent could climb onto were it not an obstacle.
  auto& table = t.box("table", {0, 0.15f, 0}, {4, 0.3f, 4});
  table.add_component<engine::nav_mesh_obstacle>();
  // A carved box with no collider at all.
  auto& carve = t.w.create_object("no_go");
  carve.transform().set_position({6, 0, 6});
  carve.add_component<engine::nav_mesh_obstacle>().size = {2, 2, 2};
  // A trigger and a falling crate: neither shapes the mesh.
  t.box("trigger", {-6, 0.5f, -6}, {3, 1, 3}).get_component<engine::box_collider>()->is_trigger = true;
  auto& crate = t.box("crate", {-6, 0.5f, 6}, {3, 1, 3});
  crate.add_component<engine::rigidbody>();
  ASSERT_TRUE(t.w.nav().build_now());

  auto on_mesh = [&](vec3 p) {
    vec3 out;
    return t.w.nav().nearest_point(p, {0.1f, 0.5f, 0.1f}, out) && flat_distance(out, p) < 0.05f;
  };
  EXPECT_TRUE(on_mesh({3, 0, -3}));
  EXPECT_FALSE(on_mesh({0, 0.3f, 0}));  // the table top
  EXPECT_FALSE(on_mesh({0, 0, 0}));
  EXPECT_FALSE(on_mesh({6, 0, 6}));     // carved
  EXPECT_FALSE(on_mesh({6, 0, 7.3f}));  // within the agent radius of the carved box
  EXPECT_TRUE(on_mesh({-6, 0, -6}));    // under the trigger
  EXPECT_TRUE(on_mesh({-6, 0, 6}));     // under the crate
}

TEST(Nav, CrowdWithMixedPrioritiesCrossesOver) {
  nav_scene t;
  t.floor();
  std::vector<engine::nav_mesh_agent*> agents;
  std::vector<vec3> goals;
  for (int i = 0; i < 10; ++i) {
    float x = -4.5f + static_cast<float>(i);
    agents.push_back(&t.agent("north_" + std::to_string(i), {x, 0, -6}, (i * 37) % 100));
    goals.push_back({x, 0, 6});
    agents.push_back(&t.agent("south_" + std::to_string(i), {x, 0, 6}, 99 - (i * 37) % 100));
    goals.push_back({x, 0, -6});
  }
  ASSERT_TRUE(t.w.nav().build_now());
  for (std::size_t i = 0; i < agents.size(); ++i) agents[i]->set_destination(goals[i]);
  t.run(8);
  // The priorities change mid-walk too; Detour must take any of them.
  for (std::size_t i = 0; i < agents.size(); ++i) agents[i]->avoidance_priority = static_cast<int>((i * 53) % 100);
  t.run(12);
  for (std::size_t i = 0; i < agents.size(); ++i) {
    SCOPED_TRACE(agents[i]->object().name());
    vec3 p = agents[i]->transform().position();
    ASSERT_TRUE(p.is_finite());
    EXPECT_LT(flat_distance(p, goals[i]), 1.0f);
  }
}

TEST(Nav, RemovedOrDisabledAgentsLeaveTheCrowd) {
  nav_scene t;
  t.floor();
  auto& kept = t.agent("kept", {-3, 0, 0});
  auto& gone = t.agent("gone", {0, 0, 0});
  auto& paused = t.agent("paused", {3, 0, 0});
  ASSERT_TRUE(t.w.nav().build_now());
  for (auto* a : {&kept, &gone, &paused}) a->set_destination(a->transform().position() + vec3{0, 0, 8});
  t.run(0.5f);
  EXPECT_EQ(t.w.nav().agent_count(), 3u);

  vec3 gone_at = gone.transform().position();
  engine::game_object& gone_object = gone.object();
  t.w.destroy(gone);
  paused.set_enabled(false);
  EXPECT_FALSE(paused.is_on_nav_mesh());
  vec3 paused_at = paused.transform().position();
  t.run(0.5f);
  EXPECT_EQ(t.w.nav().agent_count(), 1u);
  EXPECT_EQ(gone_object.get_component<engine::nav_mesh_agent>(), nullptr);
  EXPECT_LT(distance(gone_object.transform().position(), gone_at), 0.1f);  // it was still told this frame
  EXPECT_EQ(paused.transform().position(), paused_at);

  // Enabled again, it rejoins where it stands and carries on.
  paused.set_enabled(true);
  EXPECT_TRUE(paused.is_on_nav_mesh());
  ASSERT_GT(t.walk(paused, 10), 0);
  EXPECT_LT(flat_distance(paused.transform().position(), {3, 0, 8}), 0.2f);
  kept.object().set_active(false);
  EXPECT_EQ(t.w.nav().agent_count(), 1u);
}

TEST(Nav, HeldAgentsAndTeleportsFromGameCode) {
  nav_scene t;
  t.floor();
  auto& a = t.agent("walker", {-6, 0, 0});
  ASSERT_TRUE(t.w.nav().build_now());
  a.set_destination({6, 0, 0});
  t.run(1);
  // Speed 0 holds it (the way a striking rabbit stops); it resumes with its speed.
  a.speed = 0;
  t.run(1);
  vec3 held = a.transform().position();
  t.run(1);
  EXPECT_LT(distance(a.transform().position(), held), 0.01f);
  a.speed = 3.5f;
  a.is_stopped = true;
  t.run(1);
  EXPECT_LT(distance(a.transform().position(), held), 0.01f);
  a.is_stopped = false;
  // Moved by game code: the agent carries on from there.
  a.transform().set_position({0, 0, 5});
  t.frames(1);
  EXPECT_LT(flat_distance(a.transform().position(), {0, 0, 5}), 0.2f);
  ASSERT_GT(t.walk(a, 10), 0);
  EXPECT_LT(flat_distance(a.transform().position(), {6, 0, 0}), 0.2f);
}

TEST(Nav, LevelLoadBuildsTheMeshFromItsSettings) {
  nav_scene t;
  auto r = engine::load_level_text(t.w, R"({
    "settings": { "nav": { "agent_radius": 0.5, "agent_climb": 0.2 } },
    "objects": [
      { "name": "floor", "position": [0, -0.5, 0], "components": [ { "type": "box_collider", "size": [10, 1, 10] } ] },
      { "name": "step", "position": [0, 0.15, 3], "components": [ { "type": "box_collider", "size": [10, 0.3, 1] } ] },
      { "name": "walker", "position": [0, 0, -3],
        "components": [ { "type": "nav_mesh_agent", "speed": 2, "stopping_distance": 0.5 } ] }
    ] })", "nav.json", ".");
  ASSERT_TRUE(r.ok) << (r.faults.empty() ? "" : r.faults[0].text());
  EXPECT_TRUE(t.w.nav().has_mesh());
  auto* a = t.w.find("walker")->get_component<engine::nav_mesh_agent>();
  ASSERT_TRUE(a->is_on_nav_mesh());
  // The step is 0.3 high, above the level's climb of 0.2: the far side is out of reach.
  a->set_destination({0, 0, 4.5f});
  ASSERT_GT(t.walk(*a, 10), 0);
  EXPECT_LT(a->transform().position().z, 2.6f);
  EXPECT_NEAR(a->transform().position().y, 0, 0.15f);
}

TEST(Nav, BadLevelDataAndSettings) {
  nav_scene t;
  auto r = engine::load_level_text(t.w, R"({ "objects": [ { "name": "walker",
    "components": [ { "type": "nav_mesh_agent", "radius": 0, "speed": -1, "avoidance_priority": 100 } ] },
    { "name": "giant", "components": [ { "type": "nav_mesh_agent", "radius": 1e7 } ] } ] })",
                                   "bad.json", ".");
  ASSERT_FALSE(r.ok);
  std::string all;
  for (auto& f : r.faults) all += f.text() + "\n";
  for (const char* field : {"walker nav_mesh_agent.radius", "walker nav_mesh_agent.speed",
                            "walker nav_mesh_agent.avoidance_priority", "giant nav_mesh_agent.radius: must be at most 1000"})
    EXPECT_NE(all.find(field), std::string::npos) << all;

  // Settings set in code that Recast cannot work with: no mesh, an error, agents off the mesh.
  t.floor();
  auto& a = t.agent("walker", {0, 0, 0});
  for (float cell : {0.0f, -1.0f, NAN}) {
    t.w.settings().nav.cell_size = cell;
    EXPECT_FALSE(t.w.nav().build_now());
    EXPECT_FALSE(a.is_on_nav_mesh());
  }
  t.w.settings().nav.cell_size = 0.2f;
  t.w.settings().nav.agent_max_slope = 90;
  EXPECT_FALSE(t.w.nav().build_now());
  int errors = 0;
  for (auto& e : t.events("log")) errors += e["level"] == "error";
  EXPECT_EQ(errors, 4);
  t.w.settings().nav.agent_max_slope = 45;
  EXPECT_TRUE(t.w.nav().build_now());
  EXPECT_TRUE(a.is_on_nav_mesh());

  // Geometry far out (and a carve far out) gives an error, not an overflow inside Recast.
  auto& far = t.box("far", {3e7f, 0, 0}, {1, 1, 1});
  EXPECT_FALSE(t.w.nav().build_now());
  t.w.destroy(far);
  t.frames(1);
  t.w.create_object("far_carve").add_component<engine::nav_mesh_obstacle>().size = {1, 1, 1};
  t.w.find("far_carve")->transform().set_position({0, 0, -4e9f});
  EXPECT_TRUE(t.w.nav().build_now());
  EXPECT_TRUE(a.is_on_nav_mesh());
}

TEST(Nav, AGridBeyondTheBuildBudgetIsRefusedNamingTheLongestPart) {
  // One box 30 x 65536 m: its outlines took a minute to trace. Refused at once instead.
  nav_scene t;
  t.floor();
  t.box("strip", {0, -0.5f, 0}, {30, 1, 65536});
  EXPECT_FALSE(t.w.nav().build_now());
  std::string error;
  for (auto& e : t.events("log"))
    if (e["level"] == "error") error = e["message"];
  EXPECT_NE(error.find("65536 m long along z"), std::string::npos) << error;
  EXPECT_NE(error.find("beyond the build's budget of 8192 cells a side; the longest part is strip box_collider (65536 m)"),
            std::string::npos)
      << error;
}

}  // namespace

namespace {

TEST(Nav, ExampleLevelWalkerReachesItsPoint) {
  testing_support::test_world t;
  auto r = engine::load_level(t.w, std::string(SANDBOX_SOURCE_DIR) + "/levels/example.json");
  ASSERT_TRUE(r.ok) << (r.faults.empty() ? "" : r.faults[0].text());
  auto* walker = t.w.find("nav_demo/walker");
  ASSERT_NE(walker, nullptr);
  auto* a = walker->get_component<engine::nav_mesh_agent>();
  ASSERT_TRUE(a->is_on_nav_mesh());
  t.run(10);
  EXPECT_TRUE(a->arrived());
  vec3 p = walker->transform().position();
  EXPECT_LT(std::hypot(p.x - 16, p.z + 8), 0.2f) << engine::to_string(p);
}

}  // namespace

// A mesh is built once per input in a process (the same level loaded again takes it); the same
// scene gives the same mesh, a changed one a new mesh, never the one built before.
TEST(Nav, TheSameSceneGivesTheSameMeshAndAChangedOneANewMesh) {
  auto outline = [](const engine::nav_world& n) {
    std::vector<float> edges;
    n.for_each_outline_edge([&](vec3 a, vec3 b) { edges.insert(edges.end(), {a.x, a.y, a.z, b.x, b.y, b.z}); });
    return edges;
  };
  auto scene = [](nav_scene& t, float wall_x) {
    t.floor();
    t.box("wall", {wall_x, 1, 0}, {8, 2, 0.5f});
    EXPECT_TRUE(t.w.nav().build_now());
  };
  nav_scene a, b, c;
  scene(a, 1.25f);
  scene(b, 1.25f);
  scene(c, 1.5f);
  const auto first = outline(a.w.nav());
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(outline(b.w.nav()), first);
  EXPECT_NE(outline(c.w.nav()), first);
  // The same world with its wall moved builds anew, and moved back it is as it was.
  a.w.find("wall")->transform().set_position({1.5f, 1, 0});
  ASSERT_TRUE(a.w.nav().build_now());
  EXPECT_EQ(outline(a.w.nav()), outline(c.w.nav()));
  a.w.find("wall")->transform().set_position({1.25f, 1, 0});
  ASSERT_TRUE(a.w.nav().build_now());
  EXPECT_EQ(outline(a.w.nav()), first);
  EXPECT_EQ(a.w.nav().build_count(), 3);
}
