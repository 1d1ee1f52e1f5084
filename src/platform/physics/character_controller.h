#pragma once
// A capsule mover that is not simulated: it moves only when told, colliding and sliding along what it
// meets, climbing steps up to `step_offset` and slopes up to `slope_limit`. It reads its position from
// the transform at every move, so teleports go through the transform. Switched off, it neither moves
// nor blocks anything.
#include "platform/physics/colliders.h"

namespace engine {

class character_controller : public collider {
 public:
  float radius = 0.5f;
  float height = 2;  // end to end; at least 2 * radius
  vec3 center{};     // capsule centre in local coordinates
  float step_offset = 0.3f;
  float slope_limit = 45;  // degrees
  float skin_width = 0.08f;

  /// Moves horizontally at `velocity` (units per second; its y is ignored) for this step's delta
  /// time, with gravity accumulated while in the air. Returns is_grounded().
  bool simple_move(vec3 velocity);
  /// Moves by `delta` with collide and slide.
  void move(vec3 delta);
  /// Whether the last move ended touching ground below.
  bool is_grounded() const { return grounded_; }
  /// Velocity of the last move.
  vec3 velocity() const { return last_velocity_; }

  collider_kind kind() const override { return collider_kind::character; }

 private:
  // Written by the simulation's moves.
  friend class physics_detail::backend;
  bool grounded_ = false;
  float fall_speed_ = 0;  // downward speed accumulated by simple_move
  vec3 last_velocity_{};
};

}  // namespace engine
