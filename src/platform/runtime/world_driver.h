#pragma once
// The calls of the program and the tests that drive a world: its input source and the modules they
// add (pictures of scenes, say). Game code never makes them: the layers check refuses this header in
// src/game, and the world keeps the calls themselves private.
#include <memory>
#include <utility>

#include "platform/runtime/world.h"

namespace engine {

class world_driver {
 public:
  static void set_input_source(world& w, input_source* s) { w.set_input_source(s); }
  template <class M, class... Args>
  static M& add_module(world& w, Args&&... args) {
    auto m = std::make_unique<M>(std::forward<Args>(args)...);
    M& r = *m;
    w.add_module(std::move(m));
    w.offer<M>(r);
    return r;
  }
};

}  // namespace engine
