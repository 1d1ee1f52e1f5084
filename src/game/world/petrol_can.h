#pragma once
// Fuel cans (tag "petrol"): set off, they spray fire balls and bang. The fire balls do the burning.
#include <vector>

#include "platform/scene/routine.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class petrol_can : public engine::component {
 public:
  /// Template: a child "Sphere" with a rigid body, and a timer_destroy.
  engine::object_ref fire_ball;
  int fireball_count = 0;
  /// Upper bound of each fire ball's push.
  float force = 0;
  engine::audio_clip explosion;
  /// Template: a sound emitter with an audio source.
  engine::object_ref Audio_on;
  /// Explode by itself shortly after starting, and stay in the level.
  bool Straight_start = false;
  /// Every fire ball this can has spawned.
  std::vector<engine::object_ref> f_balls;

  void start() override;
  void explosion_on();
  engine::routine Execute_explosion_little_delay();

  static constexpr int fire_ball_ticks = 200;
  static constexpr float push_radius = 3;
  static constexpr float bang_volume = 30;  // the audio source clamps it to 1
};

/// Keeps a laser's dot where its beam meets the world.
class laser_script : public engine::component {
 public:
  engine::object_ref originShooting;
  engine::object_ref point;
  engine::object_ref start_laser;
  engine::layer_mask mask;

  void update() override;
};

}  // namespace game
