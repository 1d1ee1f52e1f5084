/*
 * Supplies the per-frame groundwork of the special weapons: input, player flags, animator values,
 * camera easing and sounds. The melee and thrown weapons call Input_Status first, then
 * copy_player_flags, and cam_equipment last. References that do not resolve are skipped.
 */
#include "game/weapons/special/special_weapon.h"

#include "game/player/vandrel_fps_controller.h"
#include "game/weapons/weapon_kit.h"
#include "platform/media/animator.h"
#include "platform/runtime/world.h"

namespace game {

vandrel_fps_controller* special_weapon::controller() const {
  auto* p = player.get();
  return p ? p->get_component<vandrel_fps_controller>() : nullptr;
}

void special_weapon::start_weapon() {
  if (auto* c = controller()) _3rd_view = c->_3rd;
}

void special_weapon::Input_Status() {
  auto& in = world().input();
  button_shoot = in.get_button("Fire1");
  auto* c = controller();
  // In those weapons this is the previous tick's copy, so a view toggle takes effect one tick
  // late.
  if (cam_toggled) {
    _3rd_view = true;
    if (c) c->_3rd = false;
  } else {
    _3rd_view = false;
    if (c) c->_3rd = true;
  }
  if (c) c->head_3rd_status();
  button_aim = in.get_button("Fire2");
  // cam_equipment eases to the same point again: at 1/60 s each step covers 0.25 of the gap,
  // leaving 0.5625 after both.
  if (_3rd_view) ease_cam(_3rd_view_cam);
}

void special_weapon::copy_player_flags() {
  if (auto* c = controller()) {
    running = c->running;
    walking = c->walking;
    duck_walk = c->duck_walk;
    cam_toggled = c->cam_toggled;
  }
}

void special_weapon::cam_equipment() {
  // The order is the priority: running beats aiming.
  if (_3rd_view) ease_cam(_3rd_view_cam);
  else if (running) ease_cam(run_cam);
  else if (button_aim) ease_cam(aim_cam);
  else ease_cam(idle_cam);
}

void special_weapon::set_state(int value) {
  if (auto* a = ani.get()) a->set_integer(state_parameter(), value);
}

void special_weapon::set_float(std::string_view name, float value) {
  if (auto* a = ani.get()) a->set_float(name, value);
}

void special_weapon::ease_cam(engine::vec3 target) {
  if (auto* cam = Cam.get()) ease_camera(*cam, target, world().time().delta_time());
}

engine::game_object* special_weapon::play_at_start_point(const engine::audio_clip& clip, float reach) {
  auto* tpl = Clip_on_point.get();
  auto* at = Shoot_start_point.get();
  if (!tpl || !at) return nullptr;
  return &play_sound_object(world(), *tpl, *at, transform().rotation(), clip, reach);
}

}  // namespace game
