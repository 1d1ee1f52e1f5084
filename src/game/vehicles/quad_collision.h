#pragma once
// What a vehicle does to what it runs into, on each new contact of its body: runs rabbits over
// (only above a speed), breaks glass and wood, damages doors, sets off fuel cans, throws levers and
// plays impact effects. The contact table is in the .cpp, tested row by row on the other side's tag.
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
struct collision;
}

namespace game {

class quad_collision : public engine::component {
 public:
  int dmg = 0;                    // contact damage, also the strength of the pushes
  int which_speed_Collision = 0;  // speed value above which rabbits are hurt
  engine::object_ref my_quad;     // on the quad's handler
  engine::object_ref my_8x8;      // on the eight-wheeler's handler
  engine::object_ref recyle_particles_performance;  // the object tagged "rycle", found at start

  void start() override;
  void on_collision_enter(const engine::collision& c) override;

  /// Damage a rabbit hit zone takes from a vehicle at speed value `speed`: dmg x whole tens.
  int run_over_damage(float speed) const;
};

}  // namespace game
