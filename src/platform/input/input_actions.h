#pragma once
// Action maps: an input-actions asset read from its JSON form (maps of actions, each with
// bindings to control paths), enabled and disabled per map, with started / performed / canceled
// notifications. The asset can be evaluated against the keyboard and mouse state of a frame;
// bindings to devices this engine does not have (gamepad, joystick, touch, XR) read as idle.
//
// JSON form:
//   { "name": "...", "maps": [ { "name", "id", "actions": [ { "name", "type", "id",
//     "expectedControlType", "processors", "interactions", "initialStateCheck" } ],
//     "bindings": [ { "name", "id", "path", "interactions", "processors", "groups", "action",
//     "isComposite", "isPartOfComposite" } ] } ], "controlSchemes": [ ... ] }
// A composite binding is followed by its parts; "groups" lists group names separated by ';'.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class input_state;
class input_action;
class input_action_map;
class input_action_asset;

/// A fault in an asset's JSON text, or a lookup that was asked to fail when nothing is found.
class input_asset_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class input_action_type { value, button, pass_through };
enum class input_action_phase { disabled, waiting, started, performed, canceled };
std::string_view to_string(input_action_type t);
std::string_view to_string(input_action_phase p);

/// The value an action carries: up to four components (a button uses x, a 2D vector x and y).
struct input_value {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const input_value&) const = default;
  float magnitude() const;
};

/// What a notification tells its handlers.
struct callback_context {
  input_action* action = nullptr;
  input_action_phase phase = input_action_phase::waiting;
  input_value value;
  double time = 0;
  /// The binding that drove this change, or -1 (enable/disable).
  int binding_index = -1;
  float read_float() const { return value.x; }
  bool read_button() const { return value.magnitude() > 0.5f; }
};

/// A list of handlers for one notification. Handlers are keyed by (receiver, slot) so that a
/// receiver can unsubscribe the handler it added; the same key may be added more than once and
/// removing takes the most recent one. Raising works on a snapshot, so handlers may subscribe or
/// unsubscribe while it runs.
class action_event {
 public:
  using handler = std::function<void(const callback_context&)>;
  void add(const void* receiver, int slot, handler h);
  /// Removes the most recently added handler with this key; false when there is none.
  bool remove(const void* receiver, int slot);
  std::size_t count() const { return entries_.size(); }
  std::size_t count(const void* receiver) const;
  void raise(const callback_context& ctx) const;

 private:
  struct entry {
    const void* receiver;
    int slot;
    std::shared_ptr<const handler> fn;
  };
  std::vector<entry> entries_;
};

/// One binding of an action map. Paths look like "<Keyboard>/w"; a composite names its kind in
/// `path` ("Dpad", "2DVector") and its parts follow it, each named after its direction.
struct input_binding {
  std::string name;
  std::string id;
  std::string path;
  std::string interactions;
  std::string processors;
  std::string groups;
  std::string action;
  bool is_composite = false;
  bool is_part_of_composite = false;

  /// The group names of `groups`, empty names dropped.
  std::vector<std::string> group_list() const;
  /// Whether this binding matches `mask`: each non-empty field of the mask must agree (path,
  /// action, id, name; `groups` matches when the two share a group).
  bool matches(const input_binding& mask) const;
};

struct input_control_scheme {
  std::string name;
  std::string binding_group;
};

class input_action {
 public:
  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  input_action_type type() const { return type_; }
  const std::string& expected_control_type() const { return expected_control_type_; }
  const std::string& processors() const { return processors_; }
  const std::string& interactions() const { return interactions_; }
  bool initial_state_check() const { return initial_state_check_; }
  input_action_map& map() const { return *map_; }
  /// Indices into the map's bindings of this action's bindings (composite parts included).
  const std::vector<int>& binding_indices() const { return bindings_; }

  bool enabled() const;
  input_action_phase phase() const { return phase_; }
  const input_value& value() const { return value_; }

