#include "game/world/area_blast.h"

#include "game/world/find_destory_able_props.h"
#include "game/world/hit_answers.h"
#include "game/world/physics_api.h"
#include "platform/runtime/world.h"

namespace game {

using engine::game_object;
using engine::vec3;

namespace {

/// The objects of a registry list that still exist and lie strictly within `radius` of `centre`.
/// Walked by index: an answer may add to the list (a rabbit made meanwhile registers its head).
template <class F>
void within(const std::vector<engine::object_ref>& list, vec3 centre, float radius, F&& act) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    game_object* o = list[i].get();
    if (!o) continue;
    if (engine::distance(o->transform().position(), centre) < radius) act(*o);
  }
}

}  // namespace

blast_result area_blast(engine::component& projectile, int dmg, const engine::object_ref& explosion,
                        const engine::object_ref& registry, blast_radii radii) {
  auto& w = projectile.world();
  const vec3 x = projectile.transform().position();
  const engine::quat rot = projectile.transform().rotation();
  const hit_place at{nullptr, x, {}};  // pushes from the centre; a blast plays no pool effect
  blast_result got;
  game_object* reg_object = registry.get();
  if (auto* list = reg_object ? reg_object->get_component<find_destory_able_props>() : nullptr) {
    // 1. Doors: strength loss, then a push.
    auto door = [&](game_object& o) {
      hit_ops::damage_door(o, dmg);
      at.push(o, blast_push_strength, blast_push_radius);
      ++got.doors;
    };
    within(list->objs_2, x, radii.door, door);
    within(list->objs_3, x, radii.door, door);
    // 2. Wooden props break whatever their health and are thrown, a rigid body added if needed.
    within(list->objs_4, x, radii.prop, [&](game_object& o) {
      hit_ops::break_prop(o);
      auto* rb = o.get_component<engine::rigidbody>();
      if (!rb) rb = &o.add_component<engine::rigidbody>();
      at.push(rb, blast_push_strength, blast_push_radius);
      ++got.props;
    });
    // 3. Other props break and are pushed less far.
    within(list->objs_5, x, radii.prop, [&](game_object& o) {
      if (!hit_ops::break_prop(o)) return;
      at.push(o, blast_push_strength, blast_push_radius_other_props);
      ++got.props;
    });
    // 4. Fuel cans go off.
    within(list->objs_6, x, radii.prop, [&](game_object& o) {
      if (hit_ops::set_off_can(o)) ++got.cans;
    });
    // 5. Rabbit heads: the only way a blast hurts a rabbit.
    within(list->objs_7, x, radii.head, [&](game_object& o) {
      if (hit_ops::hurt_rabbit(o, dmg)) ++got.heads;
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
