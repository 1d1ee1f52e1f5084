/*
 * Turns an input-actions asset in JSON into maps, actions and bindings, then evaluates them
 * against one frame of keyboard and mouse state. The path of a frame is update(), which asks
 * evaluate() for the strongest usable binding of an action and hands the result to feed(); feed()
 * compares it with the stored value, moves the phase and raises started, performed or canceled
 * through notify(). Actions ignore values until their map is enabled, so enable() has to come
 * before update() has any effect. The asset owns its maps and the maps own their actions, while
 * the back pointers from action to map to asset are plain and rely on that ownership.
 */
#include "platform/input/input_actions.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/json_read.h"
#include "platform/input/input.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Compares byte by byte. The casts to unsigned char matter because tolower is undefined for
// negative values other than EOF, which a plain char above 127 can become.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Threshold at which a button counts as pressed.
constexpr float press_point = 0.5f;

// Unlike press_point, any nonzero value counts here, so a mouse movement of 0.1 starts a value
// action but would not press a button.
bool actuated(input_value v) { return v.magnitude() > 0.0f; }

// --- reading the JSON form ---------------------------------------------------------------------

struct reader {
  // Text put before each error message. from_json() extends it as names become known, so a fault
  // reads like: input actions asset "Game" maps[0] "Player" actions[2].
  std::string where;

  [[noreturn]] void fail(const std::string& what) const { throw input_asset_error(where + ": " + what); }

  const json& member(const json& obj, const char* key) const {
    auto it = obj.find(key);
    if (it == obj.end()) fail(std::string("missing \"") + key + "\"");
    return *it;
  }
  // An absent optional member gives an empty string, but a member that is present with another
  // type, null included, fails. Required means present: an empty string still passes. Callers
  // check is_object() first, because find() on a non-object would make every member look absent.
  std::string str(const json& obj, const char* key, bool required = false) const {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(std::string("missing \"") + key + "\"");
      return {};
    }
    if (!it->is_string()) fail(std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
  }
  bool flag(const json& obj, const char* key) const {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    if (!it->is_boolean()) fail(std::string("\"") + key + "\" must be true or false");
    return it->get<bool>();
  }
  const json& list(const json& obj, const char* key) const {
    // The result is a reference, so an absent list needs an object that outlives the call.
    // Otherwise the reference points into the caller's document, which must stay alive while the
    // list is walked.
    static const json empty = json::array();
    auto it = obj.find(key);
    if (it == obj.end()) return empty;
    if (!it->is_array()) fail(std::string("\"") + key + "\" must be a list");
    return *it;
  }
};

input_action_type parse_type(const reader& r, const std::string& s) {
  if (s == "Value") return input_action_type::value;
  if (s == "Button") return input_action_type::button;
  if (s == "PassThrough") return input_action_type::pass_through;
  r.fail("\"type\" must be Value, Button or PassThrough, got \"" + s + "\"");
}

// --- controls of this engine's keyboard and mouse ------------------------------------------------

std::string_view device_of(std::string_view path) {
  if (path.size() > 2 && path.front() == '<') {
    auto close = path.find('>');
    if (close != std::string_view::npos) return path.substr(1, close - 1);
  }
  if (!path.empty() && path.front() == '*') return "*";
  return {};
}

