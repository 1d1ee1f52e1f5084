#include "platform/media/register_media.h"

#include "platform/level/registry.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/particle_system.h"
#include "platform/media/renderers.h"

namespace engine {

void register_media_components(component_registry& reg) {
  reg.add<animator>("animator").field("speed", &animator::speed);
  reg.add<audio_source>("audio_source")
      .field("clip", &audio_source::clip)
      .field("volume", &audio_source::volume_)
      .field("pitch", &audio_source::pitch_)
      .field("loop", &audio_source::loop)
      .field("play_on_awake", &audio_source::play_on_awake)
      .field("max_distance", &audio_source::max_distance)
      .field("spatial_blend", &audio_source::spatial_blend);
  reg.add<particle_system>("particle_system")
      .field("duration", &particle_system::duration)
      .field("looping", &particle_system::looping)
      .field("play_on_awake", &particle_system::play_on_awake);
  reg.add<mesh_renderer>("mesh_renderer")
      .field("materials", &mesh_renderer::material_names)
      .field("textures", &mesh_renderer::material_textures)
      .field("shape", &mesh_renderer::shape)
      .field("color", &mesh_renderer::color);
  reg.add<text_mesh>("text_mesh").field("text", &text_mesh::text_);
  reg.add<ui_image>("ui_image").field("fill_amount", &ui_image::fill_);
}

}  // namespace engine
