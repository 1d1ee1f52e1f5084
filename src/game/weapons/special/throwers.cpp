/*
 * Throws grenades and charges. Each tick starts a shoot routine when fire is held with stock left;
 * the routine waits a fixed time, takes one from the count and spawns the copy through throw_copy.
 * in_shoot blocks a second routine. The grenade's routine clears it itself, while a charge sets
 * finished_shoot and the tick clears in_shoot once the button is up.
 */
#include "game/weapons/special/throwers.h"

#include "game/weapons/special/projectiles.h"
#include "game/world/physics_api.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/scene/routine.h"
#include "platform/runtime/world.h"

namespace game {

engine::game_object* throwing_weapon::throw_copy(const engine::object_ref& tpl, float impulse) {
  auto* t = tpl.get();
  auto* at = Shoot_start_point.get();
  if (!t || !at) return nullptr;
  auto& w = world();
  const auto& st = at->transform();
  auto& copy = w.instantiate(*t, st.position(), st.rotation());
  // A copy without a rigid body still appears, with the sound, but gets no kick. The impulse is
  // divided by mass: 17 on a mass of 2 adds 8.5 units per second.
  if (auto* rb = copy.get_component<engine::rigidbody>())
    rb->add_force(st.forward() * impulse, engine::force_mode::impulse);
  engine::audio_source::play_clip_at_point(w, blast_set_sound, st.position());
  return &copy;
}

void throwing_weapon::show_mesh(const engine::object_ref& mesh, bool on) {
  if (auto* m = mesh.get())
    if (auto* r = m->get_component<engine::mesh_renderer>()) r->set_enabled(on);
}

void grenade::start_weapon() {
  special_weapon::start_weapon();
  show_mesh(grenade_mesh, true);
}

void grenade::weapon_tick() {
  Input_Status();
  copy_player_flags();
  if (button_shoot && !in_shoot && magazine_current > 0 && !running) {
    set_state(3);
    in_shoot = true;
    shooting = start_routine(shoot());
  }
  if (!button_shoot && !in_shoot) set_state(0);
  if (walking && !in_shoot) {
    set_state(1);
    set_walk_speed();
  }
  if (running && !in_shoot) set_state(2);
  cam_equipment();
}

engine::routine grenade::shoot() {
  co_await engine::wait_seconds(0.541f);
  show_mesh(grenade_mesh, false);
  magazine_current -= 1;
  throw_copy(grenade_to_throw, 17);
  set_state(0);
  // With the 0.541 s before the throw, in_shoot stays set for at least 0.841 s.
  co_await engine::wait_seconds(0.3f);
  in_shoot = false;
  if (magazine_current > 0) show_mesh(grenade_mesh, true);
}

void blast_set::weapon_tick() {
  Input_Status();
  copy_player_flags();
  if (button_shoot && !in_shoot && magazine_current > 0 && !running) {
    in_shoot = true;
    finished_shoot = false;
    shooting = start_routine(shoot());
  }
  if (!button_shoot) {
    if (finished_shoot) {
      in_shoot = false;
      set_state(0);
    } else if (!in_shoot) {
      set_state(0);
    }
  }
  // The last set_state of a tick wins, so the order of these checks ranks the poses: walking with
  // fire held sets 1, then 3.
  if (walking) {
    set_state(1);
    set_walk_speed();
  }
  if (button_aim) {
    // Index walk: a blast may not add charges, but the list must not be held by reference while
    // calls run that could.
    for (std::size_t i = 0; i < Throwed_blast_sets.size(); ++i)
      if (auto* o = Throwed_blast_sets[i].get())
        if (auto* charge = o->get_component<blast_set_itself>()) charge->blowing_up();
  }
  if (running) set_state(2);
  if (button_shoot && !running && magazine_current > 0) set_state(3);
  cam_equipment();
}

engine::routine blast_set::shoot() {
  co_await engine::wait_seconds(0.458f);
  // Fetched after the wait, since a raw pointer kept across it could outlive the object.
  auto* mesh = blast_set_mesh.get();
  if (mesh) mesh->set_active(false);
  magazine_current -= 1;
  if (auto* copy = throw_copy(blast_package, 7)) Throwed_blast_sets.emplace_back(copy);
  if (mesh && magazine_current > 0) mesh->set_active(true);
  if (!full_auto) finished_shoot = true;
}

}  // namespace game
