/*
 * Gathers the component types of engine and game into one registry by calling one registration
 * function per subsystem, which are declared here directly instead of through subsystem headers.
 */
#include "game/register_game.h"

#include "platform/level/platform_components.h"
#include "platform/scene/registry.h"

namespace game {

void register_player_components(engine::component_registry& reg);
void register_firearms_components(engine::component_registry& reg);
void register_special_weapons_components(engine::component_registry& reg);
void register_world_components(engine::component_registry& reg);
void register_enemies_components(engine::component_registry& reg);
void register_vehicles_components(engine::component_registry& reg);
void register_flow_components(engine::component_registry& reg);

void register_game_components(engine::component_registry& reg) {
  register_world_components(reg);
  register_player_components(reg);
  register_firearms_components(reg);
  register_special_weapons_components(reg);
  register_enemies_components(reg);
  register_vehicles_components(reg);
  register_flow_components(reg);
}

const engine::component_registry& full_registry() {
  // The static's initializer runs once, even if several threads arrive together. The registry is
  // never deleted, so references to it stay valid during shutdown too.
  static const engine::component_registry* reg = [] {
    auto* r = new engine::component_registry();
    engine::register_platform_components(*r);
    register_game_components(*r);
    return r;
  }();
  return *reg;
}

}  // namespace game
