#include "platform/physics/backend.h"

#include <algorithm>
#include <cmath>

#include "platform/media/particle_system.h"

namespace engine::physics_detail {

namespace {
constexpr float contact_tolerance = 0.01f;  // points closer than this count as touching

btTransform make_tf(vec3 p, quat q) { return btTransform(bt(q.normalized()), bt(p)); }

bool finite_origin(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z());
}

/// Inertia of the box around a shape's bounds, as Bullet gives a compound: the same for a body
/// whatever its shape's wrapping, so that a plain shape moves as its compound did.
btVector3 box_inertia_of(const btCollisionShape& shape, float mass) {
  btTransform ident;
  ident.setIdentity();
  btVector3 lo, hi;
  shape.getAabb(ident, lo, hi);
  const btVector3 l = hi - lo;
  return btVector3(l.y() * l.y() + l.z() * l.z(), l.x() * l.x() + l.z() * l.z(), l.x() * l.x() + l.y() * l.y()) *
         (mass / 12);
}

/// A pose that is the identity to within float noise (a collider centred on its body's frame).
bool at_origin(const btTransform& t) {
  return t.getOrigin().length2() < 1e-12f && std::fabs(t.getRotation().w()) > 1 - 1e-7f;
}

vec3 abs3(vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float max3(vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

template <class T>
void erase_slot(std::vector<std::unique_ptr<T>>& v, T* p) {
  auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == p; });
  if (it != v.end()) v.erase(it);
}

bool alive(const std::shared_ptr<life_token>& t) { return t && t->target; }

/// World frame of a collider's shape: its object's pose moved by the (scaled) centre.
btTransform collider_frame(const collider& c) {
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
}  // namespace

std::uint64_t stamp_of(const transform& t) {
  std::uint64_t h = 1469598103934665603ull;
  for (const transform* p = &t; p; p = p->parent()) {
    h ^= p->version() + 0x9e3779b97f4a7c15ull;
    h *= 1099511628211ull;
    h ^= reinterpret_cast<std::uintptr_t>(p);
    h *= 1099511628211ull;
  }
  return h;
}

std::array<float, 12> signature_of(const collider& c, vec3 s) {
  std::array<float, 12> v{};
  std::size_t n = 0;
  auto put = [&](float f) {
    if (n < v.size()) v[n++] = f;
  };
  auto add = [&](vec3 a) { put(a.x), put(a.y), put(a.z); };
  add(s);
  put(c.is_trigger ? 1.0f : 0.0f);
  if (auto* b = dynamic_cast<const box_collider*>(&c)) {
    add(b->size), add(b->center);
  } else if (auto* sp = dynamic_cast<const sphere_collider*>(&c)) {
    put(sp->radius), add(sp->center);
  } else if (auto* k = dynamic_cast<const capsule_collider*>(&c)) {
    put(k->radius), put(k->height), put(static_cast<float>(k->direction)), add(k->center);
  } else if (auto* m = dynamic_cast<const mesh_collider*>(&c)) {
    put(static_cast<float>(m->shape.size() * 31 + (m->shape.empty() ? 0 : m->shape[0])));
    put(static_cast<float>(m->vertices.size() * 7 + m->indices.size())), add(m->size), add(m->center);
  } else if (auto* ch = dynamic_cast<const character_controller*>(&c)) {
    put(ch->radius), put(ch->height), add(ch->center);
  }
  return v;
}

// ---- vehicles ---------------------------------------------------------------------------------------

/// Suspension rays that skip the vehicle's own body and every trigger.
class vehicle_raycaster : public btVehicleRaycaster {
 public:
  vehicle_raycaster(btDynamicsWorld* w, const btCollisionObject* self, const btCollisionObject* self_triggers)
      : world_(w), self_(self), self_triggers_(self_triggers) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct cb : btCollisionWorld::ClosestRayResultCallback {
      const btCollisionObject *self, *self_triggers;
      cb(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
      bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (o == self || o == self_triggers || !o->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(p);
      }
    } c(from, to);
    c.self = self_;
    c.self_triggers = self_triggers_;
    world_->rayTest(from, to, c);
    if (!c.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(c.m_collisionObject);
    result.m_hitPointInWorld = c.m_hitPointWorld;
    result.m_hitNormalInWorld = c.m_hitNormalWorld.normalized();
    result.m_distFraction = c.m_closestHitFraction;
    // The vehicle model wants a rigid body to push against; static geometry stands in as the fixed body.
    if (body) return const_cast<btRigidBody*>(body);
    return &btTypedConstraint::getFixedBody();
  }

 private:
  btDynamicsWorld* world_;
  const btCollisionObject* self_;
  const btCollisionObject* self_triggers_;
};

/// Runs the vehicle model in sub-steps inside each physics step.
class vehicle_action : public btActionInterface {
 public:
  explicit vehicle_action(vehicle_slot& v) : v_(v) {}
  void updateAction(btCollisionWorld* /*w*/, btScalar dt) override {
    btRaycastVehicle& rv = *v_.vehicle;
    float speed = static_cast<float>(rv.getRigidBody()->getLinearVelocity().length());
    int n = std::clamp(speed < v_.threshold ? v_.below : v_.above, 1, 100);
    btScalar h = dt / n;
    std::vector<btScalar>& turned = turned_;
    turned.assign(static_cast<std::size_t>(rv.getNumWheels()), 0);
    for (int i = 0; i < n; ++i) {
      rv.updateVehicle(h);
      for (int k = 0; k < rv.getNumWheels(); ++k) turned[static_cast<std::size_t>(k)] += rv.getWheelInfo(k).m_deltaRotation;
    }
    for (auto* ws : v_.wheels) {
      if (ws->index < 0 || !alive(ws->life)) continue;
      const btWheelInfo& wi = rv.getWheelInfo(ws->index);
      ws->w->rpm_ = static_cast<float>(turned[static_cast<std::size_t>(ws->index)] / dt * 60.0 / (2 * SIMD_PI));
      ws->w->grounded_ = wi.m_raycastInfo.m_isInContact;
    }
  }
  void debugDraw(btIDebugDraw*) override {}

