/*
 * Runs a prop's health down through hits and burning, then takes it apart. Hits arrive in
 * Receive_DMG, which can also start the firee routine; that routine drains health in cycles and
 * starts its own successor. Both paths share current_health and end in Destroyy, which strips the
 * intact prop, releases its pieces and destroys the object.
 */
#include "game/world/destory_simple.h"

#include "game/world/counters.h"
#include "game/world/physics_api.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/runtime/world.h"

namespace game {

void destory_simple::start() { health = current_health; }

void destory_simple::Receive_DMG(int dmg, bool fire) {
  current_health = counter_minus(current_health, dmg);
  auto& tr = world().trace();
  if (tr.enabled())
    tr.emit("damage", &object(), {{"component", "destory_simple.current_health"}, {"amount", dmg}, {"value", current_health}});
  if (counter_broken(current_health)) Destroyy();
  // The flag lets only one burning chain start, however many fiery hits follow. The hit's own
  // damage has already been applied by then.
  if (fire && !already_fire) {
    already_fire = true;
    start_routine(firee());
  }
}

engine::routine destory_simple::firee() {
  co_await engine::wait_seconds(0);
  if (auto* f = fire_on_object.get()) f->set_active(true);
  current_health = counter_minus(current_health, 100);
  auto& tr = world().trace();
  if (tr.enabled())
    tr.emit("damage", &object(), {{"component", "destory_simple.current_health"}, {"amount", 100}, {"value", current_health}, {"cause", "fire"}});
  // The threshold uses the starting health and integer division. With a start of 150, the first
  // cycle leaves 50, which is below 75, so the skins blacken; the second leaves -50 and the prop
  // breaks a second later.
  if (current_health < health / 2)
    for (auto& r : active_skins)
      if (auto* o = r.get()) burn_look(*o);
  co_await engine::wait_seconds(1);
  // Burning breaks the prop at exactly zero too, whereas a hit needs the health to fall below
  // zero.
  if (current_health <= 0) {
    Destroyy();
    if (current_health < 0) co_return;
  }
  start_routine(firee());
}

void destory_simple::burn_look(engine::game_object& o) {
  if (auto* mr = o.get_component<engine::mesh_renderer>()) {
    mr->set_main_texture(0, Burned);
    mr->set_main_texture(1, Burned);
  }
}

void destory_simple::Destroyy() {
  auto& w = world();
  if (break_sound) engine::audio_source::play_clip_at_point(w, break_sound, transform().position());
  for (auto& r : To_delte)
    if (auto* o = r.get())
      if (auto* mr = o->get_component<engine::mesh_renderer>()) w.destroy(*mr);
  for (auto& r : To_drop)
    if (auto* o = r.get()) o->set_active(true);
  // Pieces are detached before the prop itself is destroyed below, since any still parented to it
  // would go with it. They take the burned texture only if the prop had caught fire.
  for (auto& r : To_drop) {
    auto* o = r.get();
    if (!o) continue;
    if (already_fire) burn_look(*o);
    o->transform().set_parent(nullptr, true);
  }
  for (auto& r : destroy_colliders)
    if (auto* o = r.get())
      if (auto* c = o->get_component<engine::collider>()) w.destroy(*c);
  w.destroy(object());
}

}  // namespace game
