/*
 * Moves doors by writing target velocities to their hinge motors, never by setting angles. A
 * single door flips its own state on each use and derives the motor's sign from it. The double
 * door takes explicit open and close calls, drives both hinges alike and restarts its motion sound
 * with a volume ramp. The lever keeps its own status and passes it to the double door.
 */
#include "game/world/door.h"

#include "game/world/physics_api.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/runtime/world.h"

namespace game {

// ---- door -----------------------------------------------------------------------------------------

void door::door_execute() {
  // Flipped first, because the direction below follows the new state.
  is_open = !is_open;
  if (Door_move_sound)
    engine::audio_source::play_clip_at_point(world(), Door_move_sound, transform().position());
  if (is_open) Door_open();
  else Door_close();
}

// With conversely set, opening drives at -120 and closing at 120; otherwise the signs are swapped.
void door::Door_open() { drive(conversely ? -motor_speed : motor_speed); }
void door::Door_close() { drive(conversely ? motor_speed : -motor_speed); }

// Reads the motor, changes force and target velocity, keeps free spin, writes it back.
void door::drive(float target_velocity) {
  auto* hinge = Motor_door.get();
  if (!hinge) return;  // unhinged or never set
  auto m = hinge->motor();
  m.force = motor_force;
  m.target_velocity = target_velocity;
  hinge->set_motor(m);
}

// ---- automatic_door -----------------------------------------------------------------------------

void automatic_door::start() { Door_open(); }
void automatic_door::Door_open() { move(true); }
void automatic_door::Door_close() { move(false); }

void automatic_door::move(bool opening) {
  // Silenced before the ramp starts, since each ramp step adds to whatever volume the source has
  // at that moment.
  if (auto* s = source.get()) s->set_volume(0);
  // An earlier ramp still running is left alone; when it ends it stops this newest one.
  DoorSoundChange = start_routine(DoorNewDirectionSound());
  if (auto* s = source.get()) s->set_pitch(opening ? 1.1f : -1.2f);
  for (auto* r : {&Motor_right, &Motor_left}) {
    auto* hinge = r->get();
    if (!hinge) continue;
    auto m = hinge->motor();
    m.force = motor_force;
    m.target_velocity = opening ? motor_speed : -motor_speed;
    hinge->set_motor(m);
  }
}

engine::routine automatic_door::DoorNewDirectionSound() {
  co_await engine::wait_seconds(0.1f);
  // Eight steps here and one after the loop make nine, so from silence an undisturbed ramp reaches
  // about 0.27 after 0.9 s.
  for (int i = 0; i < 8; ++i) {
    if (auto* s = source.get()) s->set_volume(s->volume() + volume_step);
    co_await engine::wait_seconds(0.1f);
  }
  if (auto* s = source.get()) s->set_volume(s->volume() + volume_step);
  stop_routine(DoorSoundChange);
}

// ---- lever ---------------------------------------------------------------------------------------

void lever::Input() {
  door_status = !door_status;
  // The double door opens itself at start and door_status defaults to false, so with that default
  // the first throw sets it to true and closes the door.
  const bool opening = !door_status;  // a set status is cleared by the throw and opens the door
  if (auto* mesh = lever_mesh.get())
    if (auto* mr = mesh->get_component<engine::mesh_renderer>()) {
      mr->enable_keyword(0, "_EmissionMap");
      mr->set_texture(0, "_EmissionMap", opening ? emission_on : emission_off);
    }
  if (click) engine::audio_source::play_clip_at_point(world(), click, transform().position());
  auto* target = controlleed_door.get();
  auto* d = target ? target->get_component<automatic_door>() : nullptr;
  // The status, the glow and the click have already changed by now, so a lever without a door
  // still responds visibly.
  if (!d) return;
  if (opening) d->Door_open();
  else d->Door_close();
}

}  // namespace game
