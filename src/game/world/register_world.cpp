#include <string>

#include "game/register_game.h"
#include "game/world/blood_effects.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/door.h"
#include "game/world/find_destory_able_props.h"
#include "game/world/petrol_can.h"
#include "game/world/physics_api.h"
#include "game/world/recyle_inst.h"
#include "game/world/shoot_handle.h"
#include "game/world/test_shooter.h"
#include "game/world/timer_destroy.h"
#include "platform/input/input.h"
#include "platform/level/registry.h"
#include "platform/media/audio_source.h"
#include "platform/media/particle_system.h"

namespace game {

namespace {

using engine::field_faults;
using engine::field_role;

void check_cursor(field_faults& f, const char* field, int cursor, std::size_t size) {
  if (size == 0) return;
  if (cursor < 1 || cursor > static_cast<int>(size))
    f.add(field, "cursor " + std::to_string(cursor) + " is outside 1.." + std::to_string(size) +
                     " (1-based: it names the element at index cursor - 1)");
}

void register_effects(engine::component_registry& reg) {
  reg.add<recyle_inst>("recyle_inst")
      .field("stone_particles", &recyle_inst::stone_particles)
      .field("stone_particles_count", &recyle_inst::stone_particles_count)
      .field("dirt_particles", &recyle_inst::dirt_particles)
      .field("dirt_particles_count", &recyle_inst::dirt_particles_count)
      .field("wood_particles", &recyle_inst::wood_particles)
      .field("wood_particles_count", &recyle_inst::wood_particles_count)
      .field("metall_particles", &recyle_inst::metall_particles)
      .field("metall_particles_count", &recyle_inst::metall_particles_count)
      .field("glass_particles", &recyle_inst::glass_particles)
      .field("glass_particles_count", &recyle_inst::glass_particles_count)
      .field("blood_particle", &recyle_inst::blood_particle)
      .field("blood__particle_count", &recyle_inst::blood__particle_count)
      .field("blood_decals", &recyle_inst::blood_decals)
      .field("blood_decals_count", &recyle_inst::blood_decals_count)
      .validate([](const recyle_inst& r, field_faults& f) {
        check_cursor(f, "stone_particles_count", r.stone_particles_count, r.stone_particles.size());
        check_cursor(f, "dirt_particles_count", r.dirt_particles_count, r.dirt_particles.size());
        check_cursor(f, "wood_particles_count", r.wood_particles_count, r.wood_particles.size());
        check_cursor(f, "metall_particles_count", r.metall_particles_count, r.metall_particles.size());
        check_cursor(f, "glass_particles_count", r.glass_particles_count, r.glass_particles.size());
        check_cursor(f, "blood__particle_count", r.blood__particle_count, r.blood_particle.size());
        check_cursor(f, "blood_decals_count", r.blood_decals_count, r.blood_decals.size());
      });
  reg.add<blood_floor_particle>("blood_floor_particle")
      .field("part", &blood_floor_particle::part, field_role::state)
      .field("recyle_particles_performance", &blood_floor_particle::recyle_particles_performance, field_role::state);
  reg.add<spawn_blood>("spawn_blood")
      .field("blood_boxes", &spawn_blood::blood_boxes)
      .field("angle", &spawn_blood::angle)
      .field("power", &spawn_blood::power);
  reg.add<timer_destroy>("timer_destroy")
      .field("ticks", &timer_destroy::ticks)
      .field("multipy_timer", &timer_destroy::multipy_timer)
      .field("to_destory", &timer_destroy::to_destory);
}

void register_shots(engine::component_registry& reg) {
  reg.add_record<add_shoot>("add_shoot")
      .field("pos", &add_shoot::pos)
      .field("rot", &add_shoot::rot)
      .field("dmg", &add_shoot::dmg);
  reg.add<shoot_handle>("shoot_handle")
      .field("mask", &shoot_handle::mask)
      .field("added_shoots", &shoot_handle::added_shoots, field_role::state)
      .field("recyle_particles_performance", &shoot_handle::recyle_particles_performance, field_role::state);
  reg.add<test_shooter>("test_shooter")
      .field("queue", &test_shooter::queue)
      .field("damage", &test_shooter::damage)
      .field("interval", &test_shooter::interval)
      .field("key", &test_shooter::key)
      .field("aim", &test_shooter::aim)
      .field("fired", &test_shooter::fired, field_role::state)
      .validate([](const test_shooter& s, field_faults& f) {
        if (!s.key.empty() && !engine::key_from_name(s.key))
          f.add("key", "unknown key \"" + s.key + "\"; known keys: " + engine::key_names());
      });
}

void register_props(engine::component_registry& reg) {
  reg.add<destroy_object>("destroy_object")
      .field("strenght", &destroy_object::strenght)
      .field("glass_strenght", &destroy_object::glass_strenght)
      .field("is_door", &destroy_object::is_door)
      .field("break_able", &destroy_object::break_able)
      .field("connected_glass", &destroy_object::connected_glass)
      .field("break_pieces", &destroy_object::break_pieces)
      .field("to_disaper", &destroy_object::to_disaper)
      .field("break_pieces_glass", &destroy_object::break_pieces_glass)
      .field("to_disaper_glass", &destroy_object::to_disaper_glass)
      .field("door_without_glass", &destroy_object::door_without_glass)
      .field("glass_breaks", &destroy_object::glass_breaks);
  reg.add<to_parent_connect>("to_parent_connect")
      .field("aim_object", &to_parent_connect::aim_object, field_role::authored, engine::ref_need::required);
  reg.add<destory_simple>("destory_simple")
      .field("current_health", &destory_simple::current_health)
      .field("health", &destory_simple::health, field_role::state)
      .field("To_delte", &destory_simple::To_delte)
      .field("To_drop", &destory_simple::To_drop)
      .field("destroy_colliders", &destory_simple::destroy_colliders)
      .field("active_skins", &destory_simple::active_skins)
      .field("break_sound", &destory_simple::break_sound)
      .field("Burned", &destory_simple::Burned)
      .field("fire_on_object", &destory_simple::fire_on_object)
      .field("already_fire", &destory_simple::already_fire, field_role::state);
  reg.add<find_destory_able_props>("find_destory_able_props")
      .field("objs_2", &find_destory_able_props::objs_2)
      .field("objs_3", &find_destory_able_props::objs_3)
      .field("objs_4", &find_destory_able_props::objs_4, field_role::state)
      .field("objs_5", &find_destory_able_props::objs_5)
      .field("objs_6", &find_destory_able_props::objs_6, field_role::state)
      .field("objs_7", &find_destory_able_props::objs_7, field_role::state);
}

void register_fittings(engine::component_registry& reg) {
  reg.add<door>("door")
      .field("Motor_door", &door::Motor_door)
      .field("Door_move_sound", &door::Door_move_sound)
      .field("conversely", &door::conversely)
      .field("is_open", &door::is_open);
  reg.add<automatic_door>("automatic_door")
      .field("Motor_right", &automatic_door::Motor_right)
      .field("Motor_left", &automatic_door::Motor_left)
      .field("source", &automatic_door::source);
  reg.add<lever>("lever")
      .field("controlleed_door", &lever::controlleed_door)
      .field("lever_mesh", &lever::lever_mesh)
      .field("emission_on", &lever::emission_on)
      .field("emission_off", &lever::emission_off)
      .field("click", &lever::click)
      .field("door_status", &lever::door_status);
  reg.add<petrol_can>("petrol_can")
      .field("fire_ball", &petrol_can::fire_ball)
      .field("fireball_count", &petrol_can::fireball_count)
      .field("force", &petrol_can::force)
      .field("explosion", &petrol_can::explosion)
      .field("Audio_on", &petrol_can::Audio_on)
      .field("Straight_start", &petrol_can::Straight_start)
      .field("f_balls", &petrol_can::f_balls, field_role::state);
  reg.add<laser_script>("laser_script")
      .field("originShooting", &laser_script::originShooting)
      .field("point", &laser_script::point)
      .field("start_laser", &laser_script::start_laser)
      .field("mask", &laser_script::mask);
}

}  // namespace

/// Component types of this subsystem.
void register_world_components(engine::component_registry& reg) {
  register_effects(reg);
  register_shots(reg);
  register_props(reg);
  register_fittings(reg);
}

}  // namespace game
