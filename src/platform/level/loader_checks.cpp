// Checks once everything is built and resolved (required references, validators), then discard or commit.
#include "platform/level/level_loader.h"

#include <algorithm>

namespace engine::level_detail {

/// Builds, resolves and checks everything; on success moves it into the world when `apply`.
load_result level_loader::finish(bool apply) {
  build_all();
  resolve_all();
  check_required();
  run_validators();
  locate_faults();
  load_result r;
  r.faults = std::move(faults_);
  r.ok = r.faults.empty();
  if (!r.ok || !apply) {
    discard();
    return r;
  }
  commit();
  return r;
}

/// Whether this field of the component, or of the template component it copies, already failed.
bool level_loader::faulty(const component* c, const std::string& field) const {
  while (c) {
    if (faulty_fields_.count({c, field})) return true;
    auto it = components_.find(c);
    c = it == components_.end() ? nullptr : it->second.origin;
  }
  return false;
}

void level_loader::check_required() {
  for (auto* c : comps_) {
    const component_type* t = c->type();
    if (!t) continue;
    for (auto& fd : t->fields) {
      if (fd.need != ref_need::required || !fd.codec->is_reference()) continue;
      if (faulty(c, fd.name)) continue;
      if (!fd.codec->save(fd.access(c)).is_null()) continue;
      report_component_fault("missing-ref", *c, fd.name, "a required reference is not set");
    }
  }
}

void level_loader::run_validators() {
  for (auto* c : comps_) {
    const component_type* t = c->type();
    if (t && t->one_per_object) {
      if (c->object().get_component(t->name) != c)
        report_component_fault("one-per-object", *c, "", "an object holds one " + t->name + "; this is a second one");
    }
    if (!t || t->validators.empty()) continue;
    field_faults ff;
    try {
      for (auto& v : t->validators) v(*c, ff);
    } catch (const std::exception& e) {
      bool has_faults = std::any_of(faulty_fields_.begin(), faulty_fields_.end(), [&](auto& p) { return p.first == c; });
      if (!has_faults) ff.add("", std::string("the check of loaded values failed: ") + e.what());
    }
    for (auto& [field, message] : ff.items) report_component_fault("invalid", *c, field, message);
  }
}

/// Reports a fault of a component's values, once for a template and not again for its copies.
void level_loader::report_component_fault(const std::string& code, const component& c, const std::string& field,
                                          const std::string& message) {
  auto& info = components_[&c];
  info.reported.insert({field, message});
  for (const component* o = info.origin; o;) {
    auto it = components_.find(o);
    if (it == components_.end()) break;
    if (it->second.reported.count({field, message})) return;
    o = it->second.origin;
  }
  const source_file* f = info.file;
  fault(code, f ? f->name : std::string("?"), loc_of(&c.object()), std::string(c.type_name()), field, message);
  // A second component of one type (a second rigidbody) is found in the file by its place among them.
  std::size_t nth = 0;
  for (auto& other : c.object().components()) {
    if (other.get() == &c) break;
    if (other->type_name() == c.type_name()) ++nth;
  }
  if (nth > 0) fault_nth_[static_cast<std::ptrdiff_t>(faults_.size() - 1)] = nth;
}

void level_loader::discard() {
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) w_.discard_template(**it);
  created_.clear();
}

void level_loader::commit() {
  for (int i = 0; i < 32; ++i)
    if (layer_src_.count(i)) w_.set_layer_name(i, layers_[static_cast<std::size_t>(i)]);
  w_.settings() = settings_;
  for (auto& [n, c] : clips_) w_.add_clip(c.asset);
  for (auto& [n, t] : textures_) w_.add_texture(t.asset);
  w_.add_to_scene(scene_roots_);
  w_.notify_scene_loaded();
}

}  // namespace engine::level_detail
