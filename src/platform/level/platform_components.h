#pragma once
namespace engine {
class component_registry;
/// Registers every component type of the engine layer (media, physics, navigation, flow).
void register_platform_components(component_registry& reg);
}  // namespace engine
