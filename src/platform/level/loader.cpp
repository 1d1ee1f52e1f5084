#include "platform/level/loader.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/level/registry.h"
#include "platform/runtime/world.h"

namespace engine {

std::string level_fault::text() const {
  std::string where = object;
  auto add = [&](const std::string& part) { where += (where.empty() ? "" : " ") + part; };
  if (!component.empty()) add(component + (field.empty() ? "" : "." + field));
  else if (!field.empty()) add(field);
  return file + ": " + (where.empty() ? "" : where + ": ") + message;
}

namespace {

namespace fs = std::filesystem;

// ---- names ------------------------------------------------------------------------------------------

std::string in_quotes(std::string_view s) { return json(std::string(s)).dump(); }

/// " (nearest known: "x")", or "" when there is nothing to suggest.
std::string nearest_hint(std::string_view word, const std::vector<std::string>& names) {
  std::string best = codecs::nearest_name(word, names);
  return best.empty() ? "" : " (nearest known: " + in_quotes(best) + ")";
}

std::vector<std::string> keys_of(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// ---- files --------------------------------------------------------------------------------------------

struct source_file {
  std::string name;  // for messages
  fs::path dir;      // includes resolve against it
  json doc;
};

/// "line 3, column 7: <what the parser says>" from a parse error.
std::string describe_parse_error(const std::string& text, const json::parse_error& e) {
  std::size_t byte = std::min<std::size_t>(e.byte == 0 ? 1 : e.byte, text.size() + 1);
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') ++line, column = 1;
    else ++column;
  }
  std::string what = e.what();
  auto at = what.find("column ");
  if (at != std::string::npos) {
    auto colon = what.find(": ", at);
    if (colon != std::string::npos) what = what.substr(colon + 2);
  } else if (auto br = what.find("] "); br != std::string::npos) {
    what = what.substr(br + 2);
  }
  return "JSON syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

/// The parser reports a number beyond double's range ("number overflow parsing '1e400'") without a
/// position: find the number outside strings to name its line and column.
std::string describe_number_overflow(const std::string& text, const json::out_of_range& e) {
  std::string what = e.what();
  auto open = what.find('\'');
  auto close = what.rfind('\'');
  std::string number = open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : "";
  std::size_t line = 1, column = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!in_string && !number.empty() && text.compare(i, number.size(), number) == 0 &&
        (i == 0 || std::string_view(" \t\r\n:,[").find(text[i - 1]) != std::string_view::npos))
      return "JSON syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": number " +
             number + " is out of range";
    if (in_string && c == '\\') {
      ++i, column += 2;
      continue;
    }
    if (c == '"') in_string = !in_string;
    if (c == '\n') ++line, column = 1;
    else ++column;
  }
  return "JSON syntax error: number " + number + " is out of range";
}

/// Builds the document while watching for a key written twice in one JSON object (the parser
/// would keep the last one silently), and names where: the keys and list positions down to it, a
/// list element shown by its "name" or "type" when it gave one before the duplicate. A SAX handler
/// around the parser's plain document builder: the parser's callback variant rescans a list at the
/// end of each element, which turns long lists quadratic.
class duplicate_key_finder {
 public:
  explicit duplicate_key_finder(json& doc) : dom_(doc, true) {}

  bool null() { return value(dom_.null()); }
  bool boolean(bool v) { return value(dom_.boolean(v)); }
  bool number_integer(json::number_integer_t v) { return value(dom_.number_integer(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return value(dom_.number_unsigned(v)); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return value(dom_.number_float(v, s)); }
  bool string(json::string_t& v) {
    if (!stack_.empty() && stack_.back().object &&
        (stack_.back().key == "name" || (stack_.back().key == "type" && stack_.back().label.empty())))
      stack_.back().label = v;
    return value(dom_.string(v));
  }
  bool binary(json::binary_t& v) { return value(dom_.binary(v)); }
  bool start_object(std::size_t n) {
    stack_.push_back({true});
    return dom_.start_object(n);
  }
  bool key(json::string_t& k) {
    auto& f = stack_.back();
    f.key = k;
    if (!f.keys.insert(f.key).second && message_.empty())
      message_ = "duplicate key " + in_quotes(f.key) + (stack_.size() > 1 ? " in " + where() : "") +
                 ": a key may appear once in an object";
    return dom_.key(k);
  }
  bool end_object() {
    stack_.pop_back();
    element_done();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    stack_.push_back({false});
    return dom_.start_array(n);
  }
  bool end_array() {
    stack_.pop_back();
    element_done();
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
    return dom_.parse_error(at, token, e);
  }

  /// Empty when every object's keys were distinct.
  const std::string& message() const { return message_; }

 private:
  struct frame {
    bool object;
    std::set<std::string> keys = {};
    std::string key = {};    // the key whose value is being read
    std::string label = {};  // the object's "name" (or "type") once read
    std::size_t index = 0;   // list position
  };
  bool value(bool ok) {
    element_done();
    return ok;
  }
  void element_done() {
    if (!stack_.empty() && !stack_.back().object) ++stack_.back().index;
  }
  std::string where() const {
    std::string out;
    for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
      const auto& f = stack_[i];
      const auto& child = stack_[i + 1];
      std::string part = f.object ? f.key : (child.label.empty() ? std::to_string(f.index) : child.label);
      out += (out.empty() ? "" : "/") + part;
    }
    return out;
  }
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::vector<frame> stack_;
  std::string message_;
};

// ---- the loader ---------------------------------------------------------------------------------------

class level_loader final : public load_context {
 public:
  level_loader(world& w, const component_registry& reg) : w_(w), reg_(reg) {
    existing_roots_ = w.roots();
    existing_templates_ = w.templates();
    layers_ = {};
    for (int i = 0; i < 32; ++i) layers_[static_cast<std::size_t>(i)] = w.layer_name(i);
    settings_ = w.settings();
  }

  /// Reads the top file and everything it includes.
  void read_top(const std::string& text, const std::string& name, const fs::path& dir, const fs::path* disk) {
    std::vector<std::string> chain{name};
    std::vector<fs::path> chain_paths;
    if (disk) {
      std::error_code ec;
      auto canon = fs::weakly_canonical(*disk, ec);
      chain_paths.push_back(ec ? *disk : canon);
      included_.insert(chain_paths.back());
    } else {
      chain_paths.emplace_back();
    }
    parse_and_gather(text, name, dir, chain, chain_paths);
  }

