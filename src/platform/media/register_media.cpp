/*
 * Ties the component and field names used in level data to the C++ types and members behind them,
 * each with a help text. Fields are given as member pointers, so loading a value goes straight to
 * the member and runs no setter. Limits therefore have to be applied elsewhere: by a validate
 * step, a list of allowed values, or the component itself when it is enabled.
 */
#include "platform/media/register_media.h"

#include <cmath>

#include "platform/scene/registry.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/particle_system.h"
#include "platform/media/renderers.h"

namespace engine {

void register_media_components(component_registry& reg) {
  reg.add<animator>("animator").field("speed", &animator::speed, "playback speed of the state machine");
  // volume_ and pitch_ are private, which is why audio_source names this function as a friend. A
  // loaded volume bypasses set_volume(), so on_enable() clamps it afterwards: 3 in the level data
  // ends up as 1.
  reg.add<audio_source>("audio_source")
      .field("clip", &audio_source::clip, "the clip it plays")
      .field("volume", &audio_source::volume_, "loudness, clamped to 0..1")
      .field("pitch", &audio_source::pitch_, "playback rate; negative plays backwards")
      .field("loop", &audio_source::loop, "starts the clip again at its end")
      .field("play_on_awake", &audio_source::play_on_awake, "starts playing when the object first becomes active")
      .field("max_distance", &audio_source::max_distance, "hearing distance in metres")
      .field("spatial_blend", &audio_source::spatial_blend, "0 = heard alike everywhere, 1 = fully positional");
  reg.add<particle_system>("particle_system")
      .field("duration", &particle_system::duration, "seconds of one cycle")
      .field("looping", &particle_system::looping, "starts a new cycle at the end of each")
      .field("play_on_awake", &particle_system::play_on_awake, "starts playing when the object first becomes active")
      .field("emission_rate", &particle_system::emission_rate, "particles per second while playing")
      .field("burst_count", &particle_system::burst_count, "particles emitted at once by play()")
      .field("start_speed", &particle_system::start_speed, "metres per second along the emission direction")
      .field("start_lifetime", &particle_system::start_lifetime, "seconds a particle lives")
      .field("gravity_modifier", &particle_system::gravity_modifier, "multiple of the level's gravity acting on particles")
      .field("spread_angle", &particle_system::spread_angle, "degrees of the emission cone around forward")
      .field("max_particles", &particle_system::max_particles, "most particles alive at once")
      .field("collision", &particle_system::collision, "particles collide with colliders and report it")
      .field("collides_with", &particle_system::collides_with, "layers the particles collide with")
      .validate([](const particle_system& p, field_faults& f) {
        // The checks are independent, so one component can report several faults together.
        // isfinite is needed beside the comparison because NaN < 0 is false and NaN would
        // otherwise pass.
        if (!std::isfinite(p.emission_rate) || p.emission_rate < 0) f.add("emission_rate", "must be a number of at least 0");
        if (p.burst_count < 0) f.add("burst_count", "must be at least 0");
        // The sign is left free here and for gravity_modifier: only NaN and the infinities are
        // refused.
        if (!std::isfinite(p.start_speed)) f.add("start_speed", "must be finite");
        if (!std::isfinite(p.start_lifetime) || p.start_lifetime < 0) f.add("start_lifetime", "must be a number of at least 0");
        if (!std::isfinite(p.gravity_modifier)) f.add("gravity_modifier", "must be finite");
        // Both ends are allowed: 0 and 180 pass, 180.5 is reported.
        if (!std::isfinite(p.spread_angle) || p.spread_angle < 0 || p.spread_angle > 180)
          f.add("spread_angle", "must be degrees in [0, 180]");
        // Zero is accepted here, as it is for burst_count, where play() then leaves no burst
        // pending.
        if (p.max_particles < 0) f.add("max_particles", "must be at least 0");
      });
  // Materials and textures are parallel lists: the same index in both means the same slot, so
  // reordering one means reordering the other. one_of applies to shape, the field declared just
  // before it.
  reg.add<mesh_renderer>("mesh_renderer")
      .field("materials", &mesh_renderer::material_names, "material names, one per material slot")
      .field("textures", &mesh_renderer::material_textures, "main texture of each material, in slot order")
      .field("shape", &mesh_renderer::shape, "the mesh the window and pictures draw")
      .one_of({"cube", "sphere", "capsule", "cylinder", "plane", "quad"})
      .field("color", &mesh_renderer::color, "colour the window and pictures draw it in");
  reg.add<text_mesh>("text_mesh").field("text", &text_mesh::text_, "the text shown");
  reg.add<ui_image>("ui_image").field("fill_amount", &ui_image::fill_, "how much of the image is shown, 0..1");
}

}  // namespace engine
