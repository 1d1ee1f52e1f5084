#pragma once
// The blast registry on the object named "props_active": what area blasts scan. Entries are never
// removed when their object dies; scanners skip dead entries (a dead object_ref tests false).
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

class find_destory_able_props : public engine::component {
 public:
  std::vector<engine::object_ref> objs_2;  // level data: doors and other destroy_object props
  std::vector<engine::object_ref> objs_3;  // level data: likewise
  std::vector<engine::object_ref> objs_4;  // at start: every active object tagged "wood"
  std::vector<engine::object_ref> objs_5;  // level data: further destory_simple props
  std::vector<engine::object_ref> objs_6;  // at start: every active object tagged "petrol"
  /// Rabbit heads; each rabbit appends its head object's transform owner when it starts.
  std::vector<engine::object_ref> objs_7;

  void start() override;
};

/// The registry on the object named "props_active", or nullptr.
find_destory_able_props* find_blast_registry(engine::world& w);

}  // namespace game
