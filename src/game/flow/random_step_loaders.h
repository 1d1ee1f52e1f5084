#pragma once
// Loading screens that fill their bar in random steps and then load a fixed scene:
// LoadManager -> "Level_Menu", LoadGame -> "Game-1", LoadGame2 -> "Game-2".
#include <functional>
#include <string_view>

#include "platform/media/renderers.h"
#include "platform/scene/routine.h"
#include "platform/scene/component.h"

namespace game {

/// The shared loop: draw a step in [0.01, 0.1], add it to the fill, wait as long as the step, and
/// once the fill reaches 1 load the destination asynchronously.
class random_step_loader : public engine::component {
 public:
  /// The progress bar.
  engine::ref<engine::ui_image> _loadingImage;

  void start() override;

  /// Test seam: replaces the world's random draw of a step (lo, hi) -> step.
  std::function<float(float, float)> draw_step;

 protected:
  virtual std::string_view destination() const = 0;

 private:
  engine::routine fill_and_load();
};

class LoadManager : public random_step_loader {
 protected:
  std::string_view destination() const override { return "Level_Menu"; }
};

class LoadGame : public random_step_loader {
 protected:
  std::string_view destination() const override { return "Game-1"; }
};

class LoadGame2 : public random_step_loader {
 protected:
  std::string_view destination() const override { return "Game-2"; }
};

}  // namespace game
