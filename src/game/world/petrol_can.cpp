/*
 * Sets off fuel cans and moves laser markers. A shot or the can's own delayed routine ends in
 * explosion_on, which spawns the fire balls, pushes them, plays the bang and finally destroys the
 * can unless Straight_start is set. laser_script is independent: each frame it casts one ray and
 * places both markers on the surface hit.
 */
#include "game/world/petrol_can.h"

#include "game/world/physics_api.h"
#include "game/world/timer_destroy.h"
#include "platform/media/audio_source.h"
#include "platform/runtime/world.h"

namespace game {

void petrol_can::start() {
  if (Straight_start) start_routine(Execute_explosion_little_delay());
}

engine::routine petrol_can::Execute_explosion_little_delay() {
  co_await engine::wait_seconds(0.05f);
  explosion_on();
}

void petrol_can::explosion_on() {
  auto& w = world();
  auto& rnd = w.random();
  const engine::vec3 centre = transform().position();
  const engine::quat rot = transform().rotation();
  const auto* tpl = fire_ball.get();
  for (int i = 0; i < fireball_count; ++i) {
    const float dx = rnd.range(-0.5f, 0.5f);
    const float dy = rnd.range(0.3f, 0.5f);
    const float dz = rnd.range(-0.5f, 0.5f);
    // The offsets are drawn before this test, so an unset template uses up as many random numbers
    // as a set one.
    if (!tpl) continue;
    f_balls.emplace_back(&w.instantiate(*tpl, centre + engine::vec3{dx, dy, dz}, rot));
  }
  // Every ball still alive is pushed again, the ones of earlier explosions of a can that stays too.
  for (auto& r : f_balls) {
    auto* ball = r.get();
    if (!ball) continue;
    const float s = rnd.range(0.0f, force);
    // timer_destroy reads ticks once, in its start, so this works only on balls that have not
    // started yet: 200 ticks give 2 seconds. Older balls keep the delay already scheduled.
    if (auto* td = ball->get_component<timer_destroy>()) td->ticks = fire_ball_ticks;
    if (auto* sphere = ball->find_child("Sphere"))
      if (auto* rb = sphere->get_component<engine::rigidbody>()) rb->add_explosion_force(s, centre, push_radius);
  }
  if (auto* a = Audio_on.get()) {
    auto& emitter = w.instantiate(*a, centre, rot);
    if (auto* src = emitter.get_component_in_children<engine::audio_source>()) {
      src->clip = explosion;
      src->set_volume(bang_volume);
      src->play();
    }
  }
  if (!Straight_start) w.destroy(object());
}

void laser_script::update() {
  auto* origin = originShooting.get();
  if (!origin) return;
  engine::raycast_hit hit;
  const auto& t = origin->transform();
  if (!cast_ray(world(), t.position(), t.forward(), mask, hit)) return;  // empty sky: stay put
  // Turns the markers' forward axis along the surface normal, away from the surface.
  const auto facing = engine::quat::look_rotation(hit.normal);
  if (auto* p = point.get()) p->transform().set_position_and_rotation(hit.point, facing);
  if (auto* s = start_laser.get()) s->transform().set_position_and_rotation(hit.point, facing);
}

}  // namespace game
