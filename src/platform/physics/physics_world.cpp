#include "platform/physics/physics_world.h"

#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace engine {
namespace physics_detail {
class backend {};
}  // namespace physics_detail

physics_world::physics_world(world& w) : world_(w), backend_(std::make_unique<physics_detail::backend>()) {}
physics_world::~physics_world() = default;
bool physics_world::raycast(vec3, vec3, float, layer_filter, raycast_hit&) { return false; }
std::vector<raycast_hit> physics_world::raycast_all(vec3, vec3, float, layer_filter) { return {}; }
void physics_world::sync() {}
void physics_world::track(particle_system&) {}
void physics_world::fixed_step(float) { ++steps_; }
void physics_world::end_of_frame() {}
void physics_world::scene_cleared() {}
void physics_world::scene_loaded() {}

vec3 rigidbody::velocity() const { return pending_velocity_; }
void rigidbody::set_velocity(vec3 v) { pending_velocity_ = v; }
vec3 rigidbody::angular_velocity() const { return pending_angular_velocity_; }
void rigidbody::set_angular_velocity(vec3 w) { pending_angular_velocity_ = w; }
void rigidbody::add_force(vec3, force_mode) {}
void rigidbody::add_torque(vec3, force_mode) {}
void rigidbody::add_force_at_position(vec3, vec3, force_mode) {}
void rigidbody::add_explosion_force(float, vec3, float, force_mode) {}
void rigidbody::move_position(vec3) {}
void rigidbody::move_rotation(quat) {}
vec3 rigidbody::world_center_of_mass() const { return {}; }
bool rigidbody::is_sleeping() const { return false; }
void rigidbody::wake_up() {}
void rigidbody::sleep() {}
void rigidbody::on_enable() {}
void rigidbody::on_disable() {}

rigidbody* collider::attached_rigidbody() const { return nullptr; }
void collider::on_enable() {}
void collider::on_disable() {}

void hinge_joint::set_motor(joint_motor m) { motor_ = m; }
float hinge_joint::angle() const { return 0; }
float hinge_joint::velocity() const { return 0; }
void hinge_joint::on_enable() {}
void hinge_joint::on_disable() {}

bool character_controller::simple_move(vec3) { return grounded_; }
void character_controller::move(vec3) {}

float wheel_collider::rpm() const { return rpm_; }
bool wheel_collider::is_grounded() const { return grounded_; }
void wheel_collider::configure_vehicle_substeps(float, int, int) {}
rigidbody* wheel_collider::attached_rigidbody() const { return nullptr; }
void wheel_collider::on_enable() {}
void wheel_collider::on_disable() {}
}  // namespace engine
