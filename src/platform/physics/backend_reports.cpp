// Ray casts, contact and trigger reports and particle simulation of the physics backend.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/media/particle_system.h"
#include "platform/physics/backend.h"
#include "platform/physics/backend_shared.h"

namespace engine::physics_detail {

namespace {
// Bullet keeps manifold points for shapes that are near but still apart, with a positive distance.
// A gap up to this size counts as touching: 0.008 is reported, 0.02 is not.
constexpr float touch_distance = 0.01f;

bool finite_bt(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

/// Whether a collider may be hit by a query with this filter.
bool query_accepts(const collider_slot* s, layer_filter f, bool triggers) {
  // A null slot is refused here, so the callbacks can pass on what resolve() returned without a
  // check of their own.
  return s && f.accepts(s->layer()) && (triggers || !s->trigger);
}

// Filters in two stages: needsCollision turns away whole Bullet objects early, and addSingleResult
// checks the collider that was really hit. The fields b, filter and triggers have no defaults, so
// they must be set before rayTest runs.
struct closest_callback : btCollisionWorld::RayResultCallback {
  const backend* b;
  layer_filter filter;
  bool triggers;
  collider_slot* hit = nullptr;
  btVector3 normal;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    switch (o->getUserIndex()) {
      case kind_static: return query_accepts(static_cast<const collider_slot*>(o->getUserPointer()), filter, triggers);
      // The children of a trigger compound can be on different layers, so the layer test waits
      // until addSingleResult knows which child was hit.
      case kind_body_triggers: return triggers;
      case kind_body: return true;  // children are checked one by one
      default: return false;
    }
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    // For a child of a compound, Bullet passes the child's index in the triangle field. A plain
    // shape has no shape info and gives -1, which resolve() turns into the body's first collider.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    collider_slot* s = b->resolve(r.m_collisionObject, child);
    // The closest fraction stays untouched for a refused collider, so it does not hide an accepted
    // one behind it.
    if (!query_accepts(s, filter, triggers)) return m_closestHitFraction;
    // Bullet drops hits beyond this fraction, so shortening it makes the last accepted hit the
    // nearest one.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = s;
    normal = normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// Leaves the ray at full length and keeps one entry per collider, holding its nearest hit. Hits on
// one collider at fractions 0.6 and then 0.4 leave a single entry at 0.4, with the normal of the
// second.
struct all_callback : btCollisionWorld::RayResultCallback {
  const backend* b;
  layer_filter filter;
  bool triggers;
  struct found {
    collider_slot* s;
    btScalar fraction;
    btVector3 normal;
  };
  std::vector<found> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    switch (o->getUserIndex()) {
      case kind_static: return query_accepts(static_cast<const collider_slot*>(o->getUserPointer()), filter, triggers);
      case kind_body_triggers: return triggers;
      case kind_body: return true;
      default: return false;
    }
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    collider_slot* s = b->resolve(r.m_collisionObject, child);
    if (!query_accepts(s, filter, triggers)) return m_closestHitFraction;
    btVector3 n = normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A mesh can report several triangles along one ray, so the collider is looked up before an
    // entry is added.
    auto it = std::find_if(hits.begin(), hits.end(), [&](const found& f) { return f.s == s; });
    if (it == hits.end()) hits.push_back({s, r.m_hitFraction, n});
    else if (r.m_hitFraction < it->fraction) *it = {s, r.m_hitFraction, n};
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // keep going: every hit is wanted
  }
};
}  // namespace

// The user index tells what the user pointer points to, so the cast is valid only inside the
// matching case. The child index is used directly on solids or trigs, so those lists must keep the
// order of the compound's children. Returns null for an unknown kind or a body with no collider of
// that sort.
collider_slot* backend::resolve(const btCollisionObject* o, int child) const {
  if (!o) return nullptr;
  switch (o->getUserIndex()) {
    case kind_static: return static_cast<collider_slot*>(o->getUserPointer());
    case kind_body: {
      auto* b = static_cast<body_slot*>(o->getUserPointer());
      if (b->solids.empty()) return nullptr;
      // A body whose shape is no compound gives no usable child index. It then stands for its
      // first collider.
      if (child < 0 || child >= static_cast<int>(b->solids.size())) child = 0;
      return b->solids[static_cast<std::size_t>(child)];
    }
    case kind_body_triggers: {
      auto* b = static_cast<body_slot*>(o->getUserPointer());
      if (b->trigs.empty()) return nullptr;
      if (child < 0 || child >= static_cast<int>(b->trigs.size())) child = 0;
      return b->trigs[static_cast<std::size_t>(child)];
    }
    default: return nullptr;
  }
}

bool backend::ray_end(vec3 origin, vec3 dir, float max_distance, btVector3& to, float& length) const {
  if (!origin.is_finite() || !dir.is_finite() || std::isnan(max_distance) || max_distance <= 0) return false;
  // An unlimited ray ends just past the far side of everything in the world.
  btVector3 lo, hi;
  broadphase->getBroadphaseAabb(lo, hi);
  float reach = 0;
  // Inverted or non-finite bounds leave reach at 0, and the ray is then at most 1 long.
  if (finite_bt(lo) && finite_bt(hi) && lo.x() <= hi.x()) {
    btVector3 centre = (lo + hi) * 0.5f;
    reach = static_cast<float>((bt(origin) - centre).length() + (hi - lo).length() * 0.5f) + 1.0f;
  }
  length = std::min(max_distance, std::max(reach, 1.0f));
  // An infinite limit together with a reach that overflowed would give an infinite end point, so a
  // large finite length takes over.
  if (!std::isfinite(length)) length = 1e6f;
  to = bt(origin + dir * length);
  return true;
}

// Needs a non-null slot and a unit-length dir, since the point is worked out as origin plus dir
// times distance. For a collider without a body, rigidbody is null and body_object is the
// collider's own object.
void backend::fill_hit(collider_slot* s, vec3 origin, vec3 dir, float distance, const btVector3& normal,
                       raycast_hit& hit) const {
  hit.distance = distance;
  hit.point = origin + dir * distance;
  // A zero normal cannot be normalized, so straight up is reported in its place.
  hit.normal = from_bt(normal.fuzzyZero() ? btVector3(0, 1, 0) : normal.normalized());
  hit.collider = s->c;
  hit.object = &s->c->object();
  hit.rigidbody = s->body ? s->body->rb : nullptr;
  hit.body_object = s->body ? &s->body->rb->object() : hit.object;
}

// A negative triggers value follows the world setting, 0 leaves triggers out and a positive value
// takes them in. On a false return hit has not been written.
bool backend::raycast(vec3 origin, vec3 direction, float max_distance, layer_filter filter, raycast_hit& hit,
                      int triggers) {
  vec3 dir = direction.normalized();
  if (dir.sqr_magnitude() == 0) return false;
  // The sync has to come before ray_end, which reads the broadphase bounds: stale bounds could cut
  // the ray short of a collider that has since moved.
  sync_if_needed();
  btVector3 to;
  float length;
  if (!ray_end(origin, dir, max_distance, to, length)) return false;
  btVector3 from = bt(origin);
  closest_callback cb;
  cb.b = this;
  cb.filter = filter;
  cb.triggers = triggers < 0 ? w.settings().rays_hit_triggers : triggers > 0;
  dynamics->rayTest(from, to, cb);
  if (!cb.hit) return false;
  // The fraction is relative to the shortened ray: 0.25 on a ray of length 40 is a distance of 10.
  fill_hit(cb.hit, origin, dir, static_cast<float>(cb.m_closestHitFraction) * length, cb.normal, hit);
  return true;
}

// Returns one hit per collider, nearest first. Whether triggers count comes from the world setting
// alone.
std::vector<raycast_hit> backend::raycast_all(vec3 origin, vec3 direction, float max_distance, layer_filter filter) {
  std::vector<raycast_hit> out;
  vec3 dir = direction.normalized();
  if (dir.sqr_magnitude() == 0) return out;
  sync_if_needed();
  btVector3 to;
  float length;
  if (!ray_end(origin, dir, max_distance, to, length)) return out;
  all_callback cb;
  cb.b = this;
  cb.filter = filter;
  cb.triggers = w.settings().rays_hit_triggers;
  dynamics->rayTest(bt(origin), to, cb);
  // The stable sort leaves hits at equal fractions in the order Bullet found them.
  std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& x, auto& y) { return x.fraction < y.fraction; });
  for (auto& f : cb.hits) {
    raycast_hit h;
    fill_hit(f.s, origin, dir, static_cast<float>(f.fraction) * length, f.normal, h);
    out.push_back(h);
  }
  return out;
}

