#include "game/enemies/bunny_spawn.h"

#include <string>

#include "platform/input/input.h"
#include "platform/runtime/world.h"

namespace game {

void bunny_spawn::fixed_update() {
  // "Went down" holds for the whole frame: a frame with two fixed steps spawns twice, one with none
  // not at all.
  if (world().input().get_key_down(engine::key::T)) spawn_three();
}

void bunny_spawn::spawn_three() {
  auto& w = world();
  const auto& points = object().children();
  if (points.empty()) {
    if (!no_points_reported_) {
      no_points_reported_ = true;
      w.log(engine::log_level::warning, "bunny_spawn: no spawn points (the spawner has no children); T spawns nothing",
            &object());
    }
    return;
  }
  engine::game_object* tpl = killer_bunny.get();
  if (!tpl) return;
  const engine::quat rotation = transform().rotation();
  for (int i = 0; i < per_press; ++i) {
    // Drawn anew each time: two or three may share a point.
    const int pick = w.random().range(0, static_cast<int>(points.size()));
    const engine::vec3 at = points[static_cast<std::size_t>(pick)]->transform().position();
    ++spawned;
    w.instantiate(*tpl, at, rotation, nullptr, tpl->name() + " " + std::to_string(spawned));
  }
}

}  // namespace game
