// Building: objects, their keys, components and fields, as templates the commit puts in the scene.
#include "platform/level/level_loader.h"

#include <algorithm>

#include "platform/core/text.h"

namespace engine::level_detail {

/// Objects `j` builds with its children and template copies, saturating just past max_objects.
/// A template copying itself counts as one object here, and so does what nests deeper than
/// max_depth; the build reports both.
std::size_t level_loader::expanded_size(const json& j, std::map<std::string, std::size_t>& sizes, int depth) const {
  // The depth check also ends the recursion through templates, since following a template name
  // adds a level just as a child does.
  if (!j.is_object() || depth >= max_depth) return 1;
  std::size_t n = 1;
  if (auto it = j.find("template"); it != j.end() && it->is_string()) {
    const std::string name = it->get<std::string>();
    if (auto t = templates_.find(name); t != templates_.end()) {
      // The entry goes in before the body is measured, so a template that reaches itself finds 1
      // and the recursion stops. If A has one child that copies A, the child counts 1 and A comes
      // to 2. Later inserts into the std::map leave `memo` valid.
      auto [memo, fresh] = sizes.try_emplace(name, 1);  // 1 while it is being measured
      if (fresh) memo->second = expanded_size(*t->second.body, sizes, depth + 1);
      // This replaces the starting 1 instead of adding to it, because the root of the copy is this
      // object. The object's own children are added on top below.
      n = memo->second;
    } else {
      if (const game_object* e = loaded_template(name)) n = subtree_size(*e);
    }
  }
  if (auto it = j.find("children"); it != j.end() && it->is_array())
    for (auto& c : *it) n = std::min(max_objects + 1, n + expanded_size(c, sizes, depth + 1));
  // Capping each result keeps the sums from overflowing: templates that each hold two copies of
  // the one before double in size at every step.
  return std::min(max_objects + 1, n);
}

/// Whether the level stays within max_objects; otherwise reports the part that goes past it (the
/// largest part when it builds a tenth of the limit or more, else the object past the limit) and says no.
bool level_loader::within_object_limit() {
  // Shared by all count() calls below, so a template's body is measured once however many objects
  // copy it.
  std::map<std::string, std::size_t> sizes;
  std::size_t total = 0;
  struct part {
    std::size_t n = 0;
    std::string loc;
    const source_file* file = nullptr;
    const json* j = nullptr;
  } largest, passing;
  auto count = [&](const json& j, const source_file* f, std::string loc) {
    const std::size_t n = expanded_size(j, sizes);
    // True for one part at most, since `total` stays above the limit once it has passed it. With a
    // limit of 1000, a total of 990 and a part of 20, that part passes and `total` is capped at
    // 1001.
    const bool passes = total <= max_objects && total + n > max_objects;
    total = std::min(max_objects + 1, total + n);
    if (passes) passing = {n, loc, f, &j};
    // `loc` is moved from here, so the copy into `passing` has to come first. Of equally large
    // parts the first is kept.
    if (n > largest.n) largest = {n, std::move(loc), f, &j};
  };
  // Templates count even when no object copies them, because build_all() builds each one.
  for (auto& name : template_order_) count(*templates_[name].body, templates_[name].file, "templates/" + name);
  for (std::size_t i = 0; i < objects_src_.size(); ++i)
    count(*objects_src_[i].second, objects_src_[i].first, "objects/" + display_name(*objects_src_[i].second, i));
  if (total <= max_objects) return true;
  const std::string limit = std::to_string(max_objects);
  std::string message = "the level would build more than " + limit + " objects, templates and copies counted; ";
  // With a limit of 1000, a part of 101 objects is named as the large one and a part of 100 is
  // not.
  const bool big_part = largest.n * 10 > max_objects;  // a tenth of the limit in one part: name it
  const part& p = big_part ? largest : passing;
  if (big_part)
    message += "this one alone builds " + (largest.n > max_objects ? "more than " + limit : std::to_string(largest.n));
  else
    message += "this object is past the limit";
  object_src_.emplace(std::pair{p.file->name, p.loc}, p.j);  // so the fault points at it
  fault("too-many", *p.file, p.loc, "", "", message);
  return false;
}

// The size check comes before anything is built, so an oversized level costs only the counting.
// Objects that could not be built come back null and are left out of the scene roots.
void level_loader::build_all() {
  if (!within_object_limit()) return;
  for (auto& name : template_order_) ensure_template(templates_[name]);
  for (auto& [f, j] : objects_src_) {
    std::string loc = "objects/" + display_name(*j, scene_roots_.size());
    if (game_object* o = build_object(*j, *f, loc, nullptr, nullptr, false, nullptr)) scene_roots_.push_back(o);
  }
}

// Gives the path part used for an object in faults: its name, else the template it copies, else
// its index, such as "[2]". The name is taken unchecked, as object_name() reports bad ones.
std::string level_loader::display_name(const json& j, std::size_t index) {
  if (j.is_object()) {
    if (auto it = j.find("name"); it != j.end() && it->is_string()) return it->get<std::string>();
    if (auto it = j.find("template"); it != j.end() && it->is_string()) return it->get<std::string>();
  }
  return "[" + std::to_string(index) + "]";
}

/// Builds one object (and its subtree) as a template object. `boundary` is the root of the
/// template being built (null in the scene); `template_root` starts a new template.
game_object* level_loader::build_object(const json& j, const source_file& f, const std::string& loc,
                                        game_object* parent, game_object* boundary, bool template_root,
                                        const std::string* forced_name) {
  // Recorded before any check, so that the faults reported below have a JSON value for this path.
  object_src_.emplace(std::make_pair(f.name, loc), &j);
  if (!j.is_object()) {
    fault("wrong-type", f, loc, "", "", "expected an object, got " + codecs::describe_json(j));
    return nullptr;
  }
  if (depth_ >= max_depth) {
    fault("too-deep", f, loc, "", "", "objects nest deeper than " + std::to_string(max_depth) + " levels");
    return nullptr;
  }
  // Counts the nested build_object calls in depth_ and takes the level back on every way out,
  // including the early returns and exceptions.
  struct nest {
    int& d;
    explicit nest(int& d_) : d(++d_) {}
    ~nest() { --d; }
  } nested(depth_);
  static const auto object_keys = keys_of({"name", "tag", "layer", "active", "position", "rotation", "scale",
                                           "components", "children", "template", "set"});
  for (auto& [k, v] : j.items())
    if (std::find(object_keys.begin(), object_keys.end(), k) == object_keys.end())
      key_fault("unknown-key", f, loc, k, "unknown object key " + in_quotes(k) + nearest_hint(k, object_keys));

  bool has_name = false;
  std::string name = object_name(j, f, loc, forced_name, has_name);

  const game_object* source = nullptr;
  // Kept apart from `source`, which stays null when the template could not be used. A "set" is
  // then passed over without a second, misleading fault.
  bool copy_requested = false;
  if (auto it = j.find("template"); it != j.end()) {
    copy_requested = true;
    if (!it->is_string()) fault("wrong-type", f, loc, "", "template", "expected a template name, got " + codecs::describe_json(*it));
    else source = template_for_copy(it->get<std::string>(), f, loc);
    // A copy without a valid name of its own takes the name of its template.
    if (!has_name && it->is_string()) name = it->get<std::string>(), has_name = true;
  }
  // A "name" that is present but bad was already reported by object_name(), so only an absent one
  // is reported here.
  if (!has_name && !j.contains("name")) fault("missing-key", f, loc, "", "", "an object needs a \"name\"");
  // The placeholder lets the build go on, so faults in the rest of the object are found in the
  // same run.
  if (name.empty()) name = "?";

  game_object* o = nullptr;
  std::shared_ptr<ref_remap> remap;
  if (source) {
    o = &copy_template(*source, parent, f, loc, boundary, template_root, remap);
    o->set_name(name);
  } else {
    // Also reached when the template could not be found or used: a plain object stands in, so the
    // object's other keys and children are still checked.
    o = &w_.create_template(name, parent);
    objects_[o] = {loc, &f, template_root ? o : boundary};
  }
  // Only objects without a parent are listed; discard() walks this list backwards.
  if (!parent) created_.push_back(o);
  // From here on, components and children of a template root get the root itself as their
  // boundary.
  if (template_root) boundary = o;

  // The object's own keys come after the copy is made, so they override what the template set.
  apply_object_keys(*o, j, f, loc);
  if (auto it = j.find("components"); it != j.end()) build_components(*o, *it, f, loc, boundary, source != nullptr);
  if (auto it = j.find("set"); it != j.end()) {
    if (!copy_requested) fault("misplaced-key", f, loc, "", "set", "\"set\" applies only to template copies");
    else if (source) apply_set(*o, *it, f, loc, boundary);
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) {
      fault("wrong-type", f, loc, "", "children", "expected a list of objects, got " + codecs::describe_json(*it));
    } else {
      // A copy already holds its template's children, so numbering goes on after them: with two
      // copied children, the first unnamed one listed here is "[2]". The count is taken before the
      // loop because each built child adds to it.
      std::size_t first = o->children().size();
      for (std::size_t i = 0; i < it->size(); ++i)
        build_object((*it)[i], f, loc + "/" + display_name((*it)[i], first + i), o, boundary, false, nullptr);
    }
  }
  return o;
}

