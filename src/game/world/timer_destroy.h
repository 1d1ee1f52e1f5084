#pragma once
// Delayed removal of temporary objects (casings, sound objects, debris, fire balls).
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class timer_destroy : public engine::component {
 public:
  /// Delay in hundredths of a second, counted in whole seconds (250 -> 2 s, 99 -> end of frame).
  /// Code may set it on a fresh copy before the copy starts.
  int ticks = 0;
  /// Also remove the objects in `to_destory`, with the same delay.
  bool multipy_timer = false;
  std::vector<engine::object_ref> to_destory;

  void start() override;

  /// The whole seconds `ticks` stands for (integer division; never negative).
  static int delay_seconds(int ticks) { return ticks > 0 ? ticks / 100 : 0; }
};

}  // namespace game
