#include <string>

#include "game/register_game.h"
#include "game/weapons/firearms/firearm.h"
#include "game/weapons/firearms/firearm_models.h"
#include "game/weapons/firearms/muzzle_flash.h"
#include "platform/scene/registry.h"
#include "platform/media/animator.h"

namespace game {

namespace {

using c = firearm;
using engine::field_role;
using engine::ref_need;
constexpr auto state = field_role::state;
constexpr auto authored = field_role::authored;
constexpr auto required = ref_need::required;

std::string name_of(attachment a, const char* suffix = "") { return std::string(attachment_names[a]) + suffix; }

/// One model's type: the fields of the firearm data model in declaration order, those the row needs.
void register_model(engine::component_registry& reg, const firearm_model& m) {
  auto b = reg.add<firearm>(std::string(m.type), m);
  b.field("shoot_handle", &c::shoot_handle, state)
      .field("Power_bolt", &c::Power_bolt, state)
      .field("player", &c::player, authored, required)
      .field("running", &c::running, state)
      .field("walking", &c::walking, state)
      .field("walking_side", &c::walking_side, state)
      .field("duck_walk", &c::duck_walk, state)
      .field("reload", &c::reload, state)
      .field("_3rd_view", &c::_3rd_view, state)
      .field("_3rd_view_cam", &c::_3rd_view_cam)
      .field("button_shoot", &c::button_shoot, state)
      .field("button_aim", &c::button_aim, state)
      .field("cam_toggled", &c::cam_toggled, state)
      .field("Shoot_start_point", &c::Shoot_start_point, authored, required)
      .field("muzzle", &c::muzzle, authored, required)
      .field("in_shoot", &c::in_shoot, state)
      .field("full_auto", &c::full_auto)
      .field("firerate", &c::firerate)
      .field("finished_shoot", &c::finished_shoot, state);
  if (m.has_suppressed_shot() || m.muzzle_point == muzzle_rule::integral)
    b.field("silence_shoot_sound", &c::silence_shoot_sound);
  b.field("shoot_sound", &c::shoot_sound)
      .field("Joule", &c::Joule)
      .field("vertical_force", &c::vertical_force)
      .field("horizontal_force", &c::horizontal_force)
      .field("spread_height", &c::spread_height)
      .field("current_spread", &c::current_spread, state)
      .field("magazine_max", &c::magazine_max)
      .field("magazine_current", static_cast<int c::*>(&weapon_magazine::magazine_current))
      .field("stored_bullets", static_cast<int c::*>(&weapon_magazine::stored_bullets));
  if (m.reload == reload_routine::magazine || m.reload == reload_routine::always_partly)
    b.field("reload_unempty", &c::reload_unempty);
  if (m.reload == reload_routine::magazine || m.reload == reload_routine::cylinder)
    b.field("reload_empty", &c::reload_empty);
  b.field("in_reload", &c::in_reload, state)
      .field("reload_time", &c::reload_time, state)
      .field("finished_reload_in_reload", &c::finished_reload_in_reload, state)
      .field("Clip_on_point", &c::Clip_on_point, authored, required)
      .field("Cam", &c::Cam, authored, required)
      .field("ani", &c::ani, authored, required)
      .field("idle_cam", &c::idle_cam)
      .field("aim_cam", &c::aim_cam)
      .field("run_cam", &c::run_cam);
  for (int i = red_dot_a; i < attachment_count; ++i)
    if (has(m.sight, static_cast<attachment>(i)))
      b.field_via<engine::vec3>(name_of(static_cast<attachment>(i), "_cam"), [i](c& f) -> engine::vec3& { return f.sight_cam[i]; });
  for (int i = red_dot_a; i < attachment_count; ++i)
    if (has(m.sight & sights_with_extra_object, static_cast<attachment>(i)))
      b.field_via<engine::object_ref>(name_of(static_cast<attachment>(i), "_cam_obj"),
                                      [i](c& f) -> engine::object_ref& { return f.sight_cam_obj[i]; });
  for (int i = 0; i < attachment_count; ++i)
    if (has(m.shown(), static_cast<attachment>(i)))
      b.field_via<bool>(name_of(static_cast<attachment>(i), "_bool"), [i](c& f) -> bool& { return f.mounted[i]; });
  if (m.shown_parts & parts::holders_a_b)
    b.field("Equipment_holder_a", &c::Equipment_holder_a).field("Equipment_holder_b", &c::Equipment_holder_b);
  for (int i = 0; i < attachment_count; ++i) {
    const auto a = static_cast<attachment>(i);
    if (has(m.shown(), a) && !(a == suppressor_mac10 && m.mac10_flag_only))
      b.field_via<engine::object_ref>(name_of(a), [i](c& f) -> engine::object_ref& { return f.attachment_object[i]; });
  }
  if (m.muzzle_point == muzzle_rule::suppressor_origins)
    b.field("shoot_origin_none_suppressor", &c::shoot_origin_none_suppressor)
        .field("shoot_origin_suppressor", &c::shoot_origin_suppressor);
  b.field("scope", &c::scope, state);
  if (m.shown_parts & parts::holders_a_b)
    b.field("Equipment_holder_a_bool", &c::Equipment_holder_a_bool, state)
        .field("Equipment_holder_b_bool", &c::Equipment_holder_b_bool, state);
  if (m.casing)
    b.field("bullet_shell", &c::bullet_shell, authored, required)
        .field("Bullet_shell_output", &c::Bullet_shell_output, authored, required)
        .field("Bullet_shell_output_position", &c::Bullet_shell_output_position);

  // Fields of single models.
  if (m.shown_parts & parts::equipment_folder) b.field("equipment_folder", &c::equipment_folder);
  if (m.shown_parts & parts::scope_camera_auge) b.field("scope_camera_auge", &c::scope_camera_auge);
  if (m.shown_parts & parts::scope_camera_hunter_rifle)
    b.field("scope_camera_hunter_rifle", &c::scope_camera_hunter_rifle);
  if (m.shown_parts & parts::equipment_holder) b.field("Equipment_holder", &c::Equipment_holder);
  if (m.shown_parts & parts::scope_holder) b.field("scope_holder", &c::scope_holder);
  if (m.shown_parts & parts::sight_pair) b.field("sight_a", &c::sight_a).field("sight_b", &c::sight_b);
  if (m.irons == iron_sights::buzzsub)
    b.field("sight_a_rot_on_scope", &c::sight_a_rot_on_scope).field("sight_b_rot_on_scope", &c::sight_b_rot_on_scope);
  if (m.shown_parts & parts::front_back_sights)
    b.field("front_sight", &c::front_sight)
        .field("back_sight", &c::back_sight)
        .field("front_sight_bool", &c::front_sight_bool, state)
        .field("back_sight_bool", &c::back_sight_bool, state);
  if (m.muzzle_point != muzzle_rule::suppressor_origins) b.field("shoot_origin", &c::shoot_origin);
  if (m.muzzle_point == muzzle_rule::integral)
    b.field("suppressor_clustersub", &c::suppressor_clustersub)
        .field("suppressor_clusterSub_bool", &c::suppressor_clusterSub_bool)
        .field("shoot_origin_suppresor", &c::shoot_origin_suppresor);
  if (m.shown_parts & parts::belt) {
    for (int k = 0; k < 12; ++k)
      b.field_via<engine::object_ref>("bullet_" + std::to_string(k + 1),
                                      [k](c& f) -> engine::object_ref& { return f.belt[k]; }, authored, required);
    b.field("reload_audio", &c::reload_audio);
  }
  if (m.shown_parts & parts::cylinder) {
    for (int h = 0; h < 6; ++h)
      b.field_via<engine::object_ref>(std::string("bullet_head_") + static_cast<char>('a' + h),
                                      [h](c& f) -> engine::object_ref& { return f.bullet_heads[h]; }, authored,
                                      required);
    b.field("Bullet_bodies", &c::Bullet_bodies)
        .field("Insert_bullets", &c::Insert_bullets, authored, required)
        .field("Insert_bullets_holder", &c::Insert_bullets_holder, authored, required);
  }
  if (m.shown_parts & parts::shell_in_hand)
    b.field("bullet_mesh", &c::bullet_mesh, authored, required)
        .field("pump_sound", &c::pump_sound)
        .field("cool_down_shoot", &c::cool_down_shoot, state)
        .field("reload_sound", &c::reload_sound);
  b.validate([](const firearm& f, engine::field_faults& faults) {
    if (f.magazine_max < 0) faults.add("magazine_max", "must not be negative");
    if (f.firerate < 0) faults.add("firerate", "must not be negative");
  });
}

}  // namespace

/// Component types of the firearms: the hand-held guns and the muzzle flash.
void register_firearms_components(engine::component_registry& reg) {
  for (const firearm_model& m : firearm_models()) register_model(reg, m);
  reg.add<muzzle_flash>("muzzle_flash")
      .field("origin", &muzzle_flash::origin, state)
      .field("increase_time", &muzzle_flash::increase_time)
      .field("decrease_time", &muzzle_flash::decrease_time)
      .field("step_size_increase", &muzzle_flash::step_size_increase)
      .field("step_size_decrease", &muzzle_flash::step_size_decrease)
      .field("max_size_reached", &muzzle_flash::max_size_reached, state)
      .field("scale_increase", &muzzle_flash::scale_increase, state)
      .field("scale_decrease", &muzzle_flash::scale_decrease, state);
}

}  // namespace game
