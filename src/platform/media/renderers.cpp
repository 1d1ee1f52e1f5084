/*
 * Holds the run-time state of mesh materials, text and fill images, and reports changes as trace
 * events. Material setters first go through ensure, which builds the level's materials if awake
 * has not run yet, then write the slot and report through changed. The keyword, text and fill
 * setters stay silent when nothing changes, while the texture setters report each call to a
 * listening trace.
 */
#include "platform/media/renderers.h"

#include <cmath>

#include "platform/scene/world_services.h"

namespace engine {

// Runs once, because ensure may call it early and a second pass would append every material again.
// The longer list sets the count: three names with one texture give three materials, two of them
// without a main texture.
void mesh_renderer::awake() {
  if (built_) return;
  built_ = true;
  for (std::size_t i = 0; i < material_names.size() || i < material_textures.size(); ++i) {
    engine::material m;
    if (i < material_names.size()) m.name = material_names[i];
    if (i < material_textures.size()) m.main_texture = material_textures[i];
    m.color = color;
    materials_.push_back(std::move(m));
  }
}

void mesh_renderer::on_enable() { services().trace().emit("render", &object(), {{"enabled", true}}); }
void mesh_renderer::on_disable() { services().trace().emit("render", &object(), {{"enabled", false}}); }

// Builds before growing, otherwise awake would append the level's materials behind the padding.
// Padded entries get the material's default white, not this renderer's color. Growing may move the
// vector, so a reference from material() may not survive it.
void mesh_renderer::ensure(std::size_t index) {
  if (!built_) awake();
  if (materials_.size() <= index) materials_.resize(index + 1);
}

engine::material& mesh_renderer::material() {
  ensure(0);
  return materials_[0];
}

void mesh_renderer::changed(const char* what, std::size_t index, const std::string& detail) {
  if (!services().trace().enabled()) return;
  services().trace().emit("render", &object(), {{"change", what}, {"material", static_cast<int>(index)}, {"value", detail}});
}

void mesh_renderer::set_main_texture(std::size_t index, texture t) {
  ensure(index);
  materials_[index].main_texture = t;
  if (services().trace().enabled()) changed("main_texture", index, t ? t->name : "");
}

void mesh_renderer::set_texture(std::size_t index, const std::string& slot, texture t) {
  ensure(index);
  materials_[index].textures[slot] = t;
  // The detail string is built only for a listening trace: levers set textures from the shot pass.
  if (services().trace().enabled()) changed("texture", index, slot + "=" + (t ? t->name : ""));
}

void mesh_renderer::enable_keyword(std::size_t index, const std::string& keyword) {
  ensure(index);
  if (materials_[index].keywords.insert(keyword).second) changed("keyword_on", index, keyword);
}

void mesh_renderer::disable_keyword(std::size_t index, const std::string& keyword) {
  ensure(index);
  if (materials_[index].keywords.erase(keyword)) changed("keyword_off", index, keyword);
}

void text_mesh::set_text(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  services().trace().emit("text", &object(), {{"text", text_}});
}

void ui_image::set_fill_amount(float f) {
  // NaN and infinities leave the old fill in place; infinity is not treated as full.
  if (!std::isfinite(f)) return;
  // Clamping before the comparison means 1.5 on a full image becomes 1 and emits nothing.
  f = mathf::clamp01(f);
  if (f == fill_) return;
  fill_ = f;
  services().trace().emit("fill", &object(), {{"fill_amount", f}});
}

}  // namespace engine
