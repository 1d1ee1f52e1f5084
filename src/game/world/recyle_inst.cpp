#include "game/world/recyle_inst.h"

#include "platform/media/audio_source.h"
#include "platform/media/particle_system.h"
#include "platform/runtime/world.h"

namespace game {

using engine::vec3;

recyle_inst* pool_on(const engine::object_ref& rycle_object) {
  auto* o = rycle_object.get();
  return o ? o->get_component<recyle_inst>() : nullptr;
}

void recyle_inst::blood_particle_new(vec3 p, vec3 f) { serve("blood_particle", blood_particle, blood__particle_count, true, p, f); }
void recyle_inst::metall_particle_new(vec3 p, vec3 f) { serve("metall_particles", metall_particles, metall_particles_count, true, p, f); }
void recyle_inst::glass_particle_new(vec3 p, vec3 f) { serve("glass_particles", glass_particles, glass_particles_count, true, p, f); }
void recyle_inst::wood_particle_new(vec3 p, vec3 f) { serve("wood_particles", wood_particles, wood_particles_count, true, p, f); }
void recyle_inst::stone_particle_new(vec3 p, vec3 f) { serve("stone_particles", stone_particles, stone_particles_count, true, p, f); }
void recyle_inst::dirt_particle_new(vec3 p, vec3 f) { serve("dirt_particles", dirt_particles, dirt_particles_count, true, p, f); }
void recyle_inst::blood_decal_new(vec3 p, vec3 f) { serve("blood_decals", blood_decals, blood_decals_count, false, p, f); }

// The serving rule: play A[c-1] and advance while c < L; then, once c reaches L, also play the last
// element and wrap to 1. So the last element always plays together with the one before it, a pool of
// one replays its element and a pool of two plays both on every request.
void recyle_inst::serve(const char* pool, std::vector<engine::object_ref>& elements, int& cursor, bool particles,
                        vec3 position, vec3 facing) {
  const int n = static_cast<int>(elements.size());
  if (n == 0) return;
  // The loader keeps cursors in [1, L]; code outside could still write one, so restart there
  // rather than index outside the pool.
  if (cursor < 1 || cursor > n) cursor = 1;
  if (cursor < n) {
    if (auto* e = elements[cursor - 1].get()) place(pool, *e, particles, position, facing);
    ++cursor;
  }
  if (cursor == n) {
    if (auto* e = elements[n - 1].get()) place(pool, *e, particles, position, facing);
    cursor = 1;
  }
}

void recyle_inst::place(const char* pool, engine::game_object& element, bool particles, vec3 position,
                        vec3 facing) {
  element.transform().set_position_and_rotation(position, engine::quat::look_rotation(facing));
  if (particles) {
    if (auto* ps = element.get_component<engine::particle_system>()) ps->play();
    if (auto* as = element.get_component<engine::audio_source>()) as->play();
  }
  auto& tr = world().trace();
  if (tr.enabled()) tr.emit("effect", &element, {{"pool", pool}, {"position", position}, {"facing", facing}});
}

}  // namespace game