// ---- contact reports --------------------------------------------------------------------------------

namespace {
using receiver = report_receiver;

/// Components told about a collider's contacts: those on its object, then those on its body's object.
void receivers_of(const collider_slot& s, std::vector<receiver>& out) {
  // The list is a copy of pointers paired with life tokens, so a handler may add or remove
  // components while it is being walked.
  out.clear();
  for (auto& c : s.c->object().components()) out.push_back({c.get(), c->life()});
  // A body on the collider's own object would otherwise have its components listed, and called,
  // twice.
  if (s.body && &s.body->rb->object() != &s.c->object())
    for (auto& c : s.body->rb->object().components()) out.push_back({c.get(), c->life()});
}

// The life token is tested first because r.c may point to a destroyed component, and the later
// tests read through it.
bool may_call(const receiver& r) {
  return alive(r.life) && !r.c->destroy_pending() && r.c->is_active_and_enabled();
}

// Asks may_call right before the handler runs, since an earlier handler may have destroyed or
// disabled this receiver. An exception is reported and stops here, so the remaining receivers
// still get their call.
template <class F>
void call(world_services& w, const receiver& r, const char* hook, F&& f) {
  if (!may_call(r)) return;
  try {
    f();
  } catch (const std::exception& e) {
    w.report_exception(*r.c, hook, e.what());
  } catch (...) {
    w.report_exception(*r.c, hook, "unknown exception");
  }
}

// Velocity of the body at world point p, from the values saved before the step, because the solver
// has already changed the current ones. With no linear velocity, a spin of (0,0,2) and a point 1
// along x from the centre of mass, the result is (0,2,0). Without a Bullet body it is zero.
btVector3 point_velocity(const body_slot* b, const btVector3& p) {
  if (!b || !b->body) return {0, 0, 0};
  btVector3 rel = p - b->body->getCenterOfMassPosition();
  return b->pre_velocity + b->pre_angular.cross(rel);
}

// Solid contacts need a side that can be pushed, so kinematic and massless bodies do not count
// here. The test for trigger pairs below is wider: it takes any rigidbody, and character
// controllers too.
bool has_moving_body(const collider_slot& s) { return s.body && !s.body->kinematic && s.body->rb->mass > 0; }
bool has_body(const collider_slot& s) { return s.body != nullptr || s.c->kind() == collider_kind::character; }

/// Room for `n` elements, doubled when short: the sets swap buffers every step, and each buffer
/// should reach its size in few steps rather than grow a little at every new high.
template <class T>
void grow(std::vector<T>& v, std::size_t n) {
  if (v.capacity() < n) v.reserve(2 * n);
}

// Binary search, so the list must be sorted by key, as touching and overlapping are.
bool contains(const std::vector<contact_entry>& sorted, const pair_key& k) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), k, [](const contact_entry& e, const pair_key& x) { return e.key < x; });
  return it != sorted.end() && it->key == k;
}

