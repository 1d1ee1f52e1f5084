// Templates, their copies, and the overrides ("set") a copy applies.
#include "platform/level/level_loader.h"

#include <algorithm>

namespace engine::level_detail {

// Builds templates that are not built yet, clones them into the object tree and applies the
// overrides of a copy. template_for_copy resolves a name and has ensure_template build it if
// needed; copy_template then clones the tree, pairs source with copy through map_trees, records
// locations with name_copies and runs the source's recorded loads again. apply_set works on a copy
// that already exists and loads single fields into it. The state of a template and the building_
// stack together catch one that contains itself.
game_object* level_loader::ensure_template(template_def& d) {
  if (d.state == template_def::built) return d.root;
  if (d.state == template_def::building) return nullptr;  // the caller reports the cycle
  d.state = template_def::building;
  building_.push_back(d.name);
  d.root = build_object(*d.body, *d.file, "templates/" + d.name, nullptr, nullptr, true, &d.name);
  building_.pop_back();
  d.state = template_def::built;
  return d.root;
}

/// The template named `name` for a copy, or null after reporting why there is none.
const game_object* level_loader::template_for_copy(const std::string& name, const source_file& f,
                                                   const std::string& loc) {
  if (auto it = templates_.find(name); it != templates_.end()) {
    if (it->second.state == template_def::building) {
      std::string chain;
      // building_ runs from the outermost template to the innermost, so the cycle starts at this
      // name: with x, a, b on the stack and b copying a, the text reads "a -> b -> a".
      auto from = std::find(building_.begin(), building_.end(), name);
      for (auto i = from; i != building_.end(); ++i) chain += *i + " -> ";
      fault("template-cycle", f, loc, "", "template", "template " + in_quotes(name) + " contains a copy of itself (" + chain + name + ")");
      return nullptr;
    }
    game_object* r = ensure_template(it->second);
    // A build that gave no root is still marked built, so it is not tried again; a later copy of
    // it ends here too.
    if (!r) fault("template-broken", f, loc, "", "template", "template " + in_quotes(name) + " could not be built");
    return r;
  }
  // Reached only when this load defines no such template; gather_templates refuses names already
  // loaded, so neither set hides the other.
  if (const game_object* t = loaded_template(name)) return t;
  const std::string hint = hint_among(name, template_order_.size() + existing_templates_.size(), [&] {
    std::vector<std::string> names(template_order_.begin(), template_order_.end());
    for (auto* t : existing_templates_) names.push_back(t->name());
    return names;
  });
  fault("unknown-template", f, loc, "", "template", "unknown template " + in_quotes(name) + hint);
  return nullptr;
}

/// A template an earlier load left in the world, by name (the first of that name), or null.
game_object* level_loader::loaded_template(std::string_view name) const {
  for (auto* t : existing_templates_)
    if (t->name() == name) return t;
  return nullptr;
}

// Counts the object itself, so a leaf gives 1.
std::size_t level_loader::subtree_size(const game_object& o) {
  std::size_t n = 1;
  for (auto* c : o.children()) n += subtree_size(*c);
  return n;
}

// remap is an output: the caller's pointer is replaced with a new map from source to copy, which
// the repeated loads below share.
game_object& level_loader::copy_template(const game_object& source, game_object* parent, const source_file& f,
                                         const std::string& loc, game_object* boundary, bool template_root,
                                         std::shared_ptr<ref_remap>& remap) {
  game_object& copy = w_.copy_as_template(source, parent);
  // copy_as_template keeps its remap to itself: rebuild it by walking both trees in step.
  remap = std::make_shared<ref_remap>();
  map_trees(source, copy, *remap);
  // Locations of the copied objects, their boundary and their components' origins.
  game_object* copy_boundary = template_root ? &copy : boundary;
  name_copies(copy, loc, f, copy_boundary);
  // origin leads from a copied component back to the one it was made from.
  for (auto& [src, dst] : remap->components) {
    auto& info = components_[dst];
    info.file = &f;
    info.origin = src;
    comps_.push_back(dst);
  }
  // Fields with references load again on the copy, so paths resolve in its own tree.
  std::vector<std::size_t> again;
  for (auto& [src, dst] : remap->components)
    if (auto it = loads_of_.find(src); it != loads_of_.end())
      for (int i : it->second)
        if (!loads_[static_cast<std::size_t>(i)].cancelled) again.push_back(static_cast<std::size_t>(i));
  std::sort(again.begin(), again.end());  // creation order, so faults come out in a stable order
  for (std::size_t i : again) {
    auto it = remap->components.find(loads_[i].comp);
    auto obj = remap->objects.find(loads_[i].holder);
    auto bound = remap->objects.find(loads_[i].boundary);
    field_load l;
    l.comp = it->second;
    // A holder outside the copied tree has no twin in the map, so the copied component's own
    // object stands in.
    l.holder = obj != remap->objects.end() ? obj->second : &it->second->object();
    l.field = loads_[i].field;
    l.value = loads_[i].value;
    l.file = loads_[i].file;
    // A boundary inside the source becomes its twin; one outside gives way to the boundary chosen
    // for this copy.
    l.boundary = bound != remap->objects.end() ? bound->second : copy_boundary;
    l.chain = loads_[i].chain;
    // The source load's chain was copied, not shared; this remap goes last, so for a copy of a
    // copy the older steps come first.
    l.chain.push_back(remap);
    l.origin = static_cast<int>(i);
    run_load(std::move(l));
  }
  return copy;
}

// Pairs objects and components by position, which relies on the copy keeping the source's order.
// The loops stop at the shorter list, so uneven trees leave entries out instead of reading past
// the end.
void level_loader::map_trees(const game_object& src, game_object& dst, ref_remap& remap) {
  remap.objects[&src] = &dst;
  std::vector<const component*> sc;
  // Components pending destruction or without a creatable type are left out to keep indices
  // aligned: A, B (pending), C gives A, C, and C pairs with component 1 of the copy.
  for (auto& c : src.components())
    if (!c->destroy_pending() && c->type() && c->type()->create) sc.push_back(c.get());
  for (std::size_t i = 0; i < sc.size() && i < dst.components().size(); ++i)
    remap.components[sc[i]] = dst.components()[i].get();
  for (std::size_t i = 0; i < src.children().size() && i < dst.children().size(); ++i)
    map_trees(*src.children()[i], *dst.children()[i], remap);
}

// The whole subtree gets one file and one boundary; only the location grows, so child "handle" of
// "objects/door" becomes "objects/door/handle".
void level_loader::name_copies(game_object& o, const std::string& loc, const source_file& f, game_object* boundary) {
  objects_[&o] = {loc, &f, boundary};
  for (auto* ch : o.children()) name_copies(*ch, loc + "/" + ch->name(), f, boundary);
}

void level_loader::apply_set(game_object& copy, const json& set, const source_file& f, const std::string& loc,
                             game_object* boundary) {
  if (!set.is_object()) {
    fault("wrong-type", f, loc, "", "set", "expected an object of \"path#type.field\": value, got " + codecs::describe_json(set));
    return;
  }
  // A bad entry is reported and skipped; the others still apply.
  for (auto& [key, value] : set.items()) {
    auto hash = key.find('#');
    // Searching from the hash lets the path contain dots, and later dots stay in the field:
    // "arm/hand#light.color.r" gives "arm/hand", "light" and "color.r".
    auto dot = hash == std::string::npos ? std::string::npos : key.find('.', hash);
    if (hash == std::string::npos || dot == std::string::npos || dot == hash + 1 || dot + 1 == key.size()) {
      fault("bad-set", f, loc, "", "set", in_quotes(key) + ": expected \"relative/path#type.field\"");
      continue;
    }
    std::string path = key.substr(0, hash), type_name = key.substr(hash + 1, dot - hash - 1),
                field = key.substr(dot + 1);
    game_object* target = &copy;
    std::string error;
    // An empty path, as in "#light.color", means the copy itself.
    if (!path.empty()) target = walk(copy, path, &copy, error);
    if (!target) {
      fault("unresolved-ref", f, loc, "", "set", in_quotes(key) + ": " + error);
      continue;
    }
    const component_type* t = component_type_named(type_name);
    if (!t) {
      fault("unknown-type", f, loc_of(target), type_name, field, unknown_type(type_name));
      continue;
    }
    component* comp = nullptr;
    // The first component of the type wins; a second one on the same object cannot be reached by a
    // set key.
    for (auto& c : target->components())
      if (c->type() == t) {
        comp = c.get();
        break;
      }
    if (!comp) {
      fault("missing-component", f, loc_of(target), type_name, field, loc_of(target) + " has no " + type_name + " component");
      continue;
    }
    load_field(*comp, *target, *t, field, value, f, loc_of(target), boundary);
  }
}

}  // namespace engine::level_detail
