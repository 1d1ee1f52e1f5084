/*
 * Builds a drivable scene in code instead of loading a level: constructing the rig makes the
 * floor, the target registry and the player, and make_quad or make_8x8 then adds a vehicle with
 * its seats, wheels and displays. A test changes `input`, advances time with step, steps or press,
 * and reads the outcome through the public pointers or the world's event log. Each vehicle is
 * assembled while inactive and switched on last, so its scripts wake with their fields set. The
 * vehicle pointers stay null until the matching make function has run.
 */
#pragma once
// Vehicles built in code on a flat floor: a quad with two seats and an eight-wheeler with four,
// each seat with its seated character (skins, head bone, camera, animator), the player on foot,
// the rabbits' target registry and a held-input source.
#include <string>
#include <vector>

#include "game/enemies/targets_for_bunny.h"
#include "game/vehicles/controll_8x8.h"
#include "game/vehicles/driver_script.h"
#include "game/vehicles/quad_collision.h"
#include "game/vehicles/quad_controll.h"
#include "game/vehicles/rocket_script.h"
#include "game/world/shoot_handle.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "player/player_rig.h"
#include "support/test_world.h"
#include "platform/runtime/world_driver.h"

namespace vehicle_testing {

using engine::game_object;
using engine::vec3;

// Plain pointers into one seat's object tree, filled by make_seat. The world owns the objects, so
// a copy of this struct refers to the same character and must not outlive the world.
struct seat_rig {
  game_object* character = nullptr;
  game::driver_script* d = nullptr;
  engine::animator* ani = nullptr;
  game_object* head = nullptr;
  game_object* camera = nullptr;
  std::vector<game_object*> skins;
};

struct vehicle_rig {
  testing_support::test_world t;
  player_testing::held_input input;
  // A reference into `t`, so `t` has to stay declared above it: members are initialised in
  // declaration order.
  engine::world& w = t.w;
  game_object* player = nullptr;
  game::targets_for_bunny* registry = nullptr;

  vehicle_rig() {
    engine::world_driver::set_input_source(w, &input);
    auto& floor = w.create_object("floor");
    floor.set_tag("dirt");
    // The box is 1 thick and centred at -0.5, which puts its top face at y = 0; heights given to
    // the make functions are therefore heights above the ground.
    floor.transform().set_position({0, -0.5f, 0});
    floor.add_component<engine::box_collider>().size = {400, 1, 400};
    auto& targets = w.create_object("targets");
    targets.set_tag("targets");
    registry = &targets.add_component<game::targets_for_bunny>();
    player = &w.create_object("Vandrel_FPS_prefab");
    player->set_tag("Player");
    player->transform().set_position({0, 1, -20});
    player->add_component<engine::character_controller>();
  }

  // Creates one seated character under `vehicle` at the local position `at`. Seat 0 is the driver
  // on both vehicles. On the eight-wheeler seats 1 to 3 each set their own co-driver flag, while
  // on the quad seat 1 sets none, so a quad passenger is told apart by is_quad with is_driver
  // false.
  seat_rig make_seat(game_object& vehicle, const std::string& name, bool quad, int seat, vec3 at) {
    seat_rig s;
    auto& c = w.create_object(name, &vehicle);
    // The character is created hidden and stays so when the vehicle itself is switched on, because
    // an inactive child keeps its own state. A seat thus starts out empty.
    c.set_active(false);
    c.transform().set_local_position(at);
    s.character = &c;
    s.ani = &c.add_component<engine::animator>();
    for (int i = 0; i < 3; ++i) {
      auto& skin = w.create_object("skin_" + std::to_string(i), &c);
      s.skins.push_back(&skin);
    }
    s.head = &w.create_object("head", &c);
    // The camera hangs from the head, so turning the head bone turns the view with it.
    s.camera = &w.create_object("camera", s.head);
    s.d = &c.add_component<game::driver_script>();
    s.d->ani = s.ani;
    s.d->vehicle = &vehicle;
    // The driver script gets its own list of references to the same three skin objects that
    // `s.skins` holds, so a test can check through the rig what the script did to them.
    for (auto* k : s.skins) s.d->skins.emplace_back(k);
    s.d->is_quad = quad;
    s.d->is_8x8 = !quad;
    s.d->is_driver = seat == 0;
    s.d->is_co_driver_1 = !quad && seat == 1;
    s.d->is_co_driver_2 = !quad && seat == 2;
    s.d->is_co_driver_3 = !quad && seat == 3;
    s.d->head_bone = s.head;
    s.d->min_angle_head = -50;
    s.d->max_angle_head = 50;
    s.d->head_speed = 100;
    s.d->vehicle_camera = s.camera;
    return s;
  }