  void read_missing_top(const std::string& name, const std::string& why) { fault(name, "", "", "", why); }

  /// Builds, resolves and checks everything; on success moves it into the world when `apply`.
  load_result finish(bool apply) {
    build_all();
    resolve_all();
    check_required();
    run_validators();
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

  // ---- load_context -------------------------------------------------------------------------------

  void resolve_object(const std::string& text, bool required, std::function<void(game_object*)> set) override {
    if (current_load_ < 0) throw field_error("references are not allowed here");
    pending p;
    p.load = current_load_;
    p.text = text;
    p.required = required;
    p.set_object = std::move(set);
    pending_.push_back(std::move(p));
    ++loads_[static_cast<std::size_t>(current_load_)].refs;
  }

  void resolve_component(const std::string& text, bool required, std::type_index type,
                         std::function<bool(component*)> set) override {
    if (current_load_ < 0) throw field_error("references are not allowed here");
    pending p;
    p.load = current_load_;
    p.text = text;
    p.required = required;
    p.is_component = true;
    p.type = type;
    p.set_component = std::move(set);
    pending_.push_back(std::move(p));
    ++loads_[static_cast<std::size_t>(current_load_)].refs;
  }

  audio_clip clip(const std::string& name) override {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.asset;
    if (auto c = w_.find_clip(name)) return c;
    std::vector<std::string> names;
    for (auto& [n, c] : clips_) names.push_back(n);
    throw field_error("unknown sound clip " + in_quotes(name) + nearest_hint(name, names));
  }

  texture texture_named(const std::string& name) override {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.asset;
    if (auto t = w_.find_texture(name)) return t;
    std::vector<std::string> names;
    for (auto& [n, t] : textures_) names.push_back(n);
    throw field_error("unknown texture " + in_quotes(name) + nearest_hint(name, names));
  }

  int layer(const std::string& name) override {
    for (std::size_t i = 0; i < layers_.size(); ++i)
      if (!name.empty() && layers_[i] == name) return static_cast<int>(i);
    std::vector<std::string> names;
    for (auto& l : layers_)
      if (!l.empty()) names.push_back(l);
    throw field_error("unknown layer name " + in_quotes(name) + nearest_hint(name, names));
  }

  std::string describe_component_type(std::type_index type) const override {
    if (auto* t = reg_.find(type)) return t->name;
    // A base class without a registration of its own (collider, say): its plain C++ name.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string n = status == 0 && d ? d.get() : type.name();
    auto colon = n.rfind("::");
    return colon == std::string::npos ? n : n.substr(colon + 2);
  }

 private:
  template <class A>
  struct asset_entry {
    A asset;
    const source_file* file = nullptr;
  };

  struct template_def {
    std::string name;
    const json* body = nullptr;
    const source_file* file = nullptr;
    enum { unbuilt, building, built } state = unbuilt;
    game_object* root = nullptr;
  };

  /// One field loaded from level data into a component. Kept while it holds references: a copy of
  /// the component's template loads the field again, so its paths resolve in the copy's tree.
  struct field_load {
    component* comp = nullptr;
    game_object* holder = nullptr;
    const field_desc* field = nullptr;
    json value;
    const source_file* file = nullptr;
    game_object* boundary = nullptr;  // relative paths stay below it; null in the scene
    std::vector<std::shared_ptr<const ref_remap>> chain;  // copies the load went through, inner first
    int origin = -1;                                      // the load this one copies
    int refs = 0;
    bool cancelled = false;  // overridden, or failed to load
    bool failed = false;     // a reference of it did not resolve
  };

  struct pending {
    int load = -1;
    std::string text;
    bool required = false;
    bool is_component = false;
    std::type_index type{typeid(void)};
    std::function<void(game_object*)> set_object;
    std::function<bool(component*)> set_component;
  };

  struct object_info {
    std::string loc;
    const source_file* file = nullptr;
    game_object* boundary = nullptr;
  };

  struct component_info {
    const source_file* file = nullptr;
    const component* origin = nullptr;  // template component this one was copied from
    std::set<std::pair<std::string, std::string>> reported;
  };

  // ---- faults -------------------------------------------------------------------------------------

  void fault(const std::string& file, const std::string& object, const std::string& comp, const std::string& field,
             const std::string& message) {
    faults_.push_back({file, object, comp, field, message});
  }
  void fault(const source_file& f, const std::string& object, const std::string& comp, const std::string& field,
             const std::string& message) {
    fault(f.name, object, comp, field, message);
  }

  std::string loc_of(const game_object* o) const {
    auto it = objects_.find(o);
    return it != objects_.end() ? it->second.loc : o->path();
  }

  // ---- reading and gathering ----------------------------------------------------------------------

  void parse_and_gather(const std::string& text, const std::string& name, const fs::path& dir,
                        std::vector<std::string>& chain, std::vector<fs::path>& chain_paths) {
    auto file = std::make_unique<source_file>();
    file->name = name;
    file->dir = dir;
    duplicate_key_finder duplicates(file->doc);
    try {
      json::sax_parse(text, &duplicates, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
      fault(name, "", "", "", describe_parse_error(text, e));
      return;
    } catch (const json::out_of_range& e) {
      fault(name, "", "", "", describe_number_overflow(text, e));
      return;
    }
    if (!duplicates.message().empty()) {
      fault(name, "", "", "", duplicates.message());
      return;
    }
    source_file& f = *file;
    files_.push_back(std::move(file));
    if (!f.doc.is_object()) {
      fault(f, "", "", "", "a level is a JSON object, got " + codecs::describe_json(f.doc));
      return;
    }
    static const auto top_keys = keys_of({"include", "layers", "settings", "assets", "templates", "objects"});
    for (auto& [k, v] : f.doc.items())
      if (std::find(top_keys.begin(), top_keys.end(), k) == top_keys.end())
        fault(f, "", "", k, "unknown key" + nearest_hint(k, top_keys));

    if (auto it = f.doc.find("include"); it != f.doc.end()) {
      json list = it->is_string() ? json::array({*it}) : *it;
      if (!list.is_array()) {
        fault(f, "", "", "include", "expected a list of file names, got " + codecs::describe_json(*it));
      } else {
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (!list[i].is_string() || list[i].get<std::string>().empty()) {
            fault(f, "", "", "include[" + std::to_string(i) + "]",
                  "expected a file name, got " + codecs::describe_json(list[i]));
            continue;
          }
          include(f, list[i].get<std::string>(), chain, chain_paths);
        }
      }
    }
    if (auto it = f.doc.find("layers"); it != f.doc.end()) gather_layers(f, *it);
    if (auto it = f.doc.find("settings"); it != f.doc.end()) gather_settings(f, *it);
    if (auto it = f.doc.find("assets"); it != f.doc.end()) gather_assets(f, *it);
    if (auto it = f.doc.find("templates"); it != f.doc.end()) gather_templates(f, *it);
    if (auto it = f.doc.find("objects"); it != f.doc.end()) {
      if (!it->is_array()) fault(f, "", "", "objects", "expected a list of objects, got " + codecs::describe_json(*it));
      else
        for (auto& o : *it) objects_src_.push_back({&f, &o});
    }
  }

  void include(const source_file& from, const std::string& what, std::vector<std::string>& chain,
               std::vector<fs::path>& chain_paths) {
    fs::path disk = from.dir / what;
    std::string name = (fs::path(from.name).parent_path() / what).lexically_normal().generic_string();
    std::error_code ec;
    fs::path canon = fs::weakly_canonical(disk, ec);
    if (ec) canon = disk.lexically_normal();
    auto cyc = std::find(chain_paths.begin(), chain_paths.end(), canon);
    if (cyc != chain_paths.end()) {
      std::string text;
      for (auto i = static_cast<std::size_t>(cyc - chain_paths.begin()); i < chain.size(); ++i) text += chain[i] + " -> ";
      fault(from, "", "", "include", "include cycle: " + text + name);
      return;
    }
    if (included_.count(canon)) return;  // shared files are merged once
    if (!fs::is_regular_file(canon, ec)) {
      fault(from, "", "", "include", "included file " + in_quotes(what) + " not found (looked for " + disk.generic_string() + ")");
      return;
    }
    std::ifstream in(canon, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    if (!in && !in.eof()) {
      fault(from, "", "", "include", "cannot read the included file " + in_quotes(what));
      return;
    }
    included_.insert(canon);
    chain.push_back(name);
    chain_paths.push_back(canon);
    parse_and_gather(buf.str(), name, canon.parent_path(), chain, chain_paths);
    chain.pop_back();
    chain_paths.pop_back();
  }

  void gather_layers(const source_file& f, const json& j) {
    if (!j.is_object()) {
      fault(f, "", "", "layers", "expected an object of layer numbers and names, got " + codecs::describe_json(j));
      return;
    }
    for (auto& [k, v] : j.items()) {
      std::string field = "layers." + k;
      int n = -1;
      if (!k.empty() && k.size() <= 2 && std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }))
        n = std::stoi(k);
      if (n < 0 || n > 31) {
        fault(f, "", "", field, "layer numbers run from 0 to 31, got " + in_quotes(k));
        continue;
      }
      if (!v.is_string() || v.get<std::string>().empty()) {
        fault(f, "", "", field, "expected a layer name, got " + codecs::describe_json(v));
        continue;
      }
      auto& slot = layer_src_[n];
      if (slot.second && slot.first != v.get<std::string>()) {
        fault(f, "", "", field,
              "layer " + k + " is named " + in_quotes(v.get<std::string>()) + " here and " + in_quotes(slot.first) + " in " +
                  slot.second->name);
        continue;
      }
      slot = {v.get<std::string>(), &f};
      layers_[static_cast<std::size_t>(n)] = v.get<std::string>();
    }
  }

