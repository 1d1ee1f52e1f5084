/*
 * Turns a command line into one command call and an exit code. main_entry builds the CLI11 program
 * with the add_ functions, which bind the options to fields of a single commands object. After the
 * parse the seed texts become numbers, and dispatch finds the command that was given and calls its
 * handler, or main_job when there was none. Parse errors and exceptions become messages and exit
 * codes in main_entry, which flushes the output last, so that a failed write also shows in the
 * exit code.
 */
#include "app/cli.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "app/app_version.h"
#include "app/check.h"
#include "app/output_file.h"
#include "app/replay.h"
#include "app/runner.h"
#include "app/tour.h"
#include "app/types_reference.h"
#include "app/play_window.h"
#include "platform/core/text.h"
#include "platform/scene/registry.h"

namespace app {

namespace {

/// A file of the default level set: under the working directory, else under the source tree.
std::string default_file(const std::string& rel, const std::string& source_dir) {
  // An empty source_dir means there is no second place to look. When neither place has the file,
  // the relative name comes back, so callers must still expect a missing file.
  if (std::filesystem::exists(rel) || source_dir.empty()) return rel;
  auto p = std::filesystem::path(source_dir) / rel;
  return std::filesystem::exists(p) ? p.string() : rel;
}

std::optional<std::uint64_t> parse_seed(const std::string& text) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars takes no minus for an unsigned type, reports overflow and stops at the first
  // foreign character. So "-1", "" and "18446744073709551616" fail by the error code, and "12x"
  // fails because the end is not reached.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

/// A whole number from `lo` to `hi` for a 64-bit option: CLI11 alone reads 99999999999999999999 as
/// the largest value instead of refusing it.
CLI::Validator whole_number(std::int64_t lo, std::int64_t hi = std::numeric_limits<std::int64_t>::max()) {
  // CLI11 takes an empty string from a validator as approval and other text as the error message.
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // With a lower bound of 0, "-1" parses but fails the range test, "5x" leaves a character
        // unread, and a number above the 64-bit range sets the error code.
        if (ec == std::errc() && end == text.data() + text.size() && v >= lo && v <= hi) return {};
        return "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got \"" +
               engine::printable(text) + "\"";
      },
      "INT");
}

/// CLI11's message, with the nearest known name for an unknown command or option.
std::string parse_error_text(const CLI::App& cli, const CLI::ParseError& e) {
  // Only an ExtrasError is about words that nothing claimed; for the other errors CLI11's own text
  // is kept.
  if (!dynamic_cast<const CLI::ExtrasError*>(&e)) return e.what();
  // The extras belong to the deepest command that was given (or the program itself).
  const CLI::App* at = &cli;
  // The filter that accepts everything lists the defined commands, not just the given ones, so
  // parsed() has to pick. At most one can match, since the program allows a single command.
  for (auto* sub : cli.get_subcommands([](const CLI::App*) { return true; }))
    if (sub->parsed()) at = sub;
  std::vector<std::string> extras = at->remaining();
  // The leftover words may be held by the program rather than by the command, so both are asked
  // before falling back to the plain message.
  if (extras.empty()) extras = cli.remaining();
  if (extras.empty()) return e.what();
  const std::string& word = extras.front();
  const std::string where = at == &cli ? std::string() : " of sandbox " + at->get_name();
  // A lone "-" is treated as an argument, not as an option.
  if (word.size() > 1 && word[0] == '-') {
    // The value is cut off before names are compared: "--sede=5" is looked up as "--sede".
    std::string name = word.substr(0, word.find('='));
    std::vector<std::string> names;
    for (auto* o : at->get_options())
      for (auto& l : o->get_lnames()) names.push_back("--" + l);
    return "unknown option \"" + name + "\"" + where + engine::codecs::nearest_hint(name, names);
  }
  // An unclaimed word at the top level is taken for a mistyped command; after a command it is a
  // surplus argument, for which there are no names to suggest.
  if (at == &cli) {
    std::vector<std::string> names;
    for (auto* sub : cli.get_subcommands([](const CLI::App*) { return true; })) names.push_back(sub->get_name());
    return "unknown command \"" + word + "\"" + engine::codecs::nearest_hint(word, names);
  }
  return "unexpected argument \"" + word + "\"" + where;
}

