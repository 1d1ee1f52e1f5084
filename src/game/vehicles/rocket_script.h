#pragma once
// The eight-wheeler's anti-tank rocket. It sits in its turret slot until launched, then flies along
// its own forward axis, turning towards its aim at 35 degrees per second, and blasts (radii 6, 6
// and 8) on every physics step another tagged collider stays inside its trigger.
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class rocket_script : public engine::component {
 public:
  int dmg = 0;
  int speed = 0;  // units per second
  engine::object_ref explosion;
  engine::object_ref particle;  // exhaust, inactive until launch
  engine::object_ref aim;       // what the rocket steers towards; set at launch
  bool rocket_ready = false;    // launched
  bool only_once = false;       // launch effects done
  engine::object_ref active_OBJS;  // the blast registry object, found at start

  void start() override;
  void update() override;
  void on_trigger_stay(engine::collider& other) override;

  static constexpr float turn_rate = 35;  // degrees per second
};

}  // namespace game