  static bool fits_float(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>()) &&
           std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
  }

  /// A setting's number: above 0, or with `zero_allowed` at least 0 and, when `below` is given,
  /// less than it. False, with the fault reported, otherwise.
  bool number_setting(const source_file& f, const std::string& field, const json& v, float& out,
                      bool zero_allowed = false, std::optional<int> below = std::nullopt) {
    const bool ok = fits_float(v) && (zero_allowed ? v.get<double>() >= 0 : v.get<double>() > 0) &&
                    !(below && v.get<double>() >= *below);
    if (!ok) {
      const std::string expected = !zero_allowed ? std::string("a positive number")
                                                 : "a number of 0 or more" +
                                                       (below ? " and below " + std::to_string(*below) : std::string());
      fault(f, "", "", field, "expected " + expected + ", got " + codecs::describe_json(v));
      return false;
    }
    out = v.get<float>();
    return true;
  }

  void gather_settings(const source_file& f, const json& j) {
    if (!j.is_object()) {
      fault(f, "", "", "settings", "expected an object, got " + codecs::describe_json(j));
      return;
    }
    static const auto keys = keys_of({"fixed_delta_time", "maximum_delta_time", "gravity", "rays_hit_triggers", "nav"});
    static const auto nav_keys =
        keys_of({"agent_radius", "agent_height", "agent_climb", "agent_max_slope", "cell_size", "cell_height"});
    for (auto& [k, v] : j.items()) {
      std::string field = "settings." + k;
      if (k == "fixed_delta_time") number_setting(f, field, v, settings_.fixed_delta_time);
      else if (k == "maximum_delta_time") number_setting(f, field, v, settings_.maximum_delta_time);
      else if (k == "gravity") {
        try {
          codecs::vec3_codec().load(&settings_.gravity, v, *this, false);
        } catch (const field_error& e) {
          fault(f, "", "", field, e.what());
        }
      } else if (k == "rays_hit_triggers") {
        if (v.is_boolean()) settings_.rays_hit_triggers = v.get<bool>();
        else fault(f, "", "", field, "expected true or false, got " + codecs::describe_json(v));
      } else if (k == "nav") {
        if (!v.is_object()) {
          fault(f, "", "", field, "expected an object, got " + codecs::describe_json(v));
          continue;
        }
        auto& n = settings_.nav;
        for (auto& [nk, nv] : v.items()) {
          std::string nf = field + "." + nk;
          float* dst = nk == "agent_radius"      ? &n.agent_radius
                       : nk == "agent_height"    ? &n.agent_height
                       : nk == "agent_climb"     ? &n.agent_climb
                       : nk == "agent_max_slope" ? &n.agent_max_slope
                       : nk == "cell_size"       ? &n.cell_size
                       : nk == "cell_height"     ? &n.cell_height
                                                 : nullptr;
          // A radius of 0 skips the erosion from walls, a climb of 0 allows no steps, a slope of 0
          // only flat ground; height and cells need a size.
          if (!dst) fault(f, "", "", nf, "unknown setting" + nearest_hint(nk, nav_keys));
          else if (dst == &n.agent_radius || dst == &n.agent_climb) number_setting(f, nf, nv, *dst, true);
          else if (dst == &n.agent_max_slope) number_setting(f, nf, nv, *dst, true, 90);
          else number_setting(f, nf, nv, *dst);
        }
      } else {
        fault(f, "", "", field, "unknown setting" + nearest_hint(k, keys));
      }
    }
  }