/// The object's "name" (a template's is its key); `has_name` says whether it has a valid one.
std::string level_loader::object_name(const json& j, const source_file& f, const std::string& loc,
                                      const std::string* forced_name, bool& has_name) {
  std::string name;
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) {
      fault("wrong-type", f, loc, "", "name", "expected a name, got " + codecs::describe_json(*it));
    } else if (it->get<std::string>().find('/') != std::string::npos) {
      fault("bad-name", f, loc, "", "name", "an object name cannot contain '/', got " + it->dump());
    } else if (has_control_character(it->get<std::string>())) {
      fault("bad-name", f, loc, "", "name", "an object name cannot contain control characters, got " + it->dump());
    } else if (forced_name && it->get<std::string>() != *forced_name) {
      fault("bad-name", f, loc, "", "name", "a template is named by its key " + in_quotes(*forced_name) + ", got " + it->dump());
    } else {
      name = it->get<std::string>();
      has_name = true;
    }
  }
  // The template's key wins even over a missing or faulty "name", and setting has_name keeps
  // build_object() from reporting a missing one.
  if (forced_name) name = *forced_name, has_name = true;
  return name;
}

// A key that is absent or faulty changes nothing, so a copy keeps its template's tag, layer,
// active state and transform unless the level gives a valid value.
void level_loader::apply_object_keys(game_object& o, const json& j, const source_file& f, const std::string& loc) {
  if (auto it = j.find("tag"); it != j.end()) {
    if (it->is_string() && has_control_character(it->get<std::string>()))
      fault("bad-name", f, loc, "", "tag", "a tag cannot contain control characters, got " + it->dump());
    else if (it->is_string() && !it->get<std::string>().empty()) o.set_tag(it->get<std::string>());
    else fault("wrong-type", f, loc, "", "tag", "expected a tag name, got " + codecs::describe_json(*it));
  }
  if (auto it = j.find("layer"); it != j.end()) {
    // The range is checked as long long before narrowing to int; 4294967299 would otherwise become
    // layer 3. A number written as 3.0 is not an integer here and is refused.
    if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 31) {
      o.set_layer(it->get<int>());
    } else if (it->is_string()) {
      try {
        o.set_layer(layer(it->get<std::string>()));
      } catch (const field_error& e) {
        fault("unknown-name", f, loc, "", "layer", e.what());
      }
    } else {
      fault("wrong-type", f, loc, "", "layer", "expected a layer number 0-31 or a layer name, got " + codecs::describe_json(*it));
    }
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (it->is_boolean()) o.set_active(it->get<bool>());
    else fault("wrong-type", f, loc, "", "active", "expected true or false, got " + codecs::describe_json(*it));
  }
  // `apply` runs only after the whole vector has loaded, so a bad value leaves that part of the
  // transform as it was.
  auto vec = [&](const char* key, auto apply) {
    auto it = j.find(key);
    if (it == j.end()) return;
    vec3 v;
    try {
      codecs::vec3_codec().load(&v, *it, *this, false);
      apply(v);
    } catch (const field_error& e) {
      fault("wrong-type", f, loc, "", key, e.what());
    }
  };
  vec("position", [&](vec3 v) { o.transform().set_local_position(v); });
  vec("rotation", [&](vec3 v) { o.transform().set_local_rotation(quat::euler(v)); });
  vec("scale", [&](vec3 v) { o.transform().set_local_scale(v); });
}