 private:
  vehicle_slot& v_;
  std::vector<btScalar> turned_;  // wheel rotation over the sub-steps, kept across steps
};

vehicle_slot::~vehicle_slot() = default;

// ---- the backend ------------------------------------------------------------------------------------

// ---- the dispatcher ---------------------------------------------------------------------------------

contact_dispatcher::contact_dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(&contact_dispatcher::near_callback);
}

void contact_dispatcher::near_callback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto& self = static_cast<contact_dispatcher&>(d);
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // Both asleep: Bullet leaves the pair's manifolds as they are, and so does the contact pass.
  if (!d.needsCollision(o0, o1)) return;
  defaultNearCallback(pair, d, info);
  self.changed.push_back(object_pair::of(o0, o1));
  if (!pair.m_algorithm) return;
  self.found.resize(0);
  pair.m_algorithm->getAllContactManifolds(self.found);
  for (int i = 0; i < self.found.size(); ++i) self.worked.push_back(self.found[i]);
}

void* contact_dispatcher::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) {
  changed.push_back(object_pair::of(p0->m_clientObject, p1->m_clientObject));
  return nullptr;
}

void contact_dispatcher::removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher*) {
  changed_objects.push_back(p->m_clientObject);
}

// ---- the backend ------------------------------------------------------------------------------------

backend::backend(world_services& world_) : w(world_) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<contact_dispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(dispatcher.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
}

backend::~backend() { clear(); }

void backend::clear() {
  while (!vehicles.empty()) drop_vehicle(*vehicles.back());
  for (auto& j : joints) drop_joint(*j);
  for (auto& b : bodies) remove_from_world(*b);
  for (auto& c : colliders)
    if (c->object) dynamics->removeCollisionObject(c->object.get());
  for (auto& c : colliders) c->c->slot_ = nullptr;
  for (auto& b : bodies) b->rb->slot_ = nullptr;
  for (auto& j : joints) j->j->slot_ = nullptr;
  for (auto& wh : wheels) wh->w->slot_ = nullptr;
  vehicles.clear();
  joints.clear();
  wheels.clear();
  colliders.clear();
  bodies.clear();
  particles.clear();
  touching.clear();
  overlapping.clear();
  dispatcher->changed.clear();
  dispatcher->changed_objects.clear();
  dispatcher->worked.clear();
}

// ---- registration ----------------------------------------------------------------------------------

void backend::add_body(rigidbody& rb) {
  if (rb.slot_) return;
  auto s = std::make_unique<body_slot>();
  s->rb = &rb;
  s->life = rb.life();
  s->order = rb.sequence();
  rb.slot_ = s.get();
  bodies.push_back(std::move(s));
  // Colliders below this object may now belong to it.
  for (auto* c : rb.object().get_components_in_children<collider>(true))
    if (c->slot_) c->slot_->needs_resolve = true;
  for (auto& wh : wheels) wh->vehicle = nullptr, vehicles_dirty = true;
  dirty = true;
}