  action_event started, performed, canceled;

  /// Feeds a new value from outside (an input layer, tests); the phases follow as for the
  /// keyboard and mouse evaluation. Ignored while the action is disabled.
  void feed(input_value v, double time, int binding_index = -1);

 private:
  friend class input_action_map;
  friend class input_action_asset;
  void enter_enabled(double time);
  void enter_disabled(double time);
  void notify(action_event& e, input_action_phase phase, double time, int binding);

  std::string name_, id_, expected_control_type_, processors_, interactions_;
  input_action_type type_ = input_action_type::value;
  bool initial_state_check_ = false;
  input_action_map* map_ = nullptr;
  std::vector<int> bindings_;
  input_action_phase phase_ = input_action_phase::disabled;
  input_value value_;
};

class input_action_map {
 public:
  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  input_action_asset& asset() const { return *asset_; }
  const std::vector<std::unique_ptr<input_action>>& actions() const { return actions_; }
  const std::vector<input_binding>& bindings() const { return bindings_; }

  /// By name (case-insensitive) or id; nullptr, or input_asset_error when `throw_if_not_found`.
  input_action* find_action(std::string_view name_or_id, bool throw_if_not_found = false) const;
  bool enabled() const { return enabled_; }
  void enable();
  void disable();

 private:
  friend class input_action_asset;
  std::string name_, id_;
  input_action_asset* asset_ = nullptr;
  std::vector<std::unique_ptr<input_action>> actions_;
  std::vector<input_binding> bindings_;
  bool enabled_ = false;
};

class input_action_asset {
 public:
  /// Parses and checks the JSON form; input_asset_error names the map, action or binding at fault.
  static std::unique_ptr<input_action_asset> from_json(std::string_view text);
  input_action_asset(const input_action_asset&) = delete;
  input_action_asset& operator=(const input_action_asset&) = delete;
  ~input_action_asset();

  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<input_action_map>>& action_maps() const { return maps_; }
  const std::vector<input_control_scheme>& control_schemes() const { return schemes_; }

  /// Map by name (case-insensitive) or id.
  input_action_map* find_action_map(std::string_view name_or_id, bool throw_if_not_found = false) const;
  /// Action by name or id, or by "Map/Action".
  input_action* find_action(std::string_view name_or_id, bool throw_if_not_found = false) const;
  bool contains(const input_action* action) const;
  /// Every action of every map, maps in order.
  std::vector<input_action*> actions() const;
  /// Every binding of every map, maps in order.
  std::vector<const input_binding*> bindings() const;
  /// Index (within its map) of the first binding matching `mask`, and its action; -1 and
  /// nullptr when none matches.
  int find_binding(const input_binding& mask, input_action*& action) const;

  void enable();
  void disable();
  bool enabled() const;

  /// Restricts evaluation to bindings matching this mask (its groups, typically); none = all.
  std::optional<input_binding> binding_mask;
  /// Restricts evaluation to these device names ("Keyboard", "Mouse"); none = all.
  std::optional<std::vector<std::string>> devices;

  /// Reads every enabled action's bindings from the keyboard and mouse state and raises the
  /// notifications of the changes.
  void update(const input_state& in, double time);
  /// True while update() is raising notifications: an owner disposing of the asset from a
  /// handler must keep it alive until update() returns.
  bool updating() const { return updating_ > 0; }
  /// Raises nothing more, for an owner that lets go of the asset from inside a handler.
  void retire() { retired_ = true; }
  bool retired() const { return retired_; }

 private:
  input_action_asset() = default;
  bool binding_usable(const input_binding& b) const;
  input_value evaluate(const input_action_map& m, const input_action& a, const input_state& in,
                       int& driver) const;

  std::string name_;
  int updating_ = 0;
  bool retired_ = false;
  std::vector<std::unique_ptr<input_action_map>> maps_;
  std::vector<input_control_scheme> schemes_;
};

}  // namespace engine