  void gather_assets(const source_file& f, const json& j) {
    if (!j.is_object()) {
      fault(f, "", "", "assets", "expected an object, got " + codecs::describe_json(j));
      return;
    }
    static const auto kinds = keys_of({"clips", "textures"});
    for (auto& [kind, list] : j.items()) {
      std::string field = "assets." + kind;
      if (kind != "clips" && kind != "textures") {
        fault(f, "", "", field, "unknown kind of asset" + nearest_hint(kind, kinds));
        continue;
      }
      if (!list.is_object()) {
        fault(f, "", "", field, "expected an object of assets by name, got " + codecs::describe_json(list));
        continue;
      }
      for (auto& [name, def] : list.items()) {
        std::string af = field + "." + name;
        if (!def.is_object()) {
          fault(f, "", "", af, "expected an object, got " + codecs::describe_json(def));
          continue;
        }
        if (kind == "clips") gather_clip(f, af, name, def);
        else gather_texture(f, af, name, def);
      }
    }
  }

  void gather_clip(const source_file& f, const std::string& field, const std::string& name, const json& def) {
    audio_clip_asset a;
    a.name = name;
    bool ok = true, has_length = false;
    for (auto& [k, v] : def.items()) {
      if (k == "length") {
        has_length = true;
        if (!fits_float(v) || v.get<double>() < 0) {
          fault(f, "", "", field + ".length", "expected a length in seconds (0 or more), got " + codecs::describe_json(v));
          ok = false;
        } else {
          a.length = v.get<float>();
        }
      } else {
        fault(f, "", "", field + "." + k, "unknown key of a sound clip" + nearest_hint(k, keys_of({"length"})));
        ok = false;
      }
    }
    if (!has_length) {
      fault(f, "", "", field, "a sound clip needs a \"length\" in seconds");
      ok = false;
    }
    if (!ok) return;
    auto it = clips_.find(name);
    if (it != clips_.end()) {
      if (it->second.asset->length != a.length)
        fault(f, "", "", field, "sound clip " + in_quotes(name) + " is also defined, differently, in " + it->second.file->name);
      return;
    }
    clips_[name] = {std::make_shared<const audio_clip_asset>(a), &f};
  }

  void gather_texture(const source_file& f, const std::string& field, const std::string& name, const json& def) {
    texture_asset a;
    a.name = name;
    bool ok = true;
    for (auto& [k, v] : def.items()) {
      int* dst = k == "width" ? &a.width : k == "height" ? &a.height : nullptr;
      if (!dst) {
        fault(f, "", "", field + "." + k, "unknown key of a texture" + nearest_hint(k, keys_of({"width", "height"})));
        ok = false;
      } else if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1 << 20) {
        fault(f, "", "", field + "." + k, "expected a size in pixels, got " + codecs::describe_json(v));
        ok = false;
      } else {
        *dst = v.get<int>();
      }
    }
    if (!ok) return;
    auto it = textures_.find(name);
    if (it != textures_.end()) {
      if (it->second.asset->width != a.width || it->second.asset->height != a.height)
        fault(f, "", "", field, "texture " + in_quotes(name) + " is also defined, differently, in " + it->second.file->name);
      return;
    }
    textures_[name] = {std::make_shared<const texture_asset>(a), &f};
  }

  void gather_templates(const source_file& f, const json& j) {
    if (!j.is_object()) {
      fault(f, "", "", "templates", "expected an object of templates by name, got " + codecs::describe_json(j));
      return;
    }
    for (auto& [name, body] : j.items()) {
      std::string loc = "templates/" + name;
      if (name.empty() || name.find('/') != std::string::npos) {
        fault(f, loc, "", "", "a template name must be non-empty and without '/'");
        continue;
      }
      if (auto it = templates_.find(name); it != templates_.end()) {
        fault(f, loc, "", "", "template " + in_quotes(name) + " is defined twice (also in " + it->second.file->name + ")");
        continue;
      }
      if (std::any_of(existing_templates_.begin(), existing_templates_.end(),
                      [&key = name](game_object* t) { return t->name() == key; })) {
        fault(f, loc, "", "", "a template named " + in_quotes(name) + " is already loaded");
        continue;
      }
      template_def d;
      d.name = name;
      d.body = &body;
      d.file = &f;
      templates_[name] = d;
      template_order_.push_back(name);
    }
  }

  // ---- building -----------------------------------------------------------------------------------

  /// Objects `j` builds with its children and template copies, saturating just past max_objects.
  /// A template copying itself counts as one object here, and so does what nests deeper than
  /// max_depth; the build reports both.
  std::size_t expanded_size(const json& j, std::map<std::string, std::size_t>& sizes, int depth = 0) const {
    if (!j.is_object() || depth >= max_depth) return 1;
    std::size_t n = 1;
    if (auto it = j.find("template"); it != j.end() && it->is_string()) {
      const std::string name = it->get<std::string>();
      if (auto t = templates_.find(name); t != templates_.end()) {
        auto [memo, fresh] = sizes.try_emplace(name, 1);  // 1 while it is being measured
        if (fresh) memo->second = expanded_size(*t->second.body, sizes, depth + 1);
        n = memo->second;
      } else {
        if (const game_object* e = loaded_template(name)) n = subtree_size(*e);
      }
    }
    if (auto it = j.find("children"); it != j.end() && it->is_array())
      for (auto& c : *it) n = std::min(max_objects + 1, n + expanded_size(c, sizes, depth + 1));
    return std::min(max_objects + 1, n);
  }

