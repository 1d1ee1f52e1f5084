// Reference resolution: "@path" and "@path#type" once every object is built.
#include "platform/level/level_loader.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace engine::level_detail {

void level_loader::resolve_object(const std::string& text, bool required, std::function<void(game_object*)> set) {
  pending p;
  p.set_object = std::move(set);
  queue_reference(std::move(p), text, required);
}

void level_loader::resolve_component(const std::string& text, bool required, std::type_index type,
                                     std::function<bool(component*)> set) {
  pending p;
  p.is_component = true;
  p.type = type;
  p.set_component = std::move(set);
  queue_reference(std::move(p), text, required);
}

/// Keeps a reference of the field being loaded for resolve_all.
void level_loader::queue_reference(pending p, const std::string& text, bool required) {
  if (current_load_ < 0) throw field_error("references are not allowed here");
  p.load = current_load_;
  p.text = text;
  p.required = required;
  pending_.push_back(std::move(p));
  ++loads_[static_cast<std::size_t>(current_load_)].refs;
}

std::string level_loader::describe_component_type(std::type_index type) const {
  if (std::string names = reg_.describe_class(type); !names.empty()) return names;
  // A base class without a registration of its own (collider, say): its plain C++ name.
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string n = status == 0 && d ? d.get() : type.name();
  auto colon = n.rfind("::");
  return colon == std::string::npos ? n : n.substr(colon + 2);
}

namespace {

/// Fewer children than this are searched one by one.
constexpr std::size_t indexed_children = 16;

/// Adds the objects of `list` to a name index, in order (the first of a name stays first).
template <class Index, class List>
void index_names(Index& index, const List& list) {
  for (game_object* o : list) {
    auto& n = index[o->name()];
    if (!n.first) n.first = o;
    ++n.count;
  }
}

}  // namespace

/// The child named `name`, or null with `error` saying why (none, or more than one).
game_object* level_loader::child_named(const game_object& o, std::string_view name, std::string& error) const {
  game_object* found = nullptr;
  int count = 0;
  if (resolving_ && o.children().size() >= indexed_children) {
    auto [it, fresh] = child_names_.try_emplace(&o);
    if (fresh) index_names(it->second, o.children());
    if (auto n = it->second.find(name); n != it->second.end()) found = n->second.first, count = n->second.count;
  } else {
    for (auto* ch : o.children())
      if (ch->name() == name) {
        if (!found) found = ch;
        ++count;
      }
  }
  if (count == 0) error = loc_of(&o) + " has no child " + in_quotes(name);
  else if (count > 1)
    error = loc_of(&o) + " has " + std::to_string(count) + " children named " + in_quotes(name) +
            ", so the path is ambiguous";
  return count == 1 ? found : nullptr;
}

/// A root of the scene (one of this level's or one already there), not of a template.
bool level_loader::is_scene_root(const game_object* o) const {
  if (resolving_) return scene_root_set_.count(o) != 0;
  return std::find(scene_roots_.begin(), scene_roots_.end(), o) != scene_roots_.end() ||
         std::find(existing_roots_.begin(), existing_roots_.end(), o) != existing_roots_.end();
}

/// The scene root named `name`, or null with `error` saying why (none, or more than one).
game_object* level_loader::root_named(std::string_view name, std::string& error) const {
  game_object* root = nullptr;
  int count = 0;
  if (resolving_) {
    if (auto n = root_names_.find(name); n != root_names_.end()) root = n->second.first, count = n->second.count;
  } else {
    for (auto* list : {&existing_roots_, &scene_roots_})
      for (auto* r : *list)
        if (r->name() == name) {
          if (!root) root = r;
          ++count;
        }
  }
  if (count == 0) {
    error = "there is no scene root object " + in_quotes(name) +
            hint_among(name, scene_roots_.size() + existing_roots_.size(), [&] {
              std::vector<std::string> names;
              for (auto* r : scene_roots_) names.push_back(r->name());
              for (auto* r : existing_roots_) names.push_back(r->name());
              return names;
            });
  } else if (count > 1) {
    error = std::to_string(count) + " scene root objects are named " + in_quotes(name) + ", so the path is ambiguous";
  }
  return count == 1 ? root : nullptr;
}

/// Follows a relative path ("a/b", "./a", "../b") from `from`; never above `boundary`. Above a
/// scene root is the scene itself, whose children are the root objects.
game_object* level_loader::walk(game_object& from, std::string_view path, const game_object* boundary,
                                std::string& error) const {
  game_object* cur = &from;
  bool at_scene = false;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) {
      error = "an empty name in the path";
      return nullptr;
    }
    if (part == ".") continue;
    if (part == "..") {
      if (cur == boundary || (!at_scene && !cur->parent() && !is_scene_root(cur))) {
        error = "the path leaves the template " + loc_of(boundary ? boundary : cur);
        return nullptr;
      }
      if (at_scene) {
        error = "the path goes above the scene";
        return nullptr;
      }
      if (cur->parent()) cur = cur->parent();
      else at_scene = true;
      continue;
    }
    cur = at_scene ? root_named(part, error) : child_named(*cur, part, error);
    at_scene = false;
    if (!cur) return nullptr;
  }
  if (at_scene) {
    error = "the path ends at the scene, not at an object";
    return nullptr;
  }
  return cur;
}

