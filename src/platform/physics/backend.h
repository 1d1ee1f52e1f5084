#pragma once
// The Bullet side of the physics layer. Included only by the physics layer's own sources.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace engine {
class particle_system;
}

namespace engine::physics_detail {

inline btVector3 bt(vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(quat q) { return {q.x, q.y, q.z, q.w}; }
inline vec3 from_bt(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline quat from_bt(const btQuaternion& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}

/// What a Bullet collision object stands for (its user index).
enum object_kind : int { kind_none = 0, kind_static = 1, kind_body = 2, kind_body_triggers = 3 };

struct body_slot;

struct collider_slot {
  collider* c = nullptr;
  std::shared_ptr<life_token> life;
  std::uint64_t order = 0;  // the component's sequence
  std::size_t index = 0;     // place in the backend's list
  body_slot* body = nullptr;  // null: standalone (static, character controller, mesh)
  bool needs_resolve = true;
  bool trigger = false;       // is_trigger as built
  int child = -1;             // index in the body's solid or trigger compound
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionObject> object;  // standalone colliders
  std::array<float, 12> signature{};  // shape fields and scale the shape was built from
  std::uint64_t stamp = 0;       // transform stamp at the last sync
  btTransform local;             // pose relative to the body (compound child) or world (standalone)

  int layer() const { return c->object().layer(); }
};

struct joint_slot;
struct vehicle_slot;

struct body_slot {
  rigidbody* rb = nullptr;
  std::shared_ptr<life_token> life;
  std::uint64_t order = 0;
  std::size_t index = 0;  // place in the backend's list
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> solid;
  std::unique_ptr<btEmptyShape> empty;
  std::unique_ptr<btCompoundShape> triggers;
  std::unique_ptr<btCollisionObject> trigger_object;
  std::vector<collider_slot*> solids, trigs;
  bool shape_dirty = true;
  bool in_world = false;
  std::uint64_t stamp = 0;
  // Field values the body was built from.
  float mass = -1;
  bool kinematic = false;
  vec3 com{};
  vec3 scale{1, 1, 1};
  btVector3 pre_velocity{0, 0, 0}, pre_angular{0, 0, 0};  // before the current step
  // What was last handed to Bullet: damping (from these drags at that step length) and gravity.
  float drag_set = -1, angular_drag_set = -1, damping_dt = 0;
  int gravity_mode = -1;
  vec3 gravity_set{};
  btTransform kinematic_from;                             // kinematic pose at the last step
};

struct joint_slot {
  hinge_joint* j = nullptr;
  std::shared_ptr<life_token> life;
  std::unique_ptr<btHingeConstraint> c;
  body_slot* a = nullptr;
  body_slot* b = nullptr;
  float angle0 = 0;  // hinge angle (radians) when made
  bool broken = false;  // reported once: no rigidbody to hinge
};

struct wheel_slot {
  wheel_collider* w = nullptr;
  std::shared_ptr<life_token> life;
  std::uint64_t order = 0;
  vehicle_slot* vehicle = nullptr;
  int index = -1;
};

class vehicle_raycaster;
class vehicle_action;

struct vehicle_slot {
  body_slot* body = nullptr;
  std::vector<wheel_slot*> wheels;
  std::unique_ptr<vehicle_raycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::unique_ptr<vehicle_action> action;
  btRaycastVehicle::btVehicleTuning tuning;
  float threshold = 1000;
  int below = 1, above = 1;
  ~vehicle_slot();
};

struct particle_track {
  particle_system* ps = nullptr;
  std::shared_ptr<life_token> life;
};

/// One contact or overlap pair of colliders seen after a step.
struct pair_key {
  std::uint64_t a, b;  // collider sequences, a < b
  auto operator<=>(const pair_key&) const = default;
};

/// Two Bullet collision objects whose contacts were worked out together (a broadphase pair), lower
/// address first.
struct object_pair {
  const void* lo;
  const void* hi;
  static object_pair of(const void* x, const void* y) { return x < y ? object_pair{x, y} : object_pair{y, x}; }
  auto operator<=>(const object_pair&) const = default;
};

/// A pair of colliders in contact (or overlapping, for triggers) after the last step, and the
/// broadphase pair its points came from: it stands until that pair is worked out again or goes.
struct contact_entry {
  pair_key key;
  collider_slot* a;
  collider_slot* b;
  object_pair from;
  bool operator<(const contact_entry& o) const { return key < o.key; }
};

/// A touching point of a pair, in the order the manifolds gave it (`seq`).
struct gathered_point {
  pair_key key;
  std::uint32_t seq;
  collider_slot* a;
  collider_slot* b;
  object_pair from;
  contact_point cp;  // normal points from b toward a
};

/// A pair seen after a step; its points are `points[first, first + count)`. A slot removed during
/// the report pass is set to null here so that nothing more is said about it.
struct gathered_pair {
  pair_key key;
  collider_slot* a;
  collider_slot* b;
  std::uint32_t first, count;
  bool trigger, fresh;
};

struct report_receiver {
  component* c;
  std::shared_ptr<life_token> life;
};

/// Storage of one report pass, kept across steps so that a steady step allocates nothing.
struct report_scratch {
  std::vector<gathered_point> points;
  std::vector<object_pair> changed;       // broadphase pairs worked out or gone since the last pass
  std::vector<const void*> changed_objects;  // objects all of whose pairs went
  std::vector<btPersistentManifold*> manifolds;  // of the pairs worked out in the step
  std::vector<gathered_pair> pairs;  // pairs to report, in key order
  std::vector<report_receiver> rx;
  collision col;
  std::vector<particle_track> particles;
  std::vector<game_object*> objects;
  std::vector<std::shared_ptr<life_token>> lives;
  report_scratch* outer = nullptr;  // the pass this one runs inside (a step from a handler)
};

/// The dispatcher of a backend's world: notes which broadphase pairs the narrow phase works out in a
/// step (only pairs with an awake side are) and which pairs the broadphase drops, so that the contact
/// pass looks at those and carries everything else over unchanged.
class contact_dispatcher : public btCollisionDispatcher, public btOverlappingPairCallback {
 public:
  explicit contact_dispatcher(btCollisionConfiguration* config);
  std::vector<object_pair> changed;
  std::vector<const void*> changed_objects;
  std::vector<btPersistentManifold*> worked;  // manifolds of the pairs worked out
  btManifoldArray found;                     // scratch of one pair's manifolds

  // btOverlappingPairCallback: told by the pair cache about every pair it adds and drops.
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*) override { return nullptr; }
  void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher*) override;

 private:
  static void near_callback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
};

/// Broadphase pairs (pairs of collision objects whose bounds overlap, each given a narrow phase and
/// its contact manifolds) a world holds at most: 10 for each of the 10,000 objects a level may
/// build. Ordinary scenes stay far below it: the default levels hold at most about 200 pairs, a pile
/// of 200 boxes 650, 10,000 props on a floor 10,000; only the densest packing of the most objects
/// comes near (9,261 boxes face to face in a cube, 109,000). Identical bodies piled in one spot
/// overlap every one with every other (5,000 would make 12.5 million pairs at some 3 KB each, with
/// their manifolds and solver rows): the budget keeps such a pile to a few hundred MB.
inline constexpr int default_pair_budget = 100000;

/// The broadphase's filter: Bullet's own group and mask test, and no new pair once the pair cache
/// holds `limit` pairs. The pairs it refuses do not collide; they are offered again whenever their
/// bounds move, and taken once pairs have gone and the cache is below the limit again.
class pair_budget : public btOverlapFilterCallback {
 public:
  const btHashedOverlappingPairCache* cache = nullptr;
  int limit = default_pair_budget;
  mutable bool reached = false;  // a pair was refused
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

/// Particles alive at once in a world, over all its particle systems (32 bytes each). The default
/// levels' effects emit bursts of 12 to 30 and at most 30 a second; a system's `max_particles` is
/// any count of at least 0, so without a world-wide bound one system could ask for two billion. At
/// the budget the systems emit no more until some of theirs die.
inline constexpr int default_particle_budget = 100000;

class backend {
 public:
  explicit backend(world_services& w);
  ~backend();

