#pragma once
// The melee weapons: the fire axe and the crowbar, one implementation. Holding fire swings again
// and again; each swing switches the hit collider (carrying crowbar_hit) on for a fixed window.
#include <string_view>

#include "game/weapons/special/special_weapon.h"

namespace game {

/// How one melee weapon's swing is timed.
struct swing_row {
  std::string_view parameter;  // the animator integer
  float before_window;         // seconds after the sound before the hit collider goes on
  float window;                // seconds the hit collider stays on
};

class melee_weapon : public special_weapon {
 public:
  engine::audio_clip hit_sound;  // authored as axe_hit_sound / crowbar_hit_sound
  engine::object_ref hit_collider;

  void weapon_tick() override;
  std::string_view state_parameter() const override { return row().parameter; }

 protected:
  virtual const swing_row& row() const = 0;

 private:
  engine::routine hit();
};

/// The fire axe: one frame, the sound, 0.1 s, then a hit window of 0.576975 s.
class axe : public melee_weapon {
 public:
  static constexpr swing_row swing{"axe", 0.1f, 0.576975f};

 protected:
  const swing_row& row() const override { return swing; }
};

/// The crowbar: one frame, the sound with the hit collider at once, a hit window of 0.5 s.
class crossbar : public melee_weapon {
 public:
  static constexpr swing_row swing{"crowbar", 0.0f, 0.5f};

 protected:
  const swing_row& row() const override { return swing; }
};

}  // namespace game
