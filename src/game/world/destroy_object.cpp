/*
 * Keeps separate strengths for a door's leaf and its glass and swaps in the broken state when one
 * runs out. Input_damage picks the counter and calls the matching break operation. Breaking the
 * leaf may break the glass as well, while breaking the glass leaves the leaf's strength alone. A
 * glass insert on another object reaches the same path through to_parent_connect.
 */
#include "game/world/destroy_object.h"

#include "game/world/counters.h"
#include "game/world/physics_api.h"
#include "game/world/tags.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/runtime/world.h"

namespace game {

namespace {
// Does nothing when the object lacks the component, so the lists may mix objects that have a
// collider, a renderer or a hinge with ones that don't.
template <class T>
void remove_component(engine::world& w, engine::game_object& o) {
  if (auto* c = o.get_component<T>()) w.destroy(*c);
}
}  // namespace

void destroy_object::Input_damage(int value, bool is_glass) {
  auto& tr = world().trace();
  if (is_glass) {
    glass_strenght = counter_minus(glass_strenght, value);
    if (tr.enabled())
      tr.emit("damage", &object(), {{"component", "destroy_object.glass_strenght"}, {"amount", value}, {"value", glass_strenght}});
    if (counter_broken(glass_strenght)) Destroy_glass();
    return;
  }
  strenght = counter_minus(strenght, value);
  if (tr.enabled())
    tr.emit("damage", &object(), {{"component", "destroy_object.strenght"}, {"amount", value}, {"value", strenght}});
  // A strength of 100 survives a hit of 100, leaving 0; one more point takes it to -1 and breaks
  // the leaf.
  if (counter_broken(strenght)) Destroy_object();
}

void destroy_object::Destroy_object() {
  // Objects that aren't doors still count their damage down, but nothing breaks.
  if (!is_door) return;
  auto& w = world();
  if (break_able) {
    for (auto& r : to_disaper) {
      auto* o = r.get();
      if (!o) continue;
      remove_component<engine::collider>(w, *o);
      remove_component<engine::mesh_renderer>(w, *o);
      remove_component<engine::hinge_joint>(w, *o);
    }
    for (auto& r : break_pieces)
      if (auto* o = r.get()) o->set_active(true);
    if (connected_glass) Destroy_glass();
    // Comes after Destroy_glass, which activates this same object; destroying it last makes sure
    // no glassless leaf remains once the door has burst.
    if (auto* o = door_without_glass.get()) w.destroy(*o);
    return;
  }
  // Unhinged: the leaf falls as a free body and from now on answers hits as a plain prop.
  remove_component<engine::hinge_joint>(w, object());
  // The blast registry gathers wood-tagged objects once, at its own start, so a door retagged
  // later is not added to that list.
  if (object().compare_tag(tags::wood_door)) object().set_tag(std::string(tags::wood));
  if (object().compare_tag(tags::metall_door)) object().set_tag(std::string(tags::metall));
}

void destroy_object::Destroy_glass() {
  if (!is_door) return;
  auto& w = world();
  if (glass_breaks) engine::audio_source::play_clip_at_point(w, glass_breaks, transform().position());
  for (auto& r : to_disaper_glass) {
    auto* o = r.get();
    if (!o) continue;
    // Parts named "left" or "right" lose only their renderer and keep their collider, so they turn
    // invisible but stay solid.
    if (o->name() != "left" && o->name() != "right") remove_component<engine::collider>(w, *o);
    remove_component<engine::mesh_renderer>(w, *o);
  }
  for (auto& r : break_pieces_glass)
    if (auto* o = r.get()) o->set_active(true);
  if (auto* o = door_without_glass.get()) o->set_active(true);
}

// Hits are dropped quietly when the door is gone or carries no destroy_object.
void to_parent_connect::hitted_glass(int dmg) {
  auto* door = aim_object.get();
  if (!door) return;
  if (auto* d = door->get_component<destroy_object>()) d->Input_damage(dmg, true);
}

}  // namespace game
