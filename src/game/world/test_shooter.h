#pragma once
// A level-design aid, not part of the game: registers a shot with the shot queue along its own
// forward axis every `interval` seconds and/or when `key` is pressed, so surfaces can be tried in
// `sandbox run` before any gun exists.
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class test_shooter : public engine::component {
 public:
  /// The object carrying shoot_handle; empty: the object named "shoot_handle".
  engine::object_ref queue;
  int damage = 30;
  /// Seconds between automatic shots; 0 or less: none.
  float interval = 0;
  /// Key that fires one shot on its press ("" for none).
  std::string key;
  /// Shots start at this object and run along its forward axis; empty: the shooter's own (an eye
  /// to shoot from, such as the player's camera).
  engine::object_ref aim;
  /// Shots fired so far (state).
  int fired = 0;

  void start() override;
  void update() override;
  void fire();

 private:
  double next_ = 0;
};

}  // namespace game
