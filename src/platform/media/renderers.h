#pragma once
// Rendering records: mesh renderers with their materials, 3D text and UI images. Headless they are
// state plus trace events; the window view draws them.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"

namespace engine {

class component_registry;
void register_media_components(component_registry& reg);

/// A material as one renderer holds it: changing it changes this renderer only.
struct material {
  std::string name;
  texture main_texture;
  std::map<std::string, texture> textures;  // named texture slots ("_EmissionMap")
  std::set<std::string> keywords;           // shader keywords ("_EMISSION")
  vec3 color{1, 1, 1};
};

/// Kinds of mesh the window view can draw for a renderer.
enum class mesh_shape { cube, sphere, capsule, cylinder, plane, quad };

class mesh_renderer : public component {
 public:
  /// Level data form of the materials: names with a main texture each.
  std::vector<std::string> material_names;
  std::vector<texture> material_textures;
  std::string shape = "cube";
  vec3 color{0.7f, 0.7f, 0.7f};

  void awake() override;
  void on_enable() override;
  void on_disable() override;

  /// Materials of this renderer (its own instances).
  std::vector<engine::material>& materials() { return materials_; }
  /// The first material, made if the renderer has none.
  engine::material& material();
  void set_main_texture(std::size_t index, texture t);
  void set_texture(std::size_t index, const std::string& slot, texture t);
  void enable_keyword(std::size_t index, const std::string& keyword);
  void disable_keyword(std::size_t index, const std::string& keyword);

 private:
  void ensure(std::size_t index);
  void changed(const char* what, std::size_t index, const std::string& detail);
  std::vector<engine::material> materials_;
  bool built_ = false;
};

class text_mesh : public component {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string t);
 private:
  friend void register_media_components(component_registry&);
  std::string text_;
};

class ui_image : public component {
 public:
  float fill_amount() const { return fill_; }
  void set_fill_amount(float f);
 private:
  friend void register_media_components(component_registry&);
  float fill_ = 1;
};

}  // namespace engine
