#pragma once
// The shot queue: every hitscan shot is registered here and resolved once per rendered frame,
// one ray cast each, answered by the tag of the surface it hits (the surface table in the .cpp).
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

/// One registered shot, a plain value.
struct add_shoot {
  engine::vec3 pos;  // where the ray starts (the shooter's eye), world space
  engine::vec3 rot;  // the shot's direction (a vector, despite the name)
  int dmg = 0;
};

class shoot_handle : public engine::component {
 public:
  /// Registered, not yet resolved. Emptied after each pass; keeps its capacity.
  std::vector<add_shoot> added_shoots;
  /// Layers the shot ray skips.
  engine::layer_mask mask;
  /// The object tagged "rycle" (the effect pool), found at start.
  engine::object_ref recyle_particles_performance;

  shoot_handle();
  void start() override;
  /// The per-frame pass: resolves every registered shot in order, then empties the queue.
  void update() override;

  void register_shoot(engine::vec3 pos, engine::vec3 rot, int dmg);
  /// Resolves one shot at once.
  void shoot(engine::vec3 pos, engine::vec3 rot, int dmg);

  /// Shots the queue holds room for without growing.
  static constexpr std::size_t initial_capacity = 256;
};

}  // namespace game
