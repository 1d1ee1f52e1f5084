#pragma once
// The explosive projectiles: the contact grenade (hand-thrown or launched), the remote or timed
// charge, and the launcher rocket. Each runs the area blast with its own radii.
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
class collider;
}

namespace game {

/// Fields every projectile hands to the area blast.
struct blast_fields {
  int dmg = 0;                  // blast damage (doors' strength, rabbit heads)
  engine::object_ref explosion;  // template spawned where it blows up
  engine::object_ref active_OBJS;  // the object named "props_active", found at start (state)
};

/// The contact grenade: flies along its own forward axis on a drooping path and blows up on every
/// physics step its trigger overlaps a collider not tagged "Untagged", until it is removed at the
/// end of that frame.
class grenade_itself : public engine::component, public blast_fields {
 public:
  float speed = 0;          // units per second along its forward axis
  float fall_rotation = 0;  // degrees of nose-down pitch per unit of distance flown

  void start() override;
  void update() override;
  void on_trigger_stay(engine::collider& other) override;
};

/// The charge: lies where it lands until detonated, or blows up by itself 3 s after it starts
/// when `timer` is set.
class blast_set_itself : public engine::component, public blast_fields {
 public:
  bool timer = false;

  void start() override;
  /// The area blast now (radius 5 for everything) and removal at the end of the frame.
  void blowing_up();

 private:
  engine::routine blow_up_timer();
};

/// The launcher rocket: flies straight along its forward axis and blows up when its trigger starts
/// to overlap a collider not tagged "Untagged".
class rocket_itself : public engine::component, public blast_fields {
 public:
  float rocket_power = 0;  // units per second

  void start() override;
  void update() override;
  void on_trigger_enter(engine::collider& other) override;
};

}  // namespace game
