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

void register_rabbit(engine::component_registry& reg) {
  reg.add<killer_bunny>("killer_bunny")
      .field("agent", &killer_bunny::agent)
      .field("walk_speed", &killer_bunny::walk_speed)
      .field("hit_range", &killer_bunny::hit_range)
      .field("head", &killer_bunny::head)
      .field("health", &killer_bunny::health)
      .field("Target_list", &killer_bunny::Target_list)
      .field("bones", &killer_bunny::bones)
      .field("ani", &killer_bunny::ani)
      .field("Audio_spawn", &killer_bunny::Audio_spawn)
      .field("Bunny_sound", &killer_bunny::Bunny_sound)
      .field("fire_burning", &killer_bunny::fire_burning)
      .field("main_skin", &killer_bunny::main_skin)
      .field("burning_skin", &killer_bunny::burning_skin)
      .field("target_source", &killer_bunny::target_source, field_role::state)
      .field("Target_list_active_check", &killer_bunny::Target_list_active_check, field_role::state)
      .field("in_walk", &killer_bunny::in_walk, field_role::state)
      .field("in_hitting", &killer_bunny::in_hitting, field_role::state)
      .field("hit_ready", &killer_bunny::hit_ready, field_role::state)
      .field("sound_next_ticks", &killer_bunny::sound_next_ticks, field_role::state)
      .field("in_bunny_sound", &killer_bunny::in_bunny_sound, field_role::state)
      .field("random_head_move", &killer_bunny::random_head_move, field_role::state)
      .field("bunny_sounds", &killer_bunny::bunny_sounds, field_role::state)
      .field("in_corp_walk_determining", &killer_bunny::in_corp_walk_determining, field_role::state)
      .field("in_burning", &killer_bunny::in_burning, field_role::state)
      .field("already_died", &killer_bunny::already_died, field_role::state)
      .field("destination", &killer_bunny::destination, field_role::state)
      .field("target", &killer_bunny::target, field_role::state)
      .validate([](const killer_bunny& b, field_faults& f) {
        if (!std::isfinite(b.walk_speed) || b.walk_speed < 0)
          f.add("walk_speed", "must be a number of at least 0, got " + std::to_string(b.walk_speed));
        if (!std::isfinite(b.hit_range) || b.hit_range < 0)
          f.add("hit_range", "must be a number of at least 0, got " + std::to_string(b.hit_range));
      });
  reg.add<bunny_receive_dmg>("bunny_receive_dmg")
      .field("is_head", &bunny_receive_dmg::is_head)
      .field("head_break_force", &bunny_receive_dmg::head_break_force)
      .field("If_head_then_parts", &bunny_receive_dmg::If_head_then_parts)
      .field("killer_buny_without_head", &bunny_receive_dmg::killer_buny_without_head)
      .field("main_bunny_skin", &bunny_receive_dmg::main_bunny_skin)
      .field("bunny_main", &bunny_receive_dmg::bunny_main)
      .field("dead", &bunny_receive_dmg::dead, field_role::state);
  reg.add<bunny_spawn>("bunny_spawn")
      .field("killer_bunny", &bunny_spawn::killer_bunny, field_role::authored, engine::ref_need::required)
      .field("spawned", &bunny_spawn::spawned, field_role::state)
      .validate([](const bunny_spawn& s, field_faults& f) {
        // A copied tree that holds a spawner would spawn spawners: three times more on every
        // fixed step of a T press, without end.
        const engine::game_object* tpl = s.killer_bunny.get();
        if (!tpl) return;
        if (tpl->get_components_in_children<bunny_spawn>(true).empty()) return;
        f.add("killer_bunny", "\"" + tpl->name() + "\" holds a bunny_spawn, so every press of T would copy spawners; name a rabbit template without one");
      });
}
}  // namespace

/// Component types of this subsystem.
void register_enemies_components(engine::component_registry& reg) {
  register_rabbit(reg);
  reg.add<targets_for_bunny>("targets_for_bunny")
      .field("bunny_targets", &targets_for_bunny::bunny_targets, engine::field_role::state);
}
}  // namespace game
