// Gathering: layers, settings, assets and templates of every file, before anything is built.
#include "platform/level/level_loader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/text.h"

namespace engine::level_detail {

namespace {
// Checks the layers, settings, assets and templates sections of one file at a time and merges them
// into members shared by all files of the load. A bad entry is reported as a fault and skipped, so
// one pass reports as many faults as it can. For layers, assets and templates the first definition
// stays and a differing later one is a conflict, while a later valid setting overwrites an earlier
// one. The lookups clip, texture_named and layer read the merged result and throw on an unknown
// name, so they need gathering to have run first.
constexpr float min_fixed_step = 1e-4f;  // ten thousand steps a second
constexpr const char* min_fixed_step_text = "0.0001";
}  // namespace


namespace {

/// The fault of a name the level does not define; `hint` names the nearest one it does, if any.
field_error unknown_name(const char* what, const std::string& name, const std::string& hint) {
  // The message and the code "unknown-name" travel in the exception; it is up to whoever catches
  // it to turn them into a fault.
  return field_error(std::string("unknown ") + what + " " + in_quotes(name) + hint, "", "unknown-name");
}

}  // namespace

// The fault's hint: the nearest of the level's own, while the load's hint budget lasts.
template <class Asset, class Entries, class InWorld>
Asset level_loader::known_asset(const Entries& defined, InWorld in_world, const char* what,
                                const std::string& name) const {
  // The level's own definition is tried before the world's, so it hides a world asset of the same
  // name.
  if (auto it = defined.find(name); it != defined.end()) return it->second.asset;
  if (Asset a = in_world(name)) return a;
  // The list of names is built inside the callback, so its cost arises only if hint_among asks for
  // it; the count is passed separately.
  throw unknown_name(what, name, hint_among(name, defined.size(), [&] {
    std::vector<std::string> names;
    for (auto& [n, e] : defined) names.push_back(n);
    return names;
  }));
}

audio_clip level_loader::clip(const std::string& name) {
  return known_asset<audio_clip>(clips_, [&](const std::string& n) { return w_.find_clip(n); }, "sound clip", name);
}

texture level_loader::texture_named(const std::string& name) {
  return known_asset<texture>(textures_, [&](const std::string& n) { return w_.find_texture(n); }, "texture", name);
}

// Turns a layer name into its number, the index in layers_. If two numbers carry the same name,
// the lower one is returned.
int level_loader::layer(const std::string& name) {
  // Unnamed layers are empty strings in layers_, so an empty name must not be compared: it would
  // match the first unnamed slot instead of being reported.
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (!name.empty() && layers_[i] == name) return static_cast<int>(i);
  std::vector<std::string> names;
  // Unnamed slots would only add empty strings to the candidates for the hint.
  for (auto& l : layers_)
    if (!l.empty()) names.push_back(l);
  throw unknown_name("layer name", name, nearest_hint(name, names));
}

void level_loader::gather_layers(const source_file& f, const json& j) {
  if (!j.is_object()) {
    fault("wrong-type", f, "", "", "layers", "expected an object of layer numbers and names, got " + codecs::describe_json(j));
    return;
  }
  for (auto& [k, v] : j.items()) {
    std::string field = "layers." + k;
    // -1 stands for a key that is no number, so one range check below covers both "abc" and "32".
    int n = -1;
    // At most two digits and nothing else reach stoi, so it can neither throw nor overflow. "07"
    // is read as 7 and shares a slot with "7"; "-1" and "+5" fail on the sign.
    if (!k.empty() && k.size() <= 2 && std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }))
      n = std::stoi(k);
    if (n < 0 || n > 31) {
      fault("bad-value", f, "", "", field, "layer numbers run from 0 to 31, got " + in_quotes(k));
      continue;
    }
    if (!v.is_string() || v.get<std::string>().empty()) {
      fault("wrong-type", f, "", "", field, "expected a layer name, got " + codecs::describe_json(v));
      continue;
    }
    // The message uses dump, which writes control characters such as a newline as escapes, so the
    // raw name does not break up the output.
    if (has_control_character(v.get<std::string>())) {
      fault("bad-name", f, "", "", field, "a layer name cannot contain control characters, got " + v.dump());
      continue;
    }
    // The slot holds the name and the file that gave it; a null file means no file has named this
    // layer yet. Files may repeat a layer as long as the name is equal, and on a conflict the
    // earlier name stays.
    auto& slot = layer_src_[n];
    if (slot.second && slot.first != v.get<std::string>()) {
      fault("conflict", f, "", "", field,
            "layer " + k + " is named " + in_quotes(v.get<std::string>()) + " here and " + in_quotes(slot.first) + " in " +
                slot.second->name);
      continue;
    }
    slot = {v.get<std::string>(), &f};
    layers_[static_cast<std::size_t>(n)] = v.get<std::string>();
  }
}

