#pragma once
// Doors and their fittings: a single hinged door swung by the player, a double door on two hinge
// motors with a ramping motor sound, and the lever that drives such a double door.
#include "game/subsystem_calls.h"
#include "platform/scene/routine.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
class hinge_joint;
class audio_source;
}  // namespace engine

namespace game {

/// A single door (tag "wood_door" or "metall_door") swung open and shut by its hinge motor.
class door : public engine::component, public door_target {
 public:
  engine::ref<engine::hinge_joint> Motor_door;
  engine::audio_clip Door_move_sound;
  /// Mirrors the swing direction.
  bool conversely = false;
  /// Whether the door was last opened.
  bool is_open = false;

  /// Toggles the door, playing the swing sound.
  void door_execute() override;
  void Door_open();
  void Door_close();

  static constexpr float motor_force = 120;
  static constexpr float motor_speed = 120;  // degrees per second

 private:
  void drive(float target_velocity);
};

/// A double door: both leaves' hinge motors and a looping motion sound whose volume ramps up.
class automatic_door : public engine::component {
 public:
  engine::ref<engine::hinge_joint> Motor_right;
  engine::ref<engine::hinge_joint> Motor_left;
  engine::ref<engine::audio_source> source;
  /// The most recently started volume ramp.
  engine::routine_handle DoorSoundChange;

  void start() override;
  void Door_open();
  void Door_close();
  /// Volume ramp: nine steps of 0.03, 0.1 s apart; at its end it stops the newest ramp.
  engine::routine DoorNewDirectionSound();

  static constexpr float motor_force = 300;
  static constexpr float motor_speed = 70;
  static constexpr float volume_step = 0.03f;

 private:
  void move(bool opening);
};

/// A lever that opens and closes its double door and shows its state on its mesh's emission.
class lever : public engine::component, public lever_target {
 public:
  engine::object_ref controlleed_door;
  engine::object_ref lever_mesh;
  engine::texture emission_on;
  engine::texture emission_off;
  engine::audio_clip click;
  bool door_status = false;

  /// Throws the lever.
  void Input() override;
};

}  // namespace game
