/*
 * Stores only the local pose and works out world values on request by recursing through the
 * parents up to the root. World setters convert their argument into the parent's space and go
 * through the local setters, which bump the change counters. The hierarchy itself belongs to the
 * owning objects, so reparenting is passed to the world's services.
 */
#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/scene/world_services.h"
#include "platform/scene/game_object.h"

namespace engine {

transform* transform::parent() const {
  auto* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void transform::changed() {
  ++version_;
  ++change_count_;
}

void transform::set_local_position(vec3 p) {
  local_position_ = p;
  changed();
}
void transform::set_local_rotation(quat q) {
  local_rotation_ = q.normalized();
  changed();
}
void transform::set_local_scale(vec3 s) {
  local_scale_ = s;
  changed();
}

vec3 transform::position() const {
  auto* p = parent();
  return p ? p->transform_point(local_position_) : local_position_;
}

quat transform::rotation() const {
  auto* p = parent();
  // Normalizing at each level keeps rounding errors from building up down a deep hierarchy.
  return p ? (p->rotation() * local_rotation_).normalized() : local_rotation_;
}

vec3 transform::lossy_scale() const {
  auto* p = parent();
  return p ? scale(p->lossy_scale(), local_scale_) : local_scale_;
}

void transform::set_position(vec3 p) {
  auto* par = parent();
  set_local_position(par ? par->inverse_transform_point(p) : p);
}

void transform::set_rotation(quat q) {
  auto* par = parent();
  // Undoes the parent's rotation, so that parent rotation * local rotation gives q again.
  set_local_rotation(par ? par->rotation().inverse() * q : q);
}

void transform::set_position_and_rotation(vec3 p, quat q) {
  set_position(p);
  set_rotation(q);
}

void transform::translate(vec3 delta, space relative_to) {
  set_position(position() + (relative_to == space::self ? rotation() * delta : delta));
}

void transform::rotate(vec3 euler_deg, space relative_to) {
  quat r = quat::euler(euler_deg);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (relative_to == space::self) set_local_rotation(local_rotation_ * r);
  else set_rotation(r * rotation());
}

void transform::rotate(vec3 axis, float deg, space relative_to) {
  if (relative_to == space::self) set_local_rotation(local_rotation_ * quat::angle_axis(deg, axis));
  else set_rotation(quat::angle_axis(deg, axis) * rotation());
}

void transform::look_at(vec3 target, vec3 world_up) {
  vec3 d = target - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
  if (d.sqr_magnitude() < 1e-12f) return;
  set_rotation(quat::look_rotation(d, world_up));
}

vec3 transform::transform_point(vec3 p) const {
  // Scale, then rotation, then offset: with scale 2, no rotation and position x = 1, a point at x
  // = 3 lands at x = 7 in the parent's space.
  vec3 local = local_position_ + local_rotation_ * scale(local_scale_, p);
  auto* par = parent();
  return par ? par->transform_point(local) : local;
}

vec3 transform::inverse_transform_point(vec3 p) const {
  auto* par = parent();
  // Undoes transform_point in reverse order, outermost parent first: x = 7 in the example there
  // gives (7 - 1) / 2 = 3.
  vec3 in_parent = par ? par->inverse_transform_point(p) : p;
  vec3 v = local_rotation_.inverse() * (in_parent - local_position_);
  // An axis scaled to zero can't be inverted; its coordinate becomes 0 instead of infinity or NaN.
  auto safe = [](float s) { return std::fabs(s) < 1e-12f ? 0.0f : 1.0f / s; };
  return {v.x * safe(local_scale_.x), v.y * safe(local_scale_.y), v.z * safe(local_scale_.z)};
}

vec3 transform::transform_vector(vec3 v) const { return rotation() * scale(lossy_scale(), v); }

void transform::set_parent(transform* new_parent, bool keep_world_pose) {
  // The world pose must be read before the move, as these getters follow the current parent.
  vec3 wp = position();
  quat wr = rotation();
  vec3 ws = lossy_scale();
  owner_->services().reparent(*owner_, new_parent ? &new_parent->object() : nullptr);
  if (keep_world_pose) {
    set_position(wp);
    set_rotation(wr);
    vec3 ps = new_parent ? new_parent->lossy_scale() : vec3::one();
    // World scale 2 under a parent of scale 4 gives local scale 0.5; under a near-zero parent
    // scale the world value is used undivided.
    auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
    set_local_scale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  // Needed even when the local values are kept, since a new parent can move the world pose.
  changed();
}

int transform::child_count() const { return static_cast<int>(owner_->children().size()); }

// A negative index wraps to a huge one, so at() throws for it as for one past the end.
transform& transform::child(int index) const { return owner_->children().at(static_cast<std::size_t>(index))->transform(); }

transform* transform::find(std::string_view path) const {
  auto* o = owner_->find_child(path);
  return o ? &o->transform() : nullptr;
}

bool transform::is_child_of(const transform& other) const {
  // The walk starts at the object itself, so a transform counts as a child of itself.
  for (const game_object* o = owner_; o; o = o->parent())
    if (o == &other.object()) return true;
  return false;
}

}  // namespace engine