game_object* level_loader::resolve_path(std::string_view path, field_load& l, std::string& error) const {
  if (path.empty()) {
    error = "the path is empty";
    return nullptr;
  }
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  if (first == "." || first == "..") return walk(*l.holder, path, l.boundary, error);
  if (first.rfind("template:", 0) == 0) {
    std::string_view name = first.substr(9);
    game_object* root = nullptr;
    if (auto it = templates_.find(name); it != templates_.end()) root = it->second.root;
    if (!root) root = loaded_template(name);
    if (!root) {
      error = "there is no template " + in_quotes(name) + hint_among(name, template_order_.size(), [&] {
                return std::vector<std::string>(template_order_.begin(), template_order_.end());
              });
      return nullptr;
    }
    return walk(*root, rest, nullptr, error);
  }
  game_object* root = root_named(first, error);
  if (!root) return nullptr;
  return walk(*root, rest, nullptr, error);
}

/// The scene roots by name (those already in the world first, as root_named looks) and as a set.
void level_loader::index_scene_roots() {
  root_names_.clear();
  index_names(root_names_, existing_roots_);
  index_names(root_names_, scene_roots_);
  scene_root_set_.clear();
  scene_root_set_.insert(existing_roots_.begin(), existing_roots_.end());
  scene_root_set_.insert(scene_roots_.begin(), scene_roots_.end());
}

void level_loader::resolve_all() {
  index_scene_roots();
  resolving_ = true;
  struct done_resolving {
    level_loader& l;
    ~done_resolving() {
      l.resolving_ = false;
      l.child_names_.clear();
    }
  } done{*this};
  for (auto& p : pending_) {
    auto& l = loads_[static_cast<std::size_t>(p.load)];
    if (l.cancelled) continue;
    std::string error = resolve(p, l);
    if (error.empty()) continue;
    bool origin_failed = l.origin >= 0 && loads_[static_cast<std::size_t>(l.origin)].failed;
    l.failed = true;
    if (origin_failed) continue;  // reported once, on the template
    field_fault(*l.comp, l.field->name);
    fault("unresolved-ref", *l.file, loc_of(l.holder), std::string(l.comp->type_name()), l.field->name,
          in_quotes(p.text) + " resolves to nothing: " + error);
  }
}

/// Resolves one reference and sets it; returns what went wrong, or "".
std::string level_loader::resolve(pending& p, field_load& l) {
  std::string_view text = p.text;
  text.remove_prefix(1);  // '@'
  auto hash = text.find('#');
  std::string_view path = text.substr(0, hash);
  std::string_view type_name = hash == std::string_view::npos ? std::string_view{} : text.substr(hash + 1);
  if (!p.is_component && hash != std::string_view::npos)
    return "this field takes an object, not a component (drop the \"#" + std::string(type_name) + "\")";
  std::string error;
  game_object* o = resolve_path(path, l, error);
  if (!o) return error;
  for (auto& r : l.chain)
    if (auto it = r->objects.find(o); it != r->objects.end()) o = it->second;
  if (!p.is_component) {
    p.set_object(o);
    return "";
  }
  component* found = nullptr;
  std::string wanted = describe_component_type(p.type);
  if (hash != std::string_view::npos) {
    const component_type* t = component_type_named(std::string(type_name));
    if (!t) return unknown_type(std::string(type_name));
    for (auto& c : o->components())
      if (c->type() == t && !c->destroy_pending()) {
        found = c.get();
        break;
      }
    if (!found) return loc_of(o) + " has no " + std::string(type_name) + " component";
    if (!accepts(p, found)) return loc_of(o) + "#" + std::string(type_name) + " is not a " + wanted;
  } else {
    for (auto& c : o->components())
      if (!c->destroy_pending() && accepts(p, c.get())) {
        found = c.get();
        break;
      }
    if (!found) return loc_of(o) + " has no " + wanted + " component";
  }
  for (auto& r : l.chain)
    if (auto it = r->components.find(found); it != r->components.end()) found = it->second;
  p.set_component(found);
  return "";
}

/// Sets the field when it takes this component; the setter refuses other types without changing
/// the field, so trying it is the type test.
bool level_loader::accepts(pending& p, component* c) { return p.set_component(c); }

}  // namespace engine::level_detail
