/*
 * Describes the vehicle components to the engine's registry: the name, member, meaning and role of
 * each listed field, plus checks on values that the vehicle code divides by or uses as limits.
 * Both drivable vehicles first pass through one shared template for the drive model and the
 * driver's seat, then chain on their own fields. Values written while the game runs are mostly
 * marked field_role::state, which sets them apart from level settings. The seat characters,
 * boarding collider, contact handler and rocket follow as separate types that refer to the
 * vehicles or are launched by them.
 */
#include "game/register_game.h"
#include "game/vehicles/controll_8x8.h"
#include "game/vehicles/driver_script.h"
#include "game/vehicles/quad_collision.h"
#include "game/vehicles/quad_controll.h"
#include "game/vehicles/rocket_script.h"
#include "game/vehicles/seat_block.h"
#include "platform/scene/registry.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/physics/wheel_collider.h"

namespace game {

namespace {

using engine::field_faults;
using engine::field_role;

/// Fields of the drive model and the driver's seat, declared alike on both vehicles.
template <class T>
void drive_fields(engine::type_builder<T>& b) {
  // Quad and eight-wheeler inherit these members from the drive model, so &T::member has the type
  // of a pointer into the base class, not into T. Each call therefore spells out the field type
  // instead of leaving it to be deduced, and a new shared field should do the same. The word
  // template is needed because b depends on T; without it the compiler would read the following
  // angle bracket as less-than. A field added here appears on both vehicles, so anything that
  // belongs to one of them goes into its own chain below.
  b.template field<std::vector<AxleInfo>>(
       "axleInfos", &T::axleInfos,
       "the wheel pairs, each with its two wheel colliders and whether it drives and steers")
      .template field<float>("maxMotorTorque", &T::maxMotorTorque,
                             "largest motor command, forwards and backwards; above 0")
      .template field<float>("maxSteeringAngle", &T::maxSteeringAngle, "steering limit to the right, degrees; above 0")
      .template field<float>("minSteeringAngle", &T::minSteeringAngle,
                             "steering limit to the left, degrees; 0 or below")
      .template field<float>("motor_speed", &T::motor_speed,
                             "motor command change per frame while W or S is held; 0 or more")
      .template field<float>(
          "steer_speed", &T::steer_speed,
          "steering angle change per frame while A or D is held (and back toward straight without), degrees; 0 or more")
      .template field<engine::ref<engine::audio_source>>("Audio_sourcee", &T::Audio_sourcee, "the engine sound source")
      .template field<engine::audio_clip>("idle_engine", &T::idle_engine, "engine idle loop")
      .template field<engine::audio_clip>("engine_speed_up", &T::engine_speed_up, "engine run-up (and run-down) clip")
      .template field<engine::audio_clip>("engine_max", &T::engine_max, "engine full-throttle clip")
      .template field<engine::object_ref>(
          "driver", &T::driver,
          "the seated character of the driver's seat (carries driver_script), shown while it is taken")
      .template field<bool>("driving_sit", &T::driving_sit, "the driver's seat is taken", field_role::state)
      .template field<engine::object_ref>("driver_seat_player", &T::driver_seat_player,
                                          "the player object in the driver's seat; empty when free", field_role::state)
      .template field<bool>("already_in_seat", &T::already_in_seat, "a seat was given during the current boarding call",
                            field_role::state)
      .template field<float>("current_motor", &T::current_motor,
                             "motor command, stepped toward maxMotorTorque (W) or -maxMotorTorque (S)",
                             field_role::state)
      .template field<float>("current_steerAngle", &T::current_steerAngle, "steering angle, degrees", field_role::state)
      .template field<float>("rpm_", &T::rpm_,
                             "wheel speed of a motor wheel, revolutions per minute, read every physics step",
                             field_role::state)
      .template field<float>("current_speeed", &T::current_speeed, "the speed value: the body's speed times 3",
                             field_role::state)
      .template field<float>("steer_position", &T::steer_position,
                             "steering as a fraction: 0.5 straight, 1 fully right, 0 fully left", field_role::state)
      .template field<bool>("idle_already", &T::idle_already,
                            "the idle sound has been started (not restarted while it holds)", field_role::state)
      .template field<bool>("speed_up_already", &T::speed_up_already, "the run-up or run-down sound has been started",
                            field_role::state)
      .template field<bool>("max_already", &T::max_already, "the full-throttle sound has been started",
                            field_role::state);
  // The checks are independent and none returns early, so a vehicle with several bad values gets a
  // fault for each of them, filed under the field's registered name. The lambda captures nothing
  // and reads only the object passed in. The limits matter together: the steering range runs from
  // minSteeringAngle, at or below 0, up to maxSteeringAngle, above 0, so straight ahead is inside
  // it whenever both checks pass.
  b.validate([](const T& v, field_faults& f) {
    // Written as not-greater-than rather than as less-or-equal, so that a NaN is reported too:
    // every ordered comparison with NaN is false. With a maximum of 0 and the motor at rest, the
    // quad's torque needle would compute 0 / 0 and receive NaN as its angle.
    if (!(v.maxMotorTorque > 0))
      f.add("maxMotorTorque", "must be above 0 (the motor command and the needles divide by it)");
    // Same negated form, so NaN is caught here as well. Zero is refused although it might look
    // like a way to lock the steering, because the limit is a divisor and not just a bound.
    if (!(v.maxSteeringAngle > 0)) f.add("maxSteeringAngle", "must be above 0 (steer_position divides by it)");
    // The left limit is a signed angle, not a size: 35 degrees to the left is entered as -35, and
    // a plain 35 is reported. Zero passes, unlike on the right, and leaves no steering range to
    // the left.
    if (v.minSteeringAngle > 0) f.add("minSteeringAngle", "must be 0 or below (it is the limit to the left)");
    // Zero is accepted and means that holding W or S does not change the motor command. The
    // direction comes from the key, so the step itself carries no sign. As it is applied per
    // frame, 5 takes 20 frames to build a command of 100.
    if (v.motor_speed < 0) f.add("motor_speed", "must be 0 or above");
    // This one step serves both for turning and for returning to straight, so its sign cannot
    // stand for a direction. At 0.5 degrees per frame, a 30 degree turn takes 60 frames, and the
    // return takes as long.
    if (v.steer_speed < 0) f.add("steer_speed", "must be 0 or above");
  });
}

}  // namespace

/// Component types of this subsystem.
void register_vehicles_components(engine::component_registry& reg) {
  // A record rather than a component: it exists only as an element of the axleInfos list that both
  // vehicles share. The two flags are independent, so a pair may drive, steer, do both or just
  // roll. At least one pair needs motor set for rpm_ to have a wheel to read from, and the spin of
  // the visual wheel meshes follows rpm_.
  reg.add_record<AxleInfo>("AxleInfo")
      .field("leftWheel", &AxleInfo::leftWheel, "the pair's left wheel")
      .field("rightWheel", &AxleInfo::rightWheel, "the pair's right wheel")
      .field("motor", &AxleInfo::motor, "the pair is driven by the motor command")
      .field("steering", &AxleInfo::steering, "the pair turns with the steering angle");

  // The builder is kept in a named variable so that drive_fields can add the shared fields to it
  // before the quad's own are chained on. The registered name is a string of its own: renaming the
  // class does not change it, and data that uses the name depends on this exact spelling.
  auto quad = reg.add<quad_controll>("quad_controll");
  // Brings in the driver's seat as well: driver, driving_sit and driver_seat_player are the three
  // members that quad_controll::seat(0) hands out by pointer.
  drive_fields(quad);
  // The passenger's three fields at the end mirror the driver's and are what seat(1) returns, so a
  // further seat would need its own three here, a case in seat() and a higher seat_count(). The
  // knuckles, handlebar and needles are tested for null each time they are used, so an empty
  // reference costs only that visual. Knuckles and handlebar all take the same current_steerAngle;
  // they show the steering and do not cause it.
  quad.field("front_right_wheel_steer", &quad_controll::front_right_wheel_steer,
             "front right steering knuckle (visual), turned with the steering")
      .field("front_left_wheel_steer", &quad_controll::front_left_wheel_steer,
             "front left steering knuckle (visual), turned with the steering")
      .field("front_right_wheel_mesh", &quad_controll::front_right_wheel_mesh,
             "front right wheel mesh (visual), spun with rpm_")
      .field("front_left_wheel_mesh", &quad_controll::front_left_wheel_mesh,
             "front left wheel mesh (visual), spun with rpm_")
      .field("back_right_wheel_mesh", &quad_controll::back_right_wheel_mesh,
             "back right wheel mesh (visual), spun with rpm_")
      .field("back_left_wheel_mesh", &quad_controll::back_left_wheel_mesh,
             "back left wheel mesh (visual), spun with rpm_")
      .field("handlebar", &quad_controll::handlebar, "handlebar mesh, turned with the steering")
      .field("torque_pointer", &quad_controll::torque_pointer, "dashboard needle of the motor command")
      .field("speed_pointer", &quad_controll::speed_pointer, "dashboard needle of the speed")
      .field("co_driver", &quad_controll::co_driver, "the seated character of the passenger seat")
      .field("driving_co_sit", &quad_controll::driving_co_sit, "the passenger seat is taken", field_role::state)
      .field("driver_co_seat_player", &quad_controll::driver_co_seat_player,
             "the player object in the passenger seat; empty when free", field_role::state);

  // Despite the variable's name this is the eight-wheeler. It takes the same shared fields and
  // limits as the quad, and its seats beyond the driver's are numbered 1 to 3.
  auto tank = reg.add<controll_8x8>("controll_8x8");
  // Must be given the builder for controll_8x8 itself: T is deduced from it, and the shared member
  // pointers are formed through that T.
  drive_fields(tank);
  using T = controll_8x8;
  // The chain runs from visual wheels and passenger seats through the gunner's view, the displays
  // and the three weapons to the values that change while playing. The selected weapon is held
  // twice, as the number which_weapon and as three Ammo_ flags, so starting data should agree: 2
  // goes with Ammo_machine_gun alone. Rockets likewise have a count, four slot flags and a list;
  // two loaded rockets mean a count of 2, two flags set and two list entries. These starting
  // values carry no state role, unlike the shot and reload flags near the end.
  tank.field("right_1_wheel_STEER", &T::right_1_wheel_STEER, "steering knuckle of the first right wheel (visual)")
      .field("left_1_wheel_STEER", &T::left_1_wheel_STEER, "steering knuckle of the first left wheel (visual)")
      .field("right_2_wheel_STEER", &T::right_2_wheel_STEER, "steering knuckle of the second right wheel (visual)")
      .field("left_2_wheel_STEER", &T::left_2_wheel_STEER, "steering knuckle of the second left wheel (visual)")
      .field("right_1_wheel_mesh", &T::right_1_wheel_mesh, "wheel mesh 1 on the right (visual), spun with rpm_")
      .field("right_2_wheel_mesh", &T::right_2_wheel_mesh, "wheel mesh 2 on the right (visual), spun with rpm_")
      .field("right_3_wheel_mesh", &T::right_3_wheel_mesh, "wheel mesh 3 on the right (visual), spun with rpm_")
      .field("right_4_wheel_mesh", &T::right_4_wheel_mesh, "wheel mesh 4 on the right (visual), spun with rpm_")
      .field("left_1_wheel_mesh", &T::left_1_wheel_mesh, "wheel mesh 1 on the left (visual), spun with rpm_")
      .field("left_2_wheel_mesh", &T::left_2_wheel_mesh, "wheel mesh 2 on the left (visual), spun with rpm_")
      .field("left_3_wheel_mesh", &T::left_3_wheel_mesh, "wheel mesh 3 on the left (visual), spun with rpm_")
      .field("left_4_wheel_mesh", &T::left_4_wheel_mesh, "wheel mesh 4 on the left (visual), spun with rpm_")
      .field("co_driver_1", &T::co_driver_1, "the seated character of passenger seat 1")
      .field("co_driver_2", &T::co_driver_2, "the seated character of passenger seat 2")
      .field("co_driver_3", &T::co_driver_3, "the seated character of passenger seat 3")
      .field("driving_co_sit_1", &T::driving_co_sit_1, "passenger seat 1 is taken", field_role::state)
      .field("driving_co_sit_2", &T::driving_co_sit_2, "passenger seat 2 is taken", field_role::state)
      .field("driving_co_sit_3", &T::driving_co_sit_3, "passenger seat 3 is taken", field_role::state)
      .field("driver_co_seat_1_player", &T::driver_co_seat_1_player,
             "the player object in passenger seat 1; empty when free", field_role::state)
      .field("driver_co_seat_2_player", &T::driver_co_seat_2_player,
             "the player object in passenger seat 2; empty when free", field_role::state)
      .field("driver_co_seat_3_player", &T::driver_co_seat_3_player,
             "the player object in passenger seat 3; empty when free", field_role::state)
      .field("TANK_camera", &T::TANK_camera,
             "the gunner's sight camera, active while the driver sits in first-person view")
      .field("TANK_camera_3rd", &T::TANK_camera_3rd, "the gunner's third-person camera")
      .field("tank_TOWER", &T::tank_TOWER, "the turret, turned by the horizontal view input")
      .field("tank_tower_speed", &T::tank_tower_speed, "turret turn, degrees per unit of horizontal view input")
      .field("Canon", &T::Canon, "the cannon, elevated by the vertical view input")
      .field("Canon_speed", &T::Canon_speed, "cannon elevation, degrees per unit of vertical view input")
      .field("_40mm_grenade", &T::_40mm_grenade,
             "the 40 mm projectile template; its own components decide what it does once fired")
      .field("_40mm_muzzle_point", &T::_40mm_muzzle_point,
             "muzzle of the 40 mm cannon: where rounds, flash and shot sound start")
      .field("_40mm_muzzle", &T::_40mm_muzzle, "40 mm muzzle flash template (carries muzzle_flash)")
      .field("_40mm_shoot_sound", &T::_40mm_shoot_sound, "40 mm shot sound")
      .field("_40mm_reload_sound", &T::_40mm_reload_sound, "reload sound, used for every weapon")
      .field("Audio_holder", &T::Audio_holder,
             "sound object template (carries an audio_source); one copy per sound played")
      .field("click", &T::click, "weapon switch click")
      .field("mask_ignore", &T::mask_ignore, "layers the sight ray passes through")
      .field("_3rd_cam_holder", &T::_3rd_cam_holder, "pivot of the third-person camera")
      .field("down_up_gui", &T::down_up_gui, "elevation indicator, moved up and down with the cannon")
      .field("canon_degree", &T::canon_degree, "display: the cannon elevation, signed degrees")
      .field("ammo_gui", &T::ammo_gui, "display: magazine and store of the selected weapon")
      .field("distance_gui", &T::distance_gui, "display: range to the sighted point, metres")
      .field("vehicle_ration", &T::vehicle_ration, "display: hull heading, degrees")
      .field("reload_status", &T::reload_status,
             "display: the selected weapon's status (\"Ready\", \"Reloading...\", \"Empty\")")
      .field("ammo_status", &T::ammo_status, "display: the selected weapon's name")
      .field("speed_gui", &T::speed_gui, "display: the speed value, \"Km/h\"")
      .field("which_weapon", &T::which_weapon,
             "selected weapon: 1 grenade cannon, 2 machine gun, 3 rockets, 0 none chosen yet")
      .field("Ammo_40mm", &T::Ammo_40mm, "the grenade cannon is selected")
      .field("Ammo_machine_gun", &T::Ammo_machine_gun, "the machine gun is selected")
      .field("Ammo_anti_tank_rocket", &T::Ammo_anti_tank_rocket, "the rockets are selected")
      .field("_40mm_max_magazine", &T::_40mm_max_magazine, "40 mm magazine size, rounds")
      .field("_40mm_stored_bullets", &T::_40mm_stored_bullets, "40 mm rounds in store, drawn by a reload")
      .field("_40mm_magazine_current", &T::_40mm_magazine_current, "40 mm rounds in the magazine")
      .field("_40mm_firerate", &T::_40mm_firerate, "seconds between 40 mm rounds; 0 or more")
      .field("machine_gun_max_magazine", &T::machine_gun_max_magazine, "machine-gun magazine size, rounds")
      .field("machine_gun_stored_bullets", &T::machine_gun_stored_bullets,
             "machine-gun rounds in store, drawn by a reload")
      .field("machine_gun_current", &T::machine_gun_current, "machine-gun rounds in the magazine")
      .field("machine_gunfirerate", &T::machine_gunfirerate, "seconds between machine-gun shots; 0 or more")
      .field("machine_gun_point", &T::machine_gun_point, "machine-gun muzzle: where its flash and sound appear")
      .field("machine_gun_muzzle", &T::machine_gun_muzzle, "machine-gun muzzle flash template (carries muzzle_flash)")
      .field("machine_gun_shoot", &T::machine_gun_shoot, "machine-gun shot sound")
      .field("Anti_tank_rocket", &T::Anti_tank_rocket, "rocket template (carries rocket_script)")
      .field("Anti_tank_rocket_max_magazine", &T::Anti_tank_rocket_max_magazine,
             "rockets the slots hold when full (the slot count)")
      .field("Anti_tank_rocket_stored_bullets", &T::Anti_tank_rocket_stored_bullets,
             "rockets in store, drawn by a reload")
      .field("Anti_tank_rocket_current", &T::Anti_tank_rocket_current, "rockets in the slots")
      .field("Rocket_slot_1", &T::Rocket_slot_1, "launch slot 1 on the turret")
      .field("Rocket_slot_2", &T::Rocket_slot_2, "launch slot 2 on the turret")
      .field("Rocket_slot_3", &T::Rocket_slot_3, "launch slot 3 on the turret")
      .field("Rocket_slot_4", &T::Rocket_slot_4, "launch slot 4 on the turret")
      .field("Rocket_slot_1_bool", &T::Rocket_slot_1_bool, "slot 1 holds a rocket")
      .field("Rocket_slot_2_bool", &T::Rocket_slot_2_bool, "slot 2 holds a rocket")
      .field("Rocket_slot_3_bool", &T::Rocket_slot_3_bool, "slot 3 holds a rocket")
      .field("Rocket_slot_4_bool", &T::Rocket_slot_4_bool, "slot 4 holds a rocket")
      .field("all_rockets_loaded", &T::all_rockets_loaded, "the rocket in each slot, slot 1 first; at most 4")
      .field("aim_point_rocket", &T::aim_point_rocket, "marker moved to the sighted point")
      .field("rocket_aim", &T::rocket_aim, "what a fired rocket steers toward")
      .field("shoot_handle", &T::shoot_handle,
             "the object carrying the shot queue the machine gun registers its shots with")
      .field("_40mm_full_auto", &T::_40mm_full_auto,
             "the grenade cannon fires repeatedly while \"Fire1\" is held; set every frame it is selected",
             field_role::state)
      .field("machine_gun_full_auto", &T::machine_gun_full_auto,
             "the machine gun fires repeatedly while \"Fire1\" is held; set every frame it is selected",
             field_role::state)
      .field("switched_weapon", &T::switched_weapon, "the switch has just moved to the rockets", field_role::state)
      .field("saved_a", &T::saved_a, "hull pitch of the previous frame, degrees", field_role::state)
      .field("canon_stable", &T::canon_stable,
             "hull pitch change since the previous frame, degrees; the cannon is held against it", field_role::state)
      .field("saved_canon_degree", &T::saved_canon_degree,
             "cannon elevation after the last aim step, degrees in [0, 360)", field_role::state)
      .field("_3rd_aim_canon_point", &T::_3rd_aim_canon_point, "last point hit by the sight ray", field_role::state)
      .field("_3rd_camera_point", &T::_3rd_camera_point, "last point hit by the third-person camera's ray",
             field_role::state)
      .field("a", &T::a, "cannon elevation, signed degrees (shown)", field_role::state)
      .field("dis", &T::dis, "range shown, whole metres", field_role::state)
      .field("button_shoot", &T::button_shoot, "\"Fire1\" held this frame", field_role::state)
      .field("key_reload", &T::key_reload, "R held this frame", field_role::state)
      .field("in_shoot", &T::in_shoot, "a shot routine is running", field_role::state)
      .field("finished_shoot", &T::finished_shoot, "the last shot routine ended properly", field_role::state)
      .field("in_reload", &T::in_reload, "a reload is running", field_role::state)
      .field("finished_reload_in_reload", &T::finished_reload_in_reload,
             "the current reload's magazine refill has been done", field_role::state)
      .field("released_rocket", &T::released_rocket, "a rocket has left during the current \"Fire1\" press",
             field_role::state)
      .validate([](const T& v, field_faults& f) {
        // The bound of 4 matches the four Rocket_slot_ references and their flags; a fifth entry
        // would have no slot to sit in. Fewer entries pass, and so does an empty list, which is a
        // vehicle with no rockets loaded.
        if (v.all_rockets_loaded.size() > 4) f.add("all_rockets_loaded", "holds one rocket per slot: at most 4");
        // In spite of its name this is a pause, not a rate: 0.5 allows at most two rounds a
        // second, and a larger number fires more slowly. Zero passes and asks for no pause.
        if (v._40mm_firerate < 0) f.add("_40mm_firerate", "must be 0 or above");
        // Also a pause in seconds, so 0.1 allows at most ten shots a second. It is checked
        // separately from the cannon's, since each weapon keeps its own interval.
        if (v.machine_gunfirerate < 0) f.add("machine_gunfirerate", "must be 0 or above");
      });

  // One type serves every seat, and the flags tell which one it is. The three is_co_driver_ flags
  // belong to the eight-wheeler, so a quad's passenger seat is is_quad with is_driver off. The
  // is_quad and is_8x8 flags are set apart from the vehicle reference and have to match the
  // component found there. For that reference the role is written out because the required marker
  // comes after it in the argument list. skin_ID is an index from 0: with 2 the third entry of
  // skins is shown, so reordering the list changes who appears to be sitting there.
  reg.add<driver_script>("driver_script")
      .field("is_driver", &driver_script::is_driver, "this is the driver's seat")
      .field("is_co_driver_1", &driver_script::is_co_driver_1, "this is passenger seat 1 of the eight-wheeler")
      .field("is_co_driver_2", &driver_script::is_co_driver_2, "this is passenger seat 2 of the eight-wheeler")
      .field("is_co_driver_3", &driver_script::is_co_driver_3, "this is passenger seat 3 of the eight-wheeler")
      .field("ani", &driver_script::ani, "the seated character's animator")
      .field("vehicle", &driver_script::vehicle, "the vehicle (carries quad_controll or controll_8x8)",
             field_role::authored, engine::ref_need::required)
      .field("skins", &driver_script::skins, "the character's skins, in the order of the player's skins")
      .field("skin_ID", &driver_script::skin_ID,
             "index into skins of the skin shown; set by boarding from the player's active skin", field_role::state)
      .field("already_left", &driver_script::already_left, "the character has left during the current pass",
             field_role::state)
      .field("is_quad", &driver_script::is_quad, "this seat belongs to a quad")
      .field("is_8x8", &driver_script::is_8x8, "this seat belongs to an eight-wheeler")
      .field("TANK_camera", &driver_script::TANK_camera, "the eight-wheeler's sight camera as seen from this seat")
      .field("TANK_camera_3rd", &driver_script::TANK_camera_3rd,
             "the eight-wheeler's third-person camera as seen from this seat")
      .field("head_bone", &driver_script::head_bone, "the character's head bone, turned by the view input")
      .field("min_angle_head", &driver_script::min_angle_head,
             "lower limit of both head angles, degrees; not above max_angle_head")
      .field("max_angle_head", &driver_script::max_angle_head, "upper limit of both head angles, degrees")
      .field("saved_roation_y_head", &driver_script::saved_roation_y_head, "the head's current local y angle, degrees",
             field_role::state)
      .field("saved_roation_z_head", &driver_script::saved_roation_z_head, "the head's current local z angle, degrees",
             field_role::state)
      .field("head_speed", &driver_script::head_speed, "head turn, degrees per second per unit of view input")
      .field("is_toggled", &driver_script::is_toggled, "a camera toggle happened in the current pass",
             field_role::state)
      .field("vehicle_cam_is_3rd", &driver_script::vehicle_cam_is_3rd, "the seat's camera is in third-person mode",
             field_role::state)
      .field("block_first_person_view", &driver_script::block_first_person_view,
             "the camera toggle is off for this seat")
      .field("vehicle_camera", &driver_script::vehicle_camera,
             "the seat's own camera (quad seats, eight-wheeler passenger seats)")
      .validate([](const driver_script& d, field_faults& f) {
        // Equal limits pass, including the default of 0 and 0, which leaves the head a single
        // angle. Limits of -60 and 60 pass, while 60 and -60 are reported. The fault is filed
        // under min_angle_head even when the upper limit is the mistaken one. The same pair bounds
        // both the y and the z angle, so the two cannot be limited separately.
        if (d.min_angle_head > d.max_angle_head) f.add("min_angle_head", "is above max_angle_head");
      });

  // The reference is marked required because this component has no other field: without its quad,
  // the collider has nothing to board. The role argument is spelled out only to reach the marker
  // behind it.
  reg.add<vehicle_enter>("vehicle_enter")
      .field("my_vehicle", &vehicle_enter::my_vehicle,
             "the quad object (carries quad_controll) this boarding collider belongs to", field_role::authored,
             engine::ref_need::required);

  // Used on both vehicles, whatever the name says. Contact handling tries my_quad and then my_8x8
  // and skips an empty one, so exactly one should be filled; with both set, one contact could hurt
  // a rabbit twice. The speed threshold is compared with the scaled speed value, three times the
  // body's speed, so 30 corresponds to a body speed of 10, and a speed exactly at the threshold
  // does no harm. Damage is dmg times whole tens: dmg 5 at 37 gives 15, and below 10 it is 0. The
  // pool reference is overwritten at start.
  reg.add<quad_collision>("quad_collision")
      .field("dmg", &quad_collision::dmg, "contact damage, also the strength of the pushes the vehicle gives")
      .field("which_speed_Collision", &quad_collision::which_speed_Collision,
             "speed value above which a contact hurts rabbits")
      .field("my_quad", &quad_collision::my_quad, "the quad, on the quad's body; empty otherwise")
      .field("my_8x8", &quad_collision::my_8x8, "the eight-wheeler, on its body; empty otherwise")
      .field("recyle_particles_performance", &quad_collision::recyle_particles_performance,
             "the impact effect pool (tagged \"rycle\"), found at start", field_role::state);

  // This sits on the rocket template that the eight-wheeler names in Anti_tank_rocket. The two
  // reaches differ, so a blast 7 units away still counts for a rabbit's head but no longer for a
  // door or a prop. rocket_ready and only_once are separate steps: the first says the rocket has
  // been launched, the second that the one-time launch effects are behind it, so a template should
  // start with both off. aim is filled at launch, so a value entered in the template does not
  // last.
  reg.add<rocket_script>("rocket_script")
      .field("dmg", &rocket_script::dmg,
             "blast damage to rabbit heads (reach 8) and doors (reach 6); props within 6 break")
      .field("speed", &rocket_script::speed, "flight speed, units per second")
      .field("explosion", &rocket_script::explosion, "explosion effect template, spawned where the rocket goes off")
      .field("particle", &rocket_script::particle, "exhaust effect, shown from launch")
      .field("aim", &rocket_script::aim, "the point the rocket steers toward; set at launch")
      .field("rocket_ready", &rocket_script::rocket_ready, "launched", field_role::state)
      .field("only_once", &rocket_script::only_once, "the launch effects have been done", field_role::state)
      .field("active_OBJS", &rocket_script::active_OBJS, "the prop registry object \"props_active\", found at start",
             field_role::state);
}

}  // namespace game
