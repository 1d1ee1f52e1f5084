// The physics backend's bookkeeping: the Bullet world, and the slots of bodies, colliders, joints
// and wheels as components come and go. Building shapes and bodies is in backend_build.cpp, the
// per-step sync and the step itself in backend_sync.cpp, contact reports in backend_reports.cpp.
#include "platform/physics/backend.h"

#include <algorithm>
#include <cmath>

#include "platform/media/particle_system.h"
#include "platform/physics/backend_shared.h"

namespace engine::physics_detail {

// Mixes the version and the address of the transform and of each ancestor, so a moved parent
// changes the stamp of everything below it. The address keeps two parents with equal versions
// apart.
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

// The layout is scale, trigger flag, then the fields of the concrete type. A mesh fills the array
// exactly: 3 for scale, 1 for the flag, 2 derived numbers, 3 for size and 3 for center make 12.
// The put helper silently drops anything past that, so a further field needs a larger array here
// and in collider_slot.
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
    // The shape name is folded into one number from its length and first character: "box" gives 3
    // * 31 + 98 = 191 and "plane" gives 5 * 31 + 112 = 267.
    put(static_cast<float>(m->shape.size() * 31 + (m->shape.empty() ? 0 : m->shape[0])));
    put(static_cast<float>(m->vertices.size() * 7 + m->indices.size())), add(m->size), add(m->center);
  } else if (auto* ch = dynamic_cast<const character_controller*>(&c)) {
    put(ch->radius), put(ch->height), add(ch->center);
  }
  return v;
}

contact_dispatcher::contact_dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(&contact_dispatcher::near_callback);
}

// Bullet takes a plain function here, so the dispatcher argument is cast back to reach the lists.
// The pair is noted even when it yields no contacts, because an entry left from an earlier step
// has to be dropped then.
void contact_dispatcher::near_callback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto& self = static_cast<contact_dispatcher&>(d);
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // Both asleep: Bullet leaves the pair's manifolds as they are, and so does the contact pass.
  if (!d.needsCollision(o0, o1)) return;
  defaultNearCallback(pair, d, info);
  self.changed.push_back(object_pair::of(o0, o1));
  // Checked after the default callback, since that call is what creates a new pair's algorithm.
  // Without one there are no manifolds to collect.
  if (!pair.m_algorithm) return;
  self.found.resize(0);
  pair.m_algorithm->getAllContactManifolds(self.found);
  for (int i = 0; i < self.found.size(); ++i) self.worked.push_back(self.found[i]);
}

// The pair cache calls this through the ghost pair callback set in the backend's constructor. Only
// the addresses are kept, as identities to compare. Nothing was attached to the pair in
// addOverlappingPair, so there is nothing to return.
void* contact_dispatcher::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) {
  changed.push_back(object_pair::of(p0->m_clientObject, p1->m_clientObject));
  return nullptr;
}

void contact_dispatcher::removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher*) {
  changed_objects.push_back(p->m_clientObject);
}

// Both sides must accept each other's group before the budget counts, so a pair refused by its
// masks does not set the reached flag. With a limit of 100,000, a pair offered at 99,999 held is
// taken and one offered at 100,000 is refused.
bool pair_budget::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  if (cache->getNumOverlappingPairs() < limit) return true;
  reached = true;
  return false;
}

// ---- the backend ------------------------------------------------------------------------------------

backend::backend(world_services& world_) : w(world_) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<contact_dispatcher>(config.get());
  pair_cache = std::make_unique<btHashedOverlappingPairCache>();
  pair_cache->setOverlapFilterCallback(&pairs);
  pairs.cache = pair_cache.get();
  // The broadphase does not own a cache passed in from outside, so pair_cache must live longer
  // than it.
  broadphase = std::make_unique<btDbvtBroadphase>(pair_cache.get());
  broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(dispatcher.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  removed_colliders.reserve(64);  // a frame's removals need no allocation
}

backend::~backend() { clear(); }

// Takes things apart from the dependent side: vehicles and joints refer to bodies, and the Bullet
// world holds raw pointers to all of them. Components lose their slot pointers before the slots
// are freed, so a later remove call returns early.
void backend::clear() {
  // Removals leave null entries in bodies and colliders, and the loops below dereference every
  // entry.
  compact();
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
  // Taking the objects out above made the pair cache report dropped pairs, so these lists are
  // emptied last. Otherwise they would name freed objects.
  dispatcher->changed.clear();
  dispatcher->changed_objects.clear();
  dispatcher->worked.clear();
}