// The range is checked as a double, before the conversion to float: 1e39 is a fine double but
// exceeds the float maximum of about 3.4e38, and converting it would be undefined.
bool level_loader::fits_float(const json& v) {
  return v.is_number() && std::isfinite(v.get<double>()) &&
         std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
}

/// A setting's number: above 0, or with `zero_allowed` at least 0 and, when `below` is given,
/// less than it. False, with the fault reported, otherwise.
bool level_loader::number_setting(const source_file& f, const std::string& field, const json& v, float& out,
                                  bool zero_allowed, std::optional<int> below) {
  // The upper bound is exclusive: with below at 90, 89.5 passes and 90 fails. fits_float comes
  // first, so get<double> is not called on a value that is no number.
  const bool ok = fits_float(v) && (zero_allowed ? v.get<double>() >= 0 : v.get<double>() > 0) &&
                  !(below && v.get<double>() >= *below);
  if (!ok) {
    const std::string expected = !zero_allowed ? std::string("a positive number")
                                               : "a number of 0 or more" +
                                                     (below ? " and below " + std::to_string(*below) : std::string());
    fault("bad-value", f, "", "", field, "expected " + expected + ", got " + codecs::describe_json(v));
    return false;
  }
  // Written only after every check, so a rejected value leaves the earlier setting or the default
  // in place.
  out = v.get<float>();
  return true;
}

void level_loader::gather_settings(const source_file& f, const json& j) {
  if (!j.is_object()) {
    fault("wrong-type", f, "", "", "settings", "expected an object, got " + codecs::describe_json(j));
    return;
  }
  // These lists only feed the spelling hints; the branches below decide what is accepted. A new
  // setting has to be added in both places.
  static const auto keys = keys_of({"fixed_delta_time", "maximum_delta_time", "gravity", "rays_hit_triggers", "nav"});
  static const auto nav_keys =
      keys_of({"agent_radius", "agent_height", "agent_climb", "agent_max_slope", "cell_size", "cell_height"});
  for (auto& [k, v] : j.items()) {
    std::string field = "settings." + k;
    if (k == "fixed_delta_time") {
      // The catch-up loop runs a step per fixed_delta_time of frame time: 1e-12 never catches up.
      if (number_setting(f, field, v, settings_.fixed_delta_time) && !(settings_.fixed_delta_time >= min_fixed_step)) {
        fault("bad-value", f, "", "", field, "expected at least " + std::string(min_fixed_step_text) + " s, got " + codecs::describe_json(v));
        // number_setting has already stored the too small step, so it is put back to the default,
        // not to a value an earlier file gave. A step of exactly 0.0001 is accepted.
        settings_.fixed_delta_time = level_settings{}.fixed_delta_time;
      }
    }
    else if (k == "maximum_delta_time") number_setting(f, field, v, settings_.maximum_delta_time);
    else if (k == "gravity") {
      // The codec reports a bad vector by throwing; catching it here turns it into a fault and
      // lets the remaining settings load.
      try {
        codecs::vec3_codec().load(&settings_.gravity, v, *this, false);
      } catch (const field_error& e) {
        fault("wrong-type", f, "", "", field, e.what());
      }
    } else if (k == "rays_hit_triggers") {
      if (v.is_boolean()) settings_.rays_hit_triggers = v.get<bool>();
      else fault("wrong-type", f, "", "", field, "expected true or false, got " + codecs::describe_json(v));
    } else if (k == "nav") {
      if (!v.is_object()) {
        fault("wrong-type", f, "", "", field, "expected an object, got " + codecs::describe_json(v));
        continue;
      }
      auto& n = settings_.nav;
      for (auto& [nk, nv] : v.items()) {
        std::string nf = field + "." + nk;
        // The key is mapped to the address of its field, and that address then picks the range to
        // check. A null pointer means the key is unknown, so it is tested first.
        float* dst = nk == "agent_radius"      ? &n.agent_radius
                     : nk == "agent_height"    ? &n.agent_height
                     : nk == "agent_climb"     ? &n.agent_climb
                     : nk == "agent_max_slope" ? &n.agent_max_slope
                     : nk == "cell_size"       ? &n.cell_size
                     : nk == "cell_height"     ? &n.cell_height
                                               : nullptr;
        // A radius of 0 skips the erosion from walls, a climb of 0 allows no steps, a slope of 0
        // only flat ground; height and cells need a size.
        if (!dst) fault("unknown-key", f, "", "", nf, "unknown setting" + nearest_hint(nk, nav_keys));
        else if (dst == &n.agent_radius || dst == &n.agent_climb) number_setting(f, nf, nv, *dst, true);
        else if (dst == &n.agent_max_slope) number_setting(f, nf, nv, *dst, true, 90);
        else number_setting(f, nf, nv, *dst);
      }
    } else {
      fault("unknown-key", f, "", "", field, "unknown setting" + nearest_hint(k, keys));
    }
  }
}

