/*
 * Passes a web address to the platform's opener; the operation table lets the same method be
 * called by the name "OnOpenURL" with one string argument.
 */
#include "game/flow/open_url.h"

#include "platform/flow/flow_services.h"
#include "platform/runtime/world.h"

namespace game {

void OpenURL::OnOpenURL(const std::string& url) { world().flow().platform().open_url(url, &object()); }

const engine::operation_table& OpenURL::operations() const {
  static const engine::operation_table table = engine::operation_table().add<OpenURL>(
      "OnOpenURL", 1, 1, [](OpenURL& o, const engine::operation_args& a) { o.OnOpenURL(a.string(0)); });
  return table;
}

}  // namespace game
