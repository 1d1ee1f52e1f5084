#pragma once
// Where the scene's UI stands on a screen: HUD texts (text_mesh) down the top-left corner, menu
// buttons (ui_button) in a centred column with their labels, fill bars (ui_image, loading bars) across
// the lower part. The window draws and clicks from this layout; the top-down picture of a scene
// that has nothing else to show draws it as a screen.
#include <string>
#include <vector>

#include "platform/scene/ref.h"

namespace engine {
class world;
}

namespace app {

struct ui_item {
  enum class kind { text, button, bar };
  kind what = kind::text;
  engine::object_ref object;
  std::string name;  // the object's name
  std::string text;  // the text, the button's label, or the bar's name
  float fill = 0;    // bars: 0..1
  bool interactable = true;
  float x = 0, y = 0, w = 0, h = 0;  // on the screen, pixels from the top-left corner
};

/// Where buttons go: a centred column (a menu, a screen of its own), or a column in the top right
/// corner, out of the way of a 3D view behind them (a game scene's HUD buttons).
enum class button_column { centre, corner };

/// The active UI of `w` laid out on a screen of `width` x `height` pixels, in scene order.
std::vector<ui_item> layout_ui(const engine::world& w, float width, float height,
                               button_column buttons = button_column::centre);

/// The button of `items` under the screen point (x, y), or null (a click there reaches no button).
const ui_item* button_at(const std::vector<ui_item>& items, float x, float y);

}  // namespace app
