#include <cmath>
#include <string>
#include <utility>

#include "game/player/equipment.h"
#include "game/player/vandrel_fps_controller.h"
#include "game/player/weapon_roster.h"
#include "game/register_game.h"
#include "platform/level/registry.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/physics/character_controller.h"

namespace game {

/// Component types of this subsystem.
void register_player_components(engine::component_registry& reg) {
  using c = vandrel_fps_controller;
  constexpr auto state = engine::field_role::state;
  constexpr auto authored = engine::field_role::authored;
  constexpr auto required = engine::ref_need::required;
  auto t = reg.add<c>("vandrel_fps_controller");
  t
      // references
      .field("aim_point", &c::aim_point)
      .field("shoot_handle", &c::shoot_handle)
      .field("cam", &c::cam, authored, required)
      .field("vertical_aim_bone_default", &c::vertical_aim_bone_default, authored, required)
      .field("heads", &c::heads)
      .field("animator_obj", &c::animator_obj)
      .field("ani", &c::ani)
      .field("controller", &c::controller, authored, required)
      .field("walk_sound", &c::walk_sound)
      .field("walk_clip", &c::walk_clip)
      .field("run_clip", &c::run_clip)
      .field("walk_side_clip", &c::walk_side_clip)
      .field("walk_duck_clip", &c::walk_duck_clip)
      .field("health_gui", &c::health_gui)
      .field("ammo_gui", &c::ammo_gui)
      .field("mask", &c::mask)
      // tuning
      .field("vertical_speed", &c::vertical_speed)
      .field("horizontal_speed", &c::horizontal_speed)
      .field("min_angle", &c::min_angle)
      .field("max_angle", &c::max_angle)
      .field("player_health", &c::player_health)
      // key state
      .field("Key_w", &c::Key_w, state)
      .field("Key_s", &c::Key_s, state)
      .field("Key_d", &c::Key_d, state)
      .field("Key_a", &c::Key_a, state)
      .field("key_reload", &c::key_reload, state)
      .field("key_duck", &c::key_duck, state)
      .field("key_jump", &c::key_jump, state)
      .field("key_run", &c::key_run, state)
      // stance and direction flags
      .field("idle", &c::idle, state)
      .field("forward", &c::forward, state)
      .field("back", &c::back, state)
      .field("right", &c::right, state)
      .field("left", &c::left, state)
      .field("forward_right", &c::forward_right, state)
      .field("back_right", &c::back_right, state)
      .field("forward_left", &c::forward_left, state)
      .field("back_left", &c::back_left, state)
      .field("duck", &c::duck, state)
      .field("duck_walk", &c::duck_walk, state)
      .field("run", &c::run, state)
      .field("jump", &c::jump, state)
      .field("reload", &c::reload, state)
      // movement
      .field("walk_speed", &c::walk_speed, state)
      .field("forward_back", &c::forward_back, state)
      .field("right_left", &c::right_left, state)
      .field("walking", &c::walking, state)
      .field("running", &c::running, state)
      .field("walking_side", &c::walking_side, state)
      .field("jump_speed", &c::jump_speed, state)
      .field("state", &c::state, state)
      .field("old_state", &c::old_state, state)
      // view
      .field("cam_toggled", &c::cam_toggled, state)
      .field("_3rd", &c::_3rd, state)
      .field("saved_roation_X", &c::saved_roation_X, state)
      .field("vertical_float_spread", &c::vertical_float_spread, state)
      .field("horizontal_float_spread", &c::horizontal_float_spread, state)
      // skin and pickup
      .field("skin_folder", &c::skin_folder, state)
      .field("active_skin_ID", &c::active_skin_ID, state)
      .field("destroy", &c::destroy, state);
  // The roster's fields, named by the roster table, in roster order.
  const auto roster = weapon_roster();
  for (std::size_t i = 0; i < roster.size(); ++i) {
    const roster_row& row = roster[i];
    using ref = engine::object_ref;
    t.field_via<ref>(std::string(row.drop), [i](c& p) -> ref& { return p.weapons[i].drop; })
        .field_via<ref>(std::string(row.active), [i](c& p) -> ref& { return p.weapons[i].active; })
        .field_via<ref>(std::string(row.icon), [i](c& p) -> ref& { return p.weapons[i].icon; });
    if (row.has_flag())
      t.field_via<bool>(std::string(row.flag), [i](c& p) -> bool& { return p.weapons[i].flag; }, state)
          .field_via<ref>(std::string(row.flag_object), [i](c& p) -> ref& { return p.weapons[i].flag_object; });
  }
  for (std::size_t i = 0; i < attachment_drop_keys.size(); ++i)
    t.field_via<engine::object_ref>(std::string(attachment_drop_keys[i]),
                                    [i](c& p) -> engine::object_ref& { return p.attachment_drops[i]; });
  t.field("click", &c::click)
      .validate([](const c& p, engine::field_faults& faults) {
        if (p.min_angle > p.max_angle) faults.add("min_angle", "must not be greater than max_angle");
        // Mouse look multiplies these by the axis and the frame time: beyond a million degrees per
        // unit the angles overflow to infinity and the player's rotation turns NaN.
        for (auto [name, v] : {std::pair{"vertical_speed", p.vertical_speed}, std::pair{"horizontal_speed", p.horizontal_speed}})
          if (!(std::fabs(v) <= 1e6f)) faults.add(name, "must be from -1000000 to 1000000, got " + engine::codecs::describe_json(v));
      });
  reg.add<equipment>("equipment").field("ID", &equipment::ID);
}

}  // namespace game
