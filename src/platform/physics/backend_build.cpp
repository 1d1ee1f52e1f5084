// Shapes and bodies: what a collider and a rigidbody become in Bullet, built again when their
// fields change.
#include "platform/physics/backend.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/backend_shared.h"

namespace engine::physics_detail {

namespace {
/// Inertia of the box around a shape's bounds, as Bullet gives a compound: the same for a body
/// whatever its shape's wrapping, so that a plain shape moves as its compound did.
btVector3 box_inertia_of(const btCollisionShape& shape, float mass) {
  btTransform ident;
  ident.setIdentity();
  btVector3 lo, hi;
  shape.getAabb(ident, lo, hi);
  const btVector3 l = hi - lo;
  // This is the solid box formula, a twelfth of the mass times the squares of the two other edges.
  // Bounds of 1 by 2 by 3 with mass 12 give (13, 10, 5).
  return btVector3(l.y() * l.y() + l.z() * l.z(), l.x() * l.x() + l.z() * l.z(), l.x() * l.x() + l.y() * l.y()) *
         (mass / 12);
}


// Accepts an offset below about 1e-6. The absolute value of w is taken because a quaternion and
// its negative are the same rotation.
bool at_origin(const btTransform& t) {
  return t.getOrigin().length2() < 1e-12f && std::fabs(t.getRotation().w()) > 1 - 1e-7f;
}


float max3(vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }
}  // namespace

// Bullet places a body's origin at its centre of mass, so the scaled and rotated offset is added
// to the transform's position. At (1, 0, 0), unrotated, with scale 2 and center_of_mass (0, 1, 0),
// the pose lies at (1, 2, 0).
btTransform backend::body_pose(const body_slot& b) const {
  const transform& t = b.rb->object().transform();
  quat r = t.rotation();
  return make_tf(t.position() + r * scale(b.rb->center_of_mass, t.lossy_scale()), r);
}

bool backend::build_shape(collider_slot& s) {
  const collider& c = *s.c;
  vec3 sc = abs3(c.object().transform().lossy_scale());
  // Stored before any check, so a collider that fails still has on record the values it failed
  // with.
  s.signature = signature_of(c, sc);
  // The shape goes before the mesh because a triangle mesh shape refers to the triangle data
  // without owning it.
  s.shape.reset();
  s.mesh.reset();
  // Only a scale that is zero on all axes is refused here. A single zero axis is left to the
  // branches below: it makes a box fail, while a sphere goes by its largest axis.
  if (!sc.is_finite() || max3(sc) <= 0) return false;
  if (auto* b = dynamic_cast<const box_collider*>(&c)) {
    vec3 h = scale(b->size, sc) * 0.5f;
    if (!h.is_finite() || h.x <= 0 || h.y <= 0 || h.z <= 0) return false;
    auto box = std::make_unique<btBoxShape>(bt(h));
    // Keeps the margin small against a thin box. A smallest half extent of 0.1 gives 0.02, while
    // 0.5 would give 0.1 and is capped at 0.04.
    box->setMargin(std::min(0.04f, 0.2f * std::min(h.x, std::min(h.y, h.z))));
    s.shape = std::move(box);
  } else if (auto* sp = dynamic_cast<const sphere_collider*>(&c)) {
    float r = sp->radius * max3(sc);
    if (!std::isfinite(r) || r <= 0) return false;
    s.shape = std::make_unique<btSphereShape>(r);
  } else if (auto* k = dynamic_cast<const capsule_collider*>(&c)) {
    int d = std::clamp(k->direction, 0, 2);
    float along = d == 0 ? sc.x : d == 1 ? sc.y : sc.z;
    // The radius follows the larger scale of the two axes across the capsule, and its length
    // follows the scale along it.
    float across = d == 0 ? std::max(sc.y, sc.z) : d == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y);
    float r = k->radius * across;
    // Bullet's capsule height is the cylinder alone, without the caps. Height 2 with radius 0.5
    // leaves 1, and a height below the diameter leaves 0, which is a sphere.
    float cyl = std::max(0.0f, k->height * along - 2 * r);
    if (!std::isfinite(r) || r <= 0 || !std::isfinite(cyl)) return false;
    if (d == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
    else if (d == 1) s.shape = std::make_unique<btCapsuleShape>(r, cyl);
    else s.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
  } else if (auto* ch = dynamic_cast<const character_controller*>(&c)) {
    float r = ch->radius * std::max(sc.x, sc.z);
    float cyl = std::max(0.0f, ch->height * sc.y - 2 * r);
    if (!std::isfinite(r) || r <= 0 || !std::isfinite(cyl)) return false;
    s.shape = std::make_unique<btCapsuleShape>(r, cyl);
  } else if (auto* m = dynamic_cast<const mesh_collider*>(&c)) {
    std::vector<vec3> v;
    std::vector<int> idx;
    if (m->shape == "box" || m->shape == "plane") {
      vec3 h = m->size * 0.5f;
      if (m->shape == "plane") {
        // The plane lies at y = 0, so the y of size has no effect. Both triangles are wound so
        // that their normals point up.
        v = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
        idx = {0, 2, 1, 0, 3, 2};
      } else {
        // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is +x,
        // -y, +z, and the index table below relies on this numbering.
        for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
        idx = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
      }
    } else {
      v = m->vertices;
      idx = m->indices;
    }
    auto tri = std::make_unique<btTriangleMesh>();
    // An incomplete triple at the end is ignored: 7 indices give two triangles.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      int a = idx[i], b = idx[i + 1], cc = idx[i + 2];
      int n = static_cast<int>(v.size());
      // Tested before the vertices are read. A bad triangle is skipped alone and the rest of the
      // mesh is still built.
      if (a < 0 || b < 0 || cc < 0 || a >= n || b >= n || cc >= n) continue;
      vec3 pa = scale(v[static_cast<std::size_t>(a)] + m->center, sc), pb = scale(v[static_cast<std::size_t>(b)] + m->center, sc),
           pc = scale(v[static_cast<std::size_t>(cc)] + m->center, sc);
      if (!pa.is_finite() || !pb.is_finite() || !pc.is_finite()) continue;
      // The cross product is twice the triangle's area, so this drops areas below about 5e-7 after
      // scaling.
      if (cross(pb - pa, pc - pa).sqr_magnitude() < 1e-12f) continue;  // degenerate triangle
      tri->addTriangle(bt(pa), bt(pb), bt(pc));
    }
    if (tri->getNumTriangles() == 0) return false;
    s.shape = std::make_unique<btBvhTriangleMeshShape>(tri.get(), true);
    s.mesh = std::move(tri);
  }
  return s.shape != nullptr;
}

