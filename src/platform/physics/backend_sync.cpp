// The physics step: components' fields and poses pushed to Bullet, the step, and the results
// written back; vehicles and joints kept in step with their components.
#include "platform/physics/backend.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/backend_shared.h"

namespace engine::physics_detail {

namespace {
// Looks at the position alone; the rotation is not tested.
bool finite_origin(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z());
}
}  // namespace

// ---- vehicles ---------------------------------------------------------------------------------------

/// Suspension rays that skip the vehicle's own body and every trigger.
class vehicle_raycaster : public btVehicleRaycaster {
 public:
  // The pointers are borrowed, so the body must outlive the vehicle that casts through this.
  // self_triggers may be null when the body has no trigger compound, and then matches nothing.
  vehicle_raycaster(btDynamicsWorld* w, const btCollisionObject* self, const btCollisionObject* self_triggers)
      : world_(w), self_(self), self_triggers_(self_triggers) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct cb : btCollisionWorld::ClosestRayResultCallback {
      const btCollisionObject *self, *self_triggers;
      cb(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
      bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        // Triggers are recognised by their lack of contact response. Without the self tests a ray
        // that starts inside the chassis could find the chassis itself.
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
    // The fraction runs from 0 at the start of the suspension ray to 1 at its end.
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
  // Bullet calls this during stepSimulation. The sub-steps refine the vehicle model alone; the
  // rest of the world still moves once per step.
  void updateAction(btCollisionWorld* /*w*/, btScalar dt) override {
    btRaycastVehicle& rv = *v_.vehicle;
    float speed = static_cast<float>(rv.getRigidBody()->getLinearVelocity().length());
    // The clamp keeps the count at 1 or more, so the division below is valid even for a setting of
    // 0. With a dt of 0.02 and 5 sub-steps, h is 0.004.
    int n = std::clamp(speed < v_.threshold ? v_.below : v_.above, 1, 100);
    btScalar h = dt / n;
    std::vector<btScalar>& turned = turned_;
    turned.assign(static_cast<std::size_t>(rv.getNumWheels()), 0);
    for (int i = 0; i < n; ++i) {
      rv.updateVehicle(h);
      // The wheel info holds the rotation of the latest sub-step, so the parts are added up here.
      for (int k = 0; k < rv.getNumWheels(); ++k) turned[static_cast<std::size_t>(k)] += rv.getWheelInfo(k).m_deltaRotation;
    }
    for (auto* ws : v_.wheels) {
      // A wheel that was dropped has index -1, and a dead one must not be written through its
      // pointer.
      if (ws->index < 0 || !alive(ws->life)) continue;
      const btWheelInfo& wi = rv.getWheelInfo(ws->index);
      // Radians over the step turned into revolutions per minute: 0.4 rad in 0.02 s is 20 rad/s,
      // about 191 rpm.
      ws->w->rpm_ = static_cast<float>(turned[static_cast<std::size_t>(ws->index)] / dt * 60.0 / (2 * SIMD_PI));
      ws->w->grounded_ = wi.m_raycastInfo.m_isInContact;
    }
  }
  void debugDraw(btIDebugDraw*) override {}

 private:
  vehicle_slot& v_;
  std::vector<btScalar> turned_;  // wheel rotation over the sub-steps, kept across steps
};

// Placed after the two classes above, so they are complete types when the slot's members are
// destroyed.
vehicle_slot::~vehicle_slot() = default;

// ---- the backend ------------------------------------------------------------------------------------

// ---- the dispatcher ---------------------------------------------------------------------------------


void backend::sync() {
  // Pose checks cost a walk up the parents of every collider and body: skip them while no
  // transform anywhere has changed and nothing was added, removed or asked for (dirty).
  const bool scan = dirty || poses_changed();
  // Cleared after scan has read it and before the work starts, so a request raised during the sync
  // is kept for the next one.
  dirty = false;
  compact();
  vec3 g = w.settings().gravity;
  if (!g.is_finite()) g = {0, -9.81f, 0};
  // Handed over when it changes: Bullet walks every body to pass it on.
  if (!gravity_known || !(g == gravity_set)) {
    dynamics->setGravity(bt(g));
    gravity_set = g;
    gravity_known = true;
  }
  // Colliders go before bodies, because sync_collider may mark a body's shape dirty and the body
  // loop then rebuilds it in the same pass.
  if (scan)
    for (auto& s : colliders) sync_collider(*s);
  // One walk over the bodies (each pass is a cache miss a body in a large world).
  for (auto& b : bodies) {
    // A slot without a Bullet body is marked dirty, which makes sync_body build one.
    if (!b->body) b->shape_dirty = true;
    sync_body(*b, scan, g);
    if (b->shape_dirty && b->body) build_body(*b);
  }
  // Joints and vehicles come after the body loop, as both need the Bullet bodies it builds.
  sync_joints();
  sync_vehicles();
  if (scan) sync_trigger_compounds();
  // Taken at the end, so transform changes made up to this point count as seen.
  seen_changes = transform::change_count();
  query_sync_due = false;
  note_pair_budget();
}

// Reports a reached limit twice over: as a trace event for tools and as a warning in the log.
void backend::note_budget(const char* limit, const char* name, int budget, const char* what) {
  w.trace().emit("physics", "", {{"limit", limit}, {"budget", budget}});
  w.log(log_level::warning, std::string("physics: the ") + name + " budget of " + std::to_string(budget) + " " + what);
}

void backend::note_pair_budget() {
  // sync() and step() both ask each time, so the flag holds the warning to the first time the
  // limit is met.
  if (!pairs.reached || pair_budget_reported) return;
  pair_budget_reported = true;
  note_budget("pairs", "pair", pairs.limit, "overlapping collider pairs is reached: the pairs beyond it do not collide");
}

void backend::note_particle_budget() {
  if (!particle_budget_reached || particle_budget_reported) return;
  particle_budget_reported = true;
  note_budget("particles", "particle", particle_budget, "live particles is reached: particle systems emit no more until some die");
}

// Finds the nearest rigidbody going up from the collider's own object, passing over one that has
// no slot. Null means that the collider is static.
body_slot* backend::owner_body(const collider_slot& s) const {
  for (const game_object* o = &s.c->object(); o; o = o->parent())
    if (auto* rb = o->get_component<rigidbody>(); rb && rb->slot_) return rb->slot_;
  return nullptr;
}

// The cheap checks come first: a pending resolve, then changed fields, then the pose stamp. A
// collider whose stamp matches costs nothing more.
void backend::sync_collider(collider_slot& s) {
  if (s.needs_resolve) {
    resolve_collider(s);
    return;
  }
  const transform& t = s.c->object().transform();
  // The scale goes in without its sign, so mirroring an object from 2 to -2 does not by itself
  // rebuild the shape.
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
    // Moving the whole body leaves the collider's pose relative to it as it was. A rebuild is
    // needed only when the collider shifted within the body, and the check is skipped when one is
    // already due.
    if (!s.body->shape_dirty && s.body->body) {
      btTransform rel = body_pose(*s.body).inverse() * collider_frame(*s.c);
      // q and -q are the same rotation, hence the absolute value. The limit lets a turn of up to
      // about half a degree pass as unchanged.
      if (!(rel.getOrigin() - s.local.getOrigin()).fuzzyZero() ||
          std::fabs(rel.getRotation().dot(s.local.getRotation())) < 0.99999f)
        s.body->shape_dirty = true;
    }
  } else if (!s.object) {
    resolve_collider(s);
  } else {
    btTransform tf = collider_frame(*s.c);
    // The static object stays at its last finite pose. The stamp is already stored, so this is
    // tried again once the transform changes.
    if (!finite_origin(tf)) return;
    s.object->setWorldTransform(tf);
    // Refreshes the object's broadphase box, which would otherwise still cover the old place and
    // let rays miss the collider.
    dynamics->updateSingleAabb(s.object.get());
    wake_touching(s.object.get());
  }
}

// Detects changes, rebuilds the shape if needed, moves the body, and then hands over fields and
// forces. Kinematic bodies leave early: they take a velocity from their motion and no forces.
void backend::sync_body(body_slot& b, bool scan, vec3 g) {
  rigidbody& rb = *b.rb;
  if (rb.is_kinematic != b.kinematic || rb.mass != b.mass || !(rb.center_of_mass == b.com)) b.shape_dirty = true;
  if (scan && !(rb.object().transform().lossy_scale() == b.scale)) b.shape_dirty = true;
  const bool moved = scan && (b.shape_dirty || stamp_of(rb.object().transform()) != b.stamp);
  // Kinematic bodies pass through here even when they have not moved, so their velocity returns to
  // zero once they stop.
  if (moved || b.kinematic) {
    btTransform pose = body_pose(b);
    if (!finite_origin(pose)) return;  // nothing non-finite reaches the simulation
    if (b.shape_dirty) build_body(b);
    // moved is also true for a mere shape change, so the stamp is compared again: a body is placed
    // anew only when its transform differs from the one last synced.
    if (moved && stamp_of(rb.object().transform()) != b.stamp) teleport(b, pose);
    if (b.kinematic) {
      set_kinematic_velocity(b, pose);
      // Forces on a kinematic body are thrown away, or they would act all at once when it becomes
      // dynamic.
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

// Sets the interpolation pose too, so that no blend between the old and the new place shows. A
// dynamic body is woken, since a sleeper would stay hanging where it was put. The refreshed stamps
// keep the next sync from teleporting it again.
void backend::teleport(body_slot& b, const btTransform& pose) {
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  if (!b.kinematic) b.body->activate(true);
  dynamics->updateSingleAabb(b.body.get());
  refresh_stamps(b);
}

// step() stores the pose reached after a step in kinematic_from, and the difference to the present
// pose becomes velocity: 0.1 units at a dt of 0.02 is 5 per second. Before the first step there is
// no dt, and 0.02 is used.
void backend::set_kinematic_velocity(body_slot& b, const btTransform& pose) {
  // Motion since the last step shows as velocity to the bodies it pushes.
  float dt = last_dt > 0 ? last_dt : 0.02f;
  btVector3 lin = (pose.getOrigin() - b.kinematic_from.getOrigin()) / dt;
  btQuaternion dq = pose.getRotation() * b.kinematic_from.getRotation().inverse();
  btVector3 ang(0, 0, 0);
  btScalar a = dq.getAngle();
  // Bullet gives an angle from 0 to a full turn. Past half a turn the short way round is taken, so
  // 350 degrees becomes -10.
  if (a > SIMD_PI) a -= 2 * SIMD_PI;
  // Near zero the axis is not well defined, so the spin stays zero.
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
      // Drag is meant to divide the velocity by 1 + drag * dt in a step, while Bullet multiplies
      // it by (1 - damping) to the power dt. Solved for damping, drag 1 at a dt of 0.02 gives
      // 0.628, and Bullet's factor is then 0.980 = 1 / 1.02. The result depends on dt, so a new dt
      // recomputes it.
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
      // Without this flag the world's own setGravity would give the body its gravity back.
      body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    b.gravity_mode = gravity_mode;
    b.gravity_set = g;
  }
}

// Turns the collected forces and accelerations into Bullet forces for the coming step, then clears
// them. A non-finite value is not applied but is cleared with the rest, so it does not linger.
void backend::apply_pending_forces(body_slot& b) {
  rigidbody& rb = *b.rb;
  if (!rb.forces_pending_) return;  // the usual case: the pending values are all zero
  btRigidBody& body = *b.body;
  float m = rb.mass > 0 ? rb.mass : 1;
  // An acceleration is a force per mass: a force of 10 and an acceleration of 2 on a mass of 5 add
  // up to 20.
  vec3 f = rb.pending_force_ + rb.pending_acceleration_ * m;
  if (f.is_finite() && f.sqr_magnitude() > 0) body.applyCentralForce(bt(f)), body.activate(true);
  vec3 t = rb.pending_torque_;
  if (t.is_finite() && t.sqr_magnitude() > 0) body.applyTorque(bt(t)), body.activate(true);
  if (rb.pending_angular_acceleration_.is_finite() && rb.pending_angular_acceleration_.sqr_magnitude() > 0) {
    btVector3 alpha = bt(rb.pending_angular_acceleration_);
    // The torque for a wanted angular acceleration is inertia times acceleration, and Bullet
    // stores the inverse inertia along the body's own axes. The vector is turned into body space,
    // divided and turned back: 3 at an inverse inertia of 0.5 needs a torque of 6. An inverse of 0
    // means that the axis cannot turn, so it gets none.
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

// Bullet's origin is the centre of mass, so the scaled and rotated offset is taken off to get the
// object's position. With center_of_mass (0,1,0), a scale of 2, no rotation and Bullet at height
// 5, the object lands at height 3. A non-finite result leaves the object at its last pose.
void backend::write_back(body_slot& b) {
  rigidbody& rb = *b.rb;
  const btTransform& tf = b.body->getWorldTransform();
  quat r = from_bt(tf.getRotation()).normalized();
  transform& t = rb.object().transform();
  vec3 p = from_bt(tf.getOrigin()) - r * scale(rb.center_of_mass, t.lossy_scale());
  if (!p.is_finite() || !r.is_finite()) return;
  t.set_position_and_rotation(p, r);
  // Marks the new pose as known; otherwise the next sync would take it for a move by the user and
  // teleport the body.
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
    // Keeps apart a hinge with no connected body, which is fixed to the world, and one whose
    // connected body has no slot yet, which has to wait.
    bool wants_b = static_cast<bool>(other);
    // The constraint holds references to the old bodies, so a changed slot drops it, and it can be
    // built anew just below.
    if (j.c && (j.a != a || j.b != b)) drop_joint(j);
    if (!j.c) {
      if (!a || !a->body || (wants_b && (!b || !b->body)) || a == b) {
        // The broken flag keeps the warning to one until the joint could be built again; the
        // attempt itself is repeated at each sync.
        if (!j.broken) w.log(log_level::warning, "hinge_joint: needs a rigidbody on its object (and on connected_body when set)", &hj.object());
        j.broken = true;
        continue;
      }
      j.broken = false;
      const transform& t = hj.object().transform();
      vec3 axis_local = hj.axis.normalized();
      if (axis_local.sqr_magnitude() == 0) axis_local = vec3::up();
      // Pivot and axis go through world space into each body's Bullet frame, because that frame
      // sits at the centre of mass and not at the object's origin. The transposed basis is the
      // inverse rotation.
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
      // Limits are measured from the pose at creation, so Bullet's angle at that moment is kept as
      // zero. With angle0 at 0.5 rad, limits of -30 and 30 degrees become about -0.02 and 1.02.
      j.angle0 = static_cast<float>(j.c->getHingeAngle());
      // The second argument turns off collisions between the two linked bodies.
      dynamics->addConstraint(j.c.get(), true);
      a->body->activate(true);
    }
    btHingeConstraint& c = *j.c;
    if (hj.use_limits) {
      // The two limits may come in either order. If one is not finite, the constraint keeps the
      // limit it had.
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
      // With a target of 90 and the hinge already at 120, the motor is switched off instead of
      // braking it back to 90.
      if ((m.target_velocity >= 0 && v >= m.target_velocity) || (m.target_velocity < 0 && v <= m.target_velocity)) on = false;
    }
    float dt = last_dt > 0 ? last_dt : 0.02f;
    // Bullet takes the largest impulse per step, not a force: a force of 50 at a dt of 0.02 allows
    // 1.
    c.enableAngularMotor(on, on ? m.target_velocity * deg2rad : 0, on ? m.force * dt : 0);
    if (on) a->body->activate(true);
  }
}

// The action leaves the Bullet world before it is destroyed, since the world holds a plain pointer
// to it. erase_slot destroys v, so nothing may read it afterwards. The wheels are left without a
// vehicle, and the dirty flag makes the next sync build the vehicles again.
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
    // Cleared a second time because drop_vehicle sets the flag, and it would otherwise force a
    // rebuild at every sync.
    vehicles_dirty = false;
    // Keyed by the body's order and not by its address, so vehicles are created in the same
    // sequence from run to run.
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
      // Keeps the chassis from falling asleep, where motor torque and steering would no longer
      // move it.
      b->body->setActivationState(DISABLE_DEACTIVATION);
      std::sort(list.begin(), list.end(), [](auto* x, auto* y) { return x->order < y->order; });
      btTransform inv = b->body->getWorldTransform().inverse();
      for (auto* ws : list) {
        wheel_collider& wc = *ws->w;
        const transform& t = wc.object().transform();
        btVector3 cp = inv * bt(t.transform_point(wc.center));
        // Read before addWheel, when the number of wheels equals the index the new one will get.
        ws->index = v->vehicle->getNumWheels();
        ws->vehicle = v.get();
        v->vehicle->addWheel(cp, btVector3(0, -1, 0), btVector3(-1, 0, 0), wc.suspension_distance * 0.5f, wc.radius,
                             v->tuning, false);
        // The sub-step settings belong to the vehicle, so each wheel overwrites the one before and
        // the wheel with the highest order decides.
        v->threshold = wc.substep_threshold_;
        v->below = wc.substeps_below_;
        v->above = wc.substeps_above_;
      }
      v->wheels = list;
      // The action keeps a reference to the slot. The slot lives on the heap, so moving its
      // unique_ptr into the list leaves that reference valid.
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
      // The radius divides the torques below, so zero and negative values are replaced.
      float r = wc.radius > 0 ? wc.radius : 0.5f;
      wi.m_wheelsRadius = r;
      wi.m_suspensionRestLength1 = std::max(0.0f, wc.suspension_distance * 0.5f);
      wi.m_maxSuspensionTravelCm = std::max(1.0f, wc.suspension_distance * 100.0f);
      // Bullet multiplies the suspension force by the chassis mass. Dividing first makes spring
      // and damper act as plain forces: 35000 on a mass of 1400 is passed as 25 and comes out as
      // 35000 again.
      wi.m_suspensionStiffness = std::max(0.0f, wc.spring) / chassis_mass;
      wi.m_wheelsDampingCompression = std::max(0.0f, wc.damper) / chassis_mass;
      wi.m_wheelsDampingRelaxation = std::max(0.0f, wc.damper) / chassis_mass;
      wi.m_frictionSlip = std::max(0.0f, wc.friction) * 5;
      wi.m_maxSuspensionForce = 1e7f;
      wi.m_rollInfluence = 0.1f;
      float torque = std::isfinite(wc.motor_torque) ? wc.motor_torque : 0;
      float brake = std::isfinite(wc.brake_torque) ? std::max(0.0f, wc.brake_torque) : 0;
      float steer = std::isfinite(wc.steer_angle) ? std::clamp(wc.steer_angle, -89.0f, 89.0f) : 0;
      // Torque over radius is the force at the ground: 200 on a wheel of radius 0.4 pushes with
      // 500.
      rv.applyEngineForce(torque / r, ws->index);
      // The brake is an impulse per step in Bullet, hence the factor dt, while the engine takes a
      // force.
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
  // Written as a negated comparison so that NaN is refused together with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Must be set before sync(), which uses it for damping, kinematic velocity, hinge motors and
  // brakes.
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
  // The outer report is still walking the points and pairs in the shared scratch, so a nested step
  // must not refill it.
  if (reporting) {
    nested = std::make_unique<report_scratch>();
    rs = nested.get();
  }
  // With no sub-steps allowed, Bullet advances by exactly dt and keeps no remainder of its own.
  dynamics->stepSimulation(dt, 0, dt);
  note_pair_budget();
  gather(*rs);
  ++steps;
  // Every 25th step the awake simulated bodies show their poses in the trace.
  bool trace_poses = steps % 25 == 0;
  // Poses and velocities of the bodies are stored before any handler runs, so handlers see the
  // whole world after the step. A sleeping body is not written back, which leaves its transform
  // unchanged and lets the next sync skip the scan.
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
    // The trigger compound is a separate Bullet object that does not move with the simulation, so
    // it is set to its body's new pose here.
    if (b->trigger_object) {
      b->trigger_object->setWorldTransform(b->body->getWorldTransform());
      dynamics->updateSingleAabb(b->trigger_object.get());
    }
  }
  // Particles move after the bodies, so their rays meet the new poses, and before the reports, so
  // their hits are ready for delivery.
  step_particles(dt);
  note_particle_budget();
  // Nested steps form a chain through outer. The guard puts the previous entry back even when an
  // exception leaves the function, and it is destroyed before nested, whose storage it still
  // reads.
  rs->outer = reporting;
  reporting = rs;
  struct restore {
    backend& b;
    report_scratch* rs;
    ~restore() { b.reporting = rs->outer; }
  } guard{*this, rs};
  report(*rs);
  deliver_particles(*rs);
  // Set after the handlers, so the first query that follows picks up what they changed.
  query_sync_due = true;
  // No re-sync is forced here: what moved in the step (and what the reports changed) bumps the
  // transforms' change count, which the next sync sees.
}


}  // namespace engine::physics_detail