  /// A wheel collider child of `vehicle` at `at`.
  engine::wheel_collider* wheel(game_object& vehicle, const std::string& name, vec3 at) {
    auto& o = w.create_object(name, &vehicle);
    o.transform().set_local_position(at);
    auto& wc = o.add_component<engine::wheel_collider>();
    wc.radius = 0.35f;
    wc.suspension_distance = 0.3f;
    return &wc;
  }

  // Motor and steering values shared by both vehicles, which lets one set of numbers serve every
  // driving test. Steering is symmetric, 30 degrees to either side.
  void drive_fields(game::drive_model& v) {
    v.maxMotorTorque = 100;
    v.maxSteeringAngle = 30;
    v.minSteeringAngle = -30;
    v.motor_speed = 10;
    v.steer_speed = 3;
  }

  // ---- the quad ----------------------------------------------------------------------------
  game_object* quad = nullptr;
  game::quad_controll* q = nullptr;
  game::quad_collision* qc = nullptr;
  seat_rig quad_seats[2];

  // Assembles the quad in dependency order: body and collider, seats, controller, wheels, engine
  // sound and collision script. It overwrites `quad`, `q`, `qc` and `quad_seats`, so after a
  // second call the rig points at the newer quad while the first remains in the world.
  game::quad_controll& make_quad(vec3 at = {0, 1, 0}) {
    auto& o = w.create_object("quad");
    o.set_active(false);  // wakes once built, as a loaded vehicle does
    quad = &o;
    o.set_tag("vehicle");
    o.transform().set_position(at);
    auto& rb = o.add_component<engine::rigidbody>();
    rb.mass = 250;
    o.add_component<engine::box_collider>().size = {1.2f, 0.5f, 2};
    quad_seats[0] = make_seat(o, "driver", true, 0, {0, 0.6f, -0.2f});
    quad_seats[1] = make_seat(o, "passenger", true, 1, {0, 0.7f, -0.7f});
    q = &o.add_component<game::quad_controll>();
    drive_fields(*q);
    // Wheels sit 0.6 to each side and 0.8 ahead of or behind the origin. The two flags are swapped
    // between the axles: the front has the second one set, the rear the first.
    game::AxleInfo front{wheel(o, "wheel_fl", {-0.6f, -0.2f, 0.8f}), wheel(o, "wheel_fr", {0.6f, -0.2f, 0.8f}), false, true};
    game::AxleInfo back{wheel(o, "wheel_bl", {-0.6f, -0.2f, -0.8f}), wheel(o, "wheel_br", {0.6f, -0.2f, -0.8f}), true, false};
    q->axleInfos = {front, back};
    q->driver = quad_seats[0].character;
    q->co_driver = quad_seats[1].character;
    auto& engine_sound = w.create_object("engine", &o);
    q->Audio_sourcee = &engine_sound.add_component<engine::audio_source>();
    q->idle_engine = player_testing::clip("idle");
    q->engine_speed_up = player_testing::clip("speed_up");
    q->engine_max = player_testing::clip("max");
    qc = &o.add_component<game::quad_collision>();
    qc->dmg = 20;
    qc->which_speed_Collision = 30;
    qc->my_quad = &o;
    o.set_active(true);
    return *q;
  }

  // ---- the eight-wheeler ---------------------------------------------------------------------
  game_object* tank = nullptr;
  game::controll_8x8* e = nullptr;
  seat_rig tank_seats[4];
  game_object *tower = nullptr, *canon = nullptr, *sight = nullptr, *sight_3rd = nullptr, *cam_holder = nullptr;
  game::shoot_handle* queue = nullptr;
  engine::text_mesh *canon_degree = nullptr, *ammo_gui = nullptr, *distance_gui = nullptr, *vehicle_ration = nullptr,
                    *reload_status = nullptr, *ammo_status = nullptr, *speed_gui = nullptr;