// Gives a collider its place again from scratch, either in the list of the body that owns it or as
// a collision object of its own. Characters and meshes are standalone even below a rigidbody.
void backend::resolve_collider(collider_slot& s) {
  s.needs_resolve = false;
  body_slot* target = nullptr;
  bool standalone_only = s.c->kind() == collider_kind::character || s.c->kind() == collider_kind::mesh;
  if (!standalone_only) target = owner_body(s);
  // Must precede build_shape, which frees the old shape while a standalone object in the world
  // would still be using it. It also needs the old trigger flag, which is only overwritten further
  // down.
  detach(s);
  if (!build_shape(s)) {
    w.log(log_level::warning, std::string(s.c->type_name()) + ": degenerate shape, not simulated", &s.c->object());
    // A failed collider ends up with neither body nor object. The stamp records the pose at which
    // it failed.
    s.stamp = stamp_of(s.c->object().transform());
    return;
  }
  s.trigger = s.c->is_trigger;
  s.stamp = stamp_of(s.c->object().transform());
  if (target) {
    s.body = target;
    (s.trigger ? target->trigs : target->solids).push_back(&s);
    target->shape_dirty = true;
  } else {
    place_standalone(s);
  }
}

void backend::place_standalone(collider_slot& s) {
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.local = collider_frame(*s.c);
  s.object->setWorldTransform(s.local);
  s.object->setUserIndex(kind_static);
  s.object->setUserPointer(&s);
  int flags = 0;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // Both sides of a pair must accept each other, so leaving static out of the mask means that
  // static colliders are not paired among themselves. Characters take the kinematic group below
  // and do meet them.
  int group = btBroadphaseProxy::StaticFilter, mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
  if (s.c->kind() == collider_kind::character) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    group = btBroadphaseProxy::KinematicFilter;
    mask = btBroadphaseProxy::AllFilter;
    s.object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    // Static solids sleep, as Bullet keeps its static bodies: a resting body then skips its narrow
    // phase against them until something wakes it. Moving one wakes what touches it (sync).
    // Trigger volumes stay awake: they report what rests inside them every step.
    if (!s.trigger) s.object->setActivationState(ISLAND_SLEEPING);
  }
  s.object->setCollisionFlags(flags);
  const btVector3& o = s.local.getOrigin();
  // A position that is not finite would spoil the broadphase's bounds tree, so such an object is
  // not added. The slot keeps its shape.
  if (!std::isfinite(o.x()) || !std::isfinite(o.y()) || !std::isfinite(o.z())) {
    s.object.reset();  // tried again once the transform moves
    return;
  }
  dynamics->addCollisionObject(s.object.get(), group, mask);
}