// Prefers a window and falls back to the scripted tour, either when asked to stay headless or when
// there is no display to use.
int main_job(const std::string& source_dir, bool headless, std::ostream& out, std::ostream& err) {
  std::string level = default_file("levels/start.json", source_dir);
  // default_file hands back a name even when it found nothing, so existence is tested again before
  // trying the second level.
  if (!std::filesystem::exists(level)) level = default_file("levels/example.json", source_dir);
  if (!headless && display_named()) {
    play_options p;
    p.level = level;
    int rc = play_window(p, out, err);
    // Only no_display leads on to the tour; another result, failures included, is the program's
    // answer.
    if (rc != no_display) return rc;
    err << "sandbox: no window could be opened; running the scripted tour headless\n";
  }
  tour_options t;
  t.file = default_file("levels/tour.json", source_dir);
  return play_tour(t, out, err);
}

const char* const root_help = "folder tree the level set lies in: includes stay inside it (default: the level's folder)";

/// Every command's options as parsed, and the commands themselves (which one was given).
struct commands {
  // The fields are bound to CLI11 by reference, so this object must stay in place from the add_
  // calls until the command has run.
  bool headless = false;

  // The App pointers belong to the CLI::App they were added to; as a condition, *run is true when
  // that command was given.
  CLI::App* run = nullptr;
  run_options ro;
  // Kept as text because CLI11's number parsing does not fit: --dt also takes fractions such as
  // 1/60, and a seed out of range must be refused. read_dt and read_seeds convert them.
  std::string dt_text, run_seed;
  double seconds = 0;
  std::int64_t frames = 0;
  // The option pointers tell whether a value was given at all, which the number cannot: --frames 0
  // and no --frames both leave 0 in frames.
  CLI::Option* seconds_opt = nullptr;
  CLI::Option* frames_opt = nullptr;

  CLI::App* replay = nullptr;
  replay_options rp;

  CLI::App* tour = nullptr;
  tour_options to;
  std::string tour_file;

  CLI::App* check = nullptr;
  check_options co;

  CLI::App* types = nullptr;
  std::vector<std::string> type_names;

  CLI::App* play = nullptr;
  play_options po;
  std::string play_seed, play_dt;
  double play_seconds = 0;
  std::int64_t play_frames = 0;
  CLI::Option* play_seconds_opt = nullptr;
  CLI::Option* play_frames_opt = nullptr;
};

void add_run(CLI::App& cli, commands& c) {
  auto* run = c.run = cli.add_subcommand("run", "run a level headless");
  run_options& ro = c.ro;
  run->add_option("LEVEL", ro.level, "level file (JSON)")->required();
  auto* script_opt = run->add_option("--script", ro.script, "input script to play (docs/input-scripts.md)");
  run->add_flag("--random-input", ro.random_input, "input from a random player seeded by --seed: keys, mouse, clicks (soak runs)")
      ->excludes(script_opt);
  c.seconds_opt =
      run->add_option("--seconds", c.seconds, "seconds of game time to run (default 10, or the script's end line)");
  c.frames_opt = run->add_option("--frames", c.frames, "number of frames to run")->check(whole_number(0));
  // Both options set the length of the run, so giving both is a parse error.
  c.seconds_opt->excludes(c.frames_opt);
  run->add_option("--dt", c.dt_text, "seconds per frame, a number or a fraction (default 1/60)");
  run->add_option("--seed", c.run_seed, "seed of the world's random source, 0 or more (default 1)");
  run->add_option("--trace", ro.trace_file, "write the trace, JSON Lines (docs/trace.md); - for the standard output");
  run->add_option("--watch", ro.watches, "trace PATH#type.field every frame (repeatable)")->take_all();
  run->add_option("--picture", ro.picture, "write a top-down picture of the end state (PNG)");
  run->add_option("--settings", ro.settings, "persistent settings file");
  run->add_option("--root", ro.root, root_help);
  run->add_flag("--log", ro.readable_log, "tell what happens in words on the standard output");
  // The least N is 1, since an interval of zero frames has no meaning.
  run->add_option("--hash-every", ro.hash_every, "a hash trace event with the state hash every N frames, and the final hash on the standard output")
      ->check(whole_number(1));
  run->add_flag("--hash", ro.print_hash, "print the state hash at the end of the run (docs/replays.md)");
  run->add_flag("--quiet", ro.quiet, "no closing line (frames, time, files written) on the standard error");
}

