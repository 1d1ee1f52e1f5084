#pragma once
// The level loader's working state, shared by its parts: reading the files (loader_read.cpp),
// gathering layers, settings, assets and templates (loader_gather.cpp), building objects
// (loader_build.cpp) and template copies with their overrides (loader_copies.cpp), resolving
// references (loader_refs.cpp), and the checks and commit at the end (loader_checks.cpp).
// Internal to src/platform/level: the public entry points are in loader.h.
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/level/loader.h"
#include "platform/scene/registry.h"
#include "platform/runtime/world.h"

namespace engine::level_detail {

namespace fs = std::filesystem;

/// A name as the level writes it, in double quotes.
inline std::string in_quotes(std::string_view s) { return json(std::string(s)).dump(); }

using codecs::nearest_hint;

inline std::vector<std::string> keys_of(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

struct source_file {
  std::string name;  // for messages
  fs::path dir;      // includes resolve against it
  json doc;
  std::string text;  // as read, for the line and column of faults
};

class level_loader final : public load_context {
 public:
  level_loader(world& w, const component_registry& reg) : w_(w), reg_(reg) {
    existing_roots_ = w.roots();
    existing_templates_ = w.templates();
    layers_ = {};
    for (int i = 0; i < 32; ++i) layers_[static_cast<std::size_t>(i)] = w.layer_name(i);
    settings_ = w.settings();
  }

  /// The folder tree includes must stay in; empty: the folder of the top file.
  void set_root(const fs::path& root) { root_ = root; }
  /// Reads the top file and everything it includes.
  void read_top(const std::string& text, const std::string& name, const fs::path& dir, const fs::path* disk);
  void read_missing_top(const std::string& name, const std::string& why);
  /// Builds, resolves and checks everything; on success moves it into the world when `apply`.
  load_result finish(bool apply);

  // load_context: references are queued and resolved once everything is built.
  void resolve_object(const std::string& text, bool required, std::function<void(game_object*)> set) override;
  void resolve_component(const std::string& text, bool required, std::type_index type,
                         std::function<bool(component*)> set) override;
  audio_clip clip(const std::string& name) override;
  texture texture_named(const std::string& name) override;
  int layer(const std::string& name) override;
  std::string describe_component_type(std::type_index type) const override;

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

  /// A fault of class `code` (docs/levels.md lists the codes); where it stands in its file (JSON
  /// pointer, line, column) is worked out in locate_faults() once the load is done.
  void fault(const std::string& code, const std::string& file, const std::string& object, const std::string& comp,
             const std::string& field, const std::string& message) {
    level_fault f{file, object, comp, field, message};
    f.code = code;
    faults_.push_back(std::move(f));
  }
  void fault(const std::string& code, const source_file& f, const std::string& object, const std::string& comp,
             const std::string& field, const std::string& message) {
    fault(code, f.name, object, comp, field, message);
  }
  /// A fault about a key its field does not name (an unknown object key): the pointer goes to it.
  void key_fault(const std::string& code, const source_file& f, const std::string& object, const std::string& key,
                 const std::string& message) {
    fault(code, f, object, "", "", message);
    fault_keys_[faults_.size() - 1] = key;
  }
  /// Fills each fault's pointer, line and column from the files' texts.
  void locate_faults();
  std::string loc_of(const game_object* o) const {
    auto it = objects_.find(o);
    return it != objects_.end() ? it->second.loc : o->path();
  }
  void field_fault(const component& c, const std::string& field) { faulty_fields_.insert({&c, field}); }
  /// nearest_hint() for a name among many (roots, templates): while the load's budget of names
  /// compared lasts, else "". `names` gives the candidates when asked; `count` says how many.
  std::string hint_among(std::string_view word, std::size_t count,
                         const std::function<std::vector<std::string>()>& names) const {
    if (count > hint_budget_) return "";
    hint_budget_ -= count;
    return nearest_hint(word, names());
  }
  /// A clip or texture by name: this level's own first, then one an earlier load left in the world
  /// (`in_world`); else an unknown-name fault (loader_gather.cpp).
  template <class Asset, class Entries, class InWorld>
  Asset known_asset(const Entries& defined, InWorld in_world, const char* what, const std::string& name) const;

  // ---- reading (loader_read.cpp) -----------------------------------------------------------------
  void parse_and_gather(const std::string& text, const std::string& name, const fs::path& dir,
                        std::vector<std::string>& chain, std::vector<fs::path>& chain_paths);
  void include(const source_file& from, const std::string& what, std::vector<std::string>& chain,
               std::vector<fs::path>& chain_paths);

  // ---- gathering: layers, settings, assets, templates (loader_gather.cpp) ------------------------
  void gather_layers(const source_file& f, const json& j);
  static bool fits_float(const json& v);
  bool number_setting(const source_file& f, const std::string& field, const json& v, float& out,
                      bool zero_allowed = false, std::optional<int> below = std::nullopt);
  void gather_settings(const source_file& f, const json& j);
  void gather_assets(const source_file& f, const json& j);
  void gather_clip(const source_file& f, const std::string& field, const std::string& name, const json& def);
  void gather_texture(const source_file& f, const std::string& field, const std::string& name, const json& def);
  void gather_templates(const source_file& f, const json& j);

  // ---- building objects, components and fields (loader_build.cpp) --------------------------------
  std::size_t expanded_size(const json& j, std::map<std::string, std::size_t>& sizes, int depth = 0) const;
  bool within_object_limit();
  void build_all();
  static std::string display_name(const json& j, std::size_t index);
  game_object* build_object(const json& j, const source_file& f, const std::string& loc, game_object* parent,
                            game_object* boundary, bool template_root, const std::string* forced_name);
  std::string object_name(const json& j, const source_file& f, const std::string& loc,
                          const std::string* forced_name, bool& has_name);
  void apply_object_keys(game_object& o, const json& j, const source_file& f, const std::string& loc);
  const component_type* component_type_named(const std::string& name) const;
  std::string unknown_type(const std::string& name) const;
  void build_components(game_object& o, const json& list, const source_file& f, const std::string& loc,
                        game_object* boundary, bool is_copy);
  void load_field(component& comp, game_object& holder, const component_type& t, const std::string& key,
                  const json& value, const source_file& f, const std::string& loc, game_object* boundary);
  void run_load(field_load l);
  void load_failed(int index, const std::string& field, const std::string& message, const std::string& code);

  // ---- templates, copies and overrides (loader_copies.cpp) ---------------------------------------
  game_object* ensure_template(template_def& d);
  const game_object* template_for_copy(const std::string& name, const source_file& f, const std::string& loc);
  game_object* loaded_template(std::string_view name) const;
  static std::size_t subtree_size(const game_object& o);
  game_object& copy_template(const game_object& source, game_object* parent, const source_file& f,
                             const std::string& loc, game_object* boundary, bool template_root,
                             std::shared_ptr<ref_remap>& remap);
  static void map_trees(const game_object& src, game_object& dst, ref_remap& remap);
  void name_copies(game_object& o, const std::string& loc, const source_file& f, game_object* boundary);
  void apply_set(game_object& copy, const json& set, const source_file& f, const std::string& loc,
                 game_object* boundary);

  // ---- reference resolution (loader_refs.cpp) ----------------------------------------------------
  void queue_reference(pending p, const std::string& text, bool required);
  game_object* child_named(const game_object& o, std::string_view name, std::string& error) const;
  bool is_scene_root(const game_object* o) const;
  game_object* root_named(std::string_view name, std::string& error) const;
  game_object* walk(game_object& from, std::string_view path, const game_object* boundary, std::string& error) const;
  game_object* resolve_path(std::string_view path, field_load& l, std::string& error) const;
  void resolve_all();
  void index_scene_roots();
  std::string resolve(pending& p, field_load& l);
  static bool accepts(pending& p, component* c);

  // ---- checks and commit (loader_checks.cpp) -----------------------------------------------------
  bool faulty(const component* c, const std::string& field) const;
  void check_required();
  void run_validators();
  void report_component_fault(const std::string& code, const component& c, const std::string& field,
                              const std::string& message);
  void discard();
  void commit();

  // ---- state ------------------------------------------------------------------------------------

  world& w_;
  const component_registry& reg_;
  std::vector<level_fault> faults_;
  std::map<std::pair<std::string, std::string>, const json*> object_src_;  // (file, loc) -> the object's JSON
  std::map<std::string, std::string> texts_;  // files that did not parse: their text, for positions
  std::map<std::ptrdiff_t, std::string> fault_keys_;  // fault index -> the key it is about
  std::map<std::ptrdiff_t, std::size_t> fault_nth_;   // fault index -> which of its object's components of that type (0: the first)
  std::vector<std::unique_ptr<source_file>> files_;
  std::set<fs::path> included_;
  fs::path root_;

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

  /// Objects of one name among a list: the first in its order, and how many there are.
  struct named {
    game_object* first = nullptr;
    int count = 0;
  };
  using name_index = std::unordered_map<std::string_view, named>;
  // While references resolve, every object is built and named: the scene roots by name and as a
  // set, and the children of an object with many of them by name (made the first time they are
  // asked for), so that resolving each path costs its length, not the number of objects.
  bool resolving_ = false;
  name_index root_names_;
  std::unordered_set<const game_object*> scene_root_set_;
  mutable std::unordered_map<const game_object*, name_index> child_names_;
  static constexpr int max_depth = 200;  // children and template copies inside each other
  // Objects one load may build, templates and copies counted. Colliders piled in one place cost the
  // broadphase the square of their number when they enter the world: 10,000 of them load in a
  // fraction of a second and play their first second in about 10 s (release build); 20,000 in a
  // minute, 100,000 in many minutes. Levels of more are refused before anything is built.
  static constexpr std::size_t max_objects = 10'000;
  int depth_ = 0;
  // Names one load may compare for the nearest-name hints of unknown roots and templates: a level
  // of 10,000 roots each naming a missing one compared every name with every other (about 40 s);
  // past the budget those faults go without the hint.
  mutable std::size_t hint_budget_ = 1'000'000;
};

}  // namespace engine::level_detail
