/*
 * Describes the component and record types of the game world to the engine's registry: a
 * registered name for each type, then a name, a member pointer and a text for each listed field.
 * register_world_components is the way in; it hands one registry to four helpers, which add to it
 * and share nothing else. field_role::state marks values that the running game fills in, such as
 * the queued shots or the count of shots fired. Two of the types also carry a validate function,
 * which reads an object and adds a fault under the name of the field concerned.
 */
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
#include "platform/scene/registry.h"
#include "platform/media/audio_source.h"
#include "platform/media/particle_system.h"

namespace game {

namespace {

using engine::field_faults;
using engine::field_role;

// Adds a fault when a 1-based cursor names no element of its pool. With 4 elements, cursors 1 to 4
// name indices 0 to 3, so both 0 and 5 are reported. It only adds to `f` and hands nothing back,
// so a caller can check several pools in a row and gather the faults of all of them.
void check_cursor(field_faults& f, const char* field, int cursor, std::size_t size) {
  // An empty pool has no valid cursor at all. Without this return, the default cursor of 1 would
  // be reported against the range 1..0 for each pool that a level leaves empty.
  if (size == 0) return;
  // The cast keeps the comparison between two signed numbers; a plain comparison with `size` would
  // convert the cursor to unsigned.
  if (cursor < 1 || cursor > static_cast<int>(size))
    f.add(field, "cursor " + std::to_string(cursor) + " is outside 1.." + std::to_string(size) +
                     " (1-based: it names the element at index cursor - 1)");
}

// Registers the effect pool and the components around blood and timed removal. The quoted name and
// the member pointer are independent: renaming a member leaves the registered name as it was, and
// since the seven pools share one type, as do the seven cursors, a mixed-up pointer still
// compiles. A new pool needs its two fields here and its own check_cursor call below.
void register_effects(engine::component_registry& reg) {
  reg.add<recyle_inst>("recyle_inst")
      .field("stone_particles", &recyle_inst::stone_particles, "pool of stone impact effects")
      .field("stone_particles_count", &recyle_inst::stone_particles_count, "1-based cursor: the next stone effect served")
      .field("dirt_particles", &recyle_inst::dirt_particles, "pool of dirt impact effects")
      .field("dirt_particles_count", &recyle_inst::dirt_particles_count, "1-based cursor: the next dirt effect served")
      .field("wood_particles", &recyle_inst::wood_particles, "pool of wood impact effects")
      .field("wood_particles_count", &recyle_inst::wood_particles_count, "1-based cursor: the next wood effect served")
      .field("metall_particles", &recyle_inst::metall_particles, "pool of metal spark effects")
      .field("metall_particles_count", &recyle_inst::metall_particles_count, "1-based cursor: the next metal effect served")
      .field("glass_particles", &recyle_inst::glass_particles, "pool of glass shard effects")
      .field("glass_particles_count", &recyle_inst::glass_particles_count, "1-based cursor: the next glass effect served")
      .field("blood_particle", &recyle_inst::blood_particle, "pool of blood spray effects")
      .field("blood__particle_count", &recyle_inst::blood__particle_count, "1-based cursor: the next blood effect served")
      .field("blood_decals", &recyle_inst::blood_decals, "pool of blood decals left on surfaces")
      .field("blood_decals_count", &recyle_inst::blood_decals_count, "1-based cursor: the next blood decal served")
      .validate([](const recyle_inst& r, field_faults& f) {
        // Each call pairs a cursor with the size of its own pool, and the fault goes under the
        // cursor's field, not the pool's. A fresh cursor of 1 with 4 stone effects passes and
        // names index 0.
        check_cursor(f, "stone_particles_count", r.stone_particles_count, r.stone_particles.size());
        check_cursor(f, "dirt_particles_count", r.dirt_particles_count, r.dirt_particles.size());
        check_cursor(f, "wood_particles_count", r.wood_particles_count, r.wood_particles.size());
        check_cursor(f, "metall_particles_count", r.metall_particles_count, r.metall_particles.size());
        check_cursor(f, "glass_particles_count", r.glass_particles_count, r.glass_particles.size());
        // This pair breaks the naming pattern of the others: the cursor has a double underscore
        // and the pool is singular.
        check_cursor(f, "blood__particle_count", r.blood__particle_count, r.blood_particle.size());
        check_cursor(f, "blood_decals_count", r.blood_decals_count, r.blood_decals.size());
      });
  // Both fields are state. The tag in the second text is a plain literal, separate from
  // tags::rycle, so a change of that constant has to be repeated here and in the text for
  // shoot_handle.
  reg.add<blood_floor_particle>("blood_floor_particle")
      .field("part", &blood_floor_particle::part, "the particle system whose drops leave decals", field_role::state)
      .field("recyle_particles_performance", &blood_floor_particle::recyle_particles_performance, "the effect pool (tag \"rycle\"), found at start", field_role::state);
  reg.add<spawn_blood>("spawn_blood")
      .field("blood_boxes", &spawn_blood::blood_boxes, "blood drop templates thrown on start")
      .field("angle", &spawn_blood::angle, "spread of the throw direction, added to the forward axis")
      .field("power", &spawn_blood::power, "upper bound of each throw's impulse");
  // timer_destroy::delay_seconds divides `ticks` by 100 as integers: 199 gives 1 second, while 99,
  // 0 and negative values all give 0.
  reg.add<timer_destroy>("timer_destroy")
      .field("ticks", &timer_destroy::ticks, "delay before removal in hundredths of a second, counted in whole seconds")
      .field("multipy_timer", &timer_destroy::multipy_timer, "also removes the objects in to_destory, with the same delay")
      .field("to_destory", &timer_destroy::to_destory, "further objects removed with this one");
}

// Registers the shot queue, the value it stores and the test shooter that feeds it. add_shoot is a
// plain struct and not a component, so it goes through add_record; shoot_handle's added_shoots is
// a list of these records.
void register_shots(engine::component_registry& reg) {
  reg.add_record<add_shoot>("add_shoot")
      .field("pos", &add_shoot::pos, "where the ray starts (the shooter's eye), world space")
      .field("rot", &add_shoot::rot, "the shot's direction (a vector, despite the name)")
      .field("dmg", &add_shoot::dmg, "damage the shot does");
  // The queue is state because shoot_handle::update clears it at the end of each pass; between
  // passes it holds just the shots registered since the last one. `mask` is handed to the ray cast
  // of each shot.
  reg.add<shoot_handle>("shoot_handle")
      .field("mask", &shoot_handle::mask, "layers the shot rays skip")
      .field("added_shoots", &shoot_handle::added_shoots, "shots registered and not yet resolved", field_role::state)
      .field("recyle_particles_performance", &shoot_handle::recyle_particles_performance, "the effect pool (tag \"rycle\"), found at start", field_role::state);
  // `queue` may stay empty, since test_shooter::start then looks the object up by name. An
  // `interval` of 0 or less turns the timer off, so with an empty `key` as well the component
  // fires nothing by itself.
  reg.add<test_shooter>("test_shooter")
      .field("queue", &test_shooter::queue, "the object carrying shoot_handle; empty: the object named \"shoot_handle\"")
      .field("damage", &test_shooter::damage, "damage of each shot")
      .field("interval", &test_shooter::interval, "seconds between automatic shots; 0 or less: none")
      .field("key", &test_shooter::key, "key that fires one shot on its press (\"\" for none)")
      .field("aim", &test_shooter::aim, "shots start here along its forward axis; empty: the shooter itself")
      .field("fired", &test_shooter::fired, "shots fired so far", field_role::state)
      .validate([](const test_shooter& s, field_faults& f) {
        // An empty key is a valid choice and passes. Any other text must resolve through
        // key_from_name, the same lookup test_shooter::update makes; there an unknown name just
        // yields no shot and no message, so this check is what tells the level's author about a
        // misspelt key.
        if (!s.key.empty() && !engine::key_from_name(s.key))
          f.add("key", "unknown key \"" + s.key + "\"; known keys: " + engine::key_names());
      });
}

// Registers what can be broken, and the list component through which blasts reach it.
void register_props(engine::component_registry& reg) {
  // The fields fall into two parallel sets, one for the door and one for its glass: a strength, a
  // list of pieces to show and a list of parts to hide. `connected_glass` ties the two together.
  reg.add<destroy_object>("destroy_object")
      .field("strenght", &destroy_object::strenght, "door strength; the door breaks below 0")
      .field("glass_strenght", &destroy_object::glass_strenght, "strength of the door's glass; it shatters below 0")
      .field("is_door", &destroy_object::is_door, "the breaking operations act only on doors")
      .field("break_able", &destroy_object::break_able, "set: the door bursts into debris; clear: it drops off its hinge")
      .field("connected_glass", &destroy_object::connected_glass, "bursting the door also shatters its glass")
      .field("break_pieces", &destroy_object::break_pieces, "debris shown when the door bursts")
      .field("to_disaper", &destroy_object::to_disaper, "parts hidden when the door bursts")
      .field("break_pieces_glass", &destroy_object::break_pieces_glass, "shards shown when the glass shatters")
      .field("to_disaper_glass", &destroy_object::to_disaper_glass, "parts hidden when the glass shatters")
      .field("door_without_glass", &destroy_object::door_without_glass, "the door shown once its glass is gone")
      .field("glass_breaks", &destroy_object::glass_breaks, "sound of the glass shattering");
  // The reference is marked as required, unlike the other references registered here. The role is
  // written out because ref_need comes after it in the argument list.
  reg.add<to_parent_connect>("to_parent_connect")
      .field("aim_object", &to_parent_connect::aim_object, "the door whose glass this insert is", field_role::authored, engine::ref_need::required);
  // The two health names are easily swapped: `current_health` is the value a level sets, and
  // `health` is registered as state.
  reg.add<destory_simple>("destory_simple")
      .field("current_health", &destory_simple::current_health, "health left; the prop breaks below 0 (authored: starting health)")
      .field("health", &destory_simple::health, "starting health, copied from current_health at start", field_role::state)
      .field("To_delte", &destory_simple::To_delte, "mesh renderers removed on breaking")
      .field("To_drop", &destory_simple::To_drop, "pieces activated and released on breaking")
      .field("destroy_colliders", &destory_simple::destroy_colliders, "colliders removed on breaking")
      .field("active_skins", &destory_simple::active_skins, "objects that take the burned texture")
      .field("break_sound", &destory_simple::break_sound, "sound played on breaking")
      .field("Burned", &destory_simple::Burned, "texture of the burned look")
      .field("fire_on_object", &destory_simple::fire_on_object, "fire shown while it burns")
      .field("already_fire", &destory_simple::already_fire, "burning has started (never cleared)", field_role::state);
  // objs_2, objs_3 and objs_5 are left to the level, while objs_4, objs_6 and objs_7 are state
  // that gets filled at run time. The numbering starts at 2, and the numbers are part of the
  // registered names.
  reg.add<find_destory_able_props>("find_destory_able_props")
      .field("objs_2", &find_destory_able_props::objs_2, "doors and other destroy_object props blasts reach")
      .field("objs_3", &find_destory_able_props::objs_3, "more doors blasts reach")
      .field("objs_4", &find_destory_able_props::objs_4, "wooden props, filled at start with the active objects tagged \"wood\"", field_role::state)
      .field("objs_5", &find_destory_able_props::objs_5, "further destory_simple props blasts break")
      .field("objs_6", &find_destory_able_props::objs_6, "fuel cans, filled at start with the active objects tagged \"petrol\"", field_role::state)
      .field("objs_7", &find_destory_able_props::objs_7, "rabbit heads; each rabbit adds its own when it starts", field_role::state);
}

// Registers doors, levers, fuel cans and the laser. `is_open` and `door_status` are given no
// explicit role, so they are registered in the same way as the references and sounds beside them.
void register_fittings(engine::component_registry& reg) {
  reg.add<door>("door")
      .field("Motor_door", &door::Motor_door, "the hinge joint whose motor swings the door")
      .field("Door_move_sound", &door::Door_move_sound, "sound of the door moving")
      .field("conversely", &door::conversely, "mirrors the swing direction")
      .field("is_open", &door::is_open, "the door was last opened");
  reg.add<automatic_door>("automatic_door")
      .field("Motor_right", &automatic_door::Motor_right, "hinge of the right wing")
      .field("Motor_left", &automatic_door::Motor_left, "hinge of the left wing")
      .field("source", &automatic_door::source, "sound of the wings moving");
  // `door_status` is the lever's own flag, stored apart from the door's `is_open`; setting one in
  // a level does not by itself set the other.
  reg.add<lever>("lever")
      .field("controlleed_door", &lever::controlleed_door, "the door the lever opens and closes")
      .field("lever_mesh", &lever::lever_mesh, "the lever's renderer, lit while the door is open")
      .field("emission_on", &lever::emission_on, "emission texture while the door is open")
      .field("emission_off", &lever::emission_off, "emission texture while the door is shut")
      .field("click", &lever::click, "sound of a throw")
      .field("door_status", &lever::door_status, "the door was last opened by this lever");
  // `fireball_count` and `force` shape one explosion, whereas `f_balls` is a record of what was
  // thrown and therefore state.
  reg.add<petrol_can>("petrol_can")
      .field("fire_ball", &petrol_can::fire_ball, "template of one fire ball thrown by the explosion")
      .field("fireball_count", &petrol_can::fireball_count, "fire balls thrown per explosion")
      .field("force", &petrol_can::force, "upper bound of each fire ball's push")
      .field("explosion", &petrol_can::explosion, "explosion effect shown where the can was")
      .field("Audio_on", &petrol_can::Audio_on, "template of the explosion's sound emitter")
      .field("Straight_start", &petrol_can::Straight_start, "explodes by itself shortly after start, and stays in the level")
      .field("f_balls", &petrol_can::f_balls, "every fire ball this can has thrown", field_role::state);
  reg.add<laser_script>("laser_script")
      .field("originShooting", &laser_script::originShooting, "where the beam starts")
      .field("point", &laser_script::point, "the marker placed where the beam hits")
      .field("start_laser", &laser_script::start_laser, "the beam is on")
      .field("mask", &laser_script::mask, "layers the beam skips");
}

}  // namespace

/// Component types of this subsystem.
void register_world_components(engine::component_registry& reg) {
  // The helpers have internal linkage, so other source files reach them only through this
  // function. A new helper has to be called here, or its types stay unregistered.
  register_effects(reg);
  register_shots(reg);
  register_props(reg);
  register_fittings(reg);
}

}  // namespace game
