#pragma once
// A player built in code: the controller with its camera, aim bone, heads, legs animator,
// footstep source, texts and character controller, and a held-input source for driving it.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/enemies/targets_for_bunny.h"
#include "game/player/vandrel_fps_controller.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world.h"
#include "support/test_world.h"
#include "platform/runtime/world_driver.h"

namespace player_testing {

/// Input that holds what the test says from one frame to the next.
struct held_input : engine::input_source {
  std::set<engine::key> keys;
  std::set<engine::button> buttons;
  std::map<engine::axis, float> axes;
  void feed(engine::input_state& in, double) override {
    for (int k = 0; k < engine::key_count; ++k)
      in.set_key(static_cast<engine::key>(k), keys.count(static_cast<engine::key>(k)) > 0);
    in.set_button(engine::button::Fire1, buttons.count(engine::button::Fire1) > 0);
    in.set_button(engine::button::Fire2, buttons.count(engine::button::Fire2) > 0);
    for (auto [a, v] : axes) in.set_axis(a, v);
  }
};

using testing_support::clip;

struct player_rig {
  testing_support::test_world t;
  held_input input;
  engine::game_object* player = nullptr;
  engine::game_object* bone = nullptr;
  engine::game_object* camera = nullptr;
  game::vandrel_fps_controller* c = nullptr;
  engine::animator* legs = nullptr;
  engine::audio_source* steps = nullptr;
  engine::text_mesh* health = nullptr;
  engine::character_controller* mover = nullptr;

  /// `position` is the player's start; `build` may adjust the controller before it starts.
  explicit player_rig(engine::vec3 position = {0, 1, 0}) {
    engine::world_driver::set_input_source(t.w, &input);
    auto& p = t.w.create_object("Vandrel_FPS_prefab");
    player = &p;
    p.transform().set_position(position);
    mover = &p.add_component<engine::character_controller>();
    bone = &t.w.create_object("aim_bone", &p);
    camera = &t.w.create_object("cam", bone);
    camera->transform().set_local_position({0, 0.7f, 0});
    auto& legs_obj = t.w.create_object("legs", &p);
    legs = &legs_obj.add_component<engine::animator>();
    auto& steps_obj = t.w.create_object("steps", &p);
    steps = &steps_obj.add_component<engine::audio_source>();
    steps->loop = true;
    auto& hud = t.w.create_object("hp", &p);
    health = &hud.add_component<engine::text_mesh>();

    c = &p.add_component<game::vandrel_fps_controller>();
    c->cam = camera;
    c->vertical_aim_bone_default = bone;
    c->ani = legs;
    c->controller = mover;
    c->walk_sound = steps;
    c->walk_clip = clip("walk");
    c->run_clip = clip("run");
    c->walk_side_clip = clip("side");
    c->walk_duck_clip = clip("duck");
    c->health_gui = health;
    c->min_angle = -60;
    c->max_angle = 60;
    c->vertical_speed = 100;
    c->horizontal_speed = 100;
    c->player_health = 100;
  }

  void hold(std::initializer_list<engine::key> ks) { input.keys = ks; }
  /// One frame of exactly one fixed step.
  void step() { t.w.frame(t.w.time().fixed_delta_time()); }
};

}  // namespace player_testing
