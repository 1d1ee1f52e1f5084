/*
 * Builds test rabbits on top of the shared test world and gives the tests ways to move time and
 * read results. The scene's constructor makes the registry, the blast object and the cry template
 * first, because target() and rabbit() use them. rabbit() wires one complete rabbit and hands back
 * pointers to its parts, so that a test can change or inspect each part directly. Time then moves
 * through step() and ticks(), and what the rabbits did is read back from the recorded events with
 * bunny_actions().
 */
#pragma once
// A small scene for the rabbit tests: the target registry, the blast registry and rabbits built in
// code the way the level data builds them (agent, animator, a body and a head zone with kinematic
// bodies, meshes, fire, a cry emitter template).
#include <string>
#include <vector>

#include "game/enemies/bunny_receive_dmg.h"
#include "game/enemies/killer_bunny.h"
#include "game/enemies/targets_for_bunny.h"
#include "game/world/find_destory_able_props.h"
#include "game/world/timer_destroy.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"

namespace rabbit_testing {

using engine::vec3;

// ticks() counts frames and not seconds, so a change here also changes the length of a tick: 20 ×
// 0.02 s = 0.4 s.
inline constexpr float dt = 1.0f / 50;  // one fixed step per frame

// Borrowed pointers: the world creates the objects and components, and this struct frees nothing.
struct rabbit_parts {
  game::killer_bunny* bunny = nullptr;
  engine::game_object* root = nullptr;
  engine::game_object* body = nullptr;
  engine::game_object* head = nullptr;
  game::bunny_receive_dmg* body_zone = nullptr;
  game::bunny_receive_dmg* head_zone = nullptr;
  engine::animator* ani = nullptr;
  engine::nav_mesh_agent* agent = nullptr;
  engine::game_object* skin = nullptr;
  engine::game_object* headless = nullptr;
  engine::game_object* head_parts = nullptr;
  engine::game_object* fire = nullptr;
};

// The constructor makes no ground. A test whose rabbits must find a path calls floor() itself.
struct rabbit_scene : testing_support::test_world {
  game::targets_for_bunny* registry = nullptr;
  game::find_destory_able_props* blasts = nullptr;
  engine::game_object* cry_template = nullptr;

  rabbit_scene() {
    auto& r = w.create_object("targets");
    r.set_tag("targets");
    registry = &r.add_component<game::targets_for_bunny>();
    blasts = &w.create_object("props_active").add_component<game::find_destory_able_props>();
    cry_template = &w.create_template("cry");
    cry_template->add_component<engine::audio_source>();
    cry_template->add_component<game::timer_destroy>();
  }

  /// A 40 x 40 floor with its top at y = 0, and the nav mesh built on it.
  void floor() {
    auto& f = w.create_object("floor");
    // The box is centred on its object, so a height of 1 at y = -0.5 puts the top at -0.5 + 0.5 =
    // 0.
    f.transform().set_position({0, -0.5f, 0});
    f.add_component<engine::box_collider>().size = {40, 1, 40};
    // The collider has to be in place before this call, since the mesh is built from it.
    w.nav().build_now();
  }

  /// A registered target (an empty object) at `pos`.
  engine::game_object& target(const std::string& name, vec3 pos, bool active = true) {
    auto& o = w.create_object(name);
    o.transform().set_position(pos);
    // Set before registering, so the registry is handed an object that already has the requested
    // state.
    o.set_active(active);
    registry->Add_Target(o);
    return o;
  }

  // The parts are made before the killer_bunny component, whose fields point at them, and all the
  // wiring is finished before a frame runs.
  rabbit_parts rabbit(const std::string& name, vec3 pos, int health = 100, int head_force = 100) {
    rabbit_parts p;
    auto& root = w.create_object(name);
    root.transform().set_position(pos);
    p.root = &root;
    p.agent = &root.add_component<engine::nav_mesh_agent>();
    p.agent->radius = 0.3f;
    p.agent->speed = 1.25f;  // the authored speed, until a tick sets one
    auto& model = w.create_object("model", &root);
    p.ani = &model.add_component<engine::animator>();
    p.skin = &w.create_object("skin", &model);
    p.skin->add_component<engine::mesh_renderer>();
    p.headless = &w.create_object("headless", &model);
    p.headless->set_active(false);
    p.head_parts = &w.create_object("head_parts", &root);
    p.head_parts->set_active(false);
    p.fire = &w.create_object("fire", &root);
    p.fire->set_active(false);
    // The lambda captures p by reference and copies its skin, headless and head_parts pointers
    // into the zone, so those must be set before the first call; otherwise the zone would keep
    // null.
    auto zone = [&](const std::string& zname, vec3 at, bool is_head) {
      auto& z = w.create_object(zname, &root);
      z.set_tag("body");
      z.transform().set_local_position(at);
      auto& rb = z.add_component<engine::rigidbody>();
      // Gravity and forces do not move a kinematic body, so the zones stay where the rabbit
      // carries them.
      rb.is_kinematic = true;
      // With the offsets used below, the body box spans y 0.15 to 0.45 and the head box 0.55 to
      // 0.85, so the two do not overlap.
      z.add_component<engine::box_collider>().size = {0.3f, 0.3f, 0.3f};
      auto& hz = z.add_component<game::bunny_receive_dmg>();
      hz.is_head = is_head;
      // Both zones get the same force; is_head is what tells them apart.
      hz.head_break_force = head_force;
      hz.bunny_main = &root;
      hz.main_bunny_skin = p.skin;
      hz.killer_buny_without_head = p.headless;
      hz.If_head_then_parts = p.head_parts;
      return std::pair{&z, &hz};
    };
    std::tie(p.body, p.body_zone) = zone("body", {0, 0.3f, 0}, false);
    std::tie(p.head, p.head_zone) = zone("head", {0, 0.7f, 0.2f}, true);
    auto& b = root.add_component<game::killer_bunny>();
    b.agent = p.agent;
    b.walk_speed = 3;
    b.hit_range = 1.5f;
    b.health = health;
    b.head = p.head;
    b.bones = {p.body, p.head};
    b.ani = p.ani;
    // The template is shared by the rabbits of a scene, while the clip and the texture are made
    // anew for each one.
    b.Audio_spawn = cry_template;
    b.Bunny_sound = std::make_shared<engine::audio_clip_asset>(engine::audio_clip_asset{"bunny_cry", 1.2f});
    b.fire_burning = p.fire;
    b.main_skin = p.skin;
    b.burning_skin = std::make_shared<engine::texture_asset>(engine::texture_asset{"burnt", 4, 4});
    p.bunny = &b;
    return p;
  }

  void step(int n = 1) { frames(n, dt); }
  /// Runs whole ticks: `n` × 0.4 s (20 frames of 20 ms each).
  void ticks(int n) { step(20 * n); }

  // Object names in the order of the events; an object that did the action twice is listed twice.
  std::vector<std::string> bunny_actions(const std::string& action) const {
    std::vector<std::string> out;
    for (auto& e : events("bunny"))
      if (e["action"] == action) out.push_back(e["object"]);
    return out;
  }
};

}  // namespace rabbit_testing