/// `kept` with the entries whose broadphase pair changed dropped, merged with the `fresh` ones (both
/// sorted by key; a key comes from one broadphase pair, so none is in both).
void carry_over(const std::vector<contact_entry>& kept, const std::vector<object_pair>& changed,
                const std::vector<const void*>& gone, const std::vector<contact_entry>& fresh,
                std::vector<contact_entry>& out) {
  out.clear();
  grow(out, kept.size() + fresh.size());
  auto f = fresh.begin();
  // Kept entries 1, 4 and 6 with the pair of 4 changed, merged with fresh 3 and 4, give 1, 3, 4,
  // 6: the old 4 is dropped and the fresh one takes its place.
  for (const contact_entry& e : kept) {
    // An entry is dropped when its object pair changed or when either object is gone. Both lists
    // are searched by bisection, so report() sorts them first.
    if (std::binary_search(changed.begin(), changed.end(), e.from) ||
        (!gone.empty() && (std::binary_search(gone.begin(), gone.end(), e.from.lo) ||
                           std::binary_search(gone.begin(), gone.end(), e.from.hi))))
      continue;
    while (f != fresh.end() && f->key < e.key) out.push_back(*f++);
    out.push_back(e);
  }
  out.insert(out.end(), f, fresh.end());
}

template <class T>
void sort_unique(std::vector<T>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}
}  // namespace

