#include "app/cli.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "app/app_version.h"
#include "app/output_file.h"
#include "app/replay.h"
#include "app/runner.h"
#include "app/tour.h"
#include "app/types_reference.h"
#include "app/window.h"
#include "platform/core/text.h"
#include "platform/level/registry.h"

namespace app {

namespace {

/// A file of the default level set: under the working directory, else under the source tree.
std::string default_file(const std::string& rel, const std::string& source_dir) {
  if (std::filesystem::exists(rel) || source_dir.empty()) return rel;
  auto p = std::filesystem::path(source_dir) / rel;
  return std::filesystem::exists(p) ? p.string() : rel;
}

std::optional<std::uint64_t> parse_seed(const std::string& text) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

/// CLI11's message, with the nearest known name for an unknown command or option.
std::string parse_error_text(const CLI::App& cli, const CLI::ParseError& e) {
  if (!dynamic_cast<const CLI::ExtrasError*>(&e)) return e.what();
  // The extras belong to the deepest command that was given (or the program itself).
  const CLI::App* at = &cli;
  for (auto* sub : cli.get_subcommands([](const CLI::App*) { return true; }))
    if (sub->parsed()) at = sub;
  std::vector<std::string> extras = at->remaining();
  if (extras.empty()) extras = cli.remaining();
  if (extras.empty()) return e.what();
  const std::string& word = extras.front();
  const std::string where = at == &cli ? std::string() : " of sandbox " + at->get_name();
  if (word.size() > 1 && word[0] == '-') {
    std::string name = word.substr(0, word.find('='));
    std::vector<std::string> names;
    for (auto* o : at->get_options())
      for (auto& l : o->get_lnames()) names.push_back("--" + l);
    return "unknown option \"" + name + "\"" + where + engine::codecs::nearest_hint(name, names);
  }
  if (at == &cli) {
    std::vector<std::string> names;
    for (auto* sub : cli.get_subcommands([](const CLI::App*) { return true; })) names.push_back(sub->get_name());
    return "unknown command \"" + word + "\"" + engine::codecs::nearest_hint(word, names);
  }
  return "unexpected argument \"" + word + "\"" + where;
}

int main_job(const std::string& source_dir, bool headless, std::ostream& out, std::ostream& err) {
  std::string level = default_file("levels/start.json", source_dir);
  if (!std::filesystem::exists(level)) level = default_file("levels/example.json", source_dir);
  if (!headless && display_named()) {
    play_options p;
    p.level = level;
    int rc = play_window(p, err);
    if (rc != no_display) return rc;
    err << "sandbox: no window could be opened; running the scripted tour headless\n";
  }
  tour_options t;
  t.file = default_file("levels/tour.json", source_dir);
  return play_tour(t, out, err);
}

}  // namespace

int main_entry(int argc, const char* const* argv, const std::string& source_dir, std::ostream& out, std::ostream& err) {
  CLI::App cli{"sandbox: runs the game's levels headless from an input script or in a window.\n"
               "With no arguments it runs the default level set: in a window when a display is\n"
               "available, else the scripted tour (levels/tour.json) with a readable log and a picture of\n"
               "every scene it visits (out/sandbox-<scene>.png)."};
  cli.require_subcommand(0, 1);
  bool headless = false;
  cli.add_flag("--headless", headless, "with no command: run the scripted tour even when a display is available");
  cli.set_version_flag("--version", std::string("sandbox ") + version(), "print the version and exit");

  run_options ro;
  std::string dt_text;
  double seconds = 0;
  std::int64_t frames = 0;
  auto* run = cli.add_subcommand("run", "run a level headless");
  run->add_option("LEVEL", ro.level, "level file (JSON)")->required();
  auto* script_opt = run->add_option("--script", ro.script, "input script to play (docs/input-scripts.md)");
  run->add_flag("--random-input", ro.random_input, "input from a random player seeded by --seed: keys, mouse, clicks (soak runs)")
      ->excludes(script_opt);
  auto* sec_opt = run->add_option("--seconds", seconds, "seconds of game time to run (default 10, or the script's end line)");
  auto* frames_opt = run->add_option("--frames", frames, "number of frames to run");
  sec_opt->excludes(frames_opt);
  run->add_option("--dt", dt_text, "seconds per frame, a number or a fraction (default 1/60)");
  std::string run_seed;
  run->add_option("--seed", run_seed, "seed of the world's random source, 0 or more (default 1)");
  run->add_option("--trace", ro.trace_file, "write the trace, JSON Lines (docs/trace.md); - for the standard output");
  run->add_option("--watch", ro.watches, "trace PATH#type.field every frame (repeatable)")->take_all();
  run->add_option("--picture", ro.picture, "write a top-down picture of the end state (PNG)");
  run->add_option("--settings", ro.settings, "persistent settings file");
  const char* root_help = "folder tree the level set lies in: includes stay inside it (default: the level's folder)";
  run->add_option("--root", ro.root, root_help);
  run->add_flag("--log", ro.readable_log, "tell what happens in words on the standard output");
  run->add_option("--hash-every", ro.hash_every, "a hash trace event with the state hash every N frames, and the final hash on the standard output")
      ->check(CLI::PositiveNumber);
  run->add_flag("--hash", ro.print_hash, "print the state hash at the end of the run (docs/replays.md)");

  replay_options rp;
  auto* replay = cli.add_subcommand("replay", "play a golden replay and check its state hashes (docs/replays.md)");
  replay->add_option("FILE", rp.file, "replay file (tests/replays/*.replay)")->required();
  replay->add_flag("--update", rp.update, "write this build's hashes into the file (after an intended change)");
  replay->add_option("--dump-dir", rp.dump_dir, "write state dumps here: at a divergence, and at --dump-at frames");
  replay->add_option("--dump-at", rp.dump_at, "frames whose state to dump (repeatable)")->take_all();
  run->add_flag("--quiet", ro.quiet, "no closing line (frames, time, files written) on the standard error");

  tour_options to;
  std::string tour_file;
  auto* tour = cli.add_subcommand("tour", "play the scripted tour headless, leg by leg (docs/sandbox.md)");
  tour->add_option("FILE", tour_file, "tour file (default levels/tour.json)");
  tour->add_option("--leg", to.only, "only the legs of these names (repeatable)");
  tour->add_option("--pictures", to.pictures, "folder of the pictures (default out)");

  std::string check_level;
  auto* check = cli.add_subcommand("check", "validate a level and print every fault");
  check->add_option("LEVEL", check_level, "level file (JSON)")->required();
  std::string check_root;
  check->add_option("--root", check_root, root_help);

  std::vector<std::string> type_names;
  auto* types = cli.add_subcommand("types", "print the component types a level can use, with their fields and defaults");
  types->add_option("TYPE", type_names, "only these types");

  play_options po;
  auto* play = cli.add_subcommand("play", "play a level in a window");
  play->add_option("LEVEL", po.level, "level file (JSON)")->required();
  std::string play_seed;
  play->add_option("--seed", play_seed, "seed of the world's random source, 0 or more (default 1)");
  play->add_option("--trace", po.trace_file, "write the trace, JSON Lines");
  play->add_option("--settings", po.settings, "persistent settings file");
  play->add_option("--root", po.root, root_help);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << cli.help();
    return exit_ok;
  } catch (const CLI::CallForAllHelp&) {
    out << cli.help("", CLI::AppFormatMode::All);
    return exit_ok;
  } catch (const CLI::CallForVersion&) {
    out << "sandbox " << version() << '\n';
    return exit_ok;
  } catch (const CLI::ParseError& e) {
    err << "sandbox: " << engine::printable(parse_error_text(cli, e)) << "\n" << "Run with --help for more information.\n";
    return exit_bad_input;
  }
  for (auto [opt, text, seed] : {std::tuple{run, &run_seed, &ro.seed}, std::tuple{play, &play_seed, &po.seed}}) {
    if (!*opt || text->empty()) continue;
    auto v = parse_seed(*text);
    if (!v) {
      // 2^64 and beyond are refused too, not clamped.
      err << "sandbox " << opt->get_name() << ": --seed must be 0 or more"
          << ((*text)[0] == '-' ? std::string()
                                : " (a whole number up to 18446744073709551615), got \"" + engine::printable(*text) + "\"")
          << '\n';
      return exit_bad_input;
    }
    *seed = *v;
  }
  ro.progress = isatty(STDERR_FILENO) == 1;

