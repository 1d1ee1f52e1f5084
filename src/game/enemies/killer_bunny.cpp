/*
 * Runs one rabbit from its first tick to its corpse. Target_update waits, calls think() and starts
 * itself again; think() strikes or chases the nearest target found on the previous tick, then
 * sorts the registered targets and sets the agent's next goal. Walking, crying and burning are
 * separate routines, kept from overlapping by flags such as in_bunny_sound and in_burning. Damage
 * comes in through receive_dmg() or the fire, and a broken health counter leads to dead(), which
 * stops the routines and leaves a ragdoll.
 */
#include "game/enemies/killer_bunny.h"

#include <algorithm>
#include <cmath>

#include "game/enemies/bunny_receive_dmg.h"
#include "game/enemies/targets_for_bunny.h"
#include "game/world/counters.h"
#include "game/world/find_destory_able_props.h"
#include "game/world/tags.h"
#include "game/world/timer_destroy.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

namespace game {

using engine::game_object;
using engine::vec3;

// Room set aside once, so ticks with up to sort_capacity targets fill these two without
// allocating.
killer_bunny::killer_bunny() {
  Target_list_active_check.reserve(sort_capacity);
  sort_scratch_.reserve(sort_capacity);
}

void killer_bunny::start() {
  auto& w = world();
  if (auto* props = find_blast_registry(w); props && head) props->objs_7.emplace_back(head.get());
  // The upper bound is exclusive, so the countdown starts at 250 to 999, and the cry begins on the
  // tick that takes it below 0.
  sound_next_ticks = w.random().range(250, 1000);
  if (auto* a = agent.get()) a->avoidance_priority = w.random().range(0, 100);
  target_source = w.find_with_tag(tags::targets);
  start_routine(Target_update());
}

void killer_bunny::set_anim(const char* parameter, int value) {
  if (auto* a = ani.get()) a->set_integer(parameter, value);
}

void killer_bunny::emit(const char* action, const game_object* other) {
  auto& tr = world().trace();
  if (!tr.enabled()) return;
  if (other) tr.emit("bunny", &object(), {{"action", action}, {"health", health}, {"target", other->path()}});
  else tr.emit("bunny", &object(), {{"action", action}, {"health", health}});
}

// Each tick starts the next as a routine of its own. Calling Target_update() only makes a suspended
// coroutine, which clang's recursion check does not know.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
engine::routine killer_bunny::Target_update() {
  co_await engine::wait_seconds(tick_seconds);
  think();
  start_routine(Target_update());
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

void killer_bunny::think() {
  // 1. A dead rabbit, or one at 0 health, cuts every routine short (this tick still runs on).
  if (already_died || health <= 0) stop_all_routines();

  // 2-3. The cry countdown.
  --sound_next_ticks;
  // The countdown goes on below 0 during a cry; the flag keeps those ticks from starting another.
  if (sound_next_ticks < 0 && !in_bunny_sound) {
    set_anim("mouth", 1);
    in_bunny_sound = true;
    start_routine(mouth_behavior());
  }

  const vec3 here = transform().position();
  auto* nav = agent.get();

  // 4. Strike or chase, judged on the nearest active target of the previous tick.
  if (!Target_list.empty())
    if (game_object* prev = Target_list.front().get()) {
      const float d = distance(here, prev->transform().position());
      if (d < hit_range) {
        if (nav) nav->speed = 0;
        set_anim("corp", 2);
        set_anim("legs", 0);
        // The old value is kept so that the trace gets one event per change of state, not one per
        // tick.
        const bool was_hitting = in_hitting;
        in_walk = false;
        in_hitting = hit_ready = true;
        if (!was_hitting) emit("strike", prev);
      } else {
        if (nav) nav->speed = walk_speed;
        const bool was_walking = in_walk;
        in_hitting = false;
        in_walk = true;
        hit_ready = false;
        set_anim("legs", 1);
        // Raised before the routine starts, so a later tick does not start a second one while the
        // first is still waiting.
        if (!in_corp_walk_determining) {
          in_corp_walk_determining = true;
          corp_walk_animation_r = start_routine(corp_walk_animation());
        }
        if (!was_walking) emit("chase", prev);
      }
    }

  // 5. The registry sorted by distance; stable, so equal distances keep registration order.
  sort_scratch_.clear();
  const auto* registry = target_source ? target_source->get_component<targets_for_bunny>() : nullptr;
  if (registry) {
    const auto& all = registry->bunny_targets;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const game_object* o = all[i].get();
      // A missing object sorts last at infinite distance and is dropped in step 6; the index
      // stored with each distance leads back to its registry entry.
      float d = o ? distance(here, o->transform().position()) : INFINITY;
      if (!std::isfinite(d)) d = INFINITY;  // NaN would break the ordering
      sort_scratch_.emplace_back(d, static_cast<std::uint32_t>(i));
    }
    auto by_distance = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (sort_scratch_.size() <= sort_capacity) {
      // Insertion sort: stable, in place, and the fastest for the few targets a level has.
      for (std::size_t i = 1; i < sort_scratch_.size(); ++i) {
        auto v = sort_scratch_[i];
        std::size_t j = i;
        // The strict comparison leaves equals in place: distances 5, 3, 3 at indices 0, 1, 2 end
        // up in the order 1, 2, 0.
        for (; j > 0 && by_distance(v, sort_scratch_[j - 1]); --j) sort_scratch_[j] = sort_scratch_[j - 1];
        sort_scratch_[j] = v;
      }
    } else {
      std::stable_sort(sort_scratch_.begin(), sort_scratch_.end(), by_distance);
    }
  }

  // 6. Only targets whose own active flag is set count.
  Target_list_active_check.clear();
  if (registry)
    for (const auto& [d, i] : sort_scratch_) {
      const auto& r = registry->bunny_targets[i];
      if (const game_object* o = r.get(); o && o->active_self()) Target_list_active_check.push_back(r);
    }
  // Kept for step 4 of the next tick, which judges a choice one tick old by the target's position
  // at that time.
  Target_list = Target_list_active_check;

  // 7. Head for the nearest. With no active target the destination stays as it was.
  if (!Target_list.empty()) {
    game_object& t = *Target_list.front();
    const vec3 goal = t.transform().position();
    target = &t;
    // A target standing where it stood last tick needs no new request: the agent already heads
    // there (and the mesh lookup is most of a tick's cost).
    if (nav && !(goal == destination && nav->has_destination())) nav->set_destination(goal);
    destination = goal;
  } else {
    target = nullptr;
  }
}

engine::routine killer_bunny::corp_walk_animation() {
  co_await engine::wait_seconds(0);
  in_corp_walk_determining = true;
  // One chance in three of the second walk.
  set_anim("corp", world().random().range(1, 4) == 3 ? 1 : 0);
  if (!in_walk) co_return;
  co_await engine::wait_seconds(0.411f);
  in_corp_walk_determining = false;
}

engine::routine killer_bunny::mouth_behavior() {
  co_await engine::wait_seconds(0);
  if (already_died) co_return;
  auto& w = world();
  random_head_move = w.random().range(0, 4);
  // Four equally likely draws give three poses: 0 gives 1, 1 gives 2, and both 2 and 3 give 3, so
  // the last comes up half the time.
  set_anim("head", random_head_move == 0 ? 1 : random_head_move == 1 ? 2 : 3);
  set_anim("mouth", 1);
  emit("cry");
  if (game_object* tpl = Audio_spawn.get()) {
    game_object& copy = w.instantiate(*tpl, transform().position(), transform().rotation());
    if (auto* src = copy.get_component<engine::audio_source>()) {
      src->clip = Bunny_sound;
      src->max_distance = 25;
      src->loop = false;
      src->play();
    }
    copy.transform().set_parent(&transform(), true);
    if (auto* td = copy.get_component<timer_destroy>()) td->ticks = cry_emitter_ticks;
    // Remembered so that dead() can cut off a cry still sounding.
    bunny_sounds.emplace_back(copy);
  }
  co_await engine::wait_seconds(5.067f);
  set_anim("head", 0);
  set_anim("mouth", 0);
  // The count is below 0 by now, so without a fresh one the next tick would cry again at once.
  sound_next_ticks = w.random().range(200, 700);
  in_bunny_sound = false;
}

// The head zone has already doubled dmg, so nothing is multiplied here. Nor is already_died
// checked: the zones hold back hits on a dead rabbit by their own flag.
void killer_bunny::receive_dmg(int dmg, bool /*headshot*/, const game_object* zone) {
  health = counter_minus(health, dmg);
  auto& tr = world().trace();
  if (tr.enabled()) {
    if (zone)
      tr.emit("damage", &object(), {{"component", "killer_bunny.health"}, {"amount", dmg}, {"value", health}, {"zone", zone->path()}});
    else
      tr.emit("damage", &object(), {{"component", "killer_bunny.health"}, {"amount", dmg}, {"value", health}});
  }
  if (counter_broken(health)) dead();
}

void killer_bunny::start_burning() {
  // Being set alight twice must not start a second burning() chain, which would double the fire's
  // damage.
  if (in_burning || already_died) return;
  if (auto* f = fire_burning.get()) f->set_active(true);
  in_burning = true;
  emit("ignite");
  start_routine(burning());
  if (auto* skin = main_skin.get())
    if (auto* mr = skin->get_component<engine::mesh_renderer>()) mr->set_main_texture(0, burning_skin);
}

engine::routine killer_bunny::burning() {
  co_await engine::wait_seconds(0);
  health = counter_minus(health, 5);
  auto& tr = world().trace();
  if (tr.enabled())
    tr.emit("damage", &object(), {{"component", "killer_bunny.health"}, {"amount", 5}, {"value", health}, {"cause", "fire"}});
  if (counter_broken(health) && !already_died) dead();
  co_await engine::wait_seconds(0.1f);
  // Each step schedules the next, taking 5 health about every 0.1 s. dead() may have run just
  // above, and a step started after its stop_all_routines() would go on burning a corpse.
  if (!already_died) start_routine(burning());
}

void killer_bunny::dead() {
  auto& w = world();
  stop_all_routines();
  // The marked zones pass on no more damage, so a later hit on them does not bring the rabbit back
  // into dead().
  for (auto& b : bones)
    if (game_object* o = b.get())
      if (auto* zone = o->get_component<bunny_receive_dmg>()) zone->dead = true;
  // An animator left running would go on posing the bones that physics takes over below.
  if (auto* a = ani.get()) w.destroy(*a);
  already_died = true;
  emit("death");
  for (auto& s : bunny_sounds)
    if (game_object* o = s.get()) w.destroy(*o);
  for (auto& b : bones)
    if (game_object* o = b.get())
      if (auto* rb = o->get_component<engine::rigidbody>()) {
        rb->is_kinematic = false;
        // A sleeping body would hang in its last pose until something disturbed it.
        rb->wake_up();
      }
  if (auto* a = agent.get()) w.destroy(*a);
  object().add_component<timer_destroy>().ticks = corpse_ticks;
  if (auto* f = fire_burning.get()) w.destroy(*f);
}

}  // namespace game
