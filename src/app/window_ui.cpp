/*
 * Draws the 2D layer with ImGui: scene UI, crosshair and hint go straight into a draw list, while
 * the overlay is an ordinary ImGui window. Later calls paint over earlier ones, so backgrounds are
 * drawn before their text. The overlay acts on the game only through overlay_state's flags and
 * through clicks queued in window_input; the world itself is passed as const.
 */
#include "app/window_ui.h"

#include <algorithm>

#include "app/window_input.h"
#include "platform/runtime/world.h"
#include "platform/scene/game_object.h"

namespace app {

namespace {

void text_centred(ImDrawList* dl, float size, ImVec2 min, ImVec2 max, ImU32 col, const std::string& text) {
  ImFont* font = ImGui::GetFont();
  // The measuring stops at the box's width, so a label too long for it starts near the left edge
  // and the clip rectangle cuts off the rest, instead of it spilling out on both sides.
  ImVec2 ext = font->CalcTextSizeA(size, max.x - min.x, 0, text.c_str());
  ImVec2 at((min.x + max.x - ext.x) / 2, (min.y + max.y - ext.y) / 2);
  dl->PushClipRect(min, max, true);
  dl->AddText(font, size, at, col, text.c_str());
  dl->PopClipRect();
}

void draw_text_item(const ui_item& i, ImDrawList* dl) {
  ImFont* font = ImGui::GetFont();
  const float size = i.h * 0.9f;
  ImVec2 ext = font->CalcTextSizeA(size, i.w, 0, i.text.c_str());
  ImVec2 at(i.x, i.y);
  dl->AddRectFilled(ImVec2(at.x - 4, at.y - 2), ImVec2(at.x + ext.x + 4, at.y + ext.y + 2), IM_COL32(0, 0, 0, 150), 3);
  dl->AddText(font, size, at, IM_COL32(255, 255, 255, 255), i.text.c_str());
}

void draw_button_item(const ui_item& i, bool hovered, ImDrawList* dl) {
  ImVec2 min(i.x, i.y), max(i.x + i.w, i.y + i.h);
  ImU32 fill = !i.interactable ? IM_COL32(70, 70, 75, 230) : hovered ? IM_COL32(80, 140, 220, 245) : IM_COL32(45, 90, 160, 235);
  dl->AddRectFilled(min, max, fill, i.h * 0.2f);
  dl->AddRect(min, max, IM_COL32(220, 230, 255, 255), i.h * 0.2f, 0, 2.0f);
  text_centred(dl, i.h * 0.45f, min, max, i.interactable ? IM_COL32(255, 255, 255, 255) : IM_COL32(160, 160, 160, 255), i.text);
}

void draw_bar_item(const ui_item& i, ImDrawList* dl) {
  ImVec2 min(i.x, i.y), max(i.x + i.w, i.y + i.h);
  dl->AddRectFilled(min, max, IM_COL32(20, 22, 28, 220), 3);
  // `fill` is used as a fraction from 0 to 1 and is not clamped here: 0.25 of a 200 pixel bar
  // paints 50 pixels.
  dl->AddRectFilled(min, ImVec2(i.x + i.w * i.fill, i.y + i.h), IM_COL32(90, 200, 110, 255), 3);
  dl->AddRect(min, max, IM_COL32(230, 230, 230, 255), 3, 0, 1.5f);
  text_centred(dl, i.h * 0.75f, min, max, IM_COL32(255, 255, 255, 255), i.text);
}

}  // namespace

void draw_scene_ui(const std::vector<ui_item>& items, ImVec2 mouse, bool mouse_free, ImDrawList* dl) {
  // button_at must return a pointer into this same vector, as the loop finds the lit button by
  // comparing addresses. While the mouse is held by the game nothing is lit.
  const ui_item* hovered = mouse_free ? button_at(items, mouse.x, mouse.y) : nullptr;
  for (const auto& i : items) {
    switch (i.what) {
      case ui_item::kind::text: draw_text_item(i, dl); break;
      case ui_item::kind::button: draw_button_item(i, &i == hovered && i.interactable, dl); break;
      case ui_item::kind::bar: draw_bar_item(i, dl); break;
    }
  }
}

void draw_crosshair(float width, float height, ImDrawList* dl) {
  ImVec2 c(width / 2, height / 2);
  dl->AddLine(ImVec2(c.x - 8, c.y), ImVec2(c.x + 8, c.y), IM_COL32(255, 255, 255, 200));
  dl->AddLine(ImVec2(c.x, c.y - 8), ImVec2(c.x, c.y + 8), IM_COL32(255, 255, 255, 200));
}

void draw_hint(float height, bool overlay_shown, bool watching, ImDrawList* dl) {
  const char* text = overlay_shown ? "F12: back to the game" : watching ? "watching a script - F12: overlay" : "F12: overlay (frees the mouse)";
  dl->AddText(ImVec2(8, height - 20), IM_COL32(220, 220, 220, 160), text);
}

void overlay_state::add_trace_line(std::string_view line) {
  tail.emplace_back(line);
  // One line in, one out: the 201st drops the oldest, so the deque does not grow with the length
  // of the run.
  if (tail.size() > 200) tail.pop_front();
}

void draw_overlay(const engine::world& w, overlay_state& st, const engine::game_object* cam,
                  const std::vector<ui_item>& items, window_input& input) {
  // FirstUseEver applies only when ImGui has no stored placement, so a window the user has moved
  // stays where it was put.
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(460, 380), ImGuiCond_FirstUseEver);
  ImGui::Begin("sandbox (F12 hides)");
  ImGui::Text("%s  frame %llu  t %.2f s  %.0f fps", w.scene_name().c_str(),
              static_cast<unsigned long long>(w.time().frame_count()), w.time().frame_time(),
              static_cast<double>(ImGui::GetIO().Framerate));
  ImGui::Text("objects %zu  routines %zu  camera %s", w.object_count(), w.live_routine_count(),
              cam ? cam->path().c_str() : "free (right mouse, arrows)");
  ImGui::Checkbox("pause", &st.paused);
  ImGui::SameLine();
  // Button() stands first so that it is drawn even when the game is not paused; a press then does
  // nothing.
  if (ImGui::Button("step") && st.paused) st.step = true;
  const bool any_button = std::any_of(items.begin(), items.end(), [](const ui_item& i) { return i.what == ui_item::kind::button; });
  if (any_button && ImGui::CollapsingHeader("click", ImGuiTreeNodeFlags_DefaultOpen))
    for (const auto& i : items) {
      const engine::game_object* o = i.object.get();
      if (i.what != ui_item::kind::button || !o) continue;
      std::string p = o->path();
      if (ImGui::Button(p.c_str())) input.click(p);
    }
  if (ImGui::CollapsingHeader("trace", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::BeginChild("trace_tail", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    // Shows the last 60 lines: with 200 stored, indices 140 to 199.
    std::size_t from = st.tail.size() > 60 ? st.tail.size() - 60 : 0;
    for (std::size_t i = from; i < st.tail.size(); ++i) ImGui::TextUnformatted(st.tail[i].c_str());
    // Follows new lines only while the view is within 4 pixels of the bottom, so someone who has
    // scrolled up keeps their place.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
  }
  ImGui::End();
}

}  // namespace app
