#include "game/weapons/special/area_blast.h"

#include "game/subsystem_calls.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/find_destory_able_props.h"
#include "game/world/petrol_can.h"
#include "game/world/physics_api.h"
#include "platform/runtime/world.h"

namespace game {

using engine::game_object;
using engine::vec3;

namespace {

/// The objects of a registry list that still exist and lie strictly within `radius` of `centre`.
template <class F>
void within(const std::vector<engine::object_ref>& list, vec3 centre, float radius, F&& act) {
  for (const auto& r : list) {
    game_object* o = r.get();
    if (!o) continue;
    if (engine::distance(o->transform().position(), centre) < radius) act(*o);
  }
}

void push(game_object& o, vec3 centre, float radius) {
  if (auto* rb = o.get_component<engine::rigidbody>()) rb->add_explosion_force(blast_push_strength, centre, radius);
}

}  // namespace

blast_result area_blast(engine::component& projectile, int dmg, const engine::object_ref& explosion,
                        const engine::object_ref& registry, blast_radii radii) {
  auto& w = projectile.world();
  const vec3 x = projectile.transform().position();
  const engine::quat rot = projectile.transform().rotation();
  blast_result got;
  game_object* reg_object = registry.get();
  if (auto* list = reg_object ? reg_object->get_component<find_destory_able_props>() : nullptr) {
    // 1. Doors: strength loss, then a push.
    auto door = [&](game_object& o) {
      if (auto* d = o.get_component<destroy_object>()) d->Input_damage(dmg, false);
      push(o, x, blast_push_radius);
      ++got.doors;
    };
    within(list->objs_2, x, radii.door, door);
    within(list->objs_3, x, radii.door, door);
    // 2. Wooden props break whatever their health and are thrown, a rigid body added if needed.
    within(list->objs_4, x, radii.prop, [&](game_object& o) {
      if (auto* prop = o.get_component<destory_simple>()) prop->Destroyy();
      auto* rb = o.get_component<engine::rigidbody>();
      if (!rb) rb = &o.add_component<engine::rigidbody>();
      rb->add_explosion_force(blast_push_strength, x, blast_push_radius);
      ++got.props;
    });
    // 3. Other props break and are pushed less far.
    within(list->objs_5, x, radii.prop, [&](game_object& o) {
      auto* prop = o.get_component<destory_simple>();
      if (!prop) return;
      prop->Destroyy();
      push(o, x, blast_push_radius_other_props);
      ++got.props;
    });
    // 4. Fuel cans go off.
    within(list->objs_6, x, radii.prop, [&](game_object& o) {
      if (auto* can = o.get_component<petrol_can>()) {
        can->explosion_on();
        ++got.cans;
      }
    });
    // 5. Rabbit heads: the only way a blast hurts a rabbit.
    within(list->objs_7, x, radii.head, [&](game_object& o) {
      if (auto* zone = o.get_component<bunny_damage_target>()) {
        zone->take_dmg(dmg);
        ++got.heads;
      }
    });
  }
  auto& tr = w.trace();
  if (tr.enabled())
    tr.emit("blast", &projectile.object(),
            {{"centre", x}, {"r_door", radii.door}, {"r_prop", radii.prop}, {"r_head", radii.head}, {"damage", dmg},
             {"doors", got.doors}, {"props", got.props}, {"cans", got.cans}, {"heads", got.heads}});
  // 6. The explosion effect, and the projectile goes at the end of the frame.
  if (const game_object* tpl = explosion.get()) w.instantiate(*tpl, x, rot);
  w.destroy(projectile.object());
  return got;
}

}  // namespace game