void backend::remove_body(rigidbody& rb) {
  body_slot* b = rb.slot_;
  if (!b) return;
  if (b->body) {
    rb.pending_velocity_ = from_bt(b->body->getLinearVelocity());
    rb.pending_angular_velocity_ = from_bt(b->body->getAngularVelocity());
  }
  for (auto& v : vehicles)
    if (v->body == b) vehicles_dirty = true;
  while (true) {
    auto it = std::find_if(vehicles.begin(), vehicles.end(), [&](auto& v) { return v->body == b; });
    if (it == vehicles.end()) break;
    drop_vehicle(**it);
  }
  for (auto& j : joints)
    if (j->a == b || j->b == b) drop_joint(*j);
  for (auto* c : b->solids) c->body = nullptr, c->needs_resolve = true, c->child = -1;
  for (auto* c : b->trigs) c->body = nullptr, c->needs_resolve = true, c->child = -1;
  remove_from_world(*b);
  rb.slot_ = nullptr;
  erase_slot(bodies, b);
  dirty = true;
}

void backend::add_collider(collider& c) {
  if (c.slot_) return;
  auto s = std::make_unique<collider_slot>();
  s->c = &c;
  s->life = c.life();
  s->order = c.sequence();
  c.slot_ = s.get();
  colliders.push_back(std::move(s));
  dirty = true;
}

void backend::detach(collider_slot& s) {
  if (s.body) {
    auto& list = s.trigger ? s.body->trigs : s.body->solids;
    list.erase(std::remove(list.begin(), list.end(), &s), list.end());
    s.body->shape_dirty = true;
    s.body = nullptr;
    s.child = -1;
  }
  if (s.object) {
    wake_touching(s.object.get());
    dynamics->removeCollisionObject(s.object.get());
    s.object.reset();
  }
}

void backend::remove_collider(collider& c) {
  collider_slot* s = c.slot_;
  if (!s) return;
  detach(*s);
  for (auto* set : {&touching, &overlapping})
    set->erase(std::remove_if(set->begin(), set->end(),
                              [&](const contact_entry& e) { return e.key.a == s->order || e.key.b == s->order; }),
               set->end());
  // Reports still to come in this pass say nothing more about it.
  for (report_scratch* r = reporting; r; r = r->outer)
    for (auto& p : r->pairs)
      if (p.a == s || p.b == s) p.a = p.b = nullptr;
  c.slot_ = nullptr;
  erase_slot(colliders, s);
  dirty = true;
}

void backend::add_joint(hinge_joint& j) {
  if (j.slot_) return;
  auto s = std::make_unique<joint_slot>();
  s->j = &j;
  s->life = j.life();
  j.slot_ = s.get();
  joints.push_back(std::move(s));
  dirty = true;
}

void backend::drop_joint(joint_slot& j) {
  if (!j.c) return;
  dynamics->removeConstraint(j.c.get());
  if (j.a && j.a->body) j.a->body->activate(true);
  if (j.b && j.b->body) j.b->body->activate(true);
  j.c.reset();
  j.a = j.b = nullptr;
}

void backend::remove_joint(hinge_joint& j) {
  joint_slot* s = j.slot_;
  if (!s) return;
  drop_joint(*s);
  j.slot_ = nullptr;
  erase_slot(joints, s);
}

void backend::add_wheel(wheel_collider& wc) {
  if (wc.slot_) return;
  auto s = std::make_unique<wheel_slot>();
  s->w = &wc;
  s->life = wc.life();
  s->order = wc.sequence();
  wc.slot_ = s.get();
  wheels.push_back(std::move(s));
  vehicles_dirty = true;
  dirty = true;
}

void backend::remove_wheel(wheel_collider& wc) {
  wheel_slot* s = wc.slot_;
  if (!s) return;
  if (s->vehicle) drop_vehicle(*s->vehicle);
  wc.slot_ = nullptr;
  erase_slot(wheels, s);
  vehicles_dirty = true;
}

void backend::track(particle_system& ps) {
  for (auto& t : particles)
    if (t.ps == &ps && alive(t.life)) return;
  particles.push_back({&ps, ps.life()});
}

// ---- building ---------------------------------------------------------------------------------------

btTransform backend::body_pose(const body_slot& b) const {
  const transform& t = b.rb->object().transform();
  quat r = t.rotation();
  return make_tf(t.position() + r * scale(b.rb->center_of_mass, t.lossy_scale()), r);
}

