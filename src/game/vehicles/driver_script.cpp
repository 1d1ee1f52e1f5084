/*
 * Runs a character seated in a vehicle: it shows the right skin, drives if this is the driver's
 * seat, handles leaving and changing seats, and turns the head and switches cameras. late_update()
 * finds the seats on the vehicle and runs the pass for its kind, then aimming_vehicle(). Seat
 * state lives in the vehicle and is changed through the pointers in seat_fields, so the characters
 * of one vehicle share it. A seat change hands the player reference to the target seat, activates
 * that seat's character and deactivates the old one.
 */
#include "game/vehicles/driver_script.h"

#include "game/subsystem_calls.h"
#include "game/vehicles/seat_block.h"
#include "game/world/tags.h"
#include "platform/media/animator.h"
#include "platform/physics/character_controller.h"
#include "platform/runtime/world.h"

namespace game {

using engine::key;
using engine::vec3;

namespace {

// Camera offsets of the seat cameras in first and third person.
constexpr vec3 quad_third_person{0.024f, 0.00003f, 0};
constexpr vec3 quad_first_person{-0.00143f, 0.00003f, 0};
constexpr vec3 eight_wheeler_passenger_camera{0.0475f, 0.00003f, 0};

// The index is the seat number, so F1 leads to seat 0, the driver's.
constexpr key seat_keys[4] = {key::F1, key::F2, key::F3, key::F4};

}  // namespace

void driver_script::on_enable() {
  // Every time the seat is taken: show only the skin the player wore.
  for (auto& s : skins)
    if (auto* o = s.get()) o->set_active(false);
  // An index outside the list leaves each skin hidden, and the warning is logged only if there are
  // skins to choose from.
  if (skin_ID >= 0 && static_cast<std::size_t>(skin_ID) < skins.size()) {
    if (auto* o = skins[static_cast<std::size_t>(skin_ID)].get()) o->set_active(true);
  } else if (!skins.empty()) {
    world().log(engine::log_level::warning, "driver_script: skin_ID " + std::to_string(skin_ID) + " is not an index of skins",
                &object());
  }
}

void driver_script::start() {
  // The head's authored y and z become the starting point of the look angles that
  // aimming_vehicle() adds mouse movement to.
  if (auto* h = head_bone.get()) {
    const vec3 e = h->transform().local_euler_angles();
    saved_roation_y_head = e.y;
    saved_roation_z_head = e.z;
  }
  // From now on the rabbits hunt this character whenever it is active.
  if (auto* t = world().find_with_tag(tags::targets))
    if (auto* reg = t->get_component<target_registry>()) reg->Add_Target(object());
}

void driver_script::late_update() {
  auto* v = vehicle.checked().get_component<vehicle_seats>();
  if (!v) return;
  if (is_quad) quad_pass(*v);
  if (is_8x8) eight_wheeler_pass(*v);
  aimming_vehicle();
  // leave() sets this flag, so one late_update() lets at most one seat block act on X; it is
  // cleared here for the next frame.
  already_left = false;
}

void driver_script::quad_pass(vehicle_seats& v) {
  const auto& in = world().input();
  if (is_driver) {
    set_legs(legs_driver);
    v.Driver();
    if (in.get_key_down(key::X) && v.driver_seat_player && !already_left) leave(v, 0);
    if (in.get_key_down(key::F2) && v.seat(1).is_free()) move(v, 0, 1);
  } else {
    set_legs(legs_passenger);
    seat_fields passenger = v.seat(1);
    if (in.get_key_down(key::X) && passenger && *passenger.player && !already_left) leave(v, 1);
    if (in.get_key_down(key::F1) && v.seat(0).is_free()) move(v, 1, 0);
  }
}

void driver_script::eight_wheeler_pass(vehicle_seats& v) {
  // Each seat flag runs its own block; the key table says where F1 to F4 lead from that seat.
  if (is_driver) eight_wheeler_seat(v, 0, {-1, 1, 2, 3});
  // A -1 marks the character's own seat, whose key does nothing. From this seat F1 leads to seat
  // 0, F2 is ignored, and F3 and F4 lead to seats 2 and 3.
  if (is_co_driver_1) eight_wheeler_seat(v, 1, {0, -1, 2, 3});
  if (is_co_driver_2) eight_wheeler_seat(v, 2, {0, 1, -1, 3});
  if (is_co_driver_3) eight_wheeler_seat(v, 3, {0, 1, 2, -1});
}

void driver_script::eight_wheeler_seat(vehicle_seats& v, int seat, const int (&keys)[4]) {
  const auto& in = world().input();
  set_legs(seat == 0 ? legs_driver : legs_passenger);
  if (seat == 0) v.Driver();
  seat_fields own = v.seat(seat);
  if (in.get_key_down(key::X) && own && *own.player && !already_left) leave(v, seat);
  for (int k = 0; k < 4; ++k)
    if (keys[k] >= 0 && in.get_key_down(seat_keys[k]) && v.seat(keys[k]).is_free()) move(v, seat, keys[k]);
}

void driver_script::leave(vehicle_seats& v, int seat) {
  seat_fields s = v.seat(seat);
  // Fetched before the seat's reference is cleared, because the trace at the end still needs the
  // player.
  engine::game_object* p = s.player->get();
  already_left = true;
  if (p) {
    p->set_active(true);
    auto* mover = p->get_component<engine::character_controller>();
    // The controller is off while the position is written and comes back on afterwards; a player
    // without one is simply moved, 2 units above the seated character.
    if (mover) mover->set_enabled(false);
    p->transform().set_position(transform().position() + vec3{0, 2, 0});
    if (mover) mover->set_enabled(true);
  }
  *s.taken = false;
  if (auto* c = s.character->get()) c->set_active(false);
  *s.player = nullptr;
  if (auto* h = head_bone.get()) h->transform().set_local_euler_angles(rest_head_angles);
  vehicle_cam_is_3rd = false;
  if (is_8x8 && seat == 0) {
    set_active(TANK_camera, false);
    set_active(TANK_camera_3rd, false);
  }
  v.trace_seat_event("leave", seat, p);
}

void driver_script::move(vehicle_seats& v, int from, int to) {
  // Both seats are looked up first and the player is copied before the old reference is cleared;
  // the other order would lose the player.
  seat_fields s = v.seat(from), t = v.seat(to);
  *s.taken = false;
  *t.taken = true;
  *t.player = *s.player;
  engine::game_object* target = t.character->get();
  // skin_ID has to be written before the character is activated, because on_enable() reads it to
  // pick the skin.
  if (target)
    if (auto* d = target->get_component<driver_script>()) d->skin_ID = skin_ID;
  if (target) target->set_active(true);
  if (auto* c = s.character->get()) c->set_active(false);
  *s.player = nullptr;
  if (auto* h = head_bone.get()) h->transform().set_local_euler_angles(rest_head_angles);
  if (is_quad) {
    vehicle_cam_is_3rd = false;
  } else if (to == 0) {
    // Taking the driver's seat starts in the first-person sight, whatever view was in use before.
    // Moving to a passenger seat switches both turret cameras off.
    vehicle_cam_is_3rd = false;
    set_active(TANK_camera, true);
    set_active(TANK_camera_3rd, false);
  } else {
    set_active(TANK_camera, false);
    set_active(TANK_camera_3rd, false);
  }
  v.trace_seat_event("move", from, t.player->get(), to);
}

void driver_script::aimming_vehicle() {
  auto& w = world();
  const auto& in = w.input();
  const float dt = w.time().delta_time();
  // The clamped sum is what gets saved, so pushing the mouse past a limit builds up nothing to
  // undo. With head_speed 100, a frame of 0.02 s and an axis value of 0.5, the yaw grows by 1
  // degree.
  const float yaw = engine::mathf::clamp(saved_roation_y_head + in.get_axis(engine::axis::MouseX) * dt * head_speed,
                                         min_angle_head, max_angle_head);
  const float pitch = engine::mathf::clamp(saved_roation_z_head - in.get_axis(engine::axis::MouseY) * dt * head_speed,
                                           min_angle_head, max_angle_head);
  saved_roation_y_head = yaw;
  saved_roation_z_head = pitch;
  if (auto* h = head_bone.get()) {
    auto& t = h->transform();
    t.set_local_euler_angles({t.local_euler_angles().x, yaw, pitch});
  }
  if (in.get_key_down(key::Q) && !is_toggled) {
    bool toggled = false;
    if (is_quad) {
      if (!block_first_person_view) {
        vehicle_cam_is_3rd = !vehicle_cam_is_3rd;
        if (auto* c = vehicle_camera.get())
          c->transform().set_local_position(vehicle_cam_is_3rd ? quad_third_person : quad_first_person);
        toggled = true;
      }
    } else if (is_8x8 && !is_driver) {
      if (!block_first_person_view) {
        vehicle_cam_is_3rd = !vehicle_cam_is_3rd;
        if (auto* c = vehicle_camera.get()) c->transform().set_local_position(eight_wheeler_passenger_camera);
        toggled = true;
      }
    } else if (is_8x8) {
      // The eight-wheeler's driver swaps two cameras instead of moving one, so the pair is set to
      // opposite states; block_first_person_view is not consulted here.
      vehicle_cam_is_3rd = !vehicle_cam_is_3rd;
      set_active(TANK_camera, !vehicle_cam_is_3rd);
      set_active(TANK_camera_3rd, vehicle_cam_is_3rd);
      toggled = true;
    }
    if (toggled) {
      is_toggled = true;
      if (w.trace().enabled())
        if (auto* v = vehicle.get())
          w.trace().emit("vehicle", v, {{"action", "camera"}, {"character", object().path()}, {"third_person", vehicle_cam_is_3rd}});
    }
  }
  is_toggled = false;
}

void driver_script::set_legs(int value) {
  if (auto* a = ani.get()) a->set_integer("legs", value);
}

// An empty reference is skipped, so callers need not check whether a camera is assigned.
void driver_script::set_active(const engine::object_ref& o, bool on) {
  if (auto* g = o.get()) g->set_active(on);
}

}  // namespace game
