/*
 * Fires test shots on a timer and on a key press, both through fire(), which only queues them;
 * shoot_handle resolves them in its own update.
 */
#include "game/world/test_shooter.h"

#include "game/world/shoot_handle.h"
#include "platform/runtime/world.h"

namespace game {

void test_shooter::start() {
  if (!queue) queue = world().find("shoot_handle");
  next_ = world().time().time() + interval;
}

void test_shooter::update() {
  const double now = world().time().time();
  if (interval > 0 && now >= next_) {
    // Counted from now, not from the time that was due, so a long frame yields one shot and no
    // burst.
    next_ = now + interval;
    fire();
  }
  if (key.empty()) return;
  if (auto k = engine::key_from_name(key); k && world().input().get_key_down(*k)) fire();
}

void test_shooter::fire() {
  auto* o = queue.get();
  auto* q = o ? o->get_component<shoot_handle>() : nullptr;
  if (!q) return;
  const auto& from = aim ? aim->transform() : transform();
  q->register_shoot(from.position(), from.forward(), damage);
  ++fired;
}

}  // namespace game
