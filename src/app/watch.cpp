/*
 * Parses watch requests of the form PATH#type.field, checks them against a world and reports their
 * current values to the trace. `parse_watch` splits the text; the `watcher` constructor then
 * rejects types and fields that are not declared, while an absent object only gives a note, as it
 * may appear later. `value` and `emit` look the object up anew on each call and read it through
 * `field_value` and `descend`. `paths_`, `labels_` and `found_` share one index. `never_found` is
 * meant for the end of a run, after the `emit` calls that mark objects as found.
 */
#include "app/watch.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/core/json_writer.h"

#include "platform/scene/registry.h"
#include "platform/media/renderers.h"
#include "platform/runtime/world.h"
#include "platform/scene/game_object.h"

namespace app {

namespace {

// `object_value` answers these same names, so the two must change together: a name missing here is
// rejected by the constructor, and one missing there reads null.
const char* const object_fields[] = {"position", "rotation", "local_position", "local_rotation",
                                     "scale", "active", "active_in_hierarchy", "tag", "layer", "name"};

std::string join_names(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

nlohmann::json vec(engine::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

nlohmann::json object_value(const engine::game_object& o, const std::string& field) {
  const auto& t = o.transform();
  if (field == "position") return vec(t.position());
  if (field == "rotation") return vec(t.euler_angles());
  if (field == "local_position") return vec(t.local_position());
  if (field == "local_rotation") return vec(t.local_euler_angles());
  if (field == "scale") return vec(t.local_scale());
  if (field == "active") return o.active_self();
  if (field == "active_in_hierarchy") return o.active_in_hierarchy();
  if (field == "tag") return o.tag();
  if (field == "layer") return o.layer();
  if (field == "name") return o.name();
  return nullptr;
}

/// A list position as written after a field: digits only, short enough to read as a number.
bool is_position(const std::string& k) {
  // Fewer than nine digits keeps `std::stoul` within range, so `descend` can convert a position
  // without an exception. An empty key and "-1" are refused.
  return !k.empty() && k.size() < 9 && k.find_first_not_of("0123456789") == std::string::npos;
}

/// The watched field's whole value (before the keys below it), null when the object lacks it.
nlohmann::json field_value(const engine::game_object& o, const watch_path& s) {
  // `transform` is handled apart from the registered components: its fields are read from the
  // object itself.
  if (s.type == "transform") return object_value(o, s.field);
  engine::component* c = o.get_component(s.type);
  if (!c || !c->type()) return nullptr;
  // Every component has its enabled flag; a renderer's materials are read as they are now (the
  // game changes their textures), not as the level authored them.
  if (s.field == "enabled") return c->enabled();
  // The cast gives null for other components, which go on to their declared fields below. A
  // material without a texture gives a null entry, so list positions still match the materials.
  if (auto* r = dynamic_cast<engine::mesh_renderer*>(c); r && (s.field == "textures" || s.field == "materials")) {
    auto list = nlohmann::json::array();
    for (auto& m : r->materials()) {
      if (s.field == "materials") list.push_back(m.name);
      else if (m.main_texture) list.push_back(m.main_texture->name);
      else list.push_back(nullptr);
    }
    return list;
  }
  const auto* f = c->type()->find_field(s.field);
  if (!f) return nullptr;
  return f->codec->save(f->access(c));
}

/// Walks ".a.b" or ".0" below a saved value; null where the value has no such part.
nlohmann::json descend(nlohmann::json v, const std::vector<std::string>& sub) {
  // Each key replaces `v` by one of its parts: with {"a": [5, 7]} the keys `a` and `1` give 7. A
  // position past the end gives null, and without keys the whole value is returned.
  for (auto& k : sub) {
    if (v.is_object() && v.contains(k)) {
      // The part lives inside the value it replaces, so it is copied before `v` is overwritten.
      v = nlohmann::json(v[k]);
    } else if (v.is_array() && is_position(k) && std::stoul(k) < v.size()) {
      v = nlohmann::json(v[std::stoul(k)]);
    } else {
      return nullptr;
    }
  }
  return v;
}

/// Why the keys below a field can never name a part of its value, or nothing when they may: an
/// object's keys are fixed by its declaration; list positions may come and go while the run goes on.
std::optional<std::string> sub_problem(nlohmann::json v, const watch_path& s) {
  // `at` grows with the keys already passed, so that a message names the place that failed and not
  // just the field.
  std::string at = s.field;
  for (auto& k : s.sub) {
    // The check ends at the first list: in `points.0.x` the position is tested for its form, but
    // `x` is not looked at and reads null later if it is absent.
    if (v.is_array()) {
      if (!is_position(k)) return at + " is a list: below it come positions (0, 1, ...), not \"" + k + "\"";
      return std::nullopt;  // the elements of a list are not known before the run
    }
    if (!v.is_object()) return at + " is " + (v.is_null() ? std::string("null") : "a " + std::string(v.type_name())) +
                               ": there is nothing named \"" + k + "\" below it";
    if (!v.contains(k)) {
      std::vector<std::string> keys;
      for (auto& [key, value] : v.items()) keys.push_back(key);
      return at + " has no \"" + k + "\"; known: " + join_names(keys);
    }
    v = nlohmann::json(v[k]);
    at += "." + k;
  }
  return std::nullopt;
}

}  // namespace

watch_path parse_watch(const std::string& text) {
  watch_path s;
  s.text = text;
  // The last '#' divides the text, so an object path may contain that character itself.
  auto hash = text.rfind('#');
  if (hash == std::string::npos)
    throw watch_error("--watch " + text + ": expected PATH#type.field, for example player#transform.position");
  s.path = text.substr(0, hash);
  // One leading '@' is accepted and dropped; `text` keeps it for messages.
  if (!s.path.empty() && s.path[0] == '@') s.path.erase(0, 1);
  if (s.path.empty()) throw watch_error("--watch " + text + ": the object path before '#' is empty");
  std::string rest = text.substr(hash + 1);
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Splits at each dot and keeps empty pieces, so that the tests below can refuse them.
  // "transform.position.0" gives three parts, the third of which goes to `sub`; "transform." gives
  // an empty second part.
  while (true) {
    auto dot = rest.find('.', start);
    parts.push_back(rest.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() < 2 || parts[0].empty() || parts[1].empty())
    throw watch_error("--watch " + text + ": expected a component type and a field after '#', as in #transform.position");
  for (std::size_t i = 2; i < parts.size(); ++i)
    if (parts[i].empty()) throw watch_error("--watch " + text + ": empty name after '.'");
  s.type = parts[0];
  s.field = parts[1];
  s.sub.assign(parts.begin() + 2, parts.end());
  return s;
}

watcher::watcher(engine::world& w, std::vector<watch_path> paths) : w_(w), paths_(std::move(paths)) {
  const auto& reg = w_.registry();
  for (auto& s : paths_) {
    // This may be null. The type and field names are checked all the same, but the checks that
    // need a real object, for its component and the keys below the field, are then skipped.
    auto* o = find(s);
    if (s.type == "transform") {
      bool known = false;
      for (auto* f : object_fields) known = known || s.field == f;
      if (!known) {
        std::vector<std::string> names(std::begin(object_fields), std::end(object_fields));
        throw watch_error("--watch " + s.text + ": transform has no field \"" + s.field + "\"; known: " + join_names(names));
      }
    } else {
      const auto* type = reg.find(s.type);
      // A type without `create` is a record, which cannot be watched as a component of an object.
      if (!type || !type->create) {
        std::vector<std::string> types = reg.names();
        types.push_back("transform");
        throw watch_error("--watch " + s.text + ": no component type \"" + s.type + "\"" + engine::codecs::nearest_hint(s.type, types));
      }
      // `enabled` is accepted for every component, as `field_value` reads it from the component
      // and not from the declared fields.
      if (s.field != "enabled" && !type->find_field(s.field)) {
        std::vector<std::string> names;
        for (auto& f : type->fields) names.push_back(f.name);
        // The hint is sought before `enabled` joins the names, so it draws on declared fields
        // only.
        const std::string hint = engine::codecs::nearest_hint(s.field, names);
        names.push_back("enabled");
        throw watch_error("--watch " + s.text + ": " + s.type + " has no field \"" + s.field + "\"" +
                          (hint.empty() ? "; known: " + join_names(names) : hint));
      }
      if (o && !o->get_component(s.type))
        throw watch_error("--watch " + s.text + ": object \"" + s.path + "\" has no " + s.type + " component");
    }
    if (o && !s.sub.empty())
      if (auto problem = sub_problem(field_value(*o, s), s)) throw watch_error("--watch " + s.text + ": " + *problem);
    // An object of a later scene is not there yet: the watch reads null until it appears.
    if (!o) {
      // The paths have to be gathered first, because the hint in the note is chosen from
      // `known_paths_`.
      remember_paths();
      notes_.push_back("--watch " + s.text + ": no object at path \"" + s.path + "\" in the first scene" +
                       engine::codecs::nearest_hint(s.path, known_paths_) + "; it reads null until one appears");
    }
    // Added for absent objects too, to keep the index in step with `paths_`.
    found_.push_back(o != nullptr);
    std::string label = s.type + "." + s.field;
    for (auto& k : s.sub) label += "." + k;
    labels_.push_back(std::move(label));
  }
}

engine::game_object* watcher::find(const watch_path& s) const {
  // The path lookup comes first; `find` gets the same text only when that returns nothing.
  if (auto* o = w_.find_path(s.path)) return o;
  return w_.find(s.path);
}

nlohmann::json watcher::value(std::size_t i) const {
  const auto& s = paths_[i];
  auto* o = find(s);
  // An absent object reads null, as does a missing component or a part that is not there.
  return o ? descend(field_value(*o, s), s.sub) : nullptr;
}

void watcher::emit() {
  auto& tr = w_.trace();
  // Leaves before any lookup or saving, which would be wasted with no trace to receive the values.
  if (!tr.enabled()) return;
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    auto* o = find(paths_[i]);
    // Set once and never cleared, so an object that is destroyed later still counts as found.
    if (o) found_[i] = true;
    // While the object is absent the event carries the path as requested, and its value is null.
    std::string path = o ? o->path() : paths_[i].path;
    tr.emit("watch", std::string_view(path),
            {{"field", labels_[i]}, {"value", engine::json_text{engine::compact_json(value(i))}}});
  }
}

void watcher::remember_paths() {
  // A lambda held in `auto` cannot call itself by name, so the walk is kept in a `std::function`.
  // Paths are added without duplicates and never removed, so those recorded in an earlier scene
  // remain available for hints.
  std::function<void(const engine::game_object&)> add = [&](const engine::game_object& o) {
    const std::string p = o.path();
    if (std::find(known_paths_.begin(), known_paths_.end(), p) == known_paths_.end()) known_paths_.push_back(p);
    for (auto* c : o.children()) add(*c);
  };
  for (auto* r : w_.roots()) add(*r);
}

std::vector<std::string> watcher::never_found() {
  std::vector<std::string> out;
  // One walk serves all the missing paths, and none is made when every object was found. The world
  // must still hold the last scene's objects at this call for their paths to be offered.
  bool remembered = false;
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    if (found_[i]) continue;
    if (!remembered) remember_paths(), remembered = true;  // the last scene's objects too
    out.push_back("--watch " + paths_[i].text + ": no object at path \"" + paths_[i].path + "\" in any scene the run visited" +
                  engine::codecs::nearest_hint(paths_[i].path, known_paths_));
  }
  return out;
}

}  // namespace app
