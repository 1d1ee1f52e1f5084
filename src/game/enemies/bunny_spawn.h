#pragma once
// Drops three rabbits at random spawn points (the spawner's direct children) on each fixed step of a
// frame in which the T key went down.
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class bunny_spawn : public engine::component {
 public:
  /// The rabbit template to copy.
  engine::object_ref killer_bunny;
  /// Rabbits placed so far (state); the n-th copy is named "<template name> <n>".
  int spawned = 0;

  void fixed_update() override;

  /// Places three rabbits now, as a press of T does.
  void spawn_three();

  static constexpr int per_press = 3;

 private:
  bool no_points_reported_ = false;
};

}  // namespace game
