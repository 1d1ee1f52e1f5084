#pragma once
// A pickup's identity (tag "eq"): `ID` names the weapon or attachment the pickup is.
#include <string>

#include "game/subsystem_calls.h"
#include "platform/scene/component.h"

namespace game {

class equipment : public engine::component, public equipment_target {
 public:
  std::string ID;
  const std::string& equipment_ID() const override { return ID; }
};

}  // namespace game