// A registered type without a create function counts as unknown, since build_components() could
// not make one.
const component_type* level_loader::component_type_named(const std::string& name) const {
  auto* t = reg_.find(name);
  return t && t->create ? t : nullptr;
}

std::string level_loader::unknown_type(const std::string& name) const {
  return "unknown component type " + in_quotes(name) + nearest_hint(name, reg_.names());
}

void level_loader::build_components(game_object& o, const json& list, const source_file& f, const std::string& loc,
                                    game_object* boundary, bool is_copy) {
  if (!list.is_array()) {
    fault("wrong-type", f, loc, "", "components", "expected a list of components, got " + codecs::describe_json(list));
    return;
  }
  // Entries in a copy are matched to existing components by type and order. If the template has
  // two components of a type and the copy lists three, the first two entries change those and the
  // third attaches a new one.
  std::map<const component_type*, std::size_t> seen;  // entries of each type so far (copies)
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& c = list[i];
    std::string where = "components[" + std::to_string(i) + "]";
    if (!c.is_object()) {
      fault("wrong-type", f, loc, "", where, "expected a component {\"type\": ...}, got " + codecs::describe_json(c));
      continue;
    }
    auto ti = c.find("type");
    if (ti == c.end() || !ti->is_string()) {
      fault("missing-key", f, loc, "", where, "a component needs a \"type\" name");
      continue;
    }
    const std::string& type_name = ti->get_ref<const std::string&>();
    const component_type* t = component_type_named(type_name);
    if (!t) {
      fault("unknown-type", f, loc, type_name, "", unknown_type(type_name));
      continue;
    }
    component* comp = nullptr;
    if (is_copy) {
      std::size_t nth = seen[t]++;
      for (auto& existing : o.components())
        if (existing->type() == t && nth-- == 0) {
          comp = existing.get();
          break;
        }
    }
    if (!comp) {
      comp = &o.attach(t->create());
      components_[comp].file = &f;
      // check_required() and run_validators() go through this list, so a component attached
      // without an entry here would miss both.
      comps_.push_back(comp);
    }
    for (auto& [k, v] : c.items()) {
      if (k == "type") continue;
      // Handled before the field lookup, so a component field called "enabled" would never reach
      // load_field().
      if (k == "enabled") {
        if (v.is_boolean()) comp->set_enabled(v.get<bool>());
        else fault("wrong-type", f, loc, t->name, "enabled", "expected true or false, got " + codecs::describe_json(v));
        continue;
      }
      load_field(*comp, o, *t, k, v, f, loc, boundary);
    }
  }
}

