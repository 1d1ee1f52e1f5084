/*
 * Turns a hit on one body part into damage for the whole rabbit. A body zone passes it straight to
 * killer_bunny, while the head zone first doubles it and wears its own counter, which may end in
 * head_break(). The `dead` flag set by the rabbit stops the passing on, but not the wearing of the
 * head.
 */
#include "game/enemies/bunny_receive_dmg.h"

#include <cstdint>
#include <limits>

#include "game/enemies/killer_bunny.h"
#include "game/world/counters.h"
#include "platform/physics/colliders.h"
#include "platform/runtime/world.h"

namespace game {

namespace {
/// 2 * dmg, held inside the 32-bit range.
int doubled(int dmg) {
  // Doubling in 64 bits avoids signed overflow: 1500000000 becomes 3000000000 and is cut to
  // 2147483647.
  const std::int64_t d = 2 * static_cast<std::int64_t>(dmg);
  if (d > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (d < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}
}  // namespace

killer_bunny* bunny_receive_dmg::rabbit() const {
  auto* o = bunny_main.get();
  return o ? o->get_component<killer_bunny>() : nullptr;
}

void bunny_receive_dmg::take_dmg(int dmg) {
  if (!is_head) {
    if (dead) return;
    if (auto* r = rabbit()) r->receive_dmg(dmg, false, &object());
    return;
  }
  const int twice = doubled(dmg);
  head_break_force = counter_minus(head_break_force, twice);
  auto& tr = world().trace();
  if (tr.enabled()) {
    auto* main = bunny_main.get();
    tr.emit("damage", &object(), {{"component", "bunny_receive_dmg.head_break_force"}, {"amount", twice},
                                  {"value", head_break_force}, {"rabbit", main ? main->path() : std::string()}});
  }
  if (counter_broken(head_break_force)) head_break();
  // After head_break() this component has been handed to destroy(), yet it is still read here, so
  // destroy() must not free it at once.
  if (!dead)
    if (auto* r = rabbit()) r->receive_dmg(twice, true, &object());
}

void bunny_receive_dmg::head_break() {
  auto& w = world();
  if (auto* o = main_bunny_skin.get()) o->set_active(false);
  if (auto* o = killer_buny_without_head.get()) o->set_active(true);
  if (auto* o = If_head_then_parts.get()) o->set_active(true);
  auto& tr = w.trace();
  if (tr.enabled())
    if (auto* main = bunny_main.get()) tr.emit("bunny", main, {{"action", "head_break"}, {"zone", object().path()}});
  if (auto* box = get_component<engine::box_collider>()) w.destroy(*box);
  w.destroy(*this);
}

void bunny_receive_dmg::Burn_me() {
  if (auto* r = rabbit()) r->start_burning();
}

}  // namespace game
