#pragma once
// Opens a web address from a menu button: OnOpenURL(url) hands it to the platform's opener.
#include <string>

#include "platform/flow/operations.h"
#include "platform/scene/component.h"

namespace game {

class OpenURL : public engine::component, public engine::has_operations {
 public:
  void OnOpenURL(const std::string& url);
  const engine::operation_table& operations() const override;
};

}  // namespace game