void level_loader::load_field(component& comp, game_object& holder, const component_type& t, const std::string& key,
                              const json& value, const source_file& f, const std::string& loc, game_object* boundary) {
  const field_desc* fd = t.find_field(key);
  if (!fd) {
    std::vector<std::string> names;
    for (auto& fl : t.fields) names.push_back(fl.name);
    fault("unknown-field", f, loc, t.name, key, "unknown field of " + t.name + nearest_hint(key, names));
    return;
  }
  field_load l;
  l.comp = &comp;
  l.holder = &holder;
  l.field = fd;
  // A copy of the JSON, so merging and clearing it later leaves the level's source untouched.
  l.value = value;
  l.file = &f;
  l.boundary = boundary;
  // An override replaces what was loaded before; a record override changes only the keys it names.
  if (auto it = loads_of_.find(&comp); it != loads_of_.end()) {
    for (int i : it->second) {
      auto& old = loads_[static_cast<std::size_t>(i)];
      if (old.cancelled || old.field != fd) continue;
      if (old.value.is_object() && value.is_object()) {
        json merged = old.value;
        // The merge goes one level deep: {"a":1,"b":2} overridden by {"b":3} gives {"a":1,"b":3},
        // while an object nested under "b" would be replaced whole.
        merged.update(value);
        l.value = std::move(merged);
      }
      // Cancelled so that the replaced load no longer counts beside the new one.
      old.cancelled = true;
    }
  }
  run_load(std::move(l));
}

void level_loader::run_load(field_load l) {
  loads_.push_back(std::move(l));
  // The index stays valid when loads_ grows and moves its elements; a reference would not.
  int index = static_cast<int>(loads_.size() - 1);
  // Marks which load is running while the codec works with this loader; it is set back to -1
  // afterwards.
  current_load_ = index;
  auto& cur = loads_.back();
  const field_desc& fd = *cur.field;
  try {
    fd.codec->load(fd.access(cur.comp), cur.value, *this, fd.need == ref_need::required);
  } catch (const field_error& e) {
    load_failed(index, fd.name + e.where, e.what(), e.code);
  } catch (const std::exception& e) {
    load_failed(index, fd.name, std::string("cannot load this value: ") + e.what(), "bad-value");
  }
  current_load_ = -1;
  // Looked up again by index instead of reusing `cur`, which would dangle if loads_ had grown
  // during the load.
  auto& done = loads_[static_cast<std::size_t>(index)];
  if (done.refs == 0) done.value = nullptr;  // nothing to load again on copies
  else if (!done.cancelled) loads_of_[done.comp].push_back(index);
}

void level_loader::load_failed(int index, const std::string& field, const std::string& message, const std::string& code) {
  auto& bad = loads_[static_cast<std::size_t>(index)];
  // Has to be set before run_load() goes on, as it decides there whether the load is listed for
  // later overrides.
  bad.cancelled = true;
  field_fault(*bad.comp, field);
  fault(code, *bad.file, loc_of(bad.holder), std::string(bad.comp->type_name()), field, message);
}

}  // namespace engine::level_detail
