// Small helpers the physics backend's files share: the world frame of a collider and slot upkeep.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/backend.h"

namespace engine::physics_detail {

inline btTransform make_tf(vec3 p, quat q) { return btTransform(bt(q.normalized()), bt(p)); }

inline vec3 abs3(vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

inline bool alive(const std::shared_ptr<life_token>& t) { return t && t->target; }

template <class T>
inline void erase_slot(std::vector<std::unique_ptr<T>>& v, T* p) {
  auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == p; });
  if (it != v.end()) v.erase(it);
}

/// World frame of a collider's shape: its object's pose moved by the (scaled) centre.
inline btTransform collider_frame(const collider& c) {
  const transform& t = c.object().transform();
  vec3 centre{};
  if (auto* b = dynamic_cast<const box_collider*>(&c)) centre = b->center;
  else if (auto* s = dynamic_cast<const sphere_collider*>(&c)) centre = s->center;
  else if (auto* k = dynamic_cast<const capsule_collider*>(&c)) centre = k->center;
  else if (auto* ch = dynamic_cast<const character_controller*>(&c)) {
    // The character capsule stays upright whatever the object's rotation.
    return btTransform(btQuaternion::getIdentity(), bt(t.position() + scale(ch->center, t.lossy_scale())));
  }
  quat r = t.rotation();
  return make_tf(t.position() + r * scale(centre, t.lossy_scale()), r);
}

}  // namespace engine::physics_detail
