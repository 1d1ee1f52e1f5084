#pragma once
// The state of a running world as a list of entries (object, field, value) and a 64-bit hash of it:
// what a run's outcome is made of, so that two runs that hash alike have played alike. Covers the
// scene name, clocks, the random source, routine counts, level and persistent settings; then every
// object (scene first, templates after, depth first): path, tag, layer, active flags, world pose
// and scale, each component's enabled flag, routine count and every declared field, and each rigid
// body's velocities and sleep state.
//
// Values are exact: every number is written so that it reads back to the same bits (a float with
// 9 significant digits, a double with 17), -0 as 0 and every NaN alike. The hash is FNV-1a over
// the entries' text, so it does not depend on the trace's number format, and release, debug and
// sanitizer builds agree on it exactly as long as they compute the same bits.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class world;
}

namespace app {

struct state_entry {
  std::string object;  // path from the scene root ("template:..." for templates); "" for the world
  std::string field;   // "pose", "door.open", "rigidbody.motion", ...
  std::string value;   // exact text of the value
};
using state_dump = std::vector<state_entry>;

state_dump dump_state(engine::world& w);
std::uint64_t entry_hash(const state_entry& e);
std::uint64_t hash_of(const state_dump& d);
inline std::uint64_t state_hash(engine::world& w) { return hash_of(dump_state(w)); }

/// 16 lower-case hex digits.
std::string hash_text(std::uint64_t h);
/// One line per entry: `object | field | value`.
std::string dump_text(const state_dump& d);

/// A compact fingerprint of a dump, one letter (six bits of its hash) per entry: enough to name the first entry
/// that differs from a dump made elsewhere, without keeping that dump.
std::string sketch_of(const state_dump& d);
/// Index of the first entry of `d` whose byte differs from `sketch` (or d.size() when `d` is
/// longer, or the sketch is); npos when they agree.
std::size_t first_difference(const state_dump& d, const std::string& sketch);

}  // namespace app
