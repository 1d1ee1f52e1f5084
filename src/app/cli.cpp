#include "app/cli.h"

#include <cstdlib>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "app/output_file.h"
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

  run_options ro;
  std::string dt_text;
  double seconds = 0;
  std::int64_t frames = 0;
  auto* run = cli.add_subcommand("run", "run a level headless");
  run->add_option("LEVEL", ro.level, "level file (JSON)")->required();
  run->add_option("--script", ro.script, "input script to play (docs/input-scripts.md)");
  auto* sec_opt = run->add_option("--seconds", seconds, "seconds of game time to run (default 10, or the script's end line)");
  auto* frames_opt = run->add_option("--frames", frames, "number of frames to run");
  sec_opt->excludes(frames_opt);
  run->add_option("--dt", dt_text, "seconds per frame, a number or a fraction (default 1/60)");
  std::string run_seed, play_seed;
  auto* run_seed_opt = run->add_option("--seed", run_seed, "seed of the world's random source, 0 to 2^64-1 (default 1)");
  run->add_option("--trace", ro.trace_file, "write the trace, JSON Lines (docs/trace.md)");
  run->add_option("--watch", ro.watches, "trace PATH#type.field every frame (repeatable)")->take_all();
  run->add_option("--picture", ro.picture, "write a top-down picture of the end state (PNG)");
  run->add_option("--settings", ro.settings, "persistent settings file");
  const char* root_help = "folder tree the level set lies in: includes stay inside it (default: the level's folder)";
  run->add_option("--root", ro.root, root_help);
  run->add_flag("--log", ro.readable_log, "tell what happens in words on the standard output");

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
  auto* play_seed_opt = play->add_option("--seed", play_seed, "seed of the world's random source, 0 to 2^64-1 (default 1)");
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
  } catch (const CLI::ParseError& e) {
    err << "sandbox: " << engine::printable(e.what()) << "\n" << "Run with --help for more information.\n";
    return exit_bad_input;
  }

  auto bad_seed = [&err](const char* command, const std::string& text) {
    err << "sandbox " << command << ": --seed must be a whole number from 0 to 18446744073709551615, got \""
        << engine::printable(text) << "\"\n";
    return exit_bad_input;
  };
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
      if (*run_seed_opt) {
        auto seed = parse_seed(run_seed);
        if (!seed) return bad_seed("run", run_seed);
        ro.seed = *seed;
      }
      if (*sec_opt) ro.seconds = seconds;
      if (*frames_opt) ro.frames = frames;
      return run_headless(ro, out, err);
    }
    if (*check) return check_level_file(check_level, out, err, check_root);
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
      if (*play_seed_opt) {
        auto seed = parse_seed(play_seed);
        if (!seed) return bad_seed("play", play_seed);
        po.seed = *seed;
      }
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
