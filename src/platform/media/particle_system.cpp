#include "platform/media/particle_system.h"

#include "platform/runtime/world.h"

namespace engine {

void particle_system::play() {
  if (!object().active_in_hierarchy()) return;
  playing_ = true;
  started_ = world().time().frame_time();
  world().trace().emit("particles", &object(), {{"action", "play"}, {"position", transform().position()}});
}

void particle_system::stop() {
  if (!playing_) return;
  playing_ = false;
  world().trace().emit("particles", &object(), {{"action", "stop"}});
}

bool particle_system::is_playing() const {
  if (!playing_ || !object().active_in_hierarchy()) return false;
  return looping || world().time().frame_time() - started_ < duration;
}

void particle_system::on_enable() {
  if (play_on_awake) play();
}

void particle_system::on_disable() { playing_ = false; }

}  // namespace engine
