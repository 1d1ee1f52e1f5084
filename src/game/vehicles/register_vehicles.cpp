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
  b.template field<std::vector<AxleInfo>>("axleInfos", &T::axleInfos)
      .template field<float>("maxMotorTorque", &T::maxMotorTorque)
      .template field<float>("maxSteeringAngle", &T::maxSteeringAngle)
      .template field<float>("minSteeringAngle", &T::minSteeringAngle)
      .template field<float>("motor_speed", &T::motor_speed)
      .template field<float>("steer_speed", &T::steer_speed)
      .template field<engine::ref<engine::audio_source>>("Audio_sourcee", &T::Audio_sourcee)
      .template field<engine::audio_clip>("idle_engine", &T::idle_engine)
      .template field<engine::audio_clip>("engine_speed_up", &T::engine_speed_up)
      .template field<engine::audio_clip>("engine_max", &T::engine_max)
      .template field<engine::object_ref>("driver", &T::driver)
      .template field<bool>("driving_sit", &T::driving_sit, field_role::state)
      .template field<engine::object_ref>("driver_seat_player", &T::driver_seat_player, field_role::state)
      .template field<bool>("already_in_seat", &T::already_in_seat, field_role::state)
      .template field<float>("current_motor", &T::current_motor, field_role::state)
      .template field<float>("current_steerAngle", &T::current_steerAngle, field_role::state)
      .template field<float>("rpm_", &T::rpm_, field_role::state)
      .template field<float>("current_speeed", &T::current_speeed, field_role::state)
      .template field<float>("steer_position", &T::steer_position, field_role::state)
      .template field<bool>("idle_already", &T::idle_already, field_role::state)
      .template field<bool>("speed_up_already", &T::speed_up_already, field_role::state)
      .template field<bool>("max_already", &T::max_already, field_role::state);
  b.validate([](const T& v, field_faults& f) {
    if (!(v.maxMotorTorque > 0)) f.add("maxMotorTorque", "must be above 0 (the motor command and the needles divide by it)");
    if (!(v.maxSteeringAngle > 0)) f.add("maxSteeringAngle", "must be above 0 (steer_position divides by it)");
    if (v.minSteeringAngle > 0) f.add("minSteeringAngle", "must be 0 or below (it is the limit to the left)");
    if (v.motor_speed < 0) f.add("motor_speed", "must be 0 or above");
    if (v.steer_speed < 0) f.add("steer_speed", "must be 0 or above");
  });
}

}  // namespace

