/*
 * Gathers the active UI of a world into a flat list and gives each item a screen rectangle.
 * `layout_ui` collects the items in tree order, then counts buttons and bars, since where a column
 * starts can depend on how many it holds, and finally moves one running height per kind down the
 * screen. `button_at` searches the finished list, so drawing and clicking can share the same
 * rectangles.
 */
#include "app/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/flow/ui_button.h"
#include "platform/media/renderers.h"
#include "platform/runtime/world.h"
#include "platform/scene/game_object.h"

namespace app {

namespace {

void collect(const engine::game_object& o, std::vector<ui_item>& out) {
  // An inactive object ends the walk here, so its children are skipped with it.
  if (!o.active_in_hierarchy()) return;
  for (auto* t : o.get_components<engine::text_mesh>())
    if (t->enabled() && !t->text().empty()) out.push_back({ui_item::kind::text, &o, o.name(), t->text()});
  for (auto* b : o.get_components<engine::ui_button>())
    if (b->enabled()) {
      ui_item i{ui_item::kind::button, &o, o.name(), b->label.empty() ? o.name() : b->label};
      i.interactable = b->interactable;
      out.push_back(std::move(i));
    }
  for (auto* b : o.get_components<engine::ui_image>())
    if (b->enabled()) {
      ui_item i{ui_item::kind::bar, &o, o.name(), o.path()};
      const float f = b->fill_amount();
      // A NaN fill would pass through `clamp` unchanged, so non-finite values are shown as empty.
      i.fill = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0;
      out.push_back(std::move(i));
    }
  for (auto* c : o.children()) collect(*c, out);
}

}  // namespace

std::vector<ui_item> layout_ui(const engine::world& w, float width, float height, button_column column) {
  std::vector<ui_item> items;
  for (auto* r : w.roots()) collect(*r, items);
  const float unit = std::max(8.0f, height / 36);  // a line of text
  std::size_t buttons = 0, bars = 0;
  for (auto& i : items) buttons += i.what == ui_item::kind::button, bars += i.what == ui_item::kind::bar;
  const bool corner = column == button_column::corner;
  const float bw = corner ? std::min(width * 0.3f, unit * 11) : std::min(width * 0.5f, unit * 18);
  const float bh = unit * (corner ? 1.6f : 2.2f), gap = unit * (corner ? 0.4f : 0.6f);
  // Three centred buttons at height 720 have `unit` 20, `bh` 44 and `gap` 12: the column is 3 * 56
  // - 12 = 156 high and starts at 282. A long column starts no higher than four units down.
  float by = corner ? unit * 0.8f : std::max((height - static_cast<float>(buttons) * (bh + gap) + gap) / 2, unit * 4);
  const float bx = corner ? width - bw - unit * 0.8f : (width - bw) / 2;
  float ty = unit * 0.8f;
  // The count is unsigned, so 0 - 1 would wrap without the test. Two bars at height 720 stand at
  // 620 and 660.
  float ry = height - unit * 3 - static_cast<float>(bars > 0 ? bars - 1 : 0) * unit * 2;
  for (auto& i : items) {
    switch (i.what) {
      case ui_item::kind::text:
        i.x = unit * 0.8f, i.y = ty, i.w = width / 2, i.h = unit;
        ty += unit * 1.3f;
        break;
      case ui_item::kind::button:
        i.x = bx, i.y = by, i.w = bw, i.h = bh;
        by += bh + gap;
        break;
      case ui_item::kind::bar:
        i.x = width * 0.15f, i.y = ry, i.w = width * 0.7f, i.h = unit * 0.9f;
        ry += unit * 2;
        break;
    }
  }
  return items;
}

const ui_item* button_at(const std::vector<ui_item>& items, float x, float y) {
  // Right and bottom edges lie outside, so touching buttons share no point. A button that is not
  // interactable is still returned.
  for (const auto& i : items)
    if (i.what == ui_item::kind::button && x >= i.x && x < i.x + i.w && y >= i.y && y < i.y + i.h) return &i;
  return nullptr;
}

}  // namespace app