// Copies what the reports need out of the dispatcher and leaves the touching and overlapping sets
// alone. It must run before any handler, because a handler can start another step that refills the
// dispatcher's lists.
void backend::gather(report_scratch& rs) {
  // Only the broadphase pairs the step worked out (an awake side) or dropped can have changed; the
  // contacts of every other pair stand as they were, so a resting world costs nothing here. Taken
  // straight after the step, while the manifolds it worked out are sure to be there.
  rs.changed.clear();
  rs.changed_objects.clear();
  rs.manifolds.clear();
  // The swaps hand the dispatcher the vectors just cleared, so its next lists start empty and both
  // sides keep their storage.
  rs.changed.swap(dispatcher->changed);
  rs.changed_objects.swap(dispatcher->changed_objects);
  rs.manifolds.swap(dispatcher->worked);

  // The touching points of the pairs worked out, grouped by collider pair (key order), points in the
  // order the dispatcher holds the manifolds.
  auto& points = rs.points;
  points.clear();
  for (btPersistentManifold* m : rs.manifolds) {
    int np = m->getNumContacts();
    const object_pair from = object_pair::of(m->getBody0(), m->getBody1());
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > touch_distance) continue;
      collider_slot* s0 = resolve(m->getBody0(), pt.m_index0);
      collider_slot* s1 = resolve(m->getBody1(), pt.m_index1);
      // A contact with no collider behind it, or between two colliders of the same body, is
      // nothing to report.
      if (!s0 || !s1 || s0 == s1) continue;
      if (s0->body && s0->body == s1->body) continue;
      // Normal on body 1 points toward body 0.
      btVector3 nrm = pt.m_normalWorldOnB;
      btVector3 p = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      // The collider with the lower order becomes a, whichever side Bullet put first, so a pair
      // has the same key in every step. With orders 7 and 3 the key is (3, 7), the sides are
      // swapped and the normal is negated, so that it points toward a.
      bool swap = s1->order < s0->order;
      collider_slot* a = swap ? s1 : s0;
      collider_slot* b = swap ? s0 : s1;
      btVector3 toward_a = swap ? -nrm : nrm;
      // The manifold's index in the dispatcher times the points a manifold can hold, plus the
      // point's own index. No two points share a value, so the unstable sort below still has one
      // possible result. With four points a manifold, point 2 of manifold 5 gets 22.
      const auto seq = static_cast<std::uint32_t>(m->m_index1a) * MANIFOLD_CACHE_SIZE + static_cast<std::uint32_t>(k);
      points.push_back({pair_key{a->order, b->order}, seq, a, b, from,
                        {from_bt(p), from_bt(toward_a), static_cast<float>(pt.getDistance())}});
    }
  }
  std::sort(points.begin(), points.end(), [](const gathered_point& x, const gathered_point& y) {
    return x.key != y.key ? x.key < y.key : x.seq < y.seq;
  });
  // From here on only copied data is used, and no pointer is kept to a manifold that the
  // dispatcher may free.
  rs.manifolds.clear();
}

