#pragma once
// A player carrying a firearm built in code: the controller (player_rig), a shot queue, and a gun
// object with its camera node, muzzle point, casing port, animator and the three templates (flash,
// sound object, casing). Frames are one fixed step long unless a test says otherwise.
#include <string>

#include "game/weapons/firearms/firearm.h"
#include "game/weapons/firearms/firearm_models.h"
#include "game/weapons/firearms/muzzle_flash.h"
#include "game/world/shoot_handle.h"
#include "game/world/timer_destroy.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "player/player_rig.h"

namespace weapon_testing {

using player_testing::clip;

struct gun_parts {
  engine::game_object* object = nullptr;
  game::firearm* gun = nullptr;
  engine::animator* ani = nullptr;
  engine::game_object* cam = nullptr;
  engine::game_object* muzzle_point = nullptr;
};

/// The gun's animator state, the number its model's state parameter holds.
inline int state_of(const gun_parts& g) { return g.ani->get_integer(g.gun->model().state_parameter); }

struct firearm_rig : player_testing::player_rig {
  game::shoot_handle* queue = nullptr;
  engine::game_object* flash_template = nullptr;
  engine::game_object* sound_template = nullptr;
  engine::game_object* casing_template = nullptr;
  std::vector<game::add_shoot> shots;  // every shot the queue resolved, in order

  firearm_rig() {
    auto& q = t.w.create_object("shoot_handle");
    queue = &q.add_component<game::shoot_handle>();
    c->shoot_handle = &q;
    auto& flash = t.w.create_template("muzzle_flash");
    auto& f = flash.add_component<game::muzzle_flash>();
    f.increase_time = 0.2f;
    f.step_size_increase = 0.1f;
    f.decrease_time = 0.2f;
    f.step_size_decrease = 0.1f;
    flash_template = &flash;
    auto& sound = t.w.create_template("sound_object");
    sound.add_component<engine::audio_source>();
    sound.add_component<game::timer_destroy>().ticks = 200;
    sound_template = &sound;
    auto& casing = t.w.create_template("bullet_shell");
    casing.add_component<engine::rigidbody>().mass = 0.01f;
    casing.add_component<engine::box_collider>().size = {0.01f, 0.01f, 0.03f};
    casing.add_component<game::timer_destroy>().ticks = 300;
    casing_template = &casing;
  }

  /// A gun of model `type` under the player, authored as the tests need it (inactive unless asked).
  gun_parts add_gun(const std::string& type, bool active = true) {
    auto& o = t.w.create_object(type, player);
    o.set_active(active);
    gun_parts p;
    p.object = &o;
    p.cam = &t.w.create_object("Cam", &o);
    p.muzzle_point = &t.w.create_object("muzzle", &o);
    p.muzzle_point->transform().set_local_position({0, 0, 0.6f});
    auto& port = t.w.create_object("port", &o);
    p.ani = &o.add_component<engine::animator>();
    auto& g = *dynamic_cast<game::firearm*>(o.add_component(type));
    p.gun = &g;
    g.player = player;
    g.Cam = p.cam;
    g.Shoot_start_point = p.muzzle_point;
    g.muzzle = flash_template;
    g.Clip_on_point = sound_template;
    g.bullet_shell = casing_template;
    g.Bullet_shell_output = &port;
    g.ani = p.ani;
    g.shoot_sound = clip("shot");
    g.silence_shoot_sound = clip("silenced");
    g.reload_empty = clip("reload_empty");
    g.reload_unempty = clip("reload_unempty");
    g.reload_audio = clip("belt_reload");
    g.reload_sound = clip("shell");
    g.pump_sound = clip("pump");
    g.Joule = 40;
    g.magazine_max = 30;
    g.magazine_current = 30;
    g.stored_bullets = 90;
    g.firerate = 0.1f;
    g.idle_cam = {0, 0, 0};
    g.aim_cam = {0, 0.1f, 0};
    g.run_cam = {0.2f, 0, 0};
    g._3rd_view_cam = {0, 1, -3};
    return p;
  }

  void press_fire() { input.buttons.insert(engine::button::Fire1); }
  void release_fire() { input.buttons.erase(engine::button::Fire1); }
  void aim(bool on) {
    if (on) input.buttons.insert(engine::button::Fire2);
    else input.buttons.erase(engine::button::Fire2);
  }
  /// Frames of one fixed step each, for `seconds`.
  void run(double seconds) {
    const int n = static_cast<int>(seconds / t.w.time().fixed_delta_time() + 0.5);
    for (int i = 0; i < n; ++i) step();
  }
  /// Resolved shots so far (the queue's trace).
  std::size_t shot_count() const { return t.events("shot").size(); }
  std::vector<nlohmann::json> sounds(const std::string& clip_name) const {
    std::vector<nlohmann::json> out;
    for (auto& e : t.events("sound"))
      if (e.value("clip", std::string()) == clip_name) out.push_back(e);
    return out;
  }
};

}  // namespace weapon_testing
