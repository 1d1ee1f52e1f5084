/*
 * Switches a particle system on and off and answers queries about its hits, while the
 * particle_simulation service does the emitting and moving. Stopping leaves live particles in
 * place; disabling drops them and the hits at once.
 */
#include "platform/media/particle_system.h"

#include "platform/scene/world_services.h"

namespace engine {

void particle_system::play() {
  if (!object().active_in_hierarchy()) return;
  playing_ = true;
  started_ = services().time().frame_time();
  burst_pending_ = burst_count > 0;
  // The seed depends only on the sequence number and the frame count, so equal values repeat the
  // same random run.
  rng_.reseed(sequence() * 0x9e3779b97f4a7c15ull + services().time().frame_count());
  if (auto* sim = services().service<particle_simulation>()) sim->track(*this);  // it emits and moves the particles
  services().trace().emit("particles", &object(), {{"action", "play"}, {"position", transform().position()}});
}

void particle_system::stop() {
  if (!playing_) return;
  playing_ = false;
  services().trace().emit("particles", &object(), {{"action", "stop"}});
}

bool particle_system::is_playing() const {
  if (!playing_ || !object().active_in_hierarchy()) return false;
  return looping || services().time().frame_time() - started_ < duration;
}

void particle_system::on_enable() {
  if (play_on_awake) play();
}

void particle_system::on_disable() {
  playing_ = false;
  particles_.clear();
  hits_.clear();
}

int particle_system::get_collision_events(game_object& other, std::vector<particle_collision_event>& out) const {
  out.clear();
  // The pointer alone is not enough, as a later object could reuse the address; the life token
  // must still have a target.
  for (auto& h : hits_)
    if (h.other == &other && h.other_life && h.other_life->target) out.push_back(h.event);
  return static_cast<int>(out.size());
}

}  // namespace engine
