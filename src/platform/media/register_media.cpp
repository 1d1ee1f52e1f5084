/*
 * Declares the media component types to the registry, tying each name used in level data to a
 * member. The registry picks a codec from the member's type, so a declaration needs no conversion
 * code. Every field here keeps the default role and need, making it authored and optional. Only
 * the particle system adds checks on its loaded values.
 */
#include "platform/media/register_media.h"

#include <cmath>

#include "platform/level/registry.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/particle_system.h"
#include "platform/media/renderers.h"

namespace engine {

void register_media_components(component_registry& reg) {
  reg.add<animator>("animator").field("speed", &animator::speed);
  // Volume and pitch bind to private members, which the friend declaration allows. Loading thus
  // bypasses the setters, and on_enable() brings the volume into range later.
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
      .field("play_on_awake", &particle_system::play_on_awake)
      .field("emission_rate", &particle_system::emission_rate)
      .field("burst_count", &particle_system::burst_count)
      .field("start_speed", &particle_system::start_speed)
      .field("start_lifetime", &particle_system::start_lifetime)
      .field("gravity_modifier", &particle_system::gravity_modifier)
      .field("spread_angle", &particle_system::spread_angle)
      .field("max_particles", &particle_system::max_particles)
      .field("collision", &particle_system::collision)
      .field("collides_with", &particle_system::collides_with)
      .validate([](const particle_system& p, field_faults& f) {
        // The finite test is needed beside the range test because NaN < 0 is false and would pass.
        // Faults are collected rather than thrown: a burst_count of -1 and a spread_angle of 200
        // are both reported in one run. Zero is accepted for rate, burst and lifetime.
        if (!std::isfinite(p.emission_rate) || p.emission_rate < 0) f.add("emission_rate", "must be a number of at least 0");
        if (p.burst_count < 0) f.add("burst_count", "must be at least 0");
        if (!std::isfinite(p.start_speed)) f.add("start_speed", "must be finite");
        if (!std::isfinite(p.start_lifetime) || p.start_lifetime < 0) f.add("start_lifetime", "must be a number of at least 0");
        if (!std::isfinite(p.gravity_modifier)) f.add("gravity_modifier", "must be finite");
        // Both bounds are allowed: 0 and 180 pass, 180.5 does not.
        if (!std::isfinite(p.spread_angle) || p.spread_angle < 0 || p.spread_angle > 180)
          f.add("spread_angle", "must be degrees in [0, 180]");
        if (p.max_particles < 0) f.add("max_particles", "must be at least 0");
      });
  reg.add<mesh_renderer>("mesh_renderer")
      .field("materials", &mesh_renderer::material_names)
      .field("textures", &mesh_renderer::material_textures)
      .field("shape", &mesh_renderer::shape)
      .field("color", &mesh_renderer::color);
  // Text and fill amount are bound to the members behind their setters, so loading a value traces
  // no change event.
  reg.add<text_mesh>("text_mesh").field("text", &text_mesh::text_);
  reg.add<ui_image>("ui_image").field("fill_amount", &ui_image::fill_);
}

}  // namespace engine