  world_services& w;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<contact_dispatcher> dispatcher;
  std::unique_ptr<btHashedOverlappingPairCache> pair_cache;  // the broadphase's; outlives it
  pair_budget pairs;
  bool pair_budget_reported = false;  // the budget was reported in this scene
  int particle_budget = default_particle_budget;
  bool particle_budget_reached = false;   // an emission was cut short by the budget
  bool particle_budget_reported = false;  // and it was reported in this scene
  /// Particles alive now over every tracked system (what the particle budget counts).
  std::int64_t live_particles() const;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;

  // In the order the components came. A removal empties its entry and the next sync closes the
  // gaps in one pass, so tearing down a large world stays linear and the order stays as it was.
  std::vector<std::unique_ptr<body_slot>> bodies;
  std::vector<std::unique_ptr<collider_slot>> colliders;
  bool slots_removed = false;                 // some entry above is empty
  std::vector<std::uint64_t> removed_colliders;  // sequences whose contact entries go at that sync
  std::vector<std::unique_ptr<joint_slot>> joints;
  std::vector<std::unique_ptr<wheel_slot>> wheels;
  std::vector<std::unique_ptr<vehicle_slot>> vehicles;
  std::vector<particle_track> particles;
  bool vehicles_dirty = false;
  bool dirty = true;  // something was added, removed or asked for since the last sync
  std::uint64_t seen_changes = ~0ull;  // transform::change_count() at the last sync
  /// Some transform may have moved since the last sync.
  bool poses_changed() const { return transform::change_count() != seen_changes; }
  /// Queries sync once after each step and frame (and after additions and removals), not after
  /// every transform change: a pass of shots moving pooled effects would re-sync at every ray.
  bool query_sync_due = true;
  /// Syncs before a query when due.
  void sync_if_needed() {
    if (dirty || query_sync_due) sync();
  }
  float last_dt = 0.02f;
  std::uint64_t steps = 0;