void add_replay(CLI::App& cli, commands& c) {
  auto* replay = c.replay = cli.add_subcommand("replay", "play a golden replay and check its state hashes (docs/replays.md)");
  replay->add_option("FILE", c.rp.file, "replay file (tests/replays/*.replay)")->required();
  replay->add_flag("--update", c.rp.update, "write this build's hashes into the file (after an intended change)");
  replay->add_option("--dump-dir", c.rp.dump_dir, "write state dumps here: at a divergence, and at --dump-at frames");
  replay->add_option("--dump-at", c.rp.dump_at, "frames whose state to dump (repeatable)")->take_all()->check(whole_number(0));
}

void add_play(CLI::App& cli, commands& c) {
  auto* play = c.play = cli.add_subcommand("play", "play a level in a window (docs/play.md)");
  play_options& po = c.po;
  play->add_option("LEVEL", po.level, "level file (JSON)")->required();
  play->add_option("--script", po.script, "watch an input script play (the keyboard and mouse do not reach the game)");
  c.play_seconds_opt = play->add_option("--seconds", c.play_seconds, "end after this much game time (default: the script's end line, else when closed)");
  c.play_frames_opt = play->add_option("--frames", c.play_frames, "end after this many frames")->check(whole_number(0));
  c.play_seconds_opt->excludes(c.play_frames_opt);
  play->add_option("--dt", c.play_dt, "seconds per game frame, a number or a fraction (default 1/60, as run)");
  play->add_option("--fps", po.fps, "the most frames the window draws in a second (default 120)");
  play->add_option("--seed", c.play_seed, "seed of the world's random source, 0 or more (default 1)");
  play->add_option("--trace", po.trace_file, "write the trace, JSON Lines");
  play->add_option("--record", po.record, "write the session's input as an input script that sandbox run replays");
  play->add_option("--screenshot", po.screenshot, "write the last frame drawn as a PNG");
  play->add_flag("--hash", po.print_hash, "print the state hash at the end, as sandbox run --hash");
  play->add_option("--settings", po.settings, "persistent settings file");
  play->add_option("--root", po.root, root_help);
  play->add_flag("--quiet", po.quiet, "no closing line (frames, time, files written) on the standard error");
}

void add_others(CLI::App& cli, commands& c) {
  c.tour = cli.add_subcommand("tour", "play the scripted tour headless, leg by leg (docs/sandbox.md)");
  c.tour->add_option("FILE", c.tour_file, "tour file (default levels/tour.json)");
  c.tour->add_option("--leg", c.to.only, "only the legs of these names (repeatable)");
  c.tour->add_option("--pictures", c.to.pictures, "folder of the pictures (default out)");

  c.check = cli.add_subcommand("check", "validate a level (or a scene table, or a part file) and print every fault");
  c.check->add_option("LEVEL", c.co.file, "level file, scenes.json or an included part (JSON)")->required();
  c.check->add_flag("--json", c.co.json, "the faults as JSON Lines (file, line, column, pointer, path, code, message)");
  c.check->add_option("--root", c.co.root, root_help);

  c.types = cli.add_subcommand("types", "print the component types a level can use, with their fields and defaults");
  c.types->add_option("TYPE", c.type_names, "only these types");

  // Added last, so the help lists play after the other commands.
  add_play(cli, c);
}

/// The --seed texts of run and play as numbers; false after saying what is wrong.
bool read_seeds(commands& c, std::ostream& err) {
  // The tuples hold pointers, so one loop serves both commands and writes the number straight into
  // their options.
  for (auto [opt, text, seed] : {std::tuple{c.run, &c.run_seed, &c.ro.seed}, std::tuple{c.play, &c.play_seed, &c.po.seed}}) {
    // An empty text leaves the seed at its default.
    if (!*opt || text->empty()) continue;
    auto v = parse_seed(*text);
    // A text that starts with a minus, such as -5, gets the short message; others, such as abc,
    // are quoted along with the largest seed allowed.
    if (!v) {
      // 2^64 and beyond are refused too, not clamped.
      err << "sandbox " << opt->get_name() << ": --seed must be 0 or more"
          << ((*text)[0] == '-' ? std::string()
                                : " (a whole number up to 18446744073709551615), got \"" + engine::printable(*text) + "\"")
          << '\n';
      return false;
    }
    *seed = *v;
  }
  return true;
}

/// The --dt text of `command` into `dt` (unchanged when not given); false after saying what is wrong.
bool read_dt(const char* command, const std::string& text, double& dt, std::ostream& err) {
  // An absent --dt counts as success, so the default already in dt stands.
  if (text.empty()) return true;
  auto v = parse_seconds(text);
  if (!v) {
    err << "sandbox " << command << ": --dt: expected a number of seconds or a fraction like 1/60, got \""
        << engine::printable(text) << "\"\n";
    return false;
  }
  dt = *v;
  return true;
}

