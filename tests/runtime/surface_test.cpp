// The surface game code sees: the loader's and the loop's calls and the physics internals are out of
// its reach by access, not only by the names the layers check reads. Each concept asks whether code
// outside the engine's own classes could make the call; the reachable calls beside them show the
// concepts would see a public member.
#include <gtest/gtest.h>

#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/runtime/world.h"

namespace {

using engine::component;
using engine::game_object;

template <class W>
concept adds_to_scene = requires(W& w, game_object& o) { w.add_to_scene(o); };
template <class W>
concept copies_as_template = requires(W& w, const game_object& o) { w.copy_as_template(o); };
template <class W>
concept discards_template = requires(W& w, game_object& o) { w.discard_template(o); };
template <class W>
concept reparents = requires(W& w, game_object& o) { w.reparent(o, nullptr); };
template <class W>
concept changes_enabled = requires(W& w, component& c) { w.component_enabled_changed(c, true); };
template <class W>
concept schedules_wait = requires(W& w) { w.schedule_wait(0u, 1.0); };
template <class W>
concept sets_input_source = requires(W& w) { w.set_input_source(nullptr); };
template <class W>
concept adds_module = requires(W& w) { w.add_module(nullptr); };
template <class W>
concept instantiates = requires(W& w, const game_object& o) { w.instantiate(o); };

template <class P>
concept reaches_backend = requires(P& p) { p.backend(); };
template <class T>
concept reaches_slot = requires(T& t) { t.slot_; };
template <class T>
concept reaches_grounded_flag = requires(T& t) { t.grounded_; };
template <class T>
concept reaches_is_grounded = requires(const T& t) { t.is_grounded(); };

TEST(GameSurface, LoaderAndLoopCallsAreOutOfReach) {
  static_assert(!adds_to_scene<engine::world>);
  static_assert(!copies_as_template<engine::world>);
  static_assert(!discards_template<engine::world>);
  static_assert(!reparents<engine::world>);
  static_assert(!reparents<engine::world_services>);
  static_assert(!changes_enabled<engine::world>);
  static_assert(!changes_enabled<engine::world_services>);
  static_assert(!schedules_wait<engine::world>);
  static_assert(!sets_input_source<engine::world>);
  static_assert(!adds_module<engine::world>);
  static_assert(instantiates<engine::world>);  // the concepts do see public calls
}

TEST(GameSurface, PhysicsInternalsAreOutOfReach) {
  static_assert(!reaches_backend<engine::physics_world>);
  static_assert(!reaches_slot<engine::wheel_collider>);
  static_assert(!reaches_slot<engine::rigidbody>);
  static_assert(!reaches_slot<engine::hinge_joint>);
  static_assert(!reaches_slot<engine::box_collider>);
  static_assert(!reaches_grounded_flag<engine::wheel_collider>);
  static_assert(!reaches_grounded_flag<engine::character_controller>);
  static_assert(reaches_is_grounded<engine::character_controller>);
  static_assert(reaches_is_grounded<engine::wheel_collider>);
}

}  // namespace