// Works in two phases: first the new sets and the full list of reports are built, then the
// handlers run. Handlers can remove colliders or start another step, so no set is compared once
// the first of them has been called.
void backend::report(report_scratch& rs) {
  auto& points = rs.points;
  // Collider pairs of those points: solid pairs in contact, trigger pairs overlapping. Triggers
  // touching nothing but the world's own static triggers still need a rigidbody side.
  fresh_touching.clear();
  fresh_overlapping.clear();
  // The points are sorted, so a collider pair is one run of equal keys, and its first point stands
  // for the run.
  for (std::size_t i = 0; i < points.size();) {
    std::size_t j = i + 1;
    while (j < points.size() && points[j].key == points[i].key) ++j;
    const gathered_point& g = points[i];
    i = j;
    if (g.a->trigger || g.b->trigger) {
      if (has_body(*g.a) || has_body(*g.b)) fresh_overlapping.push_back({g.key, g.a, g.b, g.from});
    } else if (has_moving_body(*g.a) || has_moving_body(*g.b)) {
      fresh_touching.push_back({g.key, g.a, g.b, g.from});
    }
  }
  // carry_over searches these lists by bisection, so they must be sorted before it is called.
  sort_unique(rs.changed);
  sort_unique(rs.changed_objects);
  const bool unchanged = rs.changed.empty() && rs.changed_objects.empty();
  if (!unchanged) {
    carry_over(touching, rs.changed, rs.changed_objects, fresh_touching, next_touching);
    carry_over(overlapping, rs.changed, rs.changed_objects, fresh_overlapping, next_overlapping);
  }

  // What to report, in key order: every overlapping trigger pair (stay, and enter the first time) and
  // the solid pairs that started touching, with their points.
  auto& pairs = rs.pairs;
  pairs.clear();
  // With nothing changed, this is the same list that contains() searches below, so no pair counts
  // as fresh and the triggers get stay reports without enter.
  const std::vector<contact_entry>& now_overlapping = unchanged ? overlapping : next_overlapping;
  // Returns where the pair's points start and how many there are, as indices into points.
  auto first_point = [&](const pair_key& k) {
    auto it = std::lower_bound(points.begin(), points.end(), k, [](const gathered_point& g, const pair_key& x) { return g.key < x; });
    std::size_t first = static_cast<std::size_t>(it - points.begin()), end = first;
    while (end < points.size() && points[end].key == k) ++end;
    return std::pair{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - first)};
  };
  auto t = now_overlapping.begin();
  for (const contact_entry& e : fresh_touching) {
    for (; t != now_overlapping.end() && t->key < e.key; ++t)
      pairs.push_back({t->key, t->a, t->b, 0, 0, true, !contains(overlapping, t->key)});
    // A solid pair already in the old set has had its enter report.
    if (contains(touching, e.key)) continue;
    auto [first, count] = first_point(e.key);
    pairs.push_back({e.key, e.a, e.b, first, count, false, true});
  }
  for (; t != now_overlapping.end(); ++t) pairs.push_back({t->key, t->a, t->b, 0, 0, true, !contains(overlapping, t->key)});
  // The swap waits until the pairs are listed, because contains() has to see the old sets. It
  // comes before the handlers, so a step started from one of them compares against the current
  // state.
  if (!unchanged) {
    touching.swap(next_touching);
    overlapping.swap(next_overlapping);
  }

  auto& rx = rs.rx;
  for (std::size_t r = 0; r < pairs.size(); ++r) {
    // A collider removed by an earlier report in this pass gets nothing more.
    auto live = [&] { return pairs[r].a && pairs[r].b && alive(pairs[r].a->life) && alive(pairs[r].b->life); };
    // Both colliders hear of the pair, a first. live() is asked again for side 1, because the
    // handlers of side 0 may have removed either collider.
    for (int side = 0; side < 2; ++side) {
      if (!live()) break;
      collider_slot* self = side == 0 ? pairs[r].a : pairs[r].b;
      collider_slot* other = side == 0 ? pairs[r].b : pairs[r].a;
      if (!self->c || !other->c) break;
      receivers_of(*self, rx);
      collider* oc = other->c;
      if (pairs[r].trigger) {
        bool fresh = pairs[r].fresh;
        // A copy of the token, so the loops can tell that the other collider is gone without
        // reading its slot.
        auto other_life = other->life;
        for (auto& x : rx) {
          if (!alive(other_life)) break;
          if (fresh) call(w, x, "on_trigger_enter", [&] { x.c->on_trigger_enter(*oc); });
        }
        // The stay calls follow after the enter calls have gone to the whole list. A new overlap
        // therefore gets both in the same step.
        for (auto& x : rx) {
          if (!alive(other_life)) break;
          call(w, x, "on_trigger_stay", [&] { x.c->on_trigger_stay(*oc); });
        }
      } else {
        collision& col = rs.col;
        col.collider = oc;
        col.object = &oc->object();
        col.rigidbody = other->body ? other->body->rb : nullptr;
        col.body_object = other->body ? &other->body->rb->object() : col.object;
        col.contacts.clear();
        const std::uint32_t first = pairs[r].first, count = pairs[r].count;
        for (std::uint32_t k = 0; k < count; ++k) {
          contact_point cp = points[first + k].cp;
          // The stored normal points toward a. Turned round for b, it points toward the receiving
          // collider on both sides.
          if (side == 1) cp.normal = -cp.normal;
          col.contacts.push_back(cp);
        }
        // Solid pairs come from fresh_touching, which is built from points, so there is at least
        // one contact here.
        btVector3 p0 = bt(col.contacts.front().point);
        // The other side's velocity minus the receiver's own: a body falling at 3 onto static
        // ground sees (0,3,0).
        col.relative_velocity = from_bt(point_velocity(other->body, p0) - point_velocity(self->body, p0));
        auto other_life = other->life;
        for (auto& x : rx) {
          if (!alive(other_life)) break;
          call(w, x, "on_collision_enter", [&] { x.c->on_collision_enter(col); });
        }
      }
    }
  }
  rx.clear();
}

