/*
 * Swings while fire is held: the frame step starts one hit routine, which plays the sound, opens
 * the collider window, then starts its own successor or clears in_shoot.
 */
#include "game/weapons/special/melee.h"

#include "platform/scene/routine.h"
#include "platform/runtime/world.h"

namespace game {

void melee_weapon::weapon_tick() {
  Input_Status();
  copy_player_flags();
  if (button_shoot && !in_shoot && !running) {
    in_shoot = true;
    shooting = start_routine(hit());
  }
  if (!button_aim && !button_shoot && !in_shoot) set_state(0);
  if (walking && !in_shoot) {
    set_state(1);
    set_walk_speed();
  }
  if (running && !in_shoot) set_state(2);
  cam_equipment();
}

engine::routine melee_weapon::hit() {
  co_await engine::wait_seconds(0);
  set_state(3);
  play_at_start_point(hit_sound, 10);
  const swing_row& r = row();
  if (r.before_window > 0) co_await engine::wait_seconds(r.before_window);
  if (auto* c = hit_collider.get()) c->set_active(true);
  co_await engine::wait_seconds(r.window);
  if (auto* c = hit_collider.get()) c->set_active(false);
  // in_shoot stays true across this restart, so weapon_tick cannot start a second swing beside it.
  if (button_shoot) shooting = start_routine(hit());
  else in_shoot = false;
}

}  // namespace game