void backend::compact() {
  if (slots_removed) {
    std::erase_if(bodies, [](const auto& b) { return !b; });
    std::erase_if(colliders, [](const auto& c) { return !c; });
    // Each index must equal the slot's place, because removal finds the entry through it. With
    // entries 0, 1 and 2 and the middle one removed, the last gets index 1.
    for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i]->index = i;
    for (std::size_t i = 0; i < colliders.size(); ++i) colliders[i]->index = i;
    slots_removed = false;
  }
  if (removed_colliders.empty()) return;
  // Sorted for the binary search. Entries are matched by sequence number and not by slot pointer,
  // since the removed slots are already freed.
  std::sort(removed_colliders.begin(), removed_colliders.end());
  auto removed = [&](std::uint64_t order) {
    return std::binary_search(removed_colliders.begin(), removed_colliders.end(), order);
  };
  for (auto* set : {&touching, &overlapping})
    std::erase_if(*set, [&](const contact_entry& e) { return removed(e.key.a) || removed(e.key.b); });
  removed_colliders.clear();
}

// ---- registration ----------------------------------------------------------------------------------

void backend::add_body(rigidbody& rb) {
  if (rb.slot_) return;
  auto s = std::make_unique<body_slot>();
  s->rb = &rb;
  s->life = rb.life();
  s->order = rb.sequence();
  s->index = bodies.size();
  // The raw pointer stays good while the vector grows, because growth moves the unique_ptr and not
  // the slot it owns.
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
    // Saved on the component so that build_body can start from these velocities if the same
    // rigidbody is added again.
    rb.pending_velocity_ = from_bt(b->body->getLinearVelocity());
    rb.pending_angular_velocity_ = from_bt(b->body->getAngularVelocity());
  }
  for (auto& v : vehicles)
    if (v->body == b) vehicles_dirty = true;
  // Searches from the start each time, because dropping a vehicle changes the list and would
  // invalidate an iterator kept across the call.
  while (true) {
    auto it = std::find_if(vehicles.begin(), vehicles.end(), [&](auto& v) { return v->body == b; });
    if (it == vehicles.end()) break;
    drop_vehicle(**it);
  }
  for (auto& j : joints)
    if (j->a == b || j->b == b) drop_joint(*j);
  // The colliders outlive this body. With the pointer cleared, a later detach does not reach into
  // the freed slot, and needs_resolve makes them look for a new owner.
  for (auto* c : b->solids) c->body = nullptr, c->needs_resolve = true, c->child = -1;
  for (auto* c : b->trigs) c->body = nullptr, c->needs_resolve = true, c->child = -1;
  remove_from_world(*b);
  rb.slot_ = nullptr;
  // Emptied and not erased, so the indices held by the other slots stay right until compact
  // renumbers them.
  bodies[b->index].reset();
  slots_removed = true;
  dirty = true;
}

void backend::add_collider(collider& c) {
  if (c.slot_) return;
  auto s = std::make_unique<collider_slot>();
  s->c = &c;
  s->life = c.life();
  s->order = c.sequence();
  s->index = colliders.size();
  c.slot_ = s.get();
  colliders.push_back(std::move(s));
  dirty = true;
}

void backend::detach(collider_slot& s) {
  if (s.body) {
    // The list is chosen by the flag as built, not by the component's current is_trigger. After a
    // switch from solid to trigger, the slot still sits in solids.
    auto& list = s.trigger ? s.body->trigs : s.body->solids;
    list.erase(std::remove(list.begin(), list.end(), &s), list.end());
    s.body->shape_dirty = true;
    s.body = nullptr;
    s.child = -1;
  }
  if (s.object) {
    // Must come before the removal, which destroys the manifolds that tell what was touching.
    wake_touching(s.object.get());
    dynamics->removeCollisionObject(s.object.get());
    s.object.reset();
  }
}

void backend::remove_collider(collider& c) {
  collider_slot* s = c.slot_;
  if (!s) return;
  detach(*s);
  // Its contact entries go at the next sync, before anything reads them again (compact).
  removed_colliders.push_back(s->order);
  // Reports still to come in this pass say nothing more about it.
  for (report_scratch* r = reporting; r; r = r->outer)
    for (auto& p : r->pairs)
      if (p.a == s || p.b == s) p.a = p.b = nullptr;
  c.slot_ = nullptr;
  colliders[s->index].reset();
  slots_removed = true;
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

// Removes the constraint but keeps the slot in joints, so the hinge can be made again. A joint
// without a constraint is left as it is.
void backend::drop_joint(joint_slot& j) {
  if (!j.c) return;
  dynamics->removeConstraint(j.c.get());
  // A sleeping body held up by the hinge would otherwise stay hanging after the constraint is
  // gone.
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
  // The whole vehicle goes, since its wheel list points at the slot about to be erased.
  if (s->vehicle) drop_vehicle(*s->vehicle);
  wc.slot_ = nullptr;
  erase_slot(wheels, s);
  vehicles_dirty = true;
}

void backend::track(particle_system& ps) {
  // Address and life token are both compared: a new system may be allocated where a dead one was,
  // and it needs an entry of its own.
  for (auto& t : particles)
    if (t.ps == &ps && alive(t.life)) return;
  particles.push_back({&ps, ps.life()});
}

// ---- building ---------------------------------------------------------------------------------------


}  // namespace engine::physics_detail
