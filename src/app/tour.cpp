/*
 * Reads a JSON list of legs, plays the chosen ones in turn through run_level and adds up their
 * results. The whole tour file and the requested leg names are checked before the first leg
 * starts, so a mistake there costs no run. A leg that throws or is stopped by a signal ends the
 * tour with its exit code, and the closing summary and totals are then left out. The log goes to
 * out, faults and the totals line to err.
 */
#include "app/tour.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "platform/core/files.h"
#include "platform/core/json_read.h"
#include "platform/scene/registry.h"

namespace app {

namespace {

using nlohmann::json;

// Serves both to refuse unknown keys and to suggest a near one. A new key has to be added here as
// well as read in read_tour, or tours that use it are refused.
const std::vector<std::string> leg_keys = {"name", "about", "level", "script", "seconds", "frames", "seed"};

/// A scene name as a file name: letters, digits, '-' and '_' kept, anything else '_'.
std::string file_word(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Works on bytes, so "Level 1/a" becomes "Level_1_a" and a two-byte UTF-8 letter becomes two
    // underscores. Different names can end up alike; play_tour sorts that out for pictures.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out.empty() ? std::string("scene") : out;
}

std::string count_text(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<tour_leg> read_tour(const std::filesystem::path& file) {
  const std::string where = file.string();
  auto read = engine::read_regular_file(file, 1u << 20);
  if (!read.ok()) throw input_error(where + ": cannot open the tour file (" + read.error + ")");
  auto parsed = engine::read_json(read.text);
  if (!parsed.ok()) throw input_error(where + ": not valid JSON: " + parsed.error);
  json doc = std::move(parsed.doc);
  // The order counts: asking for doc["legs"] on a document that is not an object would throw the
  // JSON library's own error instead of input_error.
  if (!doc.is_object() || !doc.contains("legs") || !doc["legs"].is_array())
    throw input_error(where + ": expected an object with a list \"legs\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "legs") throw input_error(where + ": unknown key \"" + it.key() + "\" (a tour has only \"legs\")");
  const auto base = file.parent_path();
  std::vector<tour_leg> legs;
  std::set<std::string> names;
  for (std::size_t i = 0; i < doc["legs"].size(); ++i) {
    const json& l = doc["legs"][i];
    std::string at = where + ": legs/" + std::to_string(i);
    if (!l.is_object()) throw input_error(at + ": expected an object");
    // From here on the messages name the leg too, as in "legs/2 (menus)", even when the name
    // itself is refused below.
    if (l.contains("name") && l["name"].is_string()) at += " (" + l["name"].get<std::string>() + ")";
    for (auto it = l.begin(); it != l.end(); ++it) {
      bool known = false;
      for (auto& k : leg_keys) known = known || k == it.key();
      if (!known) {
        throw input_error(at + ": unknown key \"" + it.key() + "\"" + engine::codecs::nearest_hint(it.key(), leg_keys));
      }
    }
    // Returns nullopt only for an absent optional key, so a required one can be dereferenced at
    // once. A key that is present but empty or not a string throws even when optional.
    auto text = [&](const char* key, bool required) -> std::optional<std::string> {
      if (!l.contains(key)) {
        if (required) throw input_error(at + ": \"" + key + "\" is missing");
        return std::nullopt;
      }
      if (!l[key].is_string() || l[key].get<std::string>().empty())
        throw input_error(at + "." + key + ": expected a non-empty string, got " + l[key].dump());
      return l[key].get<std::string>();
    };
    tour_leg leg;
    leg.name = *text("name", true);
    // The name can become part of a picture's file name, so it must be one that file_word leaves
    // unchanged.
    if (file_word(leg.name) != leg.name)
      throw input_error(at + ".name: letters, digits, '-' and '_' only, got \"" + leg.name + "\"");
    if (!names.insert(leg.name).second) throw input_error(at + ".name: a second leg named \"" + leg.name + "\"");
    leg.about = text("about", false).value_or("");
    // Joining with / keeps an absolute path as it is; only a relative one is taken from the tour
    // file's folder.
    leg.level = base / *text("level", true);
    if (auto s = text("script", false)) leg.script = base / *s;
    if (l.contains("seconds")) {
      const json& v = l["seconds"];
      // The type is tested first, since get<double>() throws the library's own error for a string.
      // 0 is refused and 3600 accepted.
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0 || v.get<double>() > 3600)
        throw input_error(at + ".seconds: expected a number of seconds above 0 and at most 3600, got " + v.dump());
      leg.seconds = v.get<double>();
    }
    if (l.contains("frames")) {
      const json& v = l["frames"];
      // 60.0 is refused because JSON keeps it as a float. An unsigned value too big for int64
      // turns negative in the conversion and fails the lower bound.
      if (!v.is_number_integer() || v.get<std::int64_t>() <= 0 || v.get<std::int64_t>() > 216000)
        throw input_error(at + ".frames: expected a whole number from 1 to 216000, got " + v.dump());
      leg.frames = v.get<std::int64_t>();
    }
    if (leg.seconds && leg.frames) throw input_error(at + ": \"seconds\" and \"frames\" together (give one)");
    if (l.contains("seed")) {
      const json& v = l["seed"];
      // The parser stores whole numbers without a minus sign as unsigned, so this refuses -1 and
      // 1.5 alike. Without the key the leg keeps its default seed, 1.
      if (!v.is_number_unsigned()) throw input_error(at + ".seed: expected a whole number, 0 or more, got " + v.dump());
      leg.seed = v.get<std::uint64_t>();
    }
    legs.push_back(std::move(leg));
  }
  if (legs.empty()) throw input_error(where + ": the tour has no legs");
  return legs;
}

std::string totals_text(const tour_totals& t) {
  const wall_parts& p = t.parts;
  char line[320];
  // The ratio is simulated over wall time, so 120 s played in 4 s reads "30x"; a wall time of 0
  // prints 0 instead of dividing by it. snprintf cuts the text at the buffer's size.
  std::snprintf(line, sizeof line,
                "%lld frames, %.2f s simulated in %.2f s, %.0fx real time; load %.3f s (check %.3f, build %.3f, nav "
                "%.3f), frames %.3f s, log %.3f s, pictures %.3f s",
                static_cast<long long>(t.frames), t.simulated_seconds, t.wall_seconds,
                t.wall_seconds > 0 ? t.simulated_seconds / t.wall_seconds : 0.0, p.load(), p.check, p.build, p.nav,
                p.frames, p.log, p.picture);
  return line;
}

int play_tour(const tour_options& opt, std::ostream& out, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<tour_leg> legs;
  try {
    legs = read_tour(opt.file);
    for (auto& name : opt.only) {
      bool found = false;
      std::vector<std::string> known;
      // Collects every name even after a match, as the hint for a misspelt one needs the full
      // list.
      for (auto& l : legs) found = found || l.name == name, known.push_back(l.name);
      if (!found) {
        throw input_error(opt.file.string() + ": no leg named \"" + name + "\"" + engine::codecs::nearest_hint(name, known));
      }
    }
  } catch (const input_error& e) {
    err << e.what() << '\n';
    return exit_bad_input;
  }
  // Points into legs, which must not grow or move from here on. Going through legs and not through
  // opt.only keeps the tour's order and plays a leg once even if it is asked for twice.
  std::vector<const tour_leg*> chosen;
  for (auto& l : legs)
    if (opt.only.empty() || std::find(opt.only.begin(), opt.only.end(), l.name) != opt.only.end()) chosen.push_back(&l);

  const std::string pattern = (opt.pictures / "sandbox-<scene>.png").string();
  out << "Sandbox tour " << opt.file.string() << ": " << count_text(chosen.size(), "leg", "legs") << ". Pictures: "
      << pattern << ", one per scene visited.\n";

  // A scene visited again by a later leg gets the leg's name in its picture's name, so no picture
  // of the tour overwrites another.
  std::set<std::string> pictured;
  std::vector<std::string> pictures;
  tour_totals sum;
  // These are references into sum, so adding to them fills the totals.
  std::int64_t& frames = sum.frames;
  double& simulated = sum.simulated_seconds;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const tour_leg& leg = *chosen[i];
    out << "\n== Leg " << (i + 1) << " of " << chosen.size() << ": " << leg.name
        << (leg.about.empty() ? std::string() : " - " + leg.about) << "\n";
    run_options r;
    r.level = leg.level.string();
    if (leg.script) r.script = leg.script->string();
    r.seconds = leg.seconds;
    r.frames = leg.frames;
    r.seed = leg.seed;
    r.readable_log = true;
    // With scene "menu" already pictured by an earlier leg, leg "b" gets sandbox-menu-b, and on a
    // further visit sandbox-menu-b-2. The name is taken as soon as it is handed out. The lambda
    // refers to this turn's leg, so it must not be kept beyond the loop body.
    r.scene_pictures = [&](const std::string& scene) {
      const std::string base = "sandbox-" + file_word(scene);
      std::string stem = base;
      if (pictured.count(stem)) stem = base + "-" + leg.name;
      for (int n = 2; pictured.count(stem); ++n) stem = base + "-" + leg.name + "-" + std::to_string(n);
      pictured.insert(stem);
      return (opt.pictures / (stem + ".png")).string();
    };
    try {
      run_result res = run_level(r, out, err);
      // Reached only when run_level returns, so a leg that throws adds nothing.
      frames += res.frames;
      simulated += res.simulated_seconds;
      sum.parts += res.parts;
      for (auto& f : res.files) pictures.push_back(f);
      // The shell's convention for an end by signal: SIGINT, 2, gives 130. Earlier results are
      // already counted, but opt.totals is not written.
      if (res.stopped_by) return 128 + res.stopped_by;
    } catch (const input_error& e) {
      err << "sandbox tour: leg " << leg.name << ": " << e.what() << '\n';
      return exit_bad_input;
    } catch (const output_error& e) {
      err << "sandbox tour: leg " << leg.name << ": " << e.what() << '\n';
      return exit_internal;
    } catch (const std::exception& e) {
      err << "sandbox tour: leg " << leg.name << ": internal failure: " << e.what() << '\n';
      return exit_internal;
    }
  }
  // A stream of its own keeps the fixed format and precision from sticking to the caller's out.
  std::ostringstream sim;
  sim.precision(2);
  sim << std::fixed << simulated;
  out << "\nTour done: " << count_text(chosen.size(), "leg", "legs") << ", " << frames << " frames, " << sim.str()
      << " s simulated. " << count_text(pictures.size(), "picture", "pictures") << ":\n";
  for (auto& p : pictures) out << "  " << p << '\n';
  // Pushes the log out before the totals go to the other stream, so that the two keep their order
  // on a shared terminal.
  out.flush();
  sum.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  err << "sandbox tour: " << totals_text(sum) << '\n';
  if (opt.totals) *opt.totals = sum;
  return exit_ok;
}

}  // namespace app
