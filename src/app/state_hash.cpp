/*
 * Turns a world into a flat list of text entries and boils that list down, so that two runs can be
 * compared by one number, by readable text or by a sketch of one letter an entry. dump_state
 * writes the world's own entries first, then walks roots and templates with dump_object, which
 * recurses into children. The writers append to a string their caller owns. Spelling and order of
 * the entries both feed the hash, so a renamed label or a moved step gives another hash for the
 * same world.
 */
#include "app/state_hash.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>

#include "platform/core/json_writer.h"
#include "platform/flow/flow_services.h"
#include "platform/scene/registry.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"
#include "platform/scene/game_object.h"

namespace app {

namespace {

// Exact text of a number: the shortest of the two fixed precisions that reads back the same bits.
void put_number(std::string& out, double v) {
  // NaN goes first because it compares unequal to everything, so the zero test below would let it
  // through, and printf's own spelling of it varies by platform and sign.
  if (std::isnan(v)) {
    out += "nan";
    return;
  }
  if (v == 0) {  // -0 and +0 alike
    out += '0';
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "inf" : "-inf";
    return;
  }
  char buf[40];
  // The range test comes before the cast, since converting a double beyond float's range is
  // undefined. A value that survives the trip through float gets 9 digits: 0.1f gives 0.100000001.
  // The double 0.1 does not survive it and gets 17: 0.10000000000000001.
  const bool is_float = std::fabs(v) <= FLT_MAX && static_cast<double>(static_cast<float>(v)) == v;
  std::snprintf(buf, sizeof buf, is_float ? "%.9g" : "%.17g", v);
  out += buf;
}

// "(x y z)" or "(x y z w)".
void put_numbers(std::string& out, std::initializer_list<float> values) {
  out += '(';
  for (float v : values) {
    // Only the first number follows the '(' just written, as no number's text ends in one; the
    // others get a space before them.
    if (out.back() != '(') out += ' ';
    put_number(out, v);
  }
  out += ')';
}
void put_vec(std::string& out, engine::vec3 v) { put_numbers(out, {v.x, v.y, v.z}); }
void put_quat(std::string& out, engine::quat q) { put_numbers(out, {q.x, q.y, q.z, q.w}); }

// Strings are quoted and escaped while numbers stay bare, so the text "1" and the number 1 give
// different entries. Nested values recurse into the same string.
void put_json(std::string& out, const engine::json& v) {
  switch (v.type()) {
    case engine::json::value_t::null: out += "null"; break;
    case engine::json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case engine::json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    case engine::json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case engine::json::value_t::number_float: put_number(out, v.get<double>()); break;
    case engine::json::value_t::string: engine::append_json_string(out, v.get_ref<const std::string&>()); break;
    case engine::json::value_t::array: {
      out += '[';
      bool first = true;
      for (auto& e : v) {
        if (!first) out += ',';
        first = false;
        put_json(out, e);
      }
      out += ']';
      break;
    }
    case engine::json::value_t::object: {  // keys come sorted
      out += '{';
      bool first = true;
      for (auto& [k, e] : v.items()) {
        if (!first) out += ',';
        first = false;
        engine::append_json_string(out, k);
        out += ':';
        put_json(out, e);
      }
      out += '}';
      break;
    }
    default: out += "?"; break;
  }
}

// The zero padding keeps the width at 16, so words written one after another, as for the random
// state, can't run together ambiguously: 1 then 23 differs from 12 then 3.
std::string hex64(std::uint64_t x) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(x));
  return buf;
}

void dump_object(const engine::game_object& o, const std::string& path, state_dump& d) {
  auto add = [&](std::string field, std::string value) { d.push_back({path, std::move(field), std::move(value)}); };
  add("object", "tag=" + o.tag() + " layer=" + std::to_string(o.layer()) + " active=" + (o.active_self() ? "1" : "0") +
                    " in_hierarchy=" + (o.active_in_hierarchy() ? "1" : "0"));
  const auto& t = o.transform();
  std::string pose;
  pose += "position=";
  put_vec(pose, t.position());
  pose += " rotation=";
  put_quat(pose, t.rotation());
  pose += " scale=";
  put_vec(pose, t.local_scale());
  add("pose", std::move(pose));

  std::map<std::string, int, std::less<>> seen;  // components of one type: "type", "type[1]", ...
  for (const auto& cp : o.components()) {
    const engine::component& c = *cp;
    std::string label(c.type_name());
    // The count before the increment is the suffix: the first component of a type gets 0 and keeps
    // the bare name, the second gets 1 and becomes "type[1]". The labels therefore depend on the
    // order of components().
    int n = seen[label]++;
    if (n > 0) label += "[" + std::to_string(n) + "]";
    add(label, std::string("enabled=") + (c.enabled() ? "1" : "0") + " routines=" + std::to_string(c.routine_count()));
    if (const auto* type = c.type()) {
      for (const auto& f : type->fields) {
        std::string v;
        put_json(v, f.codec->save(f.access(const_cast<engine::component*>(&c))));
        add(label + "." + f.name, std::move(v));
      }
    }
    if (const auto* rb = dynamic_cast<const engine::rigidbody*>(&c)) {
      std::string v = "velocity=";
      put_vec(v, rb->velocity());
      v += " angular=";
      put_vec(v, rb->angular_velocity());
      v += std::string(" sleeping=") + (rb->is_sleeping() ? "1" : "0");
      add(label + ".motion", std::move(v));
    }
  }
  // Children come after all of their parent's entries. Siblings of one name share a path, but both
  // stay in the dump, which is a list and not a map.
  for (const auto* ch : o.children()) dump_object(*ch, path + "/" + ch->name(), d);
}

}  // namespace

