/*
 * Turns JSON trace lines into sentences for a reader and counts them by kind. `line` parses one
 * trace line, raises the count of its kind and then asks `describe_event` for a sentence, so kinds
 * that get none still reach the counts. The weapon and pickup branches print only their own
 * details; the others call `rest` with the keys already told, and it appends what remains in
 * parentheses. `summary` reads the counts gathered by earlier `line` calls and leaves them
 * unchanged, so it belongs after the last line of a run.
 */
#include "app/trace_log.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace app {

namespace {

using nlohmann::json;

// Prints a number within a millionth of a whole one without decimals and others with two:
// 2.9999999 gives "3", 1.25 gives "1.25" and 0.004 gives "0.00".
std::string num(double v) {
  char buf[32];
  if (std::fabs(v - std::round(v)) < 1e-6) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Strings come out without quotes, and an array of exactly three numbers is told as a vector: [1,
// 2.5, 3] gives "(1, 2.50, 3)". Other arrays and objects fall through to compact JSON.
std::string value_text(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return num(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "yes" : "no";
  if (v.is_null()) return "none";
  if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number())
    return "(" + num(v[0].get<double>()) + ", " + num(v[1].get<double>()) + ", " + num(v[2].get<double>()) + ")";
  return v.dump();
}

// A missing key gives an empty string but a null value gives "none", so callers that want to leave
// out both ask `has` first.
std::string str(const json& e, const char* key) {
  auto it = e.find(key);
  if (it == e.end()) return {};
  return value_text(*it);
}

// On a const object `[]` requires the key to exist, so `contains` has to be tested first.
bool has(const json& e, const char* key) { return e.contains(key) && !e[key].is_null(); }

/// Details not already told, as "key value" pairs.
std::string rest(const json& e, std::initializer_list<const char*> told) {
  // The default object type of nlohmann::json keeps its keys sorted, so details come out in
  // alphabetical order whatever their order in the trace line. With `cause` "fire" and `depth` 2
  // untold, the result is " (cause fire, depth 2)". With nothing left it is empty, so callers can
  // append it without a test.
  std::string out;
  for (auto it = e.begin(); it != e.end(); ++it) {
    const std::string& k = it.key();
    // These keys are dropped for every kind of event, so callers do not list them in `told`.
    if (k == "frame" || k == "t" || k == "event" || k == "object") continue;
    bool skip = false;
    for (auto* t : told) skip = skip || k == t;
    if (skip) continue;
    out += out.empty() ? " (" : ", ";
    out += k + " " + value_text(it.value());
  }
  if (!out.empty()) out += ")";
  return out;
}

// An event with no object, or with an empty object name, is told as belonging to the world.
std::string who(const json& e) {
  std::string o = str(e, "object");
  return o.empty() ? std::string("(world)") : o;
}

}  // namespace

std::optional<std::string> describe_event(const json& e) {
  const std::string ev = str(e, "event");
  if (ev == "anim" || ev == "render" || ev == "fill" || ev == "watch" || ev == "pose" || ev == "push")
    return std::nullopt;
  char head[32];
  // The time is right-aligned in seven characters, so the sentences line up in a column for times
  // up to 9999.99: 1.25 is written with three spaces before it.
  std::snprintf(head, sizeof head, "%7.2fs  ", e.value("t", 0.0));
  std::string s = head;
  const std::string o = who(e);

  if (ev == "spawn") {
    s += o + " spawned";
    if (has(e, "from")) s += " from " + str(e, "from");
    if (has(e, "position")) s += " at " + str(e, "position");
    // Keys already worked into the sentence are listed so that `rest` does not tell them twice.
    s += rest(e, {"from", "position"});
  } else if (ev == "destroy") {
    s += o + " destroyed" + rest(e, {});
  } else if (ev == "activate" || ev == "deactivate") {
    s += o + (ev == "activate" ? " switched on" : " switched off") + rest(e, {});
  } else if (ev == "sound") {
    const std::string action = str(e, "action");
    // Without a clip the sentence still reads well: "radio plays a sound".
    const std::string clip = has(e, "clip") ? str(e, "clip") : std::string("a sound");
    if (action == "stop") s += o + " stops " + clip + (has(e, "reason") ? ", " + str(e, "reason") : std::string());
    else if (action == "at_point") s += "sound " + clip + " plays at " + str(e, "position");
    else if (action == "one_shot") s += o + " plays " + clip + " once";
    else s += o + " plays " + clip;
    s += rest(e, {"action", "clip", "position", "reason"});
  } else if (ev == "effect") {
    // The pool names the effect when the event has one, otherwise the object does.
    s += "effect " + (has(e, "pool") ? str(e, "pool") : o);
    if (has(e, "position")) s += " at " + str(e, "position");
    s += rest(e, {"pool", "position"});
  } else if (ev == "particles") {
    s += o + (str(e, "action") == "stop" ? " stops its particles" : " emits particles") + rest(e, {"action", "position"});
  } else if (ev == "shot") {
    s += o + " shoots";
    // `hit` wins over `hit_object` when both are present. Both are listed for `rest` below, so the
    // one passed over is not told either.
    if (has(e, "hit")) s += ", hitting " + str(e, "hit");
    else if (has(e, "hit_object")) s += ", hitting " + str(e, "hit_object");
    if (has(e, "tag")) s += " (" + str(e, "tag") + ")";
    if (has(e, "damage")) s += " for " + str(e, "damage") + " damage";
    s += rest(e, {"hit", "hit_object", "tag", "damage"});
  } else if (ev == "damage") {
    // With `amount` 10, `component` "health" and `value` 90 this reads "player takes 10 damage
    // (health), now 90".
    s += o + " takes";
    if (has(e, "amount")) s += " " + str(e, "amount");
    s += " damage";
    if (has(e, "component")) s += " (" + str(e, "component") + ")";
    if (has(e, "value")) s += ", now " + str(e, "value");
    s += rest(e, {"amount", "component", "value"});
  } else if (ev == "weapon") {
    const std::string action = str(e, "action");
    // The weapon, not the object, leads the sentence: "rifle fires: 29 / 90" for `magazine` 29 and
    // `stored` 90. An action other than fire and reload is shown by its own word.
    s += str(e, "weapon") + (action == "fire" ? " fires: " : action == "reload" ? " reloaded: " : " " + action + ": ") +
         str(e, "magazine") + " / " + str(e, "stored");
  } else if (ev == "pickup") {
    // `taken` decides first, so an attachment that was not taken is told as "leaves", and an event
    // without the key counts as not taken.
    const bool taken = e.value("taken", false);
    const bool mounts = str(e, "kind") == "attachment";
    s += o + (!taken ? " leaves " : mounts ? " mounts " : " picks up ") + str(e, "key");
    if (has(e, "dropped")) s += ", dropping " + str(e, "dropped");
  } else if (ev == "bunny") {
    // A rabbit's moments: "killer_bunny 3 loses its head".
    const std::string action = str(e, "action");
    const std::string target = has(e, "target") ? str(e, "target") : std::string("its target");
    if (action == "chase") s += o + " chases " + target;
    else if (action == "strike") s += o + " strikes at " + target;
    else if (action == "cry") s += o + " cries";
    else if (action == "head_break") s += o + " loses its head";
    else if (action == "ignite") s += o + " catches fire";
    else if (action == "death") s += o + " dies";
    else s += o + " " + action;
    s += rest(e, {"action", "target", "zone"});
  } else if (ev == "blast") {
    // "frag_grenade bursts at (3, 0, 12): 2 props broken, 1 door hit, 1 rabbit head".
    s += o + " bursts at " + str(e, "centre") + ":";
    // The counts are gathered apart from the sentence, so that an empty result can be told in
    // words of its own.
    std::string reached;
    auto part = [&](const char* key, const char* one, const char* many) {
      // A missing count reads as 0 and is left out; 1 picks the singular, so `doors` 1 gives "1
      // door hit" and `doors` 2 gives "2 doors hit".
      const int n = e.value(key, 0);
      if (n == 0) return;
      reached += (reached.empty() ? " " : ", ") + std::to_string(n) + " " + (n == 1 ? one : many);
    };
    part("props", "prop broken", "props broken");
    part("doors", "door hit", "doors hit");
    part("cans", "fuel can set off", "fuel cans set off");
    part("heads", "rabbit head", "rabbit heads");
    s += reached.empty() ? std::string(" nothing in reach") : reached;
    // The `r_` values are listed with the counts to keep them out of the sentence.
    s += rest(e, {"centre", "props", "doors", "cans", "heads", "r_door", "r_prop", "r_head"});
  } else if (ev == "contact") {
    s += o + " strikes " + str(e, "hit");
    if (has(e, "tag")) s += " (" + str(e, "tag") + ")";
    s += rest(e, {"hit", "tag", "by"});
  } else if (ev == "vehicle") {
    // A vehicle's moments: "quad: Vandrel_FPS_prefab boards seat 0", "eight_wheeler fires its 40mm".
    const std::string action = str(e, "action");
    // Stands in for an event without a player when someone boards, leaves or moves.
    const std::string player = has(e, "player") ? str(e, "player") : std::string("the player");
    if (action == "board") s += o + ": " + player + " boards seat " + str(e, "seat");
    else if (action == "leave") s += o + ": " + player + " leaves seat " + str(e, "seat");
    else if (action == "move") s += o + ": " + player + " moves from seat " + str(e, "seat") + " to seat " + str(e, "to");
    else if (action == "camera") s += o + ": " + str(e, "character") + " toggles its camera";
    else if (action == "weapon") s += o + " selects the " + str(e, "name");
    else if (action == "fire") s += o + " fires its " + str(e, "weapon");
    else if (action == "reload") s += o + " reloads its " + str(e, "weapon");
    else if (action == "rocket_launch") s += o + " launches";
    else if (action == "contact") s += o + " runs into " + str(e, "other");
    else s += o + " " + action;
    s += rest(e, {"action", "player", "seat", "to", "character", "name", "weapon", "other", "position"});
  } else if (ev == "remove") {
    s += o + " loses its " + str(e, "component") + rest(e, {"component"});
  } else if (ev == "cursor") {
    const std::string action = str(e, "action");
    // Each arm is a `std::string` so that the chained conditional has a single type; an action
    // outside these four is printed as it stands.
    s += "the cursor is " + (action == "hide" ? std::string("hidden") : action == "show" ? std::string("shown")
                             : action == "lock" ? std::string("locked") : action == "free" ? std::string("freed") : action);
    s += rest(e, {"action", "visible", "locked"});
  } else if (ev == "text") {
    s += o + " shows \"" + str(e, "text") + "\"" + rest(e, {"text"});
  } else if (ev == "scene") {
    s += "scene " + str(e, "name");
    if (has(e, "mode")) s += " (" + str(e, "mode") + ")";
    s += rest(e, {"name", "mode"});
  } else if (ev == "log") {
    s += "[" + str(e, "level") + "] " + str(e, "message");
    // The object follows the message, as in "[warning] low ammo (player)". The test for an empty
    // name is needed because `o` would then hold "(world)".
    if (has(e, "object") && !str(e, "object").empty()) s += " (" + o + ")";
    s += rest(e, {"level", "message"});
  } else if (ev == "click") {
    s += o + " clicked" + (has(e, "label") ? " (\"" + str(e, "label") + "\")" : std::string()) + rest(e, {"label"});
  } else if (ev == "url") {
    s += "opens web address " + str(e, "url") + rest(e, {"url"});
  } else if (ev == "advert") {
    s += "advert" + rest(e, {});
  } else {
    // A kind without a branch of its own is told by its raw name and its remaining details, so a
    // new event is readable before it has words here.
    s += o + " " + ev + rest(e, {});
  }
  return s;
}

void readable_log::line(std::string_view jsonl) {
  // With exceptions turned off, malformed text gives a discarded value. Such a line, or one that
  // is not an object, is neither counted nor printed.
  json e = json::parse(jsonl, nullptr, false);
  if (e.is_discarded() || !e.is_object()) return;
  // An object without an `event` key is counted under "?".
  ++counts_[e.value("event", std::string("?"))];
  if (auto s = describe_event(e)) out_ << *s << '\n';
}

void readable_log::summary(double seconds, std::uint64_t frames) {
  // The order of this table is the order of the summary.
  static const std::vector<std::pair<const char*, const char*>> words = {
      {"spawn", "spawned"}, {"destroy", "destroyed"}, {"activate", "switched on"}, {"deactivate", "switched off"},
      {"sound", "sounds"},  {"effect", "effects"},    {"particles", "particle bursts"}, {"shot", "shots"},
      {"damage", "hits taken"}, {"blast", "blasts"}, {"contact", "strikes"}, {"bunny", "rabbit moments"},
      {"vehicle", "vehicle moments"}, {"text", "texts"}, {"weapon", "weapon actions"}, {"pickup", "pickups"},
      {"scene", "scene changes"}, {"anim", "animation changes"},
      {"render", "material changes"}, {"fill", "fill changes"}, {"log", "log messages"}, {"url", "web addresses"},
      {"advert", "advert calls"}, {"click", "clicks"}, {"pose", "body poses"}, {"watch", "watched values"},
      {"push", "pushes"}, {"remove", "components removed"}, {"cursor", "cursor changes"}};
  out_ << "Ran " << num(seconds) << " s in " << frames << " frames.";
  std::string parts;
  // A copy, because kinds are erased from it as they are told. What is left after the loop are the
  // kinds without words in the table.
  auto left = counts_;
  for (auto& [ev, word] : words) {
    auto it = left.find(ev);
    if (it == left.end()) continue;
    parts += (parts.empty() ? " " : ", ") + std::to_string(it->second) + " " + word;
    left.erase(it);
  }
  // Kinds left over follow under their raw names, in the map's alphabetical order: spawn 3,
  // destroy 1 and an unlisted "zap" 2 give " 3 spawned, 1 destroyed, 2 zap".
  for (auto& [ev, n] : left) parts += (parts.empty() ? " " : ", ") + std::to_string(n) + " " + ev;
  out_ << (parts.empty() ? std::string(" Nothing happened.") : parts + ".") << '\n';
}

}  // namespace app