// Everything after the first slash, so "<Keyboard>/w" gives "w". A path without a slash has no
// control and reads as idle.
std::string_view control_of(std::string_view path) {
  auto slash = path.find('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
}

// Keys and buttons read as 1 or 0 in x; the mouse delta fills x and y. Device and control names
// are compared exactly here, and an unknown one yields the zero value rather than an error, so an
// asset may list devices that are not there.
input_value read_control(std::string_view path, const input_state& in) {
  std::string_view dev = device_of(path);
  std::string_view ctl = control_of(path);
  auto on = [](bool b) { return input_value{b ? 1.0f : 0.0f}; };
  if (dev == "Keyboard") {
    std::string name(ctl);
    // Control paths start in lower case while key names start in upper case: "leftShift" becomes
    // "LeftShift" and "w" becomes "W". Digits pass through unchanged.
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Runs after the capital is set, so "enter" has already become "Enter" and is caught too.
    if (name == "Enter") name = "Return";
    if (auto k = key_from_name(name)) return on(in.get_key(*k));
    return {};
  }
  if (dev == "Mouse" || dev == "Pointer") {
    if (ctl == "leftButton") return on(in.get_button(button::Fire1));
    if (ctl == "rightButton") return on(in.get_button(button::Fire2));
    if (ctl == "delta") return {in.get_axis(axis::MouseX), in.get_axis(axis::MouseY)};
    return {};
  }
  if (dev == "*") {
    // Usages answered by the keyboard.
    if (ctl == "{Submit}") return on(in.get_key(key::Return));
    if (ctl == "{Cancel}") return on(in.get_key(key::Escape));
  }
  return {};  // gamepad, joystick, touch, pen, XR: not present
}

}  // namespace

std::string_view to_string(input_action_type t) {
  switch (t) {
    case input_action_type::value: return "Value";
    case input_action_type::button: return "Button";
    case input_action_type::pass_through: return "PassThrough";
  }
  return "?";
}

std::string_view to_string(input_action_phase p) {
  switch (p) {
    case input_action_phase::disabled: return "Disabled";
    case input_action_phase::waiting: return "Waiting";
    case input_action_phase::started: return "Started";
    case input_action_phase::performed: return "Performed";
    case input_action_phase::canceled: return "Canceled";
  }
  return "?";
}

// Length over all four components. The sign is lost: an x of -3 gives 3, so movement in either
// direction counts as actuation.
float input_value::magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }

// --- action_event --------------------------------------------------------------------------------

void action_event::add(const void* receiver, int slot, handler h) {
  // Empty handlers are dropped here because raise() calls each entry without checking, and calling
  // an empty std::function throws.
  if (!h) return;
  entries_.push_back({receiver, slot, std::make_shared<const handler>(std::move(h))});
}

bool action_event::remove(const void* receiver, int slot) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->receiver == receiver && it->slot == slot) {
      // A reverse iterator's base() is the element after the one it refers to, so stepping once
      // more before base() lands on the match itself. The search returns at once because the erase
      // invalidates the iterators.
      entries_.erase(std::next(it).base());
      return true;
    }
  return false;
}

std::size_t action_event::count(const void* receiver) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const entry& e) { return e.receiver == receiver; }));
}

void action_event::raise(const callback_context& ctx) const {
  if (entries_.empty()) return;
  // Copies of the shared pointers keep each handler alive even if it unsubscribes itself while
  // running. A handler removed during the raise is still called this time, and one added during it
  // waits for the next raise.
  std::vector<std::shared_ptr<const handler>> snapshot;
  snapshot.reserve(entries_.size());
  for (auto& e : entries_) snapshot.push_back(e.fn);
  for (auto& fn : snapshot) (*fn)(ctx);
}

// --- input_binding -------------------------------------------------------------------------------

