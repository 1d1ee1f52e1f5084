#pragma once
// Loads `sceneName` `delay` seconds after its scene starts; menu buttons call Load(delay) or
// Load() on it. A delay of exactly 0 loads inside the call.
#include <string>

#include "platform/flow/operations.h"
#include "platform/scene/routine.h"
#include "platform/scene/component.h"

namespace game {

class DelaySceneLoader : public engine::component, public engine::has_operations {
 public:
  /// Seconds to wait before loading, 0 for at once.
  float delay = 0;
  /// The scene to load.
  std::string sceneName;

  void start() override;

  /// Loads `sceneName` now (synchronous, replacing the scene at the end of the frame).
  void Load();
  /// Starts the delayed load with another delay.
  void Load(float delay);
  const std::string& GetSceneName() const { return sceneName; }

  const engine::operation_table& operations() const override;

 private:
  engine::routine delayed_load(float seconds);
};

}  // namespace game
