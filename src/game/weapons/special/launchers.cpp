/*
 * Drives three magazine weapons from a per-tick function and from routines that last over many
 * frames. A tick reads the input flags, lets the fire gate start a shot, picks the animation
 * state, asks for a reload and eases the camera. Shots and reloads run beside it and answer
 * through in_shoot, finished_shoot and in_reload, which later ticks test. The flags must be copied
 * before the gate and the state choice, and the set_state calls stand in rising priority, so a
 * later one overrides an earlier one.
 */
#include "game/weapons/special/launchers.h"

#include <algorithm>
#include <array>

#include "game/player/vandrel_fps_controller.h"
#include "game/weapons/firearms/muzzle_flash.h"
#include "game/weapons/weapon_kit.h"
#include "game/world/physics_api.h"
#include "game/world/timer_destroy.h"
#include "platform/scene/routine.h"
#include "platform/runtime/world.h"

namespace game {

namespace {
// The flash follows the muzzle point it was spawned at.
void set_muzzle_origin(engine::game_object& flash, engine::game_object& origin) {
  if (auto* m = flash.get_component<muzzle_flash>()) m->origin = &origin;
}
}  // namespace

// --- what all three share ---------------------------------------------------------------------

void magazine_weapon::start_weapon() {
  if (auto* p = Shoot_start_point.get()) p->transform().set_local_position(start_point_local());
  special_weapon::start_weapon();
}

// Reloading is tested before aiming, so a held aim button gives the idle view until the reload
// ends.
void magazine_weapon::cam_equipment() {
  if (_3rd_view) ease_cam(_3rd_view_cam);
  else if (in_reload) ease_cam(idle_cam);
  else if (running) ease_cam(run_cam);
  else if (button_aim) ease_cam(aim_cam);
  else ease_cam(idle_cam);
}

void magazine_weapon::copy_magazine_flags() {
  copy_player_flags();
  if (auto* c = controller()) reload = c->reload;
}

// in_shoot latches one press: while the button stays down no second shot starts here, even after
// finished_shoot is set. Releasing it clears the latch once the shot has ended; repeat fire comes
// from next_round instead.
void magazine_weapon::fire_gate() {
  if (button_shoot && !in_shoot && magazine_current > 0 && !in_reload && !running) {
    in_shoot = true;
    finished_shoot = false;
    shooting = start_routine(shoot());
  }
  if (!button_shoot && finished_shoot) in_shoot = false;
}

// Returns true only on the call that starts a reload. An empty reserve, a full magazine or a
// running reload turns the request down.
bool magazine_weapon::reload_request() {
  if (!reload || in_reload || stored_bullets <= 0 || magazine_current == magazine_max) return false;
  reloading = start_routine(reload_start());
  return true;
}

// Lowers the value to a floor of -1. From 1 with a step of 0.06, 33 calls reach about -0.98 and
// the 34th is held at -1 instead of -1.04.
void magazine_weapon::decay_bolt(float& power_bolt, float step) {
  if (power_bolt > -1) power_bolt = std::max(power_bolt - step, -1.0f);
  set_float("Power_bolt", power_bolt);
}

void magazine_weapon::next_round() {
  if (magazine_current > 0 && full_auto && button_shoot) shooting = start_routine(shoot());
  if (!full_auto || !button_shoot) finished_shoot = true;
}

void magazine_weapon::finish_reload() {
  refill_magazine(magazine_current, stored_bullets, magazine_max);
  finished_reload_in_reload = true;
  // Needed after a full-auto weapon runs dry with the button held: next_round then neither fires
  // nor sets this flag, and fire_gate would keep in_shoot set after the release.
  finished_shoot = true;
  in_reload = false;
}

// --- grenade launcher -------------------------------------------------------------------------

void grenade_launcher::weapon_tick() {
  Input_Status();
  copy_magazine_flags();
  if (auto* c = controller()) walking_side = c->walking_side;
  decay_bolt(Power_bolt, 0.06f);
  fire_gate();
  // Idle waits for in_shoot to clear, so the firing state is not replaced while a shot is still
  // under way.
  if (!button_shoot && !in_reload && !in_shoot) set_state(button_aim ? 1 : 0);
  if (walking && !in_reload) {
    set_state(button_aim ? 3 : 2);
    set_walk_speed();
    if (!button_aim && walking_side) set_float("weapon_speed", 0.8f);
  }
  if (running && !in_reload) set_state(6);
  if (button_shoot && !running && !in_reload && magazine_current > 0) set_state(button_aim ? 5 : 4);
  reload_request();
  cam_equipment();
}

void grenade_launcher::turn_off_weapon() {
  set_state(-1);
  if (auto* s = Grenade_launcher_scope_camera.get()) s->set_active(false);
}

// Runs on each weapon tick, so the scope camera that turn_off_weapon hides comes back once the
// weapon ticks again.
void grenade_launcher::cam_equipment() {
  if (auto* s = Grenade_launcher_scope_camera.get()) s->set_active(true);
  magazine_weapon::cam_equipment();
}

engine::routine grenade_launcher::shoot() {
  co_await engine::wait_seconds(0);
  Power_bolt = 1;
  auto& w = world();
  if (auto* at = Shoot_start_point.get()) {
    const auto& st = at->transform();
    if (auto* m = muzzle.get()) set_muzzle_origin(w.instantiate(*m, st.position(), st.rotation()), *at);
    if (auto* g = _40mm.get()) w.instantiate(*g, st.position(), st.rotation());
  }
  play_at_start_point(shoot_sound, 100);
  // In full auto the round leaves the count only after this wait; otherwise there is no delay and
  // releasing the button paces the shots.
  if (full_auto) co_await engine::wait_seconds(firerate);
  magazine_current -= 1;
  next_round();
}

engine::routine grenade_launcher::reload_start() {
  in_reload = true;
  finished_reload_in_reload = false;
  const std::array<engine::game_object*, 6> heads{grenade_1_head.get(), grenade_2_head.get(), grenade_3_head.get(),
                                                  grenade_4_head.get(), grenade_5_head.get(), grenade_6_head.get()};
  for (auto* h : heads)
    if (h) h->set_active(false);
  // With 2 rounds left, heads 1 and 2 show and the other four stay hidden. The clamp keeps the
  // index inside the array for a larger magazine.
  const int shown = std::clamp(magazine_current, 0, 6);
  for (int i = 0; i < shown; ++i)
    if (heads[static_cast<std::size_t>(i)]) heads[static_cast<std::size_t>(i)]->set_active(true);
  reload_time = 4.499f;
  set_state(7);
  if (auto* sound = play_at_start_point(reload_sound, 15))
    if (auto* td = sound->get_component<timer_destroy>()) td->ticks = 500;
  co_await engine::wait_seconds(4.499f);
  finish_reload();
}

// --- rocket launcher --------------------------------------------------------------------------

void rocket_launcher::weapon_tick() {
  Input_Status();
  copy_magazine_flags();
  fire_gate();
  if (!button_shoot && !in_reload) set_state(0);
  if (walking && !in_reload) {
    set_state(2);
    // This launcher writes its walking speed under its own state parameter's name.
    set_float("rocket_launcher", duck_walk ? 0.5f : 2.0f);
  }
  if (running && !in_reload) set_state(2);
  if (button_shoot && !running && !in_reload && magazine_current > 0) set_state(4);
  reload_request();
  cam_equipment();
}

engine::routine rocket_launcher::shoot() {
  co_await engine::wait_seconds(0);
  if (auto* d = default_rocket.get()) d->set_active(false);
  magazine_current -= 1;
  if (auto* at = Shoot_start_point.get())
    if (auto* r = rocket.get()) world().instantiate(*r, at->transform().position(), at->transform().rotation());
  co_await engine::wait_seconds(firerate);
  next_round();
}

engine::routine rocket_launcher::reload_start() {
  in_reload = true;
  finished_reload_in_reload = false;
  set_state(6);
  play_at_start_point(reload_sound, 15);
  co_await engine::wait_seconds(0.583f);
  // The rocket hidden by shoot reappears 0.583 s into the reload; the magazine is filled 1.041 s
  // later, 1.624 s in all.
  if (auto* d = default_rocket.get()) d->set_active(true);
  co_await engine::wait_seconds(1.041f);
  finish_reload();
}

// --- flamethrower -----------------------------------------------------------------------------

void flamethrower::weapon_tick() {
  Input_Status();
  copy_magazine_flags();
  decay_bolt(Power_bolt, 0.05f);
  fire_gate();
  auto* burning = flame_sound_source.get();
  if (!button_shoot && !in_reload) {
    set_state(0);
    if (burning) burning->set_active(false);
  }
  if (walking && !in_reload) {
    set_state(1);
    set_walk_speed();
  }
  if (running && !in_reload) set_state(2);
  if (button_shoot && !running && !in_reload && magazine_current > 0) {
    set_state(3);
    if (burning) burning->set_active(true);
  }
  // The request stands on the left so that a missing sound object does not keep the reload from
  // starting.
  if (reload_request() && burning) burning->set_active(false);
  cam_equipment();
}

void flamethrower::turn_off_weapon() {
  set_state(-1);
  if (auto* s = flamethrower_defaul_sound.get()) s->set_active(false);
}

void flamethrower::cam_equipment() {
  if (auto* s = flamethrower_defaul_sound.get()) s->set_active(true);
  magazine_weapon::cam_equipment();
}

engine::routine flamethrower::shoot() {
  co_await engine::wait_seconds(0);
  Power_bolt = 1;
  magazine_current -= 1;
  auto& rnd = world().random();
  const float a = rnd.range(-max_spread, max_spread);
  const float b = rnd.range(-max_spread, max_spread);
  auto* at = Shoot_start_point.get();
  auto* tpl = flame.get();
  if (at && tpl) {
    const auto& st = at->transform();
    auto& copy = world().instantiate(*tpl, st.position(), st.rotation());
    // Nozzle-local: 15 forward and 3 down, scattered in those two parts only; not normalised.
    const engine::vec3 kick = st.rotation() * engine::vec3{0, -(3 + a), 15 - b};
    // With a = 1 and b = -1 the kick is (0, -4, 16) before rotation. It acts on the child's rigid
    // body, so a copy without a "Sphere" gets no push.
    if (auto* sphere = copy.find_child("Sphere"))
      if (auto* rb = sphere->get_component<engine::rigidbody>()) rb->add_force(kick, engine::force_mode::impulse);
  }
  co_await engine::wait_seconds(firerate);
  next_round();
}

engine::routine flamethrower::reload_start() {
  in_reload = true;
  finished_reload_in_reload = false;
  reload_time = 2.249f;
  set_state(4);
  play_at_start_point(reload_sound, 15);
  // in_reload stays set through this wait, which holds off fire_gate and the state choices in
  // weapon_tick, so state 4 is not overwritten there.
  co_await engine::wait_seconds(2.249f);
  finish_reload();
}

}  // namespace game
