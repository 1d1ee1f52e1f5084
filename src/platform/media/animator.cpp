/*
 * Keeps named animation parameters in a list and reports their changes to the trace. The setters
 * go through slot(), which adds a missing name, while the getters go through find(), which adds
 * nothing and lets them answer 0 or false.
 */
#include "platform/media/animator.h"

#include "platform/scene/world_services.h"

namespace engine {

// The kind counts only when the name is new; an existing parameter comes back as it is. The
// reference is good until the next push_back.
animator::parameter& animator::slot(std::string_view name, parameter::kind_t kind) {
  for (auto& p : params_)
    if (p.name == name) return p;
  params_.push_back({std::string(name), kind});
  return params_.back();
}

const animator::parameter* animator::find(std::string_view name) const {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

/// Sets a parameter of one kind (made on first use) and traces it when its value changes.
template <class T>
void animator::set_value(std::string_view name, parameter::kind_t kind, T parameter::*value_of, T value) {
  // Asked before slot() adds the name: a first set_integer(name, 0) must still be counted and
  // traced, although 0 is already the default.
  bool fresh = !find(name);
  auto& p = slot(name, kind);
  if (!fresh && p.*value_of == value) return;
  p.*value_of = value;
  ++changes_;
  services().trace().emit("anim", &object(), {{"parameter", name}, {"value", value}});
}

void animator::set_integer(std::string_view name, int value) { set_value(name, parameter::integer, &parameter::i, value); }
void animator::set_float(std::string_view name, float value) { set_value(name, parameter::real, &parameter::f, value); }
void animator::set_bool(std::string_view name, bool value) { set_value(name, parameter::flag, &parameter::b, value); }

void animator::set_trigger(std::string_view name) {
  // Nothing is compared here, so firing a trigger that is already set is counted and traced again.
  slot(name, parameter::flag).b = true;
  ++changes_;
  services().trace().emit("anim", &object(), {{"parameter", name}, {"value", "trigger"}});
}

int animator::get_integer(std::string_view name) const {
  auto* p = find(name);
  return p ? p->i : 0;
}
float animator::get_float(std::string_view name) const {
  auto* p = find(name);
  return p ? p->f : 0.0f;
}
bool animator::get_bool(std::string_view name) const {
  auto* p = find(name);
  return p ? p->b : false;
}
bool animator::has_parameter(std::string_view name) const { return find(name) != nullptr; }

}  // namespace engine