int run_command(commands& c, std::ostream& out, std::ostream& err) {
  if (!read_dt("run", c.dt_text, c.ro.dt, err)) return exit_bad_input;
  // Copied only when given, so otherwise the defaults in run_options stay in force.
  if (*c.seconds_opt) c.ro.seconds = c.seconds;
  if (*c.frames_opt) c.ro.frames = c.frames;
  return run_headless(c.ro, out, err);
}

int types_command(const commands& c, std::ostream& out, std::ostream& err) {
  std::string unknown;
  // On failure the call leaves the name it did not know in unknown, which feeds the message and
  // the search for the nearest registered type.
  if (write_types_reference(full_registry(), c.type_names, out, unknown)) return exit_ok;
  err << "sandbox types: no component type \"" << engine::printable(unknown) << "\""
      << engine::codecs::nearest_hint(unknown, full_registry().names()) << '\n';
  return exit_bad_input;
}

int play_command(commands& c, std::ostream& out, std::ostream& err) {
  if (!read_dt("play", c.play_dt, c.po.dt, err)) return exit_bad_input;
  if (*c.play_seconds_opt) c.po.seconds = c.play_seconds;
  if (*c.play_frames_opt) c.po.frames = c.play_frames;
  int rc = play_window(c.po, out, err);
  // Here the user asked for a window, so a missing display is an error; main_job, which merely
  // prefers one, goes on to the tour instead.
  if (rc == no_display) {
    err << "sandbox play: no window could be opened (no display); use sandbox run for a headless run\n";
    return exit_internal;
  }
  return rc;
}

/// The command given, run; the main job when there is none.
int dispatch(commands& c, const std::string& source_dir, std::ostream& out, std::ostream& err) {
  // At most one of these tests can hold, so their order does not matter.
  if (*c.run) return run_command(c, out, err);
  if (*c.check) return check_level_file(c.co, out, err);
  if (*c.replay) return run_replay(c.rp, out, err);
  if (*c.tour) {
    // A file named by the user is taken as it stands; only the default is also looked for under
    // the source tree.
    c.to.file = c.tour_file.empty() ? default_file("levels/tour.json", source_dir) : c.tour_file;
    return play_tour(c.to, out, err);
  }
  if (*c.types) return types_command(c, out, err);
  if (*c.play) return play_command(c, out, err);
  return main_job(source_dir, c.headless, out, err);
}

}  // namespace

int main_entry(int argc, const char* const* argv, const std::string& source_dir, std::ostream& out, std::ostream& err) {
  CLI::App cli{"sandbox: runs the game's levels headless from an input script or in a window.\n"
               "With no arguments it runs the default level set: in a window when a display is\n"
               "available, else the scripted tour (levels/tour.json) with a readable log and a picture of\n"
               "every scene it visits (out/sandbox-<scene>.png)."};
  // Zero commands are allowed because a bare call runs the main job; two in one call are a parse
  // error.
  cli.require_subcommand(0, 1);
  commands c;
  cli.add_flag("--headless", c.headless, "with no command: run the scripted tour even when a display is available");
  cli.set_version_flag("--version", std::string("sandbox ") + version(), "print the version and exit");
  add_run(cli, c);
  add_replay(cli, c);
  add_others(cli, c);
  try {
    // CLI11 reports help and version by throwing as well. Those types derive from ParseError, so
    // their handlers must stand before the one for ParseError, or a request for help would end as
    // bad input.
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
    // The message can quote the user's own words, so it goes through printable before it reaches
    // the terminal.
    err << "sandbox: " << engine::printable(parse_error_text(cli, e)) << "\n" << "Run with --help for more information.\n";
    return exit_bad_input;
  }
  // Done for run and play before dispatch, so a bad seed stops the program before a command has
  // started.
  if (!read_seeds(c, err)) return exit_bad_input;
  // Progress is asked for only when standard error is a terminal, which keeps it out of redirected
  // logs.
  c.ro.progress = isatty(STDERR_FILENO) == 1;

  int rc = exit_ok;
  try {
    // filesystem_error is itself a std::exception, so its handler has to come first; otherwise a
    // bad path would be reported as an internal failure.
    rc = dispatch(c, source_dir, out, err);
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
    // Only success is overturned: a command that already failed keeps its own, more exact code.
    if (rc == exit_ok) rc = exit_internal;
  }
  return rc;
}

}  // namespace app
