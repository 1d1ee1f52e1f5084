#pragma once
namespace engine {
class component_registry;
}

namespace game {
/// Registers every component type of the game logic, one subsystem at a time.
void register_game_components(engine::component_registry& reg);
}  // namespace game