bool backend::build_shape(collider_slot& s) {
  const collider& c = *s.c;
  vec3 sc = abs3(c.object().transform().lossy_scale());
  s.signature = signature_of(c, sc);
  s.shape.reset();
  s.mesh.reset();
  if (!sc.is_finite() || max3(sc) <= 0) return false;
  if (auto* b = dynamic_cast<const box_collider*>(&c)) {
    vec3 h = scale(b->size, sc) * 0.5f;
    if (!h.is_finite() || h.x <= 0 || h.y <= 0 || h.z <= 0) return false;
    auto box = std::make_unique<btBoxShape>(bt(h));
    box->setMargin(std::min(0.04f, 0.2f * std::min(h.x, std::min(h.y, h.z))));
    s.shape = std::move(box);
  } else if (auto* sp = dynamic_cast<const sphere_collider*>(&c)) {
    float r = sp->radius * max3(sc);
    if (!std::isfinite(r) || r <= 0) return false;
    s.shape = std::make_unique<btSphereShape>(r);
  } else if (auto* k = dynamic_cast<const capsule_collider*>(&c)) {
    int d = std::clamp(k->direction, 0, 2);
    float along = d == 0 ? sc.x : d == 1 ? sc.y : sc.z;
    float across = d == 0 ? std::max(sc.y, sc.z) : d == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y);
    float r = k->radius * across;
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
        v = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
        idx = {0, 2, 1, 0, 3, 2};
      } else {
        for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
        idx = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
      }
    } else {
      v = m->vertices;
      idx = m->indices;
    }
    auto tri = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      int a = idx[i], b = idx[i + 1], cc = idx[i + 2];
      int n = static_cast<int>(v.size());
      if (a < 0 || b < 0 || cc < 0 || a >= n || b >= n || cc >= n) continue;
      vec3 pa = scale(v[static_cast<std::size_t>(a)] + m->center, sc), pb = scale(v[static_cast<std::size_t>(b)] + m->center, sc),
           pc = scale(v[static_cast<std::size_t>(cc)] + m->center, sc);
      if (!pa.is_finite() || !pb.is_finite() || !pc.is_finite()) continue;
      if (cross(pb - pa, pc - pa).sqr_magnitude() < 1e-12f) continue;  // degenerate triangle
      tri->addTriangle(bt(pa), bt(pb), bt(pc));
    }
    if (tri->getNumTriangles() == 0) return false;
    s.shape = std::make_unique<btBvhTriangleMeshShape>(tri.get(), true);
    s.mesh = std::move(tri);
  }
  return s.shape != nullptr;
}

void backend::resolve_collider(collider_slot& s) {
  s.needs_resolve = false;
  body_slot* target = nullptr;
  bool standalone_only = s.c->kind() == collider_kind::character || s.c->kind() == collider_kind::mesh;
  if (!standalone_only) target = owner_body(s);
  detach(s);
  if (!build_shape(s)) {
    w.log(log_level::warning, std::string(s.c->type_name()) + ": degenerate shape, not simulated", &s.c->object());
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
  if (!std::isfinite(o.x()) || !std::isfinite(o.y()) || !std::isfinite(o.z())) {
    s.object.reset();  // tried again once the transform moves
    return;
  }
  dynamics->addCollisionObject(s.object.get(), group, mask);
}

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
    b.body->setIgnoreCollisionCheck(b.trigger_object.get(), true);
  }
  b.in_world = true;
}

void backend::build_body(body_slot& b) {
  rigidbody& rb = *b.rb;
  btVector3 lin = bt(rb.pending_velocity_), ang = bt(rb.pending_angular_velocity_);
  bool had = b.body != nullptr;
  int activation = ACTIVE_TAG;
  if (had) {
    lin = b.body->getLinearVelocity();
    ang = b.body->getAngularVelocity();
    activation = b.body->getActivationState();
  }
  remove_from_world(b);
  btTransform pose = body_pose(b);
  btTransform inv = pose.inverse();
  std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->order < y->order; });
  std::sort(b.trigs.begin(), b.trigs.end(), [](auto* x, auto* y) { return x->order < y->order; });
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    collider_slot* s = b.solids[i];
    s->local = inv * collider_frame(*s->c);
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
    b.trigger_object.reset();
    b.triggers.reset();
  }
  if (!shape) {
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  }
  b.kinematic = rb.is_kinematic;
  b.mass = rb.mass;
  b.com = rb.center_of_mass;
  b.scale = rb.object().transform().lossy_scale();
  float mass = (b.kinematic || !(rb.mass > 0) || !std::isfinite(rb.mass)) ? 0.0f : rb.mass;
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    if (!b.solids.empty()) inertia = box_inertia_of(*shape, mass);
    else inertia = btVector3(1, 1, 1) * (0.1f * mass);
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
  b.body->setInterpolationWorldTransform(pose);
  b.kinematic_from = pose;
  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.body->setCollisionFlags(flags);
  if (b.kinematic) {
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    if (b.body->getActivationState() == DISABLE_DEACTIVATION) b.body->forceActivationState(ACTIVE_TAG);
    b.body->setLinearVelocity(lin);
    b.body->setAngularVelocity(ang);
    if (!had || activation != ISLAND_SLEEPING) b.body->activate(true);
  }
  b.body->setCcdMotionThreshold(0);
  add_to_world(b);
  b.shape_dirty = false;
  refresh_stamps(b);
  for (auto& v : vehicles)
    if (v->body == &b) vehicles_dirty = true;
}

