/*
 * Collects the wood- and petrol-tagged objects into their lists once at start, leaves the other
 * lists untouched, and finds the registry by its object's name.
 */
#include "game/world/find_destory_able_props.h"

#include "game/world/tags.h"
#include "platform/runtime/world.h"

namespace game {

namespace {
void fill(std::vector<engine::object_ref>& out, const std::vector<engine::game_object*>& found) {
  // Clearing first discards any entries the list held before.
  out.clear();
  out.reserve(found.size());
  for (auto* o : found) out.emplace_back(o);
}
}  // namespace

void find_destory_able_props::start() {
  fill(objs_4, world().find_all_with_tag(tags::wood));
  fill(objs_6, world().find_all_with_tag(tags::petrol));
}

find_destory_able_props* find_blast_registry(engine::world& w) {
  auto* o = w.find("props_active");
  return o ? o->get_component<find_destory_able_props>() : nullptr;
}

}  // namespace game
