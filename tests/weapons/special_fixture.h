#pragma once
// Small scenes for the special weapons: a player whose flags the test sets, buttons held by the
// test, the blast registry, and fake rabbit hit zones that record what they take.
#include <string>
#include <vector>

#include "game/subsystem_calls.h"
#include "game/player/vandrel_fps_controller.h"
#include "game/world/find_destory_able_props.h"
#include "game/world/physics_api.h"
#include "platform/media/animator.h"
#include "world/world_fixture.h"
#include "platform/runtime/world_driver.h"

namespace special_testing {

/// "Fire1" / "Fire2" as the test holds them.
struct buttons : engine::input_source {
  bool fire = false, aim = false;
  void feed(engine::input_state& in, double) override {
    in.set_button(engine::button::Fire1, fire);
    in.set_button(engine::button::Fire2, aim);
  }
};

/// A rabbit hit zone that records its damage and burning.
struct zone : engine::component, game::bunny_damage_target {
  bool head = false;
  std::vector<int> taken;
  int burns = 0;
  void take_dmg(int dmg) override { taken.push_back(dmg); }
  void Burn_me() override { ++burns; }
  bool is_head_zone() const override { return head; }
};

struct rig {
  testing_support::test_world t;
  engine::world& w = t.w;
  buttons input;
  engine::game_object& player = w.create_object("Vandrel_FPS_prefab");
  game::vandrel_fps_controller& controller = player.add_component<game::vandrel_fps_controller>();
  engine::game_object& arms = w.create_object("arms", &player);
  engine::animator& ani = arms.add_component<engine::animator>();
  engine::game_object& cam = w.create_object("cam", &player);
  engine::game_object& start_point = w.create_object("start_point", &player);
  engine::game_object& registry_object = w.create_object("props_active");
  game::find_destory_able_props& registry = registry_object.add_component<game::find_destory_able_props>();

  rig() {
    controller.set_enabled(false);  // its flags are the test's to set
    engine::world_driver::set_input_source(w, &input);
  }

  /// The weapon component T on a new carried object, wired to the rig's player, animator and camera.
  template <class T>
  T& weapon(const std::string& name) {
    auto& o = w.create_object(name, &player);
    auto& c = o.add_component<T>();
    c.player = &player;
    c.ani = &ani;
    c.Cam = &cam;
    c.Shoot_start_point = &start_point;
    return c;
  }

  /// A template with a rigid body (and whatever component P), for thrown and launched copies.
  template <class P>
  engine::game_object& projectile_template(const std::string& name) {
    auto& o = w.create_template(name);
    o.add_component<engine::rigidbody>().use_gravity = false;
    o.add_component<P>();
    return o;
  }

  zone& head_at(engine::vec3 p) {
    auto& o = w.create_object("head");
    o.transform().set_position(p);
    auto& z = o.add_component<zone>();
    z.head = true;
    registry.objs_7.emplace_back(&o);
    return z;
  }

  int state(const char* parameter) const { return ani.get_integer(parameter); }
  void frames(int n) { t.frames(n); }
  /// Frames until `seconds` of game time have passed.
  void run(float seconds) { t.run(seconds); }
};

}  // namespace special_testing