// ---- particles --------------------------------------------------------------------------------------

std::int64_t backend::live_particles() const {
  std::int64_t n = 0;
  for (const particle_track& t : particles)
    if (alive(t.life)) n += static_cast<std::int64_t>(t.ps->particles_.size());
  return n;
}

// Emits, moves and ends particles, and stores hits in hits_ without calling a handler;
// deliver_particles does that later. After an erase the next system sits at the same index, so i
// goes up only for a system that stays.
void backend::step_particles(float dt) {
  vec3 g = w.settings().gravity;
  if (!g.is_finite()) g = {};
  // Counted once and raised by emission alone, so room left by particles that die in this step is
  // free from the next step on.
  std::int64_t live = live_particles();  // emission stops at the budget
  for (std::size_t i = 0; i < particles.size();) {
    particle_track& t = particles[i];
    if (!alive(t.life)) {
      particles.erase(particles.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    particle_system& ps = *t.ps;
    ps.hits_.clear();
    if (!ps.is_active_and_enabled()) {
      ps.particles_.clear();
      particles.erase(particles.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Emission.
    const transform& tf = ps.object().transform();
    // Counted in 64 bits and saturated at the room there is: a burst of two billion or a rate of
    // 1e30 owes more particles than an int holds, and whatever there is no room for is dropped.
    const std::int64_t room_here =
        std::max<std::int64_t>(0, std::int64_t{ps.max_particles} - static_cast<std::int64_t>(ps.particles_.size()));
    const std::int64_t room_world = std::max<std::int64_t>(0, particle_budget - live);
    std::int64_t want = 0;
    // The pending burst is used up even when there is no room for it.
    if (ps.burst_pending_) {
      want += std::max(0, ps.burst_count);
      ps.burst_pending_ = false;
    }
    if (ps.is_playing() && ps.emission_rate > 0 && std::isfinite(ps.emission_rate)) {
      // The fraction carries over between steps. At a rate of 30 and a dt of 0.02 the debt is 0.6
      // and nothing is due; the next step makes it 1.2, one particle comes out and 0.2 stays.
      ps.emit_debt_ += ps.emission_rate * dt;
      const double due = std::floor(static_cast<double>(ps.emit_debt_));
      ps.emit_debt_ = std::isfinite(due) ? static_cast<float>(ps.emit_debt_ - due) : 0;
      // Compared as doubles before the cast, because casting a value too large for 64 bits is
      // undefined.
      want += due >= static_cast<double>(room_here) ? room_here : static_cast<std::int64_t>(std::max(due, 0.0));
    } else {
      ps.emit_debt_ = 0;
    }
    want = std::min(want, room_here);
    // Tested after the system's own maximum is applied, so the flag means that the shared budget
    // was what held emission back.
    if (want > room_world) particle_budget_reached = true;
    const std::int64_t count = std::min(want, room_world);
    live += count;
    vec3 origin = tf.position();
    quat rot = tf.rotation();
    float spread = std::isfinite(ps.spread_angle) ? std::clamp(ps.spread_angle, 0.0f, 180.0f) : 0;
    for (std::int64_t k = 0; k < count; ++k) {
      vec3 d = vec3::forward();
      if (spread > 0) {
        float yaw = ps.rng_.range(-spread, spread), pitch = ps.rng_.range(-spread, spread);
        d = quat::euler(pitch, yaw, 0) * d;
      }
      particle_system::particle p;
      p.position = origin;
      p.velocity = rot * d * (std::isfinite(ps.start_speed) ? ps.start_speed : 0);
      p.lifetime = std::isfinite(ps.start_lifetime) ? ps.start_lifetime : 0;
      ps.particles_.push_back(p);
    }
    // Motion and collisions.
    float gm = std::isfinite(ps.gravity_modifier) ? ps.gravity_modifier : 0;
    auto& list = ps.particles_;
    // Survivors are moved to the front in their old order. p is a copy, so a plain continue drops
    // the particle.
    std::size_t keep = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
      particle_system::particle p = list[k];
      p.age += dt;
      if (p.age > p.lifetime) continue;
      p.velocity += g * (gm * dt);
      vec3 next = p.position + p.velocity * dt;
      if (ps.collision) {
        vec3 step = next - p.position;
        float len = step.magnitude();
        raycast_hit hit;
        // Particles pass through trigger volumes. The ray reaches a hair past the step's end, so a
        // step that ends exactly on a surface hits it (a ray ending on a face reports nothing).
        const float reach = len + std::max(1e-4f, len * 1e-4f);
        // Steps of almost no length are not cast, as they give no useful direction. The extra
        // reach is 0.0001 for steps up to 1 long and grows in proportion after that: 0.0005 for a
        // step of 5.
        bool got = len > 1e-6f && raycast(p.position, step, reach, layer_filter::only(ps.collides_with), hit, 0) &&
                   hit.distance <= reach;
        if (got) {
          // The object's life token is stored with the hit, because handlers run before delivery
          // and may destroy the object.
          ps.hits_.push_back({hit.object, hit.object->life(), {hit.point, hit.normal, p.velocity}});
          continue;  // the particle ends on what it hits
        }
      }
      p.position = next;
      list[keep++] = p;
    }
    list.resize(keep);
    // A finished system with hits stays listed, or deliver_particles would not find it. The next
    // step clears the hits and then drops it.
    if (!ps.is_playing() && list.empty() && ps.hits_.empty()) {
      particles.erase(particles.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

// Walks a copy of the list, since a handler may change which systems are running. For one system
// and one object it hit, both sides are told once a step, however many particles struck.
void backend::deliver_particles(report_scratch& rs) {
  std::vector<particle_track>& snapshot = rs.particles;
  snapshot.assign(particles.begin(), particles.end());
  std::vector<game_object*>& objects = rs.objects;
  std::vector<std::shared_ptr<life_token>>& lives = rs.lives;
  std::vector<receiver>& rx = rs.rx;
  for (auto& t : snapshot) {
    if (!alive(t.life) || t.ps->hits_.empty()) continue;
    objects.clear();
    lives.clear();
    for (auto& h : t.ps->hits_)
      if (std::find(objects.begin(), objects.end(), h.other) == objects.end()) {
        objects.push_back(h.other);
        lives.push_back(h.other_life);
      }
    for (std::size_t i = 0; i < objects.size(); ++i) {
      // Handlers of the previous object may have ended the system or this object, so both tokens
      // are tested before either is read.
      if (!alive(t.life) || !alive(lives[i])) continue;
      game_object* other = objects[i];
      game_object* mine = &t.ps->object();
      // Held separately because the first round of calls may destroy the system's object, and the
      // second round passes it on.
      auto mine_life = mine->life();
      rx.clear();
      for (auto& c : mine->components()) rx.push_back({c.get(), c->life()});
      for (auto& x : rx)
        if (alive(lives[i])) call(w, x, "on_particle_collision", [&] { x.c->on_particle_collision(*other); });
      rx.clear();
      if (!alive(lives[i])) continue;
      for (auto& c : other->components()) rx.push_back({c.get(), c->life()});
      for (auto& x : rx)
        if (alive(mine_life)) call(w, x, "on_particle_collision", [&] { x.c->on_particle_collision(*mine); });
    }
  }
  // Keep the storage, not the references.
  snapshot.clear();
  lives.clear();
  rx.clear();
}

}  // namespace engine::physics_detail
