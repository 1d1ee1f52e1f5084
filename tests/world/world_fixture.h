#pragma once
// Small scenes for the world subsystem's tests.
#include <memory>
#include <string>
#include <vector>

#include "game/world/recyle_inst.h"
#include "platform/media/audio_source.h"
#include "platform/media/particle_system.h"
#include "platform/media/renderers.h"
#include "support/test_world.h"

namespace world_testing {

using testing_support::clip;
using testing_support::tex;

/// A pool element: an object with a particle system and an audio source.
inline engine::game_object& effect_element(engine::world& w, const std::string& name, engine::game_object* parent) {
  auto& e = w.create_object(name, parent);
  e.add_component<engine::particle_system>();
  e.add_component<engine::audio_source>();
  return e;
}

/// The "rycle" object with `n` elements in every pool, cursors at 1.
inline game::recyle_inst& make_pool(engine::world& w, int n = 3) {
  auto& o = w.create_object("rycle");
  o.set_tag("rycle");
  auto& r = o.add_component<game::recyle_inst>();
  auto fill = [&](std::vector<engine::object_ref>& pool, const std::string& name, bool particles) {
    for (int i = 0; i < n; ++i) {
      std::string en = name + "_" + std::to_string(i);
      if (particles) pool.emplace_back(&effect_element(w, en, &o));
      else pool.emplace_back(&w.create_object(en, &o));
    }
  };
  fill(r.stone_particles, "stone", true);
  fill(r.dirt_particles, "dirt", true);
  fill(r.wood_particles, "wood", true);
  fill(r.metall_particles, "metall", true);
  fill(r.glass_particles, "glass", true);
  fill(r.blood_particle, "blood", true);
  fill(r.blood_decals, "decal", false);
  return r;
}

/// The `effect` trace events, as (pool, element object path) pairs in order.
inline std::vector<std::pair<std::string, std::string>> effects(const testing_support::test_world& t) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& e : t.events("effect")) out.emplace_back(e["pool"].get<std::string>(), e["object"].get<std::string>());
  return out;
}

}  // namespace world_testing