void level_loader::gather_assets(const source_file& f, const json& j) {
  if (!j.is_object()) {
    fault("wrong-type", f, "", "", "assets", "expected an object, got " + codecs::describe_json(j));
    return;
  }
  static const auto kinds = keys_of({"clips", "textures"});
  // An unknown kind, or one that is not an object, is skipped as a whole; the other kind is still
  // gathered.
  for (auto& [kind, list] : j.items()) {
    std::string field = "assets." + kind;
    if (kind != "clips" && kind != "textures") {
      fault("unknown-key", f, "", "", field, "unknown kind of asset" + nearest_hint(kind, kinds));
      continue;
    }
    if (!list.is_object()) {
      fault("wrong-type", f, "", "", field, "expected an object of assets by name, got " + codecs::describe_json(list));
      continue;
    }
    for (auto& [name, def] : list.items()) {
      // This dotted path, such as "assets.clips.door", is what locate_faults later splits to find
      // the value in the file.
      std::string af = field + "." + name;
      if (!def.is_object()) {
        fault("wrong-type", f, "", "", af, "expected an object, got " + codecs::describe_json(def));
        continue;
      }
      if (kind == "clips") gather_clip(f, af, name, def);
      else gather_texture(f, af, name, def);
    }
  }
}

void level_loader::gather_clip(const source_file& f, const std::string& field, const std::string& name,
                               const json& def) {
  audio_clip_asset a;
  a.name = name;
  // ok collects failures instead of returning at the first, so all faults of one clip come out
  // together. A clip with any fault is not stored, and a field that names it may then fail as
  // unknown too.
  bool ok = true, has_length = false;
  for (auto& [k, v] : def.items()) {
    if (k == "length") {
      has_length = true;
      if (!fits_float(v) || v.get<double>() < 0) {
        fault("bad-value", f, "", "", field + ".length", "expected a length in seconds (0 or more), got " + codecs::describe_json(v));
        ok = false;
      } else {
        a.length = v.get<float>();
      }
    } else {
      fault("unknown-key", f, "", "", field + "." + k, "unknown key of a sound clip" + nearest_hint(k, keys_of({"length"})));
      ok = false;
    }
  }
  // has_length is set even when the length is bad, so a wrong value is not reported a second time
  // as missing.
  if (!has_length) {
    fault("missing-key", f, "", "", field, "a sound clip needs a \"length\" in seconds");
    ok = false;
  }
  if (!ok) return;
  auto it = clips_.find(name);
  if (it != clips_.end()) {
    // Shared files may define the same clip again: an equal length is accepted silently, a
    // different one is a conflict. Either way the first asset stays. The lengths are compared as
    // floats, after conversion.
    if (it->second.asset->length != a.length)
      fault("conflict", f, "", "", field, "sound clip " + in_quotes(name) + " is also defined, differently, in " + it->second.file->name);
    return;
  }
  // The asset is const from here on, so everything that holds the pointer sees the same unchanging
  // clip.
  clips_[name] = {std::make_shared<const audio_clip_asset>(a), &f};
}