  auto run_command = [&]() -> int {
    if (*run) {
      if (!dt_text.empty()) {
        auto dt = parse_seconds(dt_text);
        if (!dt) {
          err << "sandbox run: --dt: expected a number of seconds or a fraction like 1/60, got \""
              << engine::printable(dt_text) << "\"\n";
          return exit_bad_input;
        }
        ro.dt = *dt;
      }
      if (*sec_opt) ro.seconds = seconds;
      if (*frames_opt) ro.frames = frames;
      return run_headless(ro, out, err);
    }
    if (*check) return check_level_file(check_level, out, err, check_root);
    if (*replay) return run_replay(rp, out, err);
    if (*tour) {
      to.file = tour_file.empty() ? default_file("levels/tour.json", source_dir) : tour_file;
      return play_tour(to, out, err);
    }
    if (*types) {
      std::string unknown;
      if (write_types_reference(full_registry(), type_names, out, unknown)) return exit_ok;
      err << "sandbox types: no component type \"" << engine::printable(unknown) << "\""
          << engine::codecs::nearest_hint(unknown, full_registry().names()) << '\n';
      return exit_bad_input;
    }
    if (*play) {
      int rc = play_window(po, err);
      if (rc == no_display) {
        err << "sandbox play: no window could be opened (no display); use sandbox run for a headless run\n";
        return exit_internal;
      }
      return rc;
    }
    return main_job(source_dir, headless, out, err);
  };

  int rc = exit_ok;
  try {
    rc = run_command();
  } catch (const std::filesystem::filesystem_error& e) {
    // A path the user named that the system refuses (too long, a loop of links): bad input.
    err << "sandbox: " << engine::printable(e.what()) << '\n';
    rc = exit_bad_input;
  } catch (const std::exception& e) {
    err << "sandbox: internal failure: " << engine::printable(e.what()) << '\n';
    rc = exit_internal;
  }
  // Output that did not reach its file (a full device) is a failure, whatever the command did.
  if (!out.flush()) {
    err << "sandbox: writing the standard output failed: " << write_failure(out) << '\n';
    if (rc == exit_ok) rc = exit_internal;
  }
  return rc;
}

}  // namespace app
