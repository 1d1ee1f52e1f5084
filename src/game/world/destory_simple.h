#pragma once
// Small breakable props (glass panes, crates, furniture): an integer health; below zero the prop
// drops its pieces and its intact object goes. Flames set it burning (the `firee` chain).
#include <vector>

#include "platform/scene/routine.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class destory_simple : public engine::component {
 public:
  /// Remaining health; the authored value is the starting health.
  int current_health = 0;
  /// Starting health, copied from current_health at start.
  int health = 0;
  std::vector<engine::object_ref> To_delte;           // mesh renderers removed on breaking
  std::vector<engine::object_ref> To_drop;            // pieces activated and released
  std::vector<engine::object_ref> destroy_colliders;  // colliders removed on breaking
  std::vector<engine::object_ref> active_skins;       // take the burned texture
  engine::audio_clip break_sound;
  engine::texture Burned;
  engine::object_ref fire_on_object;
  /// Set once burning starts, never cleared.
  bool already_fire = false;

  void start() override;
  /// Subtracts health, breaks the prop strictly below zero, starts burning when `fire` is set.
  void Receive_DMG(int dmg, bool fire);
  /// Breaks the prop at once, whatever its health.
  void Destroyy();

  /// One burning cycle: one frame, 100 health, blackening below half, one second, then the next.
  engine::routine firee();

 private:
  void burn_look(engine::game_object& o);
};

}  // namespace game