void level_loader::gather_texture(const source_file& f, const std::string& field, const std::string& name,
                                  const json& def) {
  texture_asset a;
  a.name = name;
  // Unlike a clip's length, neither size is required: a missing one keeps the default of
  // texture_asset.
  bool ok = true;
  for (auto& [k, v] : def.items()) {
    int* dst = k == "width" ? &a.width : k == "height" ? &a.height : nullptr;
    if (!dst) {
      fault("unknown-key", f, "", "", field + "." + k, "unknown key of a texture" + nearest_hint(k, keys_of({"width", "height"})));
      ok = false;
    } else if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1 << 20) {
      // Sizes run from 0 to 1048576 (1 << 20), both included. They are tested as long long before
      // the conversion to int, so 5000000000 is rejected here rather than cut down to a smaller
      // number.
      fault("bad-value", f, "", "", field + "." + k, "expected a size in pixels, got " + codecs::describe_json(v));
      ok = false;
    } else {
      *dst = v.get<int>();
    }
  }
  if (!ok) return;
  auto it = textures_.find(name);
  // Both sizes must match for a repeated definition to pass; the first asset is kept.
  if (it != textures_.end()) {
    if (it->second.asset->width != a.width || it->second.asset->height != a.height)
      fault("conflict", f, "", "", field, "texture " + in_quotes(name) + " is also defined, differently, in " + it->second.file->name);
    return;
  }
  textures_[name] = {std::make_shared<const texture_asset>(a), &f};
}

void level_loader::gather_templates(const source_file& f, const json& j) {
  if (!j.is_object()) {
    fault("wrong-type", f, "", "", "templates", "expected an object of templates by name, got " + codecs::describe_json(j));
    return;
  }
  for (auto& [name, body] : j.items()) {
    std::string loc = "templates/" + name;
    // The slash separates the parts of a location such as "templates/door/handle", so a name
    // containing one could not be told from a child.
    if (name.empty() || name.find('/') != std::string::npos || has_control_character(name)) {
      fault("bad-name", f, loc, "", "", "a template name must be non-empty, without '/' and without control characters");
      continue;
    }
    // Unlike assets, templates are not compared: a second definition is a conflict even if its
    // body is identical.
    if (auto it = templates_.find(name); it != templates_.end()) {
      fault("conflict", f, loc, "", "", "template " + in_quotes(name) + " is defined twice (also in " + it->second.file->name + ")");
      continue;
    }
    // A template left by an earlier load also blocks the name. The capture gives the name an alias
    // because a structured binding cannot be captured directly before C++20.
    if (std::any_of(existing_templates_.begin(), existing_templates_.end(),
                    [&key = name](game_object* t) { return t->name() == key; })) {
      fault("conflict", f, loc, "", "", "a template named " + in_quotes(name) + " is already loaded");
      continue;
    }
    template_def d;
    d.name = name;
    // Points into the document of f and copies nothing, so that document must stay alive and
    // unchanged until ensure_template has built the body.
    d.body = &body;
    d.file = &f;
    templates_[name] = d;
    // Keeps the order in which templates were gathered, next to the lookup by name in templates_.
    template_order_.push_back(name);
  }
}

}  // namespace engine::level_detail
