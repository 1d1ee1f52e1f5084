/*
 * Describes four rabbit component types to the component registry: the rabbit, its hit zone, its
 * spawner and the shared target list. Each type is added under a text name, then chained calls
 * bind a field name to a member pointer, a help text and sometimes a role, with field_role::state
 * marking values written at run time. The rabbit and the spawner also carry a validator, which
 * gets a finished instance and reports each bad value under its field's name. Nothing here runs
 * rabbit logic.
 */
#include <cmath>
#include <string>

#include "game/enemies/bunny_receive_dmg.h"
#include "game/enemies/bunny_spawn.h"
#include "game/enemies/killer_bunny.h"
#include "game/enemies/targets_for_bunny.h"
#include "game/register_game.h"
#include "platform/scene/registry.h"
#include "platform/media/animator.h"
#include "platform/nav/nav_mesh_agent.h"

namespace game {

namespace {
using engine::field_faults;
using engine::field_role;

// Adds the rabbit, its hit zone and its spawner, in that order; the target list is added by the
// caller. The unnamed namespace keeps this helper local to the file.
void register_rabbit(engine::component_registry& reg) {
  // The quoted names are separate text from the member pointers: renaming a member breaks the
  // build here, but the string stays as it was, and the validator below repeats two of these
  // strings. The routine handle corp_walk_animation_r and the private sort scratch have no entry.
  reg.add<killer_bunny>("killer_bunny")
      .field("agent", &killer_bunny::agent, "the rabbit's navigation agent; the tick sets its speed and destination")
      .field("walk_speed", &killer_bunny::walk_speed, "agent speed while chasing, units per second; 0 or more")
      .field("hit_range", &killer_bunny::hit_range,
             "a target nearer than this (strictly) makes the rabbit stop and strike; 0 or more")
      .field("head", &killer_bunny::head, "the head part; registered for area-blast damage at start")
      .field("health", &killer_bunny::health,
             "health; lowered by damage and by burning (5 about every 0.1 s); the rabbit dies below 0")
      .field("Target_list", &killer_bunny::Target_list,
             "the targets known after the last tick, nearest first (an authored list is read only by the first tick)")
      .field(
          "bones", &killer_bunny::bones,
          "the ragdoll's body parts; each carries a bunny_receive_dmg hit zone and a rigid body, kinematic while alive")
      .field("ani", &killer_bunny::ani, "the animator driving legs, body, mouth and head")
      .field("Audio_spawn", &killer_bunny::Audio_spawn,
             "sound object template copied for each cry (carries an audio_source and a timer_destroy)")
      .field("Bunny_sound", &killer_bunny::Bunny_sound, "the cry")
      .field("fire_burning", &killer_bunny::fire_burning, "fire effect on the rabbit, shown once it burns")
      .field("main_skin", &killer_bunny::main_skin,
             "the visible body mesh; its first material takes burning_skin when the rabbit burns")
      .field("burning_skin", &killer_bunny::burning_skin, "the burnt texture")
      .field("target_source", &killer_bunny::target_source,
             "the object tagged \"targets\" (carries the target registry), found at start", field_role::state)
      .field("Target_list_active_check", &killer_bunny::Target_list_active_check,
             "scratch list of live targets, refilled every tick", field_role::state)
      .field("in_walk", &killer_bunny::in_walk, "chasing a target", field_role::state)
      .field("in_hitting", &killer_bunny::in_hitting, "striking (an animation only; no damage is dealt)",
             field_role::state)
      .field("hit_ready", &killer_bunny::hit_ready, "striking; set together with in_hitting", field_role::state)
      .field("sound_next_ticks", &killer_bunny::sound_next_ticks, "ticks left until the next cry", field_role::state)
      .field("in_bunny_sound", &killer_bunny::in_bunny_sound, "a cry is in progress", field_role::state)
      .field("random_head_move", &killer_bunny::random_head_move, "the head move drawn for the current cry, 0 to 3",
             field_role::state)
      .field("bunny_sounds", &killer_bunny::bunny_sounds, "every sound object this rabbit made; removed when it dies",
             field_role::state)
      .field("in_corp_walk_determining", &killer_bunny::in_corp_walk_determining,
             "a walk-variant routine is in progress", field_role::state)
      .field("in_burning", &killer_bunny::in_burning, "the rabbit is burning; never cleared", field_role::state)
      .field("already_died", &killer_bunny::already_died, "the rabbit is dead (a ragdoll)", field_role::state)
      .field("destination", &killer_bunny::destination, "where the last tick sent the agent", field_role::state)
      .field("target", &killer_bunny::target, "the target the last tick chose", field_role::state)
      .validate([](const killer_bunny& b, field_faults& f) {
        // The finite test is needed beside the sign test because NaN < 0 is false, so NaN would
        // otherwise pass. Zero is accepted; -0.5 is reported as "got -0.500000".
        if (!std::isfinite(b.walk_speed) || b.walk_speed < 0)
          f.add("walk_speed", "must be a number of at least 0, got " + std::to_string(b.walk_speed));
        // Checked independently of walk_speed, so one rabbit can report both faults. Zero is valid
        // and means it never strikes, since no distance is strictly below 0.
        if (!std::isfinite(b.hit_range) || b.hit_range < 0)
          f.add("hit_range", "must be a number of at least 0, got " + std::to_string(b.hit_range));
      });
  // One type serves head and body zones alike, with is_head choosing the behaviour, so the
  // head-only fields are registered for body zones too. A zone doubles head damage before passing
  // it on: a hit of 10 to the head costs the rabbit 20 health.
  reg.add<bunny_receive_dmg>("bunny_receive_dmg")
      .field("is_head", &bunny_receive_dmg::is_head,
             "this zone is the head: damage counts double against head_break_force and the rabbit")
      .field("head_break_force", &bunny_receive_dmg::head_break_force,
             "head durability left (head zone only); the head breaks off below 0")
      .field("If_head_then_parts", &bunny_receive_dmg::If_head_then_parts,
             "the head pieces, shown when the head breaks")
      .field("killer_buny_without_head", &bunny_receive_dmg::killer_buny_without_head,
             "the headless body mesh, shown when the head breaks")
      .field("main_bunny_skin", &bunny_receive_dmg::main_bunny_skin,
             "the intact body mesh, hidden when the head breaks")
      .field("bunny_main", &bunny_receive_dmg::bunny_main,
             "the rabbit's root object (carries killer_bunny), which takes the zone's damage")
      .field("dead", &bunny_receive_dmg::dead, "set when the rabbit dies; a dead body zone takes no more damage",
             field_role::state);
  // Here "killer_bunny" is a field holding an object reference, not the component type of the same
  // name. The authored role is written out because the required mark is a later positional
  // argument.
  reg.add<bunny_spawn>("bunny_spawn")
      .field("killer_bunny", &bunny_spawn::killer_bunny,
             "the rabbit template; each press of T copies three onto random child points of the spawner",
             field_role::authored, engine::ref_need::required)
      .field("spawned", &bunny_spawn::spawned, "rabbits spawned so far (numbers their names)", field_role::state)
      .validate([](const bunny_spawn& s, field_faults& f) {
        // A copied tree that holds a spawner would spawn spawners: three times more on every
        // fixed step of a T press, without end.
        const engine::game_object* tpl = s.killer_bunny.get();
        // An unset template has no tree to search and no name for the message, so this check ends
        // before using the pointer.
        if (!tpl) return;
        // An empty result is the accepted case. With one spawner inside the template, a single
        // spawner would become 4 after one step and 16 after the next.
        if (tpl->get_components_in_children<bunny_spawn>(true).empty()) return;
        f.add(
            "killer_bunny",
            "\"" + tpl->name() +
                "\" holds a bunny_spawn, so every press of T would copy spawners; name a rabbit template without one");
      });
}
}  // namespace

/// Component types of this subsystem.
void register_enemies_components(engine::component_registry& reg) {
  // Covers three of the four types; the last one follows directly.
  register_rabbit(reg);
  // The list is state because targets add themselves through Add_Target as they start. Rabbits
  // find its holder by the object tag "targets", not by this type name.
  reg.add<targets_for_bunny>("targets_for_bunny")
      .field("bunny_targets", &targets_for_bunny::bunny_targets,
             "every registered rabbit target, in registration order", engine::field_role::state);
}
}  // namespace game