/// Component types of this subsystem.
void register_vehicles_components(engine::component_registry& reg) {
  reg.add_record<AxleInfo>("AxleInfo")
      .field("leftWheel", &AxleInfo::leftWheel)
      .field("rightWheel", &AxleInfo::rightWheel)
      .field("motor", &AxleInfo::motor)
      .field("steering", &AxleInfo::steering);

  auto quad = reg.add<quad_controll>("quad_controll");
  drive_fields(quad);
  quad.field("front_right_wheel_steer", &quad_controll::front_right_wheel_steer)
      .field("front_left_wheel_steer", &quad_controll::front_left_wheel_steer)
      .field("front_right_wheel_mesh", &quad_controll::front_right_wheel_mesh)
      .field("front_left_wheel_mesh", &quad_controll::front_left_wheel_mesh)
      .field("back_right_wheel_mesh", &quad_controll::back_right_wheel_mesh)
      .field("back_left_wheel_mesh", &quad_controll::back_left_wheel_mesh)
      .field("handlebar", &quad_controll::handlebar)
      .field("torque_pointer", &quad_controll::torque_pointer)
      .field("speed_pointer", &quad_controll::speed_pointer)
      .field("co_driver", &quad_controll::co_driver)
      .field("driving_co_sit", &quad_controll::driving_co_sit, field_role::state)
      .field("driver_co_seat_player", &quad_controll::driver_co_seat_player, field_role::state);

  auto tank = reg.add<controll_8x8>("controll_8x8");
  drive_fields(tank);
  using T = controll_8x8;
  tank.field("right_1_wheel_STEER", &T::right_1_wheel_STEER)
      .field("left_1_wheel_STEER", &T::left_1_wheel_STEER)
      .field("right_2_wheel_STEER", &T::right_2_wheel_STEER)
      .field("left_2_wheel_STEER", &T::left_2_wheel_STEER)
      .field("right_1_wheel_mesh", &T::right_1_wheel_mesh)
      .field("right_2_wheel_mesh", &T::right_2_wheel_mesh)
      .field("right_3_wheel_mesh", &T::right_3_wheel_mesh)
      .field("right_4_wheel_mesh", &T::right_4_wheel_mesh)
      .field("left_1_wheel_mesh", &T::left_1_wheel_mesh)
      .field("left_2_wheel_mesh", &T::left_2_wheel_mesh)
      .field("left_3_wheel_mesh", &T::left_3_wheel_mesh)
      .field("left_4_wheel_mesh", &T::left_4_wheel_mesh)
      .field("co_driver_1", &T::co_driver_1)
      .field("co_driver_2", &T::co_driver_2)
      .field("co_driver_3", &T::co_driver_3)
      .field("driving_co_sit_1", &T::driving_co_sit_1, field_role::state)
      .field("driving_co_sit_2", &T::driving_co_sit_2, field_role::state)
      .field("driving_co_sit_3", &T::driving_co_sit_3, field_role::state)
      .field("driver_co_seat_1_player", &T::driver_co_seat_1_player, field_role::state)
      .field("driver_co_seat_2_player", &T::driver_co_seat_2_player, field_role::state)
      .field("driver_co_seat_3_player", &T::driver_co_seat_3_player, field_role::state)
      .field("TANK_camera", &T::TANK_camera)
      .field("TANK_camera_3rd", &T::TANK_camera_3rd)
      .field("tank_TOWER", &T::tank_TOWER)
      .field("tank_tower_speed", &T::tank_tower_speed)
      .field("Canon", &T::Canon)
      .field("Canon_speed", &T::Canon_speed)
      .field("_40mm_grenade", &T::_40mm_grenade)
      .field("_40mm_muzzle_point", &T::_40mm_muzzle_point)
      .field("_40mm_muzzle", &T::_40mm_muzzle)
      .field("_40mm_shoot_sound", &T::_40mm_shoot_sound)
      .field("_40mm_reload_sound", &T::_40mm_reload_sound)
      .field("Audio_holder", &T::Audio_holder)
      .field("click", &T::click)
      .field("mask_ignore", &T::mask_ignore)
      .field("_3rd_cam_holder", &T::_3rd_cam_holder)
      .field("down_up_gui", &T::down_up_gui)
      .field("canon_degree", &T::canon_degree)
      .field("ammo_gui", &T::ammo_gui)
      .field("distance_gui", &T::distance_gui)
      .field("vehicle_ration", &T::vehicle_ration)
      .field("reload_status", &T::reload_status)
      .field("ammo_status", &T::ammo_status)
      .field("speed_gui", &T::speed_gui)
      .field("which_weapon", &T::which_weapon)
      .field("Ammo_40mm", &T::Ammo_40mm)
      .field("Ammo_machine_gun", &T::Ammo_machine_gun)
      .field("Ammo_anti_tank_rocket", &T::Ammo_anti_tank_rocket)
      .field("_40mm_max_magazine", &T::_40mm_max_magazine)
      .field("_40mm_stored_bullets", &T::_40mm_stored_bullets)
      .field("_40mm_magazine_current", &T::_40mm_magazine_current)
      .field("_40mm_firerate", &T::_40mm_firerate)
      .field("machine_gun_max_magazine", &T::machine_gun_max_magazine)
      .field("machine_gun_stored_bullets", &T::machine_gun_stored_bullets)
      .field("machine_gun_current", &T::machine_gun_current)
      .field("machine_gunfirerate", &T::machine_gunfirerate)
      .field("machine_gun_point", &T::machine_gun_point)
      .field("machine_gun_muzzle", &T::machine_gun_muzzle)
      .field("machine_gun_shoot", &T::machine_gun_shoot)
      .field("Anti_tank_rocket", &T::Anti_tank_rocket)
      .field("Anti_tank_rocket_max_magazine", &T::Anti_tank_rocket_max_magazine)
      .field("Anti_tank_rocket_stored_bullets", &T::Anti_tank_rocket_stored_bullets)
      .field("Anti_tank_rocket_current", &T::Anti_tank_rocket_current)
      .field("Rocket_slot_1", &T::Rocket_slot_1)
      .field("Rocket_slot_2", &T::Rocket_slot_2)
      .field("Rocket_slot_3", &T::Rocket_slot_3)
      .field("Rocket_slot_4", &T::Rocket_slot_4)
      .field("Rocket_slot_1_bool", &T::Rocket_slot_1_bool)
      .field("Rocket_slot_2_bool", &T::Rocket_slot_2_bool)
      .field("Rocket_slot_3_bool", &T::Rocket_slot_3_bool)
      .field("Rocket_slot_4_bool", &T::Rocket_slot_4_bool)
      .field("all_rockets_loaded", &T::all_rockets_loaded)
      .field("aim_point_rocket", &T::aim_point_rocket)
      .field("rocket_aim", &T::rocket_aim)
      .field("shoot_handle", &T::shoot_handle)
      .field("_40mm_full_auto", &T::_40mm_full_auto, field_role::state)
      .field("machine_gun_full_auto", &T::machine_gun_full_auto, field_role::state)
      .field("switched_weapon", &T::switched_weapon, field_role::state)
      .field("saved_a", &T::saved_a, field_role::state)
      .field("canon_stable", &T::canon_stable, field_role::state)
      .field("saved_canon_degree", &T::saved_canon_degree, field_role::state)
      .field("_3rd_aim_canon_point", &T::_3rd_aim_canon_point, field_role::state)
      .field("_3rd_camera_point", &T::_3rd_camera_point, field_role::state)
      .field("a", &T::a, field_role::state)
      .field("dis", &T::dis, field_role::state)
      .field("button_shoot", &T::button_shoot, field_role::state)
      .field("key_reload", &T::key_reload, field_role::state)
      .field("in_shoot", &T::in_shoot, field_role::state)
      .field("finished_shoot", &T::finished_shoot, field_role::state)
      .field("in_reload", &T::in_reload, field_role::state)
      .field("finished_reload_in_reload", &T::finished_reload_in_reload, field_role::state)
      .field("released_rocket", &T::released_rocket, field_role::state)
      .validate([](const T& v, field_faults& f) {
        if (v.all_rockets_loaded.size() > 4) f.add("all_rockets_loaded", "holds one rocket per slot: at most 4");
        if (v._40mm_firerate < 0) f.add("_40mm_firerate", "must be 0 or above");
        if (v.machine_gunfirerate < 0) f.add("machine_gunfirerate", "must be 0 or above");
      });

  reg.add<driver_script>("driver_script")
      .field("is_driver", &driver_script::is_driver)
      .field("is_co_driver_1", &driver_script::is_co_driver_1)
      .field("is_co_driver_2", &driver_script::is_co_driver_2)
      .field("is_co_driver_3", &driver_script::is_co_driver_3)
      .field("ani", &driver_script::ani)
      .field("vehicle", &driver_script::vehicle, field_role::authored, engine::ref_need::required)
      .field("skins", &driver_script::skins)
      .field("skin_ID", &driver_script::skin_ID, field_role::state)
      .field("already_left", &driver_script::already_left, field_role::state)
      .field("is_quad", &driver_script::is_quad)
      .field("is_8x8", &driver_script::is_8x8)
      .field("TANK_camera", &driver_script::TANK_camera)
      .field("TANK_camera_3rd", &driver_script::TANK_camera_3rd)
      .field("head_bone", &driver_script::head_bone)
      .field("min_angle_head", &driver_script::min_angle_head)
      .field("max_angle_head", &driver_script::max_angle_head)
      .field("saved_roation_y_head", &driver_script::saved_roation_y_head, field_role::state)
      .field("saved_roation_z_head", &driver_script::saved_roation_z_head, field_role::state)
      .field("head_speed", &driver_script::head_speed)
      .field("is_toggled", &driver_script::is_toggled, field_role::state)
      .field("vehicle_cam_is_3rd", &driver_script::vehicle_cam_is_3rd, field_role::state)
      .field("block_first_person_view", &driver_script::block_first_person_view)
      .field("vehicle_camera", &driver_script::vehicle_camera)
      .validate([](const driver_script& d, field_faults& f) {
        if (d.min_angle_head > d.max_angle_head) f.add("min_angle_head", "is above max_angle_head");
      });

  reg.add<vehicle_enter>("vehicle_enter")
      .field("my_vehicle", &vehicle_enter::my_vehicle, field_role::authored, engine::ref_need::required);

  reg.add<quad_collision>("quad_collision")
      .field("dmg", &quad_collision::dmg)
      .field("which_speed_Collision", &quad_collision::which_speed_Collision)
      .field("my_quad", &quad_collision::my_quad)
      .field("my_8x8", &quad_collision::my_8x8)
      .field("recyle_particles_performance", &quad_collision::recyle_particles_performance, field_role::state);

  reg.add<rocket_script>("rocket_script")
      .field("dmg", &rocket_script::dmg)
      .field("speed", &rocket_script::speed)
      .field("explosion", &rocket_script::explosion)
      .field("particle", &rocket_script::particle)
      .field("aim", &rocket_script::aim)
      .field("rocket_ready", &rocket_script::rocket_ready, field_role::state)
      .field("only_once", &rocket_script::only_once, field_role::state)
      .field("active_OBJS", &rocket_script::active_OBJS, field_role::state);
}

}  // namespace game
