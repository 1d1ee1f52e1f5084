// Collide-and-slide movement of the character controller's capsule.
#include <algorithm>
#include <cmath>

#include "platform/physics/backend.h"

namespace engine::physics_detail {

namespace {
constexpr float back_off = 0.002f;  // kept between the capsule and what it touches

struct sweep_callback : btCollisionWorld::ClosestConvexResultCallback {
  const btCollisionObject* self;
  btVector3 dir;
  sweep_callback(const btCollisionObject* s, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(s), dir((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o == self || !o->hasContactResponse()) return false;
    return ClosestConvexResultCallback::needsCollision(p);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces the capsule moves away from (or slides along) do not stop it.
    if (n.dot(dir) > -1e-3f) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }
};
}  // namespace

void backend::move_character(character_controller& cc, vec3 delta) {
  sync_if_needed();
  transform& t = cc.object().transform();
  vec3 sc = t.lossy_scale();
  vec3 offset = scale(cc.center, sc);
  vec3 pos = t.position() + offset;
  if (!pos.is_finite()) return;
  collider_slot* slot = cc.slot_;
  const btCollisionObject* self = slot ? slot->object.get() : nullptr;
  float r = std::max(0.01f, cc.radius * std::max(std::fabs(sc.x), std::fabs(sc.z)));
  float cyl = std::max(0.0f, cc.height * std::fabs(sc.y) - 2 * r);
  btCapsuleShape shape(r, cyl);
  float cos_limit = std::cos(std::clamp(cc.slope_limit, 0.0f, 90.0f) * deg2rad);

  // One sweep; returns the distance moved and the normal of what stopped it (zero when nothing did).
  auto sweep = [&](vec3 from, vec3 d, vec3& normal) -> float {
    normal = {};
    float len = d.magnitude();
    if (len < 1e-6f) return 0;
    btTransform a(btQuaternion::getIdentity(), bt(from)), b(btQuaternion::getIdentity(), bt(from + d));
    sweep_callback cb(self, a.getOrigin(), b.getOrigin());
    dynamics->convexSweepTest(&shape, a, b, cb, 0);
    if (!cb.hasHit()) return len;
    normal = from_bt(cb.m_hitNormalWorld.normalized());
    return std::max(0.0f, static_cast<float>(cb.m_closestHitFraction) * len - back_off);
  };
  // flatten_steep: faces too steep to walk push back horizontally only, so they cannot be climbed.
  auto slide = [&](vec3& p, vec3 d, bool flatten_steep, bool& hit_ground, bool& hit_above) {
    for (int i = 0; i < 4 && d.sqr_magnitude() > 1e-12f; ++i) {
      vec3 n;
      float len = d.magnitude();
      float moved = sweep(p, d, n);
      vec3 dir = d / len;
      p += dir * moved;
      if (n.sqr_magnitude() == 0) break;
      if (n.y >= cos_limit) hit_ground = true;
      if (n.y < -0.5f) hit_above = true;
      vec3 rest = dir * (len - moved);
      if (flatten_steep && n.y < cos_limit && n.y > -0.5f) {
        vec3 h{n.x, 0, n.z};
        if (h.sqr_magnitude() > 1e-8f) n = h.normalized();
      }
      d = rest - n * dot(rest, n);
    }
  };

  vec3 horizontal{delta.x, 0, delta.z};
  bool ground = false, above = false;
  vec3 p = pos;
  // 1. Up: the rise of the move, plus the step height when walking.
  float lift = horizontal.sqr_magnitude() > 1e-12f ? std::max(0.0f, cc.step_offset) : 0.0f;
  float rise = std::max(0.0f, delta.y);
  vec3 n;
  float up_moved = sweep(p, vec3(0, lift + rise, 0), n);
  if (n.y < -0.5f) above = true;
  p.y += up_moved;
  float stepped = std::max(0.0f, up_moved - rise);  // what must come down again
  // 2. Along: collide and slide.
  bool g2 = false;
  slide(p, horizontal, true, g2, above);
  // 3. Down: undo the step and go the move's fall.
  float fall = stepped + std::max(0.0f, -delta.y);
  if (fall > 0) {
    float moved = sweep(p, vec3(0, -fall, 0), n);
    p.y -= moved;
    if (n.sqr_magnitude() > 0) {
      if (n.y >= cos_limit) {
        ground = true;
      } else {
        // A steep face below: slide off it with what is left of the fall.
        bool g3 = false;
        slide(p, vec3(0, -(fall - moved), 0), false, g3, above);
        ground = g3;
      }
    }
  }
  cc.grounded_ = ground;
  float dt = w.time().delta_time();
  cc.last_velocity_ = dt > 0 ? (p - pos) / dt : vec3{};
  t.set_position(p - offset);
  if (slot && slot->object) {
    slot->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(p)));
    dynamics->updateSingleAabb(slot->object.get());
    slot->stamp = stamp_of(t);
  }
}

}  // namespace engine::physics_detail