  /// Whether the level stays within max_objects; otherwise reports the largest part and says no.
  bool within_object_limit() {
    std::map<std::string, std::size_t> sizes;
    std::size_t total = 0, largest = 0;
    std::string largest_loc;
    const source_file* largest_file = nullptr;
    auto count = [&](const json& j, const source_file* f, std::string loc) {
      const std::size_t n = expanded_size(j, sizes);
      total = std::min(max_objects + 1, total + n);
      if (n > largest) largest = n, largest_loc = std::move(loc), largest_file = f;
    };
    for (auto& name : template_order_) count(*templates_[name].body, templates_[name].file, "templates/" + name);
    for (std::size_t i = 0; i < objects_src_.size(); ++i)
      count(*objects_src_[i].second, objects_src_[i].first, "objects/" + display_name(*objects_src_[i].second, i));
    if (total <= max_objects) return true;
    fault(*largest_file, largest_loc, "", "",
          "the level would build more than " + std::to_string(max_objects) +
              " objects (templates copied inside templates multiply); this one alone builds " +
              (largest > max_objects ? "more than " + std::to_string(max_objects) : std::to_string(largest)));
    return false;
  }

  void build_all() {
    if (!within_object_limit()) return;
    for (auto& name : template_order_) ensure_template(templates_[name]);
    for (auto& [f, j] : objects_src_) {
      std::string loc = "objects/" + display_name(*j, scene_roots_.size());
      if (game_object* o = build_object(*j, *f, loc, nullptr, nullptr, false, nullptr)) scene_roots_.push_back(o);
    }
  }

  static std::string display_name(const json& j, std::size_t index) {
    if (j.is_object()) {
      if (auto it = j.find("name"); it != j.end() && it->is_string()) return it->get<std::string>();
      if (auto it = j.find("template"); it != j.end() && it->is_string()) return it->get<std::string>();
    }
    return "[" + std::to_string(index) + "]";
  }

  game_object* ensure_template(template_def& d) {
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
  const game_object* template_for_copy(const std::string& name, const source_file& f, const std::string& loc) {
    if (auto it = templates_.find(name); it != templates_.end()) {
      if (it->second.state == template_def::building) {
        std::string chain;
        auto from = std::find(building_.begin(), building_.end(), name);
        for (auto i = from; i != building_.end(); ++i) chain += *i + " -> ";
        fault(f, loc, "", "template", "template " + in_quotes(name) + " contains a copy of itself (" + chain + name + ")");
        return nullptr;
      }
      game_object* r = ensure_template(it->second);
      if (!r) fault(f, loc, "", "template", "template " + in_quotes(name) + " could not be built");
      return r;
    }
    if (const game_object* t = loaded_template(name)) return t;
    std::vector<std::string> names(template_order_.begin(), template_order_.end());
    for (auto* t : existing_templates_) names.push_back(t->name());
    fault(f, loc, "", "template", "unknown template " + in_quotes(name) + nearest_hint(name, names));
    return nullptr;
  }

  /// Builds one object (and its subtree) as a template object. `boundary` is the root of the
  /// template being built (null in the scene); `template_root` starts a new template.
  game_object* build_object(const json& j, const source_file& f, const std::string& loc, game_object* parent,
                            game_object* boundary, bool template_root, const std::string* forced_name) {
    if (!j.is_object()) {
      fault(f, loc, "", "", "expected an object, got " + codecs::describe_json(j));
      return nullptr;
    }
    if (depth_ >= max_depth) {
      fault(f, loc, "", "", "objects nest deeper than " + std::to_string(max_depth) + " levels");
      return nullptr;
    }
    struct nest {
      int& d;
      explicit nest(int& d_) : d(++d_) {}
      ~nest() { --d; }
    } nested(depth_);
    static const auto object_keys = keys_of({"name", "tag", "layer", "active", "position", "rotation", "scale",
                                             "components", "children", "template", "set"});
    for (auto& [k, v] : j.items())
      if (std::find(object_keys.begin(), object_keys.end(), k) == object_keys.end())
        fault(f, loc, "", "", "unknown object key " + in_quotes(k) + nearest_hint(k, object_keys));

    std::string name;
    bool has_name = false;
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string() || it->get<std::string>().empty()) {
        fault(f, loc, "", "name", "expected a name, got " + codecs::describe_json(*it));
      } else if (it->get<std::string>().find('/') != std::string::npos) {
        fault(f, loc, "", "name", "an object name cannot contain '/', got " + it->dump());
      } else if (forced_name && it->get<std::string>() != *forced_name) {
        fault(f, loc, "", "name", "a template is named by its key " + in_quotes(*forced_name) + ", got " + it->dump());
      } else {
        name = it->get<std::string>();
        has_name = true;
      }
    }
    if (forced_name) name = *forced_name, has_name = true;

    const game_object* source = nullptr;
    bool copy_requested = false;
    if (auto it = j.find("template"); it != j.end()) {
      copy_requested = true;
      if (!it->is_string()) fault(f, loc, "", "template", "expected a template name, got " + codecs::describe_json(*it));
      else source = template_for_copy(it->get<std::string>(), f, loc);
      if (!has_name && it->is_string()) name = it->get<std::string>(), has_name = true;
    }
    if (!has_name && !j.contains("name")) fault(f, loc, "", "", "an object needs a \"name\"");
    if (name.empty()) name = "?";

    game_object* o = nullptr;
    std::shared_ptr<ref_remap> remap;
    if (source) {
      o = &copy_template(*source, parent, f, loc, boundary, template_root, remap);
      o->set_name(name);
    } else {
      o = &w_.create_template(name, parent);
      objects_[o] = {loc, &f, template_root ? o : boundary};
    }
    if (!parent) created_.push_back(o);
    if (template_root) boundary = o;