state_dump dump_state(engine::world& w) {
  state_dump d;
  d.reserve(1024);
  auto add = [&](std::string field, std::string value) { d.push_back({"", std::move(field), std::move(value)}); };
  add("scene", w.scene_name());
  {
    std::string v = "frame=" + std::to_string(w.time().frame_count()) + " time=";
    put_number(v, w.time().frame_time());
    v += " fixed_time=";
    put_number(v, w.time().fixed_time());
    v += " time_scale=";
    put_number(v, w.time().time_scale());
    add("time", std::move(v));
  }
  {
    std::string v;
    for (auto s : w.random().state()) v += hex64(s);
    add("random", std::move(v));
  }
  add("routines", std::to_string(w.live_routine_count()));
  {
    const auto& s = w.settings();
    std::string v = "fixed_delta_time=";
    put_number(v, s.fixed_delta_time);
    v += " maximum_delta_time=";
    put_number(v, s.maximum_delta_time);
    v += " gravity=";
    put_vec(v, s.gravity);
    v += std::string(" rays_hit_triggers=") + (s.rays_hit_triggers ? "1" : "0");
    add("level_settings", std::move(v));
  }
  {
    std::string v;
    for (const auto& [key, value] : w.flow().settings().values()) {
      if (!v.empty()) v += ' ';
      engine::append_json_string(v, key);
      v += '=';
      // Strings and ints are tried first; what remains must be a float, as std::get throws for
      // another alternative.
      if (auto* s = std::get_if<std::string>(&value)) engine::append_json_string(v, *s);
      else if (auto* i = std::get_if<int>(&value)) v += std::to_string(*i);
      else put_number(v, std::get<float>(value));
    }
    add("settings", std::move(v));
  }
  for (const auto* r : w.roots()) dump_object(*r, r->name(), d);
  for (const auto* t : w.templates()) dump_object(*t, "template:" + t->name(), d);
  return d;
}

std::uint64_t entry_hash(const state_entry& e) {
  std::uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a, 64 bits
  auto mix = [&h](const std::string& s) {
    // The bytes are read as unsigned: a negative char would be sign-extended and flip the upper
    // bits of h as well, giving other hashes where char is signed.
    for (unsigned char c : s) {
      h ^= c;
      h *= 0x100000001b3ULL;
    }
    // Without it only the joined text would count, and the object "ab" with field "c" would hash
    // like "a" with "bc".
    h ^= 0xff;  // a separator no text byte makes (the texts are UTF-8)
    h *= 0x100000001b3ULL;
  };
  mix(e.object);
  mix(e.field);
  mix(e.value);
  return h;
}

std::uint64_t hash_of(const state_dump& d) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const auto& e : d) {
    std::uint64_t x = entry_hash(e);
    // The entry's hash is fed in byte by byte, lowest first, by shifts, so the result doesn't
    // depend on the machine's byte order. An empty dump returns the starting value.
    for (int i = 0; i < 8; ++i) {
      h ^= (x >> (8 * i)) & 0xff;
      h *= 0x100000001b3ULL;
    }
  }
  return h;
}

std::string hash_text(std::uint64_t h) { return hex64(h); }

std::string dump_text(const state_dump& d) {
  std::string out;
  for (const auto& e : d) {
    out += e.object;
    out += " | ";
    out += e.field;
    out += " | ";
    out += e.value;
    out += '\n';
  }
  return out;
}

namespace {
const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

std::string sketch_of(const state_dump& d) {
  // Six bits an entry: one base64 letter each, so that the sketch stays small text.
  std::string out;
  out.reserve(d.size());
  // The shift leaves the top six of 64 bits, 0 to 63, which is always an index inside the
  // alphabet. first_difference must use the same shift and alphabet.
  for (const auto& e : d) out += b64[entry_hash(e) >> 58];
  return out;
}

std::size_t first_difference(const state_dump& d, const std::string& sketch) {
  const std::size_t n = std::min(d.size(), sketch.size());
  for (std::size_t i = 0; i < n; ++i)
    if (b64[entry_hash(d[i]) >> 58] != sketch[i]) return i;
  // All shared letters agree, so the first entry without a partner is the difference: 5 entries
  // against 3 letters give 3. A result of npos means equal lengths and letters, which says less
  // than equal 64-bit hashes, as each letter holds six bits.
  if (d.size() != sketch.size()) return n;
  return std::string::npos;
}

}  // namespace app
