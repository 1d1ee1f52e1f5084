#pragma once
namespace engine {
class component_registry;
}

namespace game {
/// Registers every component type of the game logic, one subsystem at a time.
void register_game_components(engine::component_registry& reg);

/// The registry of the whole product, engine and game types, built on first use and kept for the
/// life of the process (the program, the tests and the benchmarks share it).
const engine::component_registry& full_registry();
}  // namespace game