// Does nothing for a body that is not in the world, so build_body can call it before the first
// build. Neighbours are woken first, while the manifolds naming them still exist.
void backend::remove_from_world(body_slot& b) {
  if (b.body && b.in_world) {
    wake_touching(b.body.get());
    dynamics->removeRigidBody(b.body.get());
  }
  if (b.trigger_object && b.in_world) dynamics->removeCollisionObject(b.trigger_object.get());
  b.in_world = false;
}

void backend::add_to_world(body_slot& b) {
  int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
  dynamics->addRigidBody(b.body.get(), group, mask);
  if (b.trigger_object) {
    dynamics->addCollisionObject(b.trigger_object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // The trigger object moves with its body and usually overlaps it, so without this the body
    // would keep meeting its own triggers.
    b.body->setIgnoreCollisionCheck(b.trigger_object.get(), true);
  }
  b.in_world = true;
}

// Call it only while the body is out of the world: the old compound is freed here, and the Bullet
// body points at it until build_body sets the new shape.
btCollisionShape* backend::solid_shape(body_slot& b, const btTransform& inv) {
  // Sorting by component sequence makes the child order independent of the order in which the
  // colliders were resolved.
  std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->order < y->order; });
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    collider_slot* s = b.solids[i];
    s->local = inv * collider_frame(*s->c);
    // Must match the order of the addChildShape calls, since Bullet names the part of a compound
    // that was hit by this index.
    s->child = static_cast<int>(i);
  }
  // One box at the body's own frame is the body's shape as it stands: a compound around it makes
  // every new contact build compound collision algorithms (heap allocations) and costs a child walk
  // in every narrow phase. Spheres and capsules keep their compound: their contacts would come out
  // otherwise, and what rolls would roll another way.
  b.solid.reset();
  btCollisionShape* shape = nullptr;
  if (b.solids.size() == 1 && at_origin(b.solids[0]->local) && b.solids[0]->c->kind() == collider_kind::box) {
    shape = b.solids[0]->shape.get();
  } else if (!b.solids.empty()) {
    b.solid = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (auto* s : b.solids) b.solid->addChildShape(s->local, s->shape.get());
    shape = b.solid.get();
  }
  // A Bullet body needs some shape, so one without solid colliders gets an empty shape and can
  // still move.
  if (!shape) {
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  }
  return shape;
}

// Triggers need a separate collision object because the no-response flag holds for a whole object,
// and the body's solids must still push.
void backend::build_triggers(body_slot& b, const btTransform& pose, const btTransform& inv) {
  std::sort(b.trigs.begin(), b.trigs.end(), [](auto* x, auto* y) { return x->order < y->order; });
  if (!b.trigs.empty()) {
    b.triggers = std::make_unique<btCompoundShape>(true, static_cast<int>(b.trigs.size()));
    for (std::size_t i = 0; i < b.trigs.size(); ++i) {
      collider_slot* s = b.trigs[i];
      s->local = inv * collider_frame(*s->c);
      s->child = static_cast<int>(i);
      b.triggers->addChildShape(s->local, s->shape.get());
    }
    if (!b.trigger_object) b.trigger_object = std::make_unique<btCollisionObject>();
    b.trigger_object->setCollisionShape(b.triggers.get());
    b.trigger_object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.trigger_object->setActivationState(DISABLE_DEACTIVATION);
    b.trigger_object->setUserIndex(kind_body_triggers);
    b.trigger_object->setUserPointer(&b);
    b.trigger_object->setWorldTransform(pose);
  } else {
    // The object is dropped before the compound it points at.
    b.trigger_object.reset();
    b.triggers.reset();
  }
}