void backend::refresh_stamps(body_slot& b) {
  b.stamp = stamp_of(b.rb->object().transform());
  for (auto* s : b.solids) s->stamp = stamp_of(s->c->object().transform());
  for (auto* s : b.trigs) s->stamp = stamp_of(s->c->object().transform());
}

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

void backend::sync() {
  // Pose checks cost a walk up the parents of every collider and body: skip them while no
  // transform anywhere has changed and nothing was added, removed or asked for (dirty).
  const bool scan = dirty || poses_changed();
  dirty = false;
  vec3 g = w.settings().gravity;
  if (!g.is_finite()) g = {0, -9.81f, 0};
  // Handed over when it changes: Bullet walks every body to pass it on.
  if (!gravity_known || !(g == gravity_set)) {
    dynamics->setGravity(bt(g));
    gravity_set = g;
    gravity_known = true;
  }
  if (scan)
    for (auto& s : colliders) sync_collider(*s);
  // One walk over the bodies (each pass is a cache miss a body in a large world).
  for (auto& b : bodies) {
    if (!b->body) b->shape_dirty = true;
    sync_body(*b, scan, g);
    if (b->shape_dirty && b->body) build_body(*b);
  }
  sync_joints();
  sync_vehicles();
  if (scan) sync_trigger_compounds();
  seen_changes = transform::change_count();
  query_sync_due = false;
}

body_slot* backend::owner_body(const collider_slot& s) const {
  for (const game_object* o = &s.c->object(); o; o = o->parent())
    if (auto* rb = o->get_component<rigidbody>(); rb && rb->slot_) return rb->slot_;
  return nullptr;
}

void backend::sync_collider(collider_slot& s) {
  if (s.needs_resolve) {
    resolve_collider(s);
    return;
  }
  const transform& t = s.c->object().transform();
  if (s.c->is_trigger != s.trigger || signature_of(*s.c, abs3(t.lossy_scale())) != s.signature) {
    resolve_collider(s);
    return;
  }
  std::uint64_t st = stamp_of(t);
  if (st == s.stamp) return;
  s.stamp = st;
  if (s.body) {
    if (owner_body(s) != s.body) {  // a parent change gave it another body
      resolve_collider(s);
      return;
    }
    if (!s.body->shape_dirty && s.body->body) {
      btTransform rel = body_pose(*s.body).inverse() * collider_frame(*s.c);
      if (!(rel.getOrigin() - s.local.getOrigin()).fuzzyZero() ||
          std::fabs(rel.getRotation().dot(s.local.getRotation())) < 0.99999f)
        s.body->shape_dirty = true;
    }
  } else if (!s.object) {
    resolve_collider(s);
  } else {
    btTransform tf = collider_frame(*s.c);
    if (!finite_origin(tf)) return;
    s.object->setWorldTransform(tf);
    dynamics->updateSingleAabb(s.object.get());
    wake_touching(s.object.get());
  }
}

void backend::sync_body(body_slot& b, bool scan, vec3 g) {
  rigidbody& rb = *b.rb;
  if (rb.is_kinematic != b.kinematic || rb.mass != b.mass || !(rb.center_of_mass == b.com)) b.shape_dirty = true;
  if (scan && !(rb.object().transform().lossy_scale() == b.scale)) b.shape_dirty = true;
  const bool moved = scan && (b.shape_dirty || stamp_of(rb.object().transform()) != b.stamp);
  if (moved || b.kinematic) {
    btTransform pose = body_pose(b);
    if (!finite_origin(pose)) return;  // nothing non-finite reaches the simulation
    if (b.shape_dirty) build_body(b);
    if (moved && stamp_of(rb.object().transform()) != b.stamp) teleport(b, pose);
    if (b.kinematic) {
      set_kinematic_velocity(b, pose);
      if (rb.forces_pending_)
        rb.pending_force_ = rb.pending_torque_ = rb.pending_acceleration_ = rb.pending_angular_acceleration_ = {};
      rb.forces_pending_ = false;
      return;
    }
  } else if (b.shape_dirty) {
    if (!finite_origin(body_pose(b))) return;
    build_body(b);
  }
  sync_body_fields(b, g);
  apply_pending_forces(b);
}

void backend::teleport(body_slot& b, const btTransform& pose) {
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  if (!b.kinematic) b.body->activate(true);
  dynamics->updateSingleAabb(b.body.get());
  refresh_stamps(b);
}