    apply_object_keys(*o, j, f, loc);
    if (auto it = j.find("components"); it != j.end()) build_components(*o, *it, f, loc, boundary, source != nullptr);
    if (auto it = j.find("set"); it != j.end()) {
      if (!copy_requested) fault(f, loc, "", "set", "\"set\" applies only to template copies");
      else if (source) apply_set(*o, *it, f, loc, boundary);
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        fault(f, loc, "", "children", "expected a list of objects, got " + codecs::describe_json(*it));
      } else {
        std::size_t first = o->children().size();
        for (std::size_t i = 0; i < it->size(); ++i)
          build_object((*it)[i], f, loc + "/" + display_name((*it)[i], first + i), o, boundary, false, nullptr);
      }
    }
    return o;
  }

  /// A template an earlier load left in the world, by name (the first of that name), or null.
  game_object* loaded_template(std::string_view name) const {
    for (auto* t : existing_templates_)
      if (t->name() == name) return t;
    return nullptr;
  }

  static std::size_t subtree_size(const game_object& o) {
    std::size_t n = 1;
    for (auto* c : o.children()) n += subtree_size(*c);
    return n;
  }

  game_object& copy_template(const game_object& source, game_object* parent, const source_file& f,
                             const std::string& loc, game_object* boundary, bool template_root,
                             std::shared_ptr<ref_remap>& remap) {
    game_object& copy = w_.copy_as_template(source, parent);
    // copy_as_template keeps its remap to itself: rebuild it by walking both trees in step.
    remap = std::make_shared<ref_remap>();
    map_trees(source, copy, *remap);
    // Locations of the copied objects, their boundary and their components' origins.
    game_object* copy_boundary = template_root ? &copy : boundary;
    name_copies(copy, loc, f, copy_boundary);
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
      l.holder = obj != remap->objects.end() ? obj->second : &it->second->object();
      l.field = loads_[i].field;
      l.value = loads_[i].value;
      l.file = loads_[i].file;
      l.boundary = bound != remap->objects.end() ? bound->second : copy_boundary;
      l.chain = loads_[i].chain;
      l.chain.push_back(remap);
      l.origin = static_cast<int>(i);
      run_load(std::move(l));
    }
    return copy;
  }

  static void map_trees(const game_object& src, game_object& dst, ref_remap& remap) {
    remap.objects[&src] = &dst;
    std::vector<const component*> sc;
    for (auto& c : src.components())
      if (!c->destroy_pending() && c->type() && c->type()->create) sc.push_back(c.get());
    for (std::size_t i = 0; i < sc.size() && i < dst.components().size(); ++i)
      remap.components[sc[i]] = dst.components()[i].get();
    for (std::size_t i = 0; i < src.children().size() && i < dst.children().size(); ++i)
      map_trees(*src.children()[i], *dst.children()[i], remap);
  }

  void name_copies(game_object& o, const std::string& loc, const source_file& f, game_object* boundary) {
    objects_[&o] = {loc, &f, boundary};
    for (auto* ch : o.children()) name_copies(*ch, loc + "/" + ch->name(), f, boundary);
  }

  void apply_object_keys(game_object& o, const json& j, const source_file& f, const std::string& loc) {
    if (auto it = j.find("tag"); it != j.end()) {
      if (it->is_string() && !it->get<std::string>().empty()) o.set_tag(it->get<std::string>());
      else fault(f, loc, "", "tag", "expected a tag name, got " + codecs::describe_json(*it));
    }
    if (auto it = j.find("layer"); it != j.end()) {
      if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 31) {
        o.set_layer(it->get<int>());
      } else if (it->is_string()) {
        try {
          o.set_layer(layer(it->get<std::string>()));
        } catch (const field_error& e) {
          fault(f, loc, "", "layer", e.what());
        }
      } else {
        fault(f, loc, "", "layer", "expected a layer number 0-31 or a layer name, got " + codecs::describe_json(*it));
      }
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (it->is_boolean()) o.set_active(it->get<bool>());
      else fault(f, loc, "", "active", "expected true or false, got " + codecs::describe_json(*it));
    }
    auto vec = [&](const char* key, auto apply) {
      auto it = j.find(key);
      if (it == j.end()) return;
      vec3 v;
      try {
        codecs::vec3_codec().load(&v, *it, *this, false);
        apply(v);
      } catch (const field_error& e) {
        fault(f, loc, "", key, e.what());
      }
    };
    vec("position", [&](vec3 v) { o.transform().set_local_position(v); });
    vec("rotation", [&](vec3 v) { o.transform().set_local_rotation(quat::euler(v)); });
    vec("scale", [&](vec3 v) { o.transform().set_local_scale(v); });
  }

  const component_type* component_type_named(const std::string& name) const {
    auto* t = reg_.find(name);
    return t && t->create ? t : nullptr;
  }

  std::string unknown_type(const std::string& name) const {
    return "unknown component type " + in_quotes(name) + nearest_hint(name, reg_.names());
  }

  void build_components(game_object& o, const json& list, const source_file& f, const std::string& loc,
                        game_object* boundary, bool is_copy) {
    if (!list.is_array()) {
      fault(f, loc, "", "components", "expected a list of components, got " + codecs::describe_json(list));
      return;
    }
    std::map<const component_type*, std::size_t> seen;  // entries of each type so far (copies)
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& c = list[i];
      std::string where = "components[" + std::to_string(i) + "]";
      if (!c.is_object()) {
        fault(f, loc, "", where, "expected a component {\"type\": ...}, got " + codecs::describe_json(c));
        continue;
      }
      auto ti = c.find("type");
      if (ti == c.end() || !ti->is_string()) {
        fault(f, loc, "", where, "a component needs a \"type\" name");
        continue;
      }
      const std::string& type_name = ti->get_ref<const std::string&>();
      const component_type* t = component_type_named(type_name);
      if (!t) {
        fault(f, loc, type_name, "", unknown_type(type_name));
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
        comps_.push_back(comp);
      }
      for (auto& [k, v] : c.items()) {
        if (k == "type") continue;
        if (k == "enabled") {
          if (v.is_boolean()) comp->set_enabled(v.get<bool>());
          else fault(f, loc, t->name, "enabled", "expected true or false, got " + codecs::describe_json(v));
          continue;
        }
        load_field(*comp, o, *t, k, v, f, loc, boundary);
      }
    }
  }

  void load_field(component& comp, game_object& holder, const component_type& t, const std::string& key,
                  const json& value, const source_file& f, const std::string& loc, game_object* boundary) {
    const field_desc* fd = t.find_field(key);
    if (!fd) {
      std::vector<std::string> names;
      for (auto& fl : t.fields) names.push_back(fl.name);
      fault(f, loc, t.name, key, "unknown field of " + t.name + nearest_hint(key, names));
      return;
    }
    field_load l;
    l.comp = &comp;
    l.holder = &holder;
    l.field = fd;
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
          merged.update(value);
          l.value = std::move(merged);
        }
        old.cancelled = true;
      }
    }
    run_load(std::move(l));
  }

  void run_load(field_load l) {
    loads_.push_back(std::move(l));
    int index = static_cast<int>(loads_.size() - 1);
    current_load_ = index;
    auto& cur = loads_.back();
    const field_desc& fd = *cur.field;
    try {
      fd.codec->load(fd.access(cur.comp), cur.value, *this, fd.need == ref_need::required);
    } catch (const field_error& e) {
      load_failed(index, fd.name + e.where, e.what());
    } catch (const std::exception& e) {
      load_failed(index, fd.name, std::string("cannot load this value: ") + e.what());
    }
    current_load_ = -1;
    auto& done = loads_[static_cast<std::size_t>(index)];
    if (done.refs == 0) done.value = nullptr;  // nothing to load again on copies
    else if (!done.cancelled) loads_of_[done.comp].push_back(index);
  }

  void load_failed(int index, const std::string& field, const std::string& message) {
    auto& bad = loads_[static_cast<std::size_t>(index)];
    bad.cancelled = true;
    field_fault(*bad.comp, field);
    fault(*bad.file, loc_of(bad.holder), std::string(bad.comp->type_name()), field, message);
  }

  void field_fault(const component& c, const std::string& field) { faulty_fields_.insert({&c, field}); }

  void apply_set(game_object& copy, const json& set, const source_file& f, const std::string& loc,
                 game_object* boundary) {
    if (!set.is_object()) {
      fault(f, loc, "", "set", "expected an object of \"path#type.field\": value, got " + codecs::describe_json(set));
      return;
    }
    for (auto& [key, value] : set.items()) {
      auto hash = key.find('#');
      auto dot = hash == std::string::npos ? std::string::npos : key.find('.', hash);
      if (hash == std::string::npos || dot == std::string::npos || dot == hash + 1 || dot + 1 == key.size()) {
        fault(f, loc, "", "set", in_quotes(key) + ": expected \"relative/path#type.field\"");
        continue;
      }
      std::string path = key.substr(0, hash), type_name = key.substr(hash + 1, dot - hash - 1),
                  field = key.substr(dot + 1);
      game_object* target = &copy;
      std::string error;
      if (!path.empty()) target = walk(copy, path, &copy, error);
      if (!target) {
        fault(f, loc, "", "set", in_quotes(key) + ": " + error);
        continue;
      }
      const component_type* t = component_type_named(type_name);
      if (!t) {
        fault(f, loc_of(target), type_name, field, unknown_type(type_name));
        continue;
      }
      component* comp = nullptr;
      for (auto& c : target->components())
        if (c->type() == t) {
          comp = c.get();
          break;
        }
      if (!comp) {
        fault(f, loc_of(target), type_name, field, loc_of(target) + " has no " + type_name + " component");
        continue;
      }
      load_field(*comp, *target, *t, field, value, f, loc_of(target), boundary);
    }
  }

  // ---- references ---------------------------------------------------------------------------------

  /// The child named `name`, or null with `error` saying why (none, or more than one).
  game_object* child_named(const game_object& o, std::string_view name, std::string& error) const {
    game_object* found = nullptr;
    int count = 0;
    for (auto* ch : o.children())
      if (ch->name() == name) {
        if (!found) found = ch;
        ++count;
      }
    if (count == 0) error = loc_of(&o) + " has no child " + in_quotes(name);
    else if (count > 1)
      error = loc_of(&o) + " has " + std::to_string(count) + " children named " + in_quotes(name) +
              ", so the path is ambiguous";
    return count == 1 ? found : nullptr;
  }

  /// A root of the scene (one of this level's or one already there), not of a template.
  bool is_scene_root(const game_object* o) const {
    return std::find(scene_roots_.begin(), scene_roots_.end(), o) != scene_roots_.end() ||
           std::find(existing_roots_.begin(), existing_roots_.end(), o) != existing_roots_.end();
  }

  /// The scene root named `name`, or null with `error` saying why (none, or more than one).
  game_object* root_named(std::string_view name, std::string& error) const {
    game_object* root = nullptr;
    int count = 0;
    for (auto* list : {&existing_roots_, &scene_roots_})
      for (auto* r : *list)
        if (r->name() == name) {
          if (!root) root = r;
          ++count;
        }
    if (count == 0) {
      std::vector<std::string> names;
      for (auto* r : scene_roots_) names.push_back(r->name());
      for (auto* r : existing_roots_) names.push_back(r->name());
      error = "there is no scene root object " + in_quotes(name) + nearest_hint(name, names);
    } else if (count > 1) {
      error = std::to_string(count) + " scene root objects are named " + in_quotes(name) + ", so the path is ambiguous";
    }
    return count == 1 ? root : nullptr;
  }

  /// Follows a relative path ("a/b", "./a", "../b") from `from`; never above `boundary`. Above a
  /// scene root is the scene itself, whose children are the root objects.
  game_object* walk(game_object& from, std::string_view path, const game_object* boundary, std::string& error) const {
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

  game_object* resolve_path(std::string_view path, field_load& l, std::string& error) const {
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
        std::vector<std::string> names(template_order_.begin(), template_order_.end());
        error = "there is no template " + in_quotes(name) + nearest_hint(name, names);
        return nullptr;
      }
      return walk(*root, rest, nullptr, error);
    }
    game_object* root = root_named(first, error);
    if (!root) return nullptr;
    return walk(*root, rest, nullptr, error);
  }

  void resolve_all() {
    for (auto& p : pending_) {
      auto& l = loads_[static_cast<std::size_t>(p.load)];
      if (l.cancelled) continue;
      std::string error = resolve(p, l);
      if (error.empty()) continue;
      bool origin_failed = l.origin >= 0 && loads_[static_cast<std::size_t>(l.origin)].failed;
      l.failed = true;
      if (origin_failed) continue;  // reported once, on the template
      field_fault(*l.comp, l.field->name);
      fault(*l.file, loc_of(l.holder), std::string(l.comp->type_name()), l.field->name,
            in_quotes(p.text) + " resolves to nothing: " + error);
    }
  }

  /// Resolves one reference and sets it; returns what went wrong, or "".
  std::string resolve(pending& p, field_load& l) {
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
  static bool accepts(pending& p, component* c) { return p.set_component(c); }

  /// Whether this field of the component, or of the template component it copies, already failed.
  bool faulty(const component* c, const std::string& field) const {
    while (c) {
      if (faulty_fields_.count({c, field})) return true;
      auto it = components_.find(c);
      c = it == components_.end() ? nullptr : it->second.origin;
    }
    return false;
  }

  void check_required() {
    for (auto* c : comps_) {
      const component_type* t = c->type();
      if (!t) continue;
      for (auto& fd : t->fields) {
        if (fd.need != ref_need::required || !fd.codec->is_reference()) continue;
        if (faulty(c, fd.name)) continue;
        if (!fd.codec->save(fd.access(c)).is_null()) continue;
        report_component_fault(*c, fd.name, "a required reference is not set");
      }
    }
  }

  void run_validators() {
    for (auto* c : comps_) {
      const component_type* t = c->type();
      if (t && t->one_per_object) {
        if (c->object().get_component(t->name) != c)
          report_component_fault(*c, "", "an object holds one " + t->name + "; this is a second one");
      }
      if (!t || t->validators.empty()) continue;
      field_faults ff;
      try {
        for (auto& v : t->validators) v(*c, ff);
      } catch (const std::exception& e) {
        bool has_faults = std::any_of(faulty_fields_.begin(), faulty_fields_.end(), [&](auto& p) { return p.first == c; });
        if (!has_faults) ff.add("", std::string("the check of loaded values failed: ") + e.what());
      }
      for (auto& [field, message] : ff.items) report_component_fault(*c, field, message);
    }
  }

  /// Reports a fault of a component's values, once for a template and not again for its copies.
  void report_component_fault(const component& c, const std::string& field, const std::string& message) {
    auto& info = components_[&c];
    info.reported.insert({field, message});
    for (const component* o = info.origin; o;) {
      auto it = components_.find(o);
      if (it == components_.end()) break;
      if (it->second.reported.count({field, message})) return;
      o = it->second.origin;
    }
    const source_file* f = info.file;
    fault(f ? f->name : std::string("?"), loc_of(&c.object()), std::string(c.type_name()), field, message);
  }

  // ---- the end ------------------------------------------------------------------------------------

  void discard() {
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) w_.discard_template(**it);
    created_.clear();
  }

  void commit() {
    for (int i = 0; i < 32; ++i)
      if (layer_src_.count(i)) w_.set_layer_name(i, layers_[static_cast<std::size_t>(i)]);
    w_.settings() = settings_;
    for (auto& [n, c] : clips_) w_.add_clip(c.asset);
    for (auto& [n, t] : textures_) w_.add_texture(t.asset);
    for (auto* r : scene_roots_) w_.add_to_scene(*r);
    w_.notify_scene_loaded();
  }

  world& w_;
  const component_registry& reg_;
  std::vector<level_fault> faults_;
  std::vector<std::unique_ptr<source_file>> files_;
  std::set<fs::path> included_;

  std::array<std::string, 32> layers_;
  std::map<int, std::pair<std::string, const source_file*>> layer_src_;
  level_settings settings_;
  std::map<std::string, asset_entry<audio_clip>, std::less<>> clips_;
  std::map<std::string, asset_entry<texture>, std::less<>> textures_;
  std::map<std::string, template_def, std::less<>> templates_;
  std::vector<std::string> template_order_;
  std::vector<std::string> building_;
  std::vector<std::pair<const source_file*, const json*>> objects_src_;

  std::vector<game_object*> existing_roots_, existing_templates_;
  std::vector<game_object*> created_;      // every root built here, templates and scene roots
  std::vector<game_object*> scene_roots_;  // in file order
  std::map<const game_object*, object_info> objects_;
  std::map<const component*, component_info> components_;
  std::vector<component*> comps_;  // in creation order
  std::set<std::pair<const component*, std::string>> faulty_fields_;

  std::deque<field_load> loads_;
  std::map<const component*, std::vector<int>> loads_of_;  // loads with references, by component
  std::vector<pending> pending_;
  int current_load_ = -1;
  static constexpr int max_depth = 200;  // children and template copies inside each other
  static constexpr std::size_t max_objects = 1'000'000;  // objects one load may build, copies counted
  int depth_ = 0;
};