// Builds the Bullet body the first time and later refits the same object, so pointers to it held
// elsewhere stay good. It has to leave the world meanwhile, because Bullet sorts bodies by their
// mass and flags when they are added.
void backend::build_body(body_slot& b) {
  rigidbody& rb = *b.rb;
  btVector3 lin = bt(rb.pending_velocity_), ang = bt(rb.pending_angular_velocity_);
  bool had = b.body != nullptr;
  int activation = ACTIVE_TAG;
  if (had) {
    // An existing body's own motion wins over the pending velocities, which serve only the first
    // build.
    lin = b.body->getLinearVelocity();
    ang = b.body->getAngularVelocity();
    activation = b.body->getActivationState();
  }
  remove_from_world(b);
  btTransform pose = body_pose(b);
  btTransform inv = pose.inverse();
  btCollisionShape* shape = solid_shape(b, inv);
  build_triggers(b, pose, inv);
  b.kinematic = rb.is_kinematic;
  b.mass = rb.mass;
  b.com = rb.center_of_mass;
  b.scale = rb.object().transform().lossy_scale();
  // Written as a negated comparison so that NaN is caught along with zero and negative masses.
  // Mass 0 makes Bullet treat the body as immovable by forces.
  float mass = (b.kinematic || !(rb.mass > 0) || !std::isfinite(rb.mass)) ? 0.0f : rb.mass;
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    if (!b.solids.empty()) inertia = box_inertia_of(*shape, mass);
    else inertia = btVector3(1, 1, 1) * (0.1f * mass);
    // Flat or broken bounds can give an axis with zero or NaN inertia. The fallback is a tenth of
    // the mass on each axis, 0.5 for a mass of 5.
    if (!(inertia.x() > 0) || !(inertia.y() > 0) || !(inertia.z() > 0)) inertia = btVector3(1, 1, 1) * (0.1f * mass);
  }
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    info.m_friction = 0.6f;
    info.m_restitution = 0;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kind_body);
    b.body->setUserPointer(&b);
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
  }
  if (!(rb.mass > 0) && !b.kinematic)
    w.log(log_level::warning, "rigidbody: a dynamic body needs a mass greater than 0; it stays where it is", &rb.object());
  b.body->setWorldTransform(pose);
  // Set along with the world transform and kinematic_from, so that the rebuild itself does not
  // read as movement.
  b.body->setInterpolationWorldTransform(pose);
  b.kinematic_from = pose;
  // Bullet marks a body static when its mass is set to 0, so the flags are worked out after the
  // mass. They must also be final before add_to_world.
  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.body->setCollisionFlags(flags);
  if (b.kinematic) {
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    // A body that was kinematic still has deactivation disabled, and the ordinary setter ignores
    // changes from that state, so the state is forced.
    if (b.body->getActivationState() == DISABLE_DEACTIVATION) b.body->forceActivationState(ACTIVE_TAG);
    b.body->setLinearVelocity(lin);
    b.body->setAngularVelocity(ang);
    // A body that was asleep before the rebuild stays asleep. New and awake ones start with a
    // fresh sleep timer.
    if (!had || activation != ISLAND_SLEEPING) b.body->activate(true);
  }
  b.body->setCcdMotionThreshold(0);
  add_to_world(b);
  b.shape_dirty = false;
  refresh_stamps(b);
  for (auto& v : vehicles)
    if (v->body == &b) vehicles_dirty = true;
}

// Covers the colliders as well as the body, since each may sit on a child object with a transform
// of its own.
void backend::refresh_stamps(body_slot& b) {
  b.stamp = stamp_of(b.rb->object().transform());
  for (auto* s : b.solids) s->stamp = stamp_of(s->c->object().transform());
  for (auto* s : b.trigs) s->stamp = stamp_of(s->c->object().transform());
}

// Walks all manifolds of the world, so its cost grows with the whole scene. A manifold can exist
// without points, so near neighbours may wake too. The forced activation also reaches static and
// kinematic objects.
void backend::wake_touching(btCollisionObject* o) {
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* other = nullptr;
    if (m->getBody0() == o) other = m->getBody1();
    else if (m->getBody1() == o) other = m->getBody0();
    if (other) const_cast<btCollisionObject*>(other)->activate(true);
  }
}

// ---- sync -------------------------------------------------------------------------------------------


}  // namespace engine::physics_detail