void backend::set_kinematic_velocity(body_slot& b, const btTransform& pose) {
  // Motion since the last step shows as velocity to the bodies it pushes.
  float dt = last_dt > 0 ? last_dt : 0.02f;
  btVector3 lin = (pose.getOrigin() - b.kinematic_from.getOrigin()) / dt;
  btQuaternion dq = pose.getRotation() * b.kinematic_from.getRotation().inverse();
  btVector3 ang(0, 0, 0);
  btScalar a = dq.getAngle();
  if (a > SIMD_PI) a -= 2 * SIMD_PI;
  if (std::fabs(a) > 1e-6f) ang = dq.getAxis() * (a / dt);
  b.body->setLinearVelocity(lin);
  b.body->setAngularVelocity(ang);
}

void backend::sync_body_fields(body_slot& b, vec3 g) {
  rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  // Damping and gravity are handed to Bullet only when their inputs change.
  float dt = last_dt > 0 ? last_dt : 0.02f;
  if (!(rb.drag == b.drag_set) || !(rb.angular_drag == b.angular_drag_set) || dt != b.damping_dt) {
    auto damping = [dt](float drag) {
      if (!(drag > 0) || !std::isfinite(drag)) return 0.0f;
      float per_step = 1.0f / (1.0f + drag * dt);
      return std::clamp(1.0f - std::pow(per_step, 1.0f / dt), 0.0f, 1.0f);
    };
    body.setDamping(damping(rb.drag), damping(rb.angular_drag));
    b.drag_set = rb.drag;
    b.angular_drag_set = rb.angular_drag;
    b.damping_dt = dt;
  }
  const int gravity_mode = rb.use_gravity ? 1 : 0;
  if (gravity_mode != b.gravity_mode || !(g == b.gravity_set)) {
    int flags = body.getFlags();
    if (rb.use_gravity) {
      body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(bt(g));
    } else {
      body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    b.gravity_mode = gravity_mode;
    b.gravity_set = g;
  }
}

void backend::apply_pending_forces(body_slot& b) {
  rigidbody& rb = *b.rb;
  if (!rb.forces_pending_) return;  // the usual case: the pending values are all zero
  btRigidBody& body = *b.body;
  float m = rb.mass > 0 ? rb.mass : 1;
  vec3 f = rb.pending_force_ + rb.pending_acceleration_ * m;
  if (f.is_finite() && f.sqr_magnitude() > 0) body.applyCentralForce(bt(f)), body.activate(true);
  vec3 t = rb.pending_torque_;
  if (t.is_finite() && t.sqr_magnitude() > 0) body.applyTorque(bt(t)), body.activate(true);
  if (rb.pending_angular_acceleration_.is_finite() && rb.pending_angular_acceleration_.sqr_magnitude() > 0) {
    btVector3 alpha = bt(rb.pending_angular_acceleration_);
    btVector3 inv = body.getInvInertiaDiagLocal();
    btMatrix3x3 R = body.getWorldTransform().getBasis();
    btVector3 local = R.transpose() * alpha;
    btVector3 tl(inv.x() > 0 ? local.x() / inv.x() : 0, inv.y() > 0 ? local.y() / inv.y() : 0,
                 inv.z() > 0 ? local.z() / inv.z() : 0);
    body.applyTorque(R * tl);
    body.activate(true);
  }
  rb.pending_force_ = rb.pending_torque_ = rb.pending_acceleration_ = rb.pending_angular_acceleration_ = {};
  rb.forces_pending_ = false;
}

void backend::sync_trigger_compounds() {
  // Trigger compounds follow their bodies (a teleport moved the body).
  for (auto& b : bodies)
    if (b->trigger_object && b->body) {
      b->trigger_object->setWorldTransform(b->body->getWorldTransform());
      if (b->in_world) dynamics->updateSingleAabb(b->trigger_object.get());
    }
}

void backend::write_back(body_slot& b) {
  rigidbody& rb = *b.rb;
  const btTransform& tf = b.body->getWorldTransform();
  quat r = from_bt(tf.getRotation()).normalized();
  transform& t = rb.object().transform();
  vec3 p = from_bt(tf.getOrigin()) - r * scale(rb.center_of_mass, t.lossy_scale());
  if (!p.is_finite() || !r.is_finite()) return;
  t.set_position_and_rotation(p, r);
  refresh_stamps(b);
}

void backend::sync_joints() {
  for (auto& up : joints) {
    joint_slot& j = *up;
    hinge_joint& hj = *j.j;
    rigidbody* own = hj.object().get_component<rigidbody>();
    body_slot* a = own ? own->slot_ : nullptr;
    rigidbody* other = hj.connected_body.get();
    body_slot* b = other ? other->slot_ : nullptr;
    bool wants_b = static_cast<bool>(other);
    if (j.c && (j.a != a || j.b != b)) drop_joint(j);
    if (!j.c) {
      if (!a || !a->body || (wants_b && (!b || !b->body)) || a == b) {
        if (!j.broken) w.log(log_level::warning, "hinge_joint: needs a rigidbody on its object (and on connected_body when set)", &hj.object());
        j.broken = true;
        continue;
      }
      j.broken = false;
      const transform& t = hj.object().transform();
      vec3 axis_local = hj.axis.normalized();
      if (axis_local.sqr_magnitude() == 0) axis_local = vec3::up();
      vec3 pivot_world = t.transform_point(hj.anchor);
      vec3 axis_world = t.rotation() * axis_local;
      btTransform ta = a->body->getWorldTransform();
      btVector3 pa = ta.inverse() * bt(pivot_world);
      btVector3 xa = ta.getBasis().transpose() * bt(axis_world);
      if (b) {
        btTransform tb = b->body->getWorldTransform();
        btVector3 pb = tb.inverse() * bt(pivot_world);
        btVector3 xb = tb.getBasis().transpose() * bt(axis_world);
        j.c = std::make_unique<btHingeConstraint>(*a->body, *b->body, pa, pb, xa, xb);
      } else {
        j.c = std::make_unique<btHingeConstraint>(*a->body, pa, xa);
      }
      j.a = a;
      j.b = b;
      j.angle0 = static_cast<float>(j.c->getHingeAngle());
      dynamics->addConstraint(j.c.get(), true);
      a->body->activate(true);
    }
    btHingeConstraint& c = *j.c;
    if (hj.use_limits) {
      float lo = std::min(hj.limits.min, hj.limits.max) * deg2rad, hi = std::max(hj.limits.min, hj.limits.max) * deg2rad;
      if (std::isfinite(lo) && std::isfinite(hi)) c.setLimit(j.angle0 + lo, j.angle0 + hi);
    } else {
      c.setLimit(1, -1);  // low > high: no limit
    }
    joint_motor m = hj.motor_;
    bool on = hj.use_motor && std::isfinite(m.target_velocity) && std::isfinite(m.force) && m.force > 0;
    if (on && m.free_spin) {
      // Free spin: the motor pushes toward the target speed but never holds the hinge back.
      float v = hj.velocity();
      if ((m.target_velocity >= 0 && v >= m.target_velocity) || (m.target_velocity < 0 && v <= m.target_velocity)) on = false;
    }
    float dt = last_dt > 0 ? last_dt : 0.02f;
    c.enableAngularMotor(on, on ? m.target_velocity * deg2rad : 0, on ? m.force * dt : 0);
    if (on) a->body->activate(true);
  }
}

void backend::drop_vehicle(vehicle_slot& v) {
  if (v.action) dynamics->removeAction(v.action.get());
  for (auto* ws : v.wheels) ws->vehicle = nullptr, ws->index = -1;
  if (v.body && v.body->body) v.body->body->activate(true);
  erase_slot(vehicles, &v);
  vehicles_dirty = true;
}

void backend::sync_vehicles() {
  if (vehicles_dirty) {
    vehicles_dirty = false;
    while (!vehicles.empty()) drop_vehicle(*vehicles.back());
    vehicles_dirty = false;
    std::map<std::uint64_t, std::vector<wheel_slot*>> by_body;
    for (auto& ws : wheels) {
      rigidbody* rb = ws->w->attached_rigidbody();
      if (rb && rb->slot_ && rb->slot_->body && !rb->is_kinematic) by_body[rb->slot_->order].push_back(ws.get());
      else w.log(log_level::warning, "wheel_collider: needs a non-kinematic rigidbody on an ancestor", &ws->w->object());
    }
    for (auto& [order, list] : by_body) {
      body_slot* b = list.front()->w->attached_rigidbody()->slot_;
      auto v = std::make_unique<vehicle_slot>();
      v->body = b;
      v->raycaster = std::make_unique<vehicle_raycaster>(dynamics.get(), b->body.get(), b->trigger_object.get());
      v->vehicle = std::make_unique<btRaycastVehicle>(v->tuning, b->body.get(), v->raycaster.get());
      v->vehicle->setCoordinateSystem(0, 1, 2);
      b->body->setActivationState(DISABLE_DEACTIVATION);
      std::sort(list.begin(), list.end(), [](auto* x, auto* y) { return x->order < y->order; });
      btTransform inv = b->body->getWorldTransform().inverse();
      for (auto* ws : list) {
        wheel_collider& wc = *ws->w;
        const transform& t = wc.object().transform();
        btVector3 cp = inv * bt(t.transform_point(wc.center));
        ws->index = v->vehicle->getNumWheels();
        ws->vehicle = v.get();
        v->vehicle->addWheel(cp, btVector3(0, -1, 0), btVector3(-1, 0, 0), wc.suspension_distance * 0.5f, wc.radius,
                             v->tuning, false);
        v->threshold = wc.substep_threshold_;
        v->below = wc.substeps_below_;
        v->above = wc.substeps_above_;
      }
      v->wheels = list;
      v->action = std::make_unique<vehicle_action>(*v);
      dynamics->addAction(v->action.get());
      vehicles.push_back(std::move(v));
    }
  }
  for (auto& v : vehicles) {
    btRaycastVehicle& rv = *v->vehicle;
    float chassis_mass = v->body->rb->mass > 0 ? v->body->rb->mass : 1;
    for (auto* ws : v->wheels) {
      wheel_collider& wc = *ws->w;
      btWheelInfo& wi = rv.getWheelInfo(ws->index);
      float r = wc.radius > 0 ? wc.radius : 0.5f;
      wi.m_wheelsRadius = r;
      wi.m_suspensionRestLength1 = std::max(0.0f, wc.suspension_distance * 0.5f);
      wi.m_maxSuspensionTravelCm = std::max(1.0f, wc.suspension_distance * 100.0f);
      wi.m_suspensionStiffness = std::max(0.0f, wc.spring) / chassis_mass;
      wi.m_wheelsDampingCompression = std::max(0.0f, wc.damper) / chassis_mass;
      wi.m_wheelsDampingRelaxation = std::max(0.0f, wc.damper) / chassis_mass;
      wi.m_frictionSlip = std::max(0.0f, wc.friction) * 5;
      wi.m_maxSuspensionForce = 1e7f;
      wi.m_rollInfluence = 0.1f;
      float torque = std::isfinite(wc.motor_torque) ? wc.motor_torque : 0;
      float brake = std::isfinite(wc.brake_torque) ? std::max(0.0f, wc.brake_torque) : 0;
      float steer = std::isfinite(wc.steer_angle) ? std::clamp(wc.steer_angle, -89.0f, 89.0f) : 0;
      rv.applyEngineForce(torque / r, ws->index);
      rv.setBrake(brake / r * (last_dt > 0 ? last_dt : 0.02f), ws->index);
      rv.setSteeringValue(steer * deg2rad, ws->index);
      v->threshold = wc.substep_threshold_;
      v->below = wc.substeps_below_;
      v->above = wc.substeps_above_;
    }
  }
}

// ---- stepping ---------------------------------------------------------------------------------------

void backend::step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  last_dt = dt;
  sync();
  // Velocities before the step, for the contact reports. A sleeping body stands still (Bullet zeroes
  // a sleeper's velocities every step and anything that sets one wakes it): its velocities are not read.
  for (auto& b : bodies)
    if (b->body) {
      const bool awake = b->body->isActive();
      b->pre_velocity = awake ? b->body->getLinearVelocity() : btVector3(0, 0, 0);
      b->pre_angular = awake ? b->body->getAngularVelocity() : btVector3(0, 0, 0);
    }
  // A step started from one of the report handlers reports with storage of its own.
  std::unique_ptr<report_scratch> nested;
  report_scratch* rs = &scratch;
  if (reporting) {
    nested = std::make_unique<report_scratch>();
    rs = nested.get();
  }
  dynamics->stepSimulation(dt, 0, dt);
  gather(*rs);
  ++steps;
  // Every 25th step the awake simulated bodies show their poses in the trace.
  bool trace_poses = steps % 25 == 0;
  for (auto& b : bodies) {
    if (!b->body) continue;
    if (b->kinematic) {
      b->kinematic_from = b->body->getWorldTransform();
    } else if (b->body->isActive() && b->rb->mass > 0) {
      write_back(*b);
      b->rb->pending_velocity_ = from_bt(b->body->getLinearVelocity());
      b->rb->pending_angular_velocity_ = from_bt(b->body->getAngularVelocity());
      if (trace_poses) {
        const transform& t = b->rb->object().transform();
        w.trace().emit("pose", &b->rb->object(),
                       {{"position", t.position()}, {"rotation", t.euler_angles()}, {"velocity", b->rb->pending_velocity_}});
      }
    }
    if (b->trigger_object) {
      b->trigger_object->setWorldTransform(b->body->getWorldTransform());
      dynamics->updateSingleAabb(b->trigger_object.get());
    }
  }
  step_particles(dt);
  rs->outer = reporting;
  reporting = rs;
  struct restore {
    backend& b;
    report_scratch* rs;
    ~restore() { b.reporting = rs->outer; }
  } guard{*this, rs};
  report(*rs);
  deliver_particles(*rs);
  query_sync_due = true;
  // No re-sync is forced here: what moved in the step (and what the reports changed) bumps the
  // transforms' change count, which the next sync sees.
}

}  // namespace engine::physics_detail