  // Sorted by key; the next step's sets are built in the spare vectors and swapped in.
  std::vector<contact_entry> touching;     // solid pairs in contact after the last step
  std::vector<contact_entry> overlapping;  // trigger pairs after the last step
  std::vector<contact_entry> next_touching, next_overlapping, fresh_touching, fresh_overlapping;
  vec3 gravity_set{0, 0, 0};  // the world gravity last handed to Bullet
  bool gravity_known = false;
  report_scratch scratch;
  report_scratch* reporting = nullptr;  // innermost report pass under way

  // registration (component hooks)
  void add_body(rigidbody& rb);
  void remove_body(rigidbody& rb);
  void add_collider(collider& c);
  void remove_collider(collider& c);
  void add_joint(hinge_joint& j);
  void remove_joint(hinge_joint& j);
  void add_wheel(wheel_collider& w);
  void remove_wheel(wheel_collider& w);
  void track(particle_system& ps);

  void sync();
  void step(float dt);
  /// Closes the gaps removals left in the slot lists and drops the removed colliders' contacts.
  void compact();
  void clear();

  // queries
  /// `triggers`: -1 follows the level setting, 0 skips trigger volumes, 1 hits them.
  bool raycast(vec3 origin, vec3 direction, float max_distance, layer_filter filter, raycast_hit& hit, int triggers = -1);
  std::vector<raycast_hit> raycast_all(vec3 origin, vec3 direction, float max_distance, layer_filter filter);
  /// The collider behind a Bullet collision object and compound child index.
  collider_slot* resolve(const btCollisionObject* o, int child) const;
  bool ray_end(vec3 origin, vec3 dir, float max_distance, btVector3& to, float& length) const;
  void fill_hit(collider_slot* s, vec3 origin, vec3 dir, float distance, const btVector3& normal, raycast_hit& hit) const;

  // character controller support
  void move_character(character_controller& cc, vec3 delta);

  // helpers
  void wake_touching(btCollisionObject* o);
  btTransform body_pose(const body_slot& b) const;  // centre-of-mass frame from the transform
  void write_back(body_slot& b);
  void refresh_stamps(body_slot& b);

 private:
  void build_body(body_slot& b);
  btCollisionShape* solid_shape(body_slot& b, const btTransform& inv);  // the body's shape from its solids
  void build_triggers(body_slot& b, const btTransform& pose, const btTransform& inv);  // its trigger object
  void remove_from_world(body_slot& b);
  void add_to_world(body_slot& b);
  void resolve_collider(collider_slot& s);
  void detach(collider_slot& s);
  bool build_shape(collider_slot& s);
  void place_standalone(collider_slot& s);
  void sync_collider(collider_slot& s);
  body_slot* owner_body(const collider_slot& s) const;
  void sync_body(body_slot& b, bool scan, vec3 gravity);
  void teleport(body_slot& b, const btTransform& pose);
  void set_kinematic_velocity(body_slot& b, const btTransform& pose);
  void sync_body_fields(body_slot& b, vec3 gravity);
  void apply_pending_forces(body_slot& b);
  void sync_trigger_compounds();
  void sync_joints();
  void drop_joint(joint_slot& j);
  void sync_vehicles();
  void drop_vehicle(vehicle_slot& v);
  void note_pair_budget();  // reports, once a scene, that the pair budget refused a pair
  void note_particle_budget();  // reports, once a scene, that the particle budget cut an emission
  void note_budget(const char* limit, const char* name, int budget, const char* what);
  void step_particles(float dt);
  void gather(report_scratch& s);
  void report(report_scratch& s);
  void deliver_particles(report_scratch& s);
};

/// Transform stamp: changes whenever the object's world pose may have changed.
std::uint64_t stamp_of(const transform& t);
std::array<float, 12> signature_of(const collider& c, vec3 scale);

}  // namespace engine::physics_detail