bool read_text(const fs::path& file, std::string& out, std::string& why) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    why = "no such file";
    return false;
  }
  if (!fs::is_regular_file(file, ec)) {
    why = "not a file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot open the file";
    return false;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  out = buf.str();
  return true;
}

load_result load_file(world& w, const component_registry& reg, const fs::path& file, bool apply) {
  level_loader loader(w, reg);
  std::string text, why;
  if (!read_text(file, text, why)) {
    loader.read_missing_top(file.generic_string(), why);
  } else {
    loader.read_top(text, file.generic_string(), file.parent_path(), &file);
  }
  return loader.finish(apply);
}

}  // namespace

load_result load_level(world& w, const std::filesystem::path& file) { return load_file(w, w.registry(), file, true); }

load_result load_level_text(world& w, const std::string& json_text, const std::string& name,
                            const std::filesystem::path& base_dir) {
  level_loader loader(w, w.registry());
  loader.read_top(json_text, name, base_dir, nullptr);
  return loader.finish(true);
}

load_result check_level(const component_registry& reg, const std::filesystem::path& file) {
  world scratch(reg);
  scratch.set_log_sink([](log_level, std::string_view) {});
  return load_file(scratch, reg, file, false);
}

load_result check_level_text(const component_registry& reg, const std::string& json_text, const std::string& name,
                             const std::filesystem::path& base_dir) {
  world scratch(reg);
  scratch.set_log_sink([](log_level, std::string_view) {});
  level_loader loader(scratch, reg);
  loader.read_top(json_text, name, base_dir, nullptr);
  return loader.finish(false);
}

}  // namespace engine
