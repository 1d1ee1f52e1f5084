#pragma once
// The impact effect pool: pre-placed effect objects per surface kind, moved to each impact and
// replayed. Nothing here is created or destroyed while the level runs.
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class recyle_inst : public engine::component {
 public:
  // Seven pools: the elements and a 1-based cursor naming the next element (index cursor - 1).
  std::vector<engine::object_ref> stone_particles;
  int stone_particles_count = 1;
  std::vector<engine::object_ref> dirt_particles;
  int dirt_particles_count = 1;
  std::vector<engine::object_ref> wood_particles;
  int wood_particles_count = 1;
  std::vector<engine::object_ref> metall_particles;
  int metall_particles_count = 1;
  std::vector<engine::object_ref> glass_particles;
  int glass_particles_count = 1;
  std::vector<engine::object_ref> blood_particle;
  int blood__particle_count = 1;
  std::vector<engine::object_ref> blood_decals;
  int blood_decals_count = 1;

  // `position_` is the impact point, `rotation_` a facing vector (not a rotation).
  void blood_particle_new(engine::vec3 position_, engine::vec3 rotation_);
  void metall_particle_new(engine::vec3 position_, engine::vec3 rotation_);
  void glass_particle_new(engine::vec3 position_, engine::vec3 rotation_);
  void wood_particle_new(engine::vec3 position_, engine::vec3 rotation_);
  void stone_particle_new(engine::vec3 position_, engine::vec3 rotation_);
  void dirt_particle_new(engine::vec3 position_, engine::vec3 rotation_);
  void blood_decal_new(engine::vec3 position_, engine::vec3 rotation_);

 private:
  void serve(const char* pool, std::vector<engine::object_ref>& elements, int& cursor, bool particles,
             engine::vec3 position, engine::vec3 facing);
  void place(const char* pool, engine::game_object& element, bool particles, engine::vec3 position,
             engine::vec3 facing);
};

/// The pool on the object tagged "rycle", or nullptr.
recyle_inst* pool_on(const engine::object_ref& rycle_object);

}  // namespace game