std::vector<std::string> input_binding::group_list() const {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The bound is inclusive, and a last name without ';' sets end to the size, so the next start is
  // size + 1 and ends the loop. For "a;;b" the pieces are "a", an empty one that is dropped, and
  // "b".
  while (start <= groups.size()) {
    auto end = groups.find(';', start);
    if (end == std::string::npos) end = groups.size();
    if (end > start) out.push_back(groups.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The given mask fields are combined with "and", so a mask with all fields empty matches every
// binding. The id is compared exactly, the other fields without regard to case.
bool input_binding::matches(const input_binding& mask) const {
  if (!mask.path.empty() && !iequals(mask.path, path)) return false;
  if (!mask.action.empty() && !iequals(mask.action, action)) return false;
  if (!mask.id.empty() && mask.id != id) return false;
  if (!mask.name.empty() && !iequals(mask.name, name)) return false;
  // One common group is enough: a mask of "Keyboard;Touch" accepts a binding in "Keyboard;Mouse".
  // A binding without groups fails any mask that names one.
  if (!mask.groups.empty()) {
    auto mine = group_list();
    bool shared = false;
    for (auto& g : mask.group_list())
      for (auto& m : mine)
        if (iequals(g, m)) shared = true;
    if (!shared) return false;
  }
  return true;
}

// --- input_action --------------------------------------------------------------------------------

bool input_action::enabled() const { return phase_ != input_action_phase::disabled; }

void input_action::notify(action_event& e, input_action_phase phase, double time, int binding) {
  // Once the owner has retired the asset, phases and values still move but no handler hears of it.
  // The test is made once per notification, so handlers already in a running raise() still get
  // their call.
  if (map_->asset().retired()) return;
  callback_context ctx;
  ctx.action = this;
  ctx.phase = phase;
  ctx.value = value_;
  ctx.time = time;
  ctx.binding_index = binding;
  e.raise(ctx);
}

// An action that is already enabled keeps its phase and value. Otherwise the value starts at zero,
// so a key held while the map is enabled counts as a fresh press on the next update().
void input_action::enter_enabled(double /*time*/) {
  if (phase_ != input_action_phase::disabled) return;
  phase_ = input_action_phase::waiting;
  value_ = {};
}

// Value and phase are reset before the notification, so a canceled handler sees a zero value and
// finds the action disabled. The old phase has to be read first, since it decides whether there is
// anything to cancel.
void input_action::enter_disabled(double time) {
  if (phase_ == input_action_phase::disabled) return;
  bool in_progress = phase_ == input_action_phase::started || phase_ == input_action_phase::performed;
  value_ = {};
  phase_ = input_action_phase::disabled;
  if (in_progress) notify(canceled, input_action_phase::canceled, time, -1);
}

// Phases follow from the step between the stored value and the new one, so feeding the same value
// twice raises nothing. The new value is stored before any handler runs, and value() agrees with
// the context handed to it.
void input_action::feed(input_value v, double time, int binding_index) {
  if (phase_ == input_action_phase::disabled) return;
  input_value old = value_;
  value_ = v;
  switch (type_) {
    case input_action_type::button: {
      // Only crossing press_point matters. The values 0, 1, 1, 0 give started and performed, then
      // nothing, then canceled; going from 0.6 to 0.9 raises nothing.
      bool was = old.magnitude() >= press_point, now = v.magnitude() >= press_point;
      if (now && !was) {
        phase_ = input_action_phase::started;
        notify(started, phase_, time, binding_index);
        phase_ = input_action_phase::performed;
        notify(performed, phase_, time, binding_index);
      } else if (!now && was) {
        phase_ = input_action_phase::canceled;
        notify(canceled, phase_, time, binding_index);
        phase_ = input_action_phase::waiting;
      }
      break;
    }
    case input_action_type::value: {
      if (actuated(v) && !actuated(old)) {
        phase_ = input_action_phase::started;
        notify(started, phase_, time, binding_index);
        phase_ = input_action_phase::performed;
        notify(performed, phase_, time, binding_index);
      } else if (actuated(v) && !(v == old)) {
        notify(performed, phase_, time, binding_index);
      } else if (!actuated(v) && actuated(old)) {
        phase_ = input_action_phase::canceled;
        notify(canceled, phase_, time, binding_index);
        phase_ = input_action_phase::waiting;
      }
      break;
    }
    case input_action_type::pass_through:
      // Any change is performed, the return to zero included, and feed() never cancels this type.
      // The phase stays performed afterwards, so disabling the action later does raise canceled.
      if (!(v == old)) {
        phase_ = input_action_phase::performed;
        notify(performed, phase_, time, binding_index);
      }
      break;
  }
}

// --- input_action_map ----------------------------------------------------------------------------

input_action* input_action_map::find_action(std::string_view name_or_id, bool throw_if_not_found) const {
  for (auto& a : actions_)
    if (iequals(a->name(), name_or_id) || a->id() == name_or_id) return a.get();
  if (throw_if_not_found)
    throw input_asset_error("no action \"" + std::string(name_or_id) + "\" in action map \"" + name_ + "\"");
  return nullptr;
}

void input_action_map::enable() {
  if (enabled_) return;
  enabled_ = true;
  for (auto& a : actions_) a->enter_enabled(0);
}

// The flag is cleared first, so a canceled handler sees the map as disabled and a nested disable()
// returns at once. Those notifications carry time 0 and binding index -1, not the time of the
// frame.
void input_action_map::disable() {
  if (!enabled_) return;
  enabled_ = false;
  for (auto& a : actions_) a->enter_disabled(0);
}

// --- input_action_asset --------------------------------------------------------------------------

input_action_asset::~input_action_asset() = default;

std::unique_ptr<input_action_asset> input_action_asset::from_json(std::string_view text) {
  // Read as every JSON input is: a number beyond double's range (1e400) escaped the parse-error
  // handler here as another exception and ended the program.
  auto parsed = read_json(text);
  if (!parsed.ok()) throw input_asset_error("input actions asset: not valid JSON: " + parsed.error);
  json doc = std::move(parsed.doc);
  reader top{"input actions asset"};
  if (!doc.is_object()) top.fail("the top level must be an object");
  // The constructor is private, so make_unique cannot reach it. Holding the asset in a unique_ptr
  // from here on means that a failure further down releases everything built so far.
  std::unique_ptr<input_action_asset> asset(new input_action_asset());
  asset->name_ = top.str(doc, "name");
  top.where = "input actions asset \"" + asset->name_ + "\"";

  const json& maps = top.list(doc, "maps");
  for (std::size_t mi = 0; mi < maps.size(); ++mi) {
    const json& jm = maps[mi];
    reader rm{top.where + " maps[" + std::to_string(mi) + "]"};
    if (!jm.is_object()) rm.fail("an action map must be an object");
    auto map = std::make_unique<input_action_map>();
    map->asset_ = asset.get();
    map->name_ = rm.str(jm, "name", true);
    map->id_ = rm.str(jm, "id");
    rm.where += " \"" + map->name_ + "\"";
    // The lookup ignores case and also compares ids, so "Player" and "player" clash, as does a
    // name equal to an earlier map's id. The map joins the asset only at the end of the loop, so
    // it cannot match itself.
    if (asset->find_action_map(map->name_)) rm.fail("a second action map of this name");

    const json& actions = rm.list(jm, "actions");
    // Actions are read before bindings because each binding resolves its action by name in the
    // finished list.
    for (std::size_t ai = 0; ai < actions.size(); ++ai) {
      const json& ja = actions[ai];
      reader ra{rm.where + " actions[" + std::to_string(ai) + "]"};
      if (!ja.is_object()) ra.fail("an action must be an object");
      auto a = std::make_unique<input_action>();
      a->map_ = map.get();
      a->name_ = ra.str(ja, "name", true);
      ra.where += " \"" + a->name_ + "\"";
      a->type_ = parse_type(ra, ra.str(ja, "type", true));
      a->id_ = ra.str(ja, "id");
      a->expected_control_type_ = ra.str(ja, "expectedControlType");
      a->processors_ = ra.str(ja, "processors");
      a->interactions_ = ra.str(ja, "interactions");
      a->initial_state_check_ = ra.flag(ja, "initialStateCheck");
      if (map->find_action(a->name_)) ra.fail("a second action of this name in the map");
      map->actions_.push_back(std::move(a));
    }

    const json& bindings = rm.list(jm, "bindings");
    // These two carry the open composite from one binding to the next. A part leaves them as they
    // are, so several parts can follow one composite; a plain binding closes it, and a part after
    // that is rejected.
    input_action* composite_action = nullptr;
    bool after_composite = false;
    for (std::size_t bi = 0; bi < bindings.size(); ++bi) {
      const json& jb = bindings[bi];
      reader rb{rm.where + " bindings[" + std::to_string(bi) + "]"};
      if (!jb.is_object()) rb.fail("a binding must be an object");
      input_binding b;
      b.name = rb.str(jb, "name");
      b.id = rb.str(jb, "id");
      b.path = rb.str(jb, "path", true);
      b.interactions = rb.str(jb, "interactions");
      b.processors = rb.str(jb, "processors");
      b.groups = rb.str(jb, "groups");
      b.action = rb.str(jb, "action");
      b.is_composite = rb.flag(jb, "isComposite");
      b.is_part_of_composite = rb.flag(jb, "isPartOfComposite");
      if (b.is_composite && b.is_part_of_composite) rb.fail("a binding cannot be a composite and a part of one");
      input_action* owner = nullptr;
      if (!b.action.empty()) {
        owner = map->find_action(b.action);
        if (!owner) rb.fail("\"action\" names no action of the map: \"" + b.action + "\"");
      }
      if (b.is_part_of_composite) {
        if (!after_composite) rb.fail("a composite part must follow its composite or another part");
        if (owner != composite_action) rb.fail("a composite part must belong to its composite's action");
      } else {
        after_composite = b.is_composite;
        composite_action = owner;
      }
      // Actions refer to bindings by index rather than by pointer, because the vector still grows
      // and may move its elements. A binding without an action is kept in the map but linked to
      // none, so evaluate() does not start from it.
      int index = static_cast<int>(map->bindings_.size());
      if (owner) owner->bindings_.push_back(index);
      map->bindings_.push_back(std::move(b));
    }
    asset->maps_.push_back(std::move(map));
  }

  const json& schemes = top.list(doc, "controlSchemes");
  for (std::size_t si = 0; si < schemes.size(); ++si) {
    reader rs{top.where + " controlSchemes[" + std::to_string(si) + "]"};
    if (!schemes[si].is_object()) rs.fail("a control scheme must be an object");
    asset->schemes_.push_back({rs.str(schemes[si], "name", true), rs.str(schemes[si], "bindingGroup")});
  }
  return asset;
}

input_action_map* input_action_asset::find_action_map(std::string_view name_or_id, bool throw_if_not_found) const {
  for (auto& m : maps_)
    if (iequals(m->name(), name_or_id) || m->id() == name_or_id) return m.get();
  if (throw_if_not_found)
    throw input_asset_error("no action map \"" + std::string(name_or_id) + "\" in input actions asset \"" + name_ + "\"");
  return nullptr;
}

// A slash splits at its first occurrence: "Player/Jump" looks for "Jump" in the map "Player" only.
// Without one, the maps are searched in order and the first hit wins, so a name used in two maps
// needs the longer form to reach the second.
input_action* input_action_asset::find_action(std::string_view name_or_id, bool throw_if_not_found) const {
  auto slash = name_or_id.find('/');
  if (slash != std::string_view::npos) {
    if (auto* m = find_action_map(name_or_id.substr(0, slash)))
      if (auto* a = m->find_action(name_or_id.substr(slash + 1))) return a;
  } else {
    for (auto& m : maps_)
      if (auto* a = m->find_action(name_or_id)) return a;
  }
  if (throw_if_not_found)
    throw input_asset_error("no action \"" + std::string(name_or_id) + "\" in input actions asset \"" + name_ + "\"");
  return nullptr;
}

// Tests ownership through the back pointers, not by name, so an action of the same name from
// another asset is not contained. Null gives false.
bool input_action_asset::contains(const input_action* action) const {
  return action && action->map_ && action->map_->asset_ == this;
}

std::vector<input_action*> input_action_asset::actions() const {
  std::vector<input_action*> out;
  for (auto& m : maps_)
    for (auto& a : m->actions_) out.push_back(a.get());
  return out;
}

std::vector<const input_binding*> input_action_asset::bindings() const {
  std::vector<const input_binding*> out;
  for (auto& m : maps_)
    for (auto& b : m->bindings_) out.push_back(&b);
  return out;
}

int input_action_asset::find_binding(const input_binding& mask, input_action*& action) const {
  for (auto& m : maps_)
    for (std::size_t i = 0; i < m->bindings_.size(); ++i)
      if (m->bindings_[i].matches(mask)) {
        action = m->find_action(m->bindings_[i].action);
        return static_cast<int>(i);
      }
  action = nullptr;
  return -1;
}

void input_action_asset::enable() {
  for (auto& m : maps_) m->enable();
}

void input_action_asset::disable() {
  for (auto& m : maps_) m->disable();
}

// True as soon as one map is enabled, so it does not mean that all of them are; an asset without
// maps is never enabled.
bool input_action_asset::enabled() const {
  return std::any_of(maps_.begin(), maps_.end(), [](auto& m) { return m->enabled(); });
}

// A binding must pass both filters when both are set. A "*" path belongs to no single device and
// passes any device list, and "<Pointer>" is satisfied by "Mouse". A list that is set but empty
// blocks everything except "*" paths.
bool input_action_asset::binding_usable(const input_binding& b) const {
  if (binding_mask && !b.matches(*binding_mask)) return false;
  if (devices) {
    std::string_view dev = device_of(b.path);
    if (dev == "*") return true;
    bool found = std::any_of(devices->begin(), devices->end(), [&](const std::string& d) {
      return iequals(d, dev) || (iequals(dev, "Pointer") && iequals(d, "Mouse"));
    });
    if (!found) return false;
  }
  return true;
}

// Picks the binding of greatest magnitude: a mouse delta of (3, 4), magnitude 5, beats a held key
// of magnitude 1. The comparison is strict, so on a tie the earlier binding keeps its place. With
// everything idle, driver stays -1, and so a release reported through update() carries binding
// index -1.
input_value input_action_asset::evaluate(const input_action_map& m, const input_action& a,
                                         const input_state& in, int& driver) const {
  input_value best;
  driver = -1;
  const auto& all = m.bindings();
  const auto& mine = a.binding_indices();
  for (std::size_t k = 0; k < mine.size(); ++k) {
    int i = mine[k];
    const input_binding& b = all[static_cast<std::size_t>(i)];
    // Parts are in the action's index list too, but alone they have no direction; they are read
    // below together with their composite.
    if (b.is_part_of_composite) continue;
    input_value v;
    if (b.is_composite) {
      // Directional composite: the parts that follow it, each a button.
      float up = 0, down = 0, left = 0, right = 0;
      // Parts are found by position in the map's list, ending at the first binding that is not a
      // part. The filters apply to each part and not to the composite itself, so a composite
      // without groups still works under a group mask. Two parts of the same direction, such as W
      // and the up arrow, do not add up: the stronger counts.
      for (std::size_t p = static_cast<std::size_t>(i) + 1; p < all.size() && all[p].is_part_of_composite; ++p) {
        if (!binding_usable(all[p])) continue;
        float s = read_control(all[p].path, in).magnitude();
        const std::string& part = all[p].name;
        if (iequals(part, "up")) up = std::max(up, s);
        else if (iequals(part, "down")) down = std::max(down, s);
        else if (iequals(part, "left")) left = std::max(left, s);
        else if (iequals(part, "right")) right = std::max(right, s);
      }
      // Opposite directions cancel out: left and right together give x = 0. Up and right give (1,
      // 1) with length 1.41, which is scaled to about (0.71, 0.71) so that diagonals are no
      // stronger than straight directions. Shorter vectors are left alone.
      v = {right - left, up - down};
      float mag = v.magnitude();
      if (mag > 1) v = {v.x / mag, v.y / mag};
    } else {
      if (!binding_usable(b)) continue;
      v = read_control(b.path, in);
    }
    if (v.magnitude() > best.magnitude()) {
      best = v;
      driver = i;
    }
  }
  return best;
}

void input_action_asset::update(const input_state& in, double time) {
  // A depth count rather than a flag, so that an update() nested in a handler does not make
  // updating() false while the outer one still runs. The destructor also lowers it when a handler
  // throws.
  struct guard {
    int& depth;
    explicit guard(int& d) : depth(++d) {}
    ~guard() { --depth; }
  } g(updating_);
  for (auto& m : maps_) {
    // Checked when the map is reached, so a handler that enables a later map has it evaluated in
    // this same pass. Handlers run between the evaluations, inside feed().
    if (!m->enabled()) continue;
    for (auto& a : m->actions_) {
      int driver = -1;
      input_value v = evaluate(*m, *a, in, driver);
      a->feed(v, time, driver);
    }
  }
}

}  // namespace engine
