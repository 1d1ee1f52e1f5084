#pragma once
namespace engine {
class component_registry;
/// Registers animator, audio_source, particle_system, mesh_renderer, text_mesh and ui_image.
void register_media_components(component_registry& reg);
}  // namespace engine
