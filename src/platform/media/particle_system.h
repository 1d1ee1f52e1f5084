#pragma once
// A particle system: play, stop, is playing. The physics layer adds simple ballistic particles
// that can report collisions (see physics/particles.h).
#include "platform/scene/component.h"

namespace engine {

class particle_system : public component {
 public:
  float duration = 1;  // seconds of one cycle
  bool looping = false;
  bool play_on_awake = false;

  void play();
  void stop();
  bool is_playing() const;
  void on_enable() override;
  void on_disable() override;

 private:
  bool playing_ = false;
  double started_ = 0;
};

}  // namespace engine
