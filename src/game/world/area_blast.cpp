#include "game/world/area_blast.h"

#include <vector>

#include "game/subsystem_calls.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/find_destory_able_props.h"
#include "game/world/petrol_can.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

namespace game {

using engine::game_object;
using engine::vec3;

namespace {

/// Calls `act` on every live entry of `list` closer than `radius` to `x`. The list is walked by
/// index: a call may make further entries (a fuel can's fire balls never join it, but a rabbit may).
template <class F>
void within(const std::vector<engine::object_ref>& list, vec3 x, float radius, F&& act) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    game_object* o = list[i].get();
    if (!o || o->destroy_pending()) continue;
    if (engine::distance(x, o->transform().position()) < radius) act(*o);
  }
}

}  // namespace

void area_blast(game_object& projectile, int dmg, const engine::object_ref& explosion,
                find_destory_able_props* registry, blast_radii radii) {
  auto& w = projectile.world();
  const vec3 x = projectile.transform().position();
  const engine::quat rot = projectile.transform().rotation();
  if (registry) {
    auto& L = *registry;
    auto door = [&](game_object& o) {
      if (auto* d = o.get_component<destroy_object>()) d->Input_damage(dmg, false);
      if (auto* rb = o.get_component<engine::rigidbody>()) rb->add_explosion_force(blast_push, x, blast_push_radius);
    };
    within(L.objs_2, x, radii.door, door);
    within(L.objs_3, x, radii.door, door);
    within(L.objs_4, x, radii.prop, [&](game_object& o) {
      if (auto* p = o.get_component<destory_simple>()) p->Destroyy();
      auto* rb = o.get_component<engine::rigidbody>();
      if (!rb) rb = &o.add_component<engine::rigidbody>();
      rb->add_explosion_force(blast_push, x, blast_push_radius);
    });
    within(L.objs_5, x, radii.prop, [&](game_object& o) {
      auto* p = o.get_component<destory_simple>();
      if (!p) return;
      p->Destroyy();
      if (auto* rb = o.get_component<engine::rigidbody>()) rb->add_explosion_force(blast_push, x, blast_push_radius_other);
    });
    within(L.objs_6, x, radii.prop, [&](game_object& o) {
      if (auto* can = o.get_component<petrol_can>()) can->explosion_on();
    });
    within(L.objs_7, x, radii.head, [&](game_object& o) {
      if (auto* zone = o.get_component<bunny_damage_target>()) zone->take_dmg(dmg);
    });
  }
  if (w.trace().enabled())
    w.trace().emit("blast", &projectile, {{"position", x}, {"damage", dmg}, {"radii", vec3{radii.door, radii.prop, radii.head}}});
  if (auto* e = explosion.get()) w.instantiate(*e, x, rot);
  w.destroy(projectile);
}

}  // namespace game
