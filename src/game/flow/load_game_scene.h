#pragma once
// Loading screen for the level named by the persistent setting "LevelName" (default "GameScene"):
// after 0.3 s it starts the asynchronous load and shows its real progress on the bar.
#include "platform/media/renderers.h"
#include "platform/scene/routine.h"
#include "platform/scene/component.h"

namespace game {

class LoadGameScene : public engine::component {
 public:
  /// The progress bar.
  engine::ref<engine::ui_image> _loadingImage;

  void start() override;

 private:
  engine::routine begin();
  engine::routine load_level();
};

}  // namespace game