  // Assembles the eight-wheeler and its turret. The parent chain is tank, tower, canon, sight, so
  // turning the tower carries the cannon and turning the cannon carries the sight; the
  // third-person sight hangs from a holder on the tower instead and does not follow the cannon.
  game::controll_8x8& make_8x8(vec3 at = {10, 1.5f, 0}) {
    auto& o = w.create_object("tank");
    o.set_active(false);
    tank = &o;
    o.set_tag("8x8");
    o.transform().set_position(at);
    auto& rb = o.add_component<engine::rigidbody>();
    rb.mass = 2000;
    auto& hull = o.add_component<engine::box_collider>();
    hull.size = {2.4f, 1, 6};
    // The vehicle's geometry is not centred on its origin, so the collider takes the controller's
    // own constant as its centre. The offsets used below for the tower, seats and wheels follow
    // the same shift.
    hull.center = game::controll_8x8::centre_of_mass;
    auto& handle = w.create_object("shoot_handle");
    queue = &handle.add_component<game::shoot_handle>();
    tower = &w.create_object("tower", &o);
    tower->transform().set_local_position({-1.142f, 0.8f, -0.61f});
    canon = &w.create_object("canon", tower);
    sight = &w.create_object("sight", canon);
    sight->transform().set_local_position({0, 0.3f, 0});
    sight->set_active(false);
    cam_holder = &w.create_object("cam_holder", tower);
    sight_3rd = &w.create_object("sight_3rd", cam_holder);
    sight_3rd->transform().set_local_position({0, 2, -6});
    sight_3rd->set_active(false);
    for (int i = 0; i < 4; ++i)
      tank_seats[i] = make_seat(o, i == 0 ? "driver" : "passenger_" + std::to_string(i), false, i,
                                {-1.142f, 0.6f, 1.0f - static_cast<float>(i)});
    e = &o.add_component<game::controll_8x8>();
    drive_fields(*e);
    // All four seats share the one pair of sights, the same objects the controller receives below.
    for (auto& s : tank_seats) {
      s.d->TANK_camera = sight;
      s.d->TANK_camera_3rd = sight_3rd;
    }
    e->driver = tank_seats[0].character;
    e->co_driver_1 = tank_seats[1].character;
    e->co_driver_2 = tank_seats[2].character;
    e->co_driver_3 = tank_seats[3].character;
    e->TANK_camera = sight;
    e->TANK_camera_3rd = sight_3rd;
    e->tank_TOWER = tower;
    e->tank_tower_speed = 2;
    e->Canon = canon;
    e->Canon_speed = 1;
    e->_3rd_cam_holder = cam_holder;
    // Both gun muzzles are the cannon object itself, so shots start from its pivot and turn with
    // it.
    e->_40mm_muzzle_point = canon;
    e->machine_gun_point = canon;
    e->shoot_handle = &handle;
    // Makes a display object under the vehicle and returns its text component, which is stored
    // both in the controller and in the rig so that tests can read what was shown.
    auto text = [&](const char* name) {
      auto& t = w.create_object(name, &o);
      return &t.add_component<engine::text_mesh>();
    };
    e->canon_degree = canon_degree = text("canon_degree");
    e->ammo_gui = ammo_gui = text("ammo_gui");
    e->distance_gui = distance_gui = text("distance_gui");
    e->vehicle_ration = vehicle_ration = text("vehicle_ration");
    e->reload_status = reload_status = text("reload_status");
    e->ammo_status = ammo_status = text("ammo_status");
    e->speed_gui = speed_gui = text("speed_gui");
    // These are capacities. Loaded and stored rounds are left at the component's defaults, and a
    // test sets those it depends on.
    e->_40mm_max_magazine = 5;
    e->machine_gun_max_magazine = 100;
    e->Anti_tank_rocket_max_magazine = 4;
    e->_40mm_firerate = 0.5f;
    e->machine_gunfirerate = 0.1f;
    for (int k = 0; k < 4; ++k) {
      auto& s = w.create_object("slot_" + std::to_string(k + 1), tower);
      // The slots are spaced 1 apart across the tower, at x = -1.5, -0.5, 0.5 and 1.5 for slots 1
      // to 4.
      s.transform().set_local_position({-1.5f + static_cast<float>(k), 0.5f, 0});
      (k == 0 ? e->Rocket_slot_1 : k == 1 ? e->Rocket_slot_2 : k == 2 ? e->Rocket_slot_3 : e->Rocket_slot_4) = &s;
    }
    auto& rocket = w.create_template("rocket");
    rocket.add_component<game::rocket_script>().speed = 20;
    e->Anti_tank_rocket = &rocket;
    std::vector<game::AxleInfo> axles;
    for (int i = 0; i < 4; ++i) {
      // Axles are 1.3 apart and shifted by -0.61 like the tower: z = 1.39, 0.09, -1.21 and -2.51.
      // The first flag is set on all four, the second on the front two.
      const float z = 2.0f - 1.3f * static_cast<float>(i) - 0.61f;
      axles.push_back({wheel(o, "left_" + std::to_string(i + 1), {-2.4f, -0.3f, z}),
                       wheel(o, "right_" + std::to_string(i + 1), {0.1f, -0.3f, z}), true, i < 2});
    }
    e->axleInfos = axles;
    o.set_active(true);
    return *e;
  }

  // Replaces the whole set of held keys, so keys held before are released unless listed again.
  // Buttons and axes are left as they are.
  void hold(std::initializer_list<engine::key> ks) { input.keys = ks; }
  /// One frame of exactly one fixed step.
  void step() { w.frame(w.time().fixed_delta_time()); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  /// Presses `k` for one frame, then releases it for one.
  void press(engine::key k) {
    input.keys.insert(k);
    step();
    // The second frame runs with the key up, so a following press of the same key counts as a new
    // one.
    input.keys.erase(k);
    step();
  }
};

}  // namespace vehicle_testing
