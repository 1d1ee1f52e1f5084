#include "app/runner.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "app/output_file.h"
#include "app/picture.h"
#include "app/state_hash.h"
#include "app/scene_pictures.h"
#include "app/stop_signals.h"
#include "app/time_into.h"
#include "app/trace_file.h"
#include "app/trace_log.h"
#include "app/watch.h"
#include "game/register_game.h"
#include "platform/core/text.h"
#include "platform/flow/flow_services.h"
#include "platform/flow/ui_button.h"
#include "platform/input/random_input.h"
#include "platform/input/script_source.h"
#include "platform/level/loader.h"
#include "platform/level/platform_components.h"
#include "platform/nav/nav_world.h"
#include "platform/scene/registry.h"
#include "platform/runtime/world.h"
#include "platform/runtime/world_driver.h"

namespace app {

namespace {
// Indexed by the value of engine::log_level in the log sink below, so the order must match that
// enum.
const char* level_names[] = {"info", "warning", "error"};

/// Paths of the active, interactable buttons on the screen: what a random player may click.
std::vector<std::string> clickable_paths(const engine::world& w) {
  std::vector<std::string> out;
  std::function<void(const engine::game_object&)> walk = [&](const engine::game_object& o) {
    if (!o.active_in_hierarchy()) return;
    if (auto* b = o.get_component<engine::ui_button>(); b && b->interactable && b->enabled()) out.push_back(o.path());
    for (auto* c : o.children()) walk(*c);
  };
  for (auto* r : w.roots()) walk(*r);
  return out;
}
}  // namespace

std::int64_t frames_for(double seconds, double dt) {
  double n = std::ceil(seconds / dt - 1e-9);
  if (!(n < 9e18)) return std::numeric_limits<std::int64_t>::max();  // too long to count; the caller refuses it
  return n < 0 ? 0 : static_cast<std::int64_t>(n);
}

const engine::component_registry& full_registry() { return game::full_registry(); }

std::optional<double> parse_seconds(const std::string& text) {
  auto one = [](const std::string& s) -> std::optional<double> {
    if (s.empty()) return std::nullopt;
    std::size_t used = 0;
    double v = 0;
    try {
      v = std::stod(s, &used);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    // Text left over after the number, as in "0.5s", makes it invalid. This also refuses "1/2/3",
    // whose second part would be "2/3".
    if (used != s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  };
  auto slash = text.find('/');
  if (slash == std::string::npos) return one(text);
  auto a = one(text.substr(0, slash));
  auto b = one(text.substr(slash + 1));
  // Only a zero divisor is refused here; negative values pass and are left to the caller's range
  // check.
  if (!a || !b || *b == 0) return std::nullopt;
  return *a / *b;
}

std::string level_file_problem(const std::string& level) {
  std::error_code ec;
  auto st = std::filesystem::status(level, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return level + ": cannot open the level file (" + ec.message() + ")";
  if (!std::filesystem::exists(st)) return level + ": no such level file";
  if (!std::filesystem::is_regular_file(st)) return level + ": not a level file (not a regular file)";
  return {};
}

wall_parts& wall_parts::operator+=(const wall_parts& o) {
  check += o.check;
  build += o.build;
  nav += o.nav;
  frames += o.frames;
  log += o.log;
  picture += o.picture;
  return *this;
}

void load_into(engine::world& w, const std::string& level, const std::string& root, double* check_seconds) {
  if (auto why = level_file_problem(level); !why.empty()) throw input_error(engine::printable(why));
  // Check first, so that every fault is named; then open it as the first scene, which reads the
  // scene table beside it and names the scene.
  const auto check_start = std::chrono::steady_clock::now();
  auto result = engine::check_level(w.registry(), level, root);
  if (check_seconds)
    *check_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - check_start).count();
  if (!result.ok || !result.faults.empty()) {
    std::string msg;
    for (auto& f : result.faults) msg += engine::printable(f.located_text()) + "\n";
    if (result.faults.empty()) msg = engine::printable(level) + ": the level did not load\n";
    msg.pop_back();
    throw input_error(msg);
  }
  if (!w.flow().scenes().open_first(level, root)) throw std::runtime_error(level + ": passed the check but did not load");
  const auto& s = w.settings();
  w.time().set_fixed_delta_time(s.fixed_delta_time);
  w.time().set_maximum_delta_time(s.maximum_delta_time);
}

void check_run_numbers(const run_options& opt) {
  // Below a tenth of a millisecond the step rounds away in single precision time.
  if (!(opt.dt >= 1e-4) || opt.dt > 10) {
    std::ostringstream got;
    got << opt.dt;
    throw input_error("--dt must be a number of seconds from 0.0001 to 10, got " + got.str());
  }
  if (opt.seconds && (!std::isfinite(*opt.seconds) || *opt.seconds < 0))
    throw input_error("--seconds must be a number of at least 0");
  if (opt.frames && *opt.frames < 0) throw input_error("--frames must be at least 0");
  if (opt.random_input && opt.script) throw input_error("--random-input and --script both give the input: name one");
  if (opt.hash_every < 0) throw input_error("--hash-every must be at least 1");
}

namespace {

/// The input script named by --script, if any; throws input_error when it does not read.
std::optional<engine::input_script> read_script(const run_options& opt) {
  if (!opt.script) return std::nullopt;
  try {
    return engine::load_input_script(*opt.script);
  } catch (const engine::script_error& e) {
    throw input_error(engine::printable(e.what()));
  }
}

/// How many frames the run lasts: --frames, --seconds, the script's end line, or 10 s. A run of more
/// than 50,000,000 frames (about 9 days of game time at 60 a second) is refused, naming what asked.
std::int64_t frame_count(const run_options& opt, const std::optional<engine::input_script>& script) {
  constexpr std::int64_t most = 50'000'000;
  std::int64_t frames = 0;
  std::string asked;
  if (opt.frames) {
    frames = *opt.frames;
    asked = "--frames";
  } else if (opt.seconds) {
    frames = frames_for(*opt.seconds, opt.dt);
    asked = "--seconds";
  } else if (script && script->end_time) {
    frames = frames_for(*script->end_time, opt.dt);
    asked = engine::printable(*opt.script) + ": the end line";
  } else {
    frames = frames_for(10.0, opt.dt);
  }
  if (frames > most)
    throw input_error("the run is too long: " + asked + " asks for more than " + std::to_string(most) + " frames");
  return frames;
}

std::vector<watch_path> read_watches(const run_options& opt) {
  std::vector<watch_path> paths;
  for (auto& wtext : opt.watches) {
    try {
      paths.push_back(parse_watch(wtext));
    } catch (const watch_error& e) {
      throw input_error(engine::printable(e.what()));
    }
  }
  return paths;
}

/// Refuses outputs that cannot go together or are misnamed.
void check_outputs(const run_options& opt) {
  if (!opt.watches.empty() && !opt.trace_file)
    throw input_error("--watch needs --trace FILE (or --trace - for the standard output): watched values go only to the trace");
  const bool trace_to_out = opt.trace_file && *opt.trace_file == "-";
  if (trace_to_out && opt.readable_log)
    throw input_error("--trace - and --log both write to the standard output: give the trace a file");
  if (!opt.picture) return;
  const std::string& p = *opt.picture;
  auto ends_png = p.size() > 4 && (p.compare(p.size() - 4, 4, ".png") == 0 || p.compare(p.size() - 4, 4, ".PNG") == 0);
  if (!ends_png) throw input_error("--picture " + p + ": the name must end in .png (the picture is a PNG)");
}

/// Makes the folder of --picture, so that a run is not lost at its end for want of it.
void make_picture_folder(const run_options& opt) {
  if (!opt.picture) return;
  std::filesystem::path p(*opt.picture);
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  if (ec) throw input_error("--picture " + engine::printable(*opt.picture) + ": cannot make the folder " +
                            engine::printable(p.parent_path().string()) + " (" + ec.message() + ")");
}

/// The readable log's header and the log itself as a trace sink, before anything the level does;
/// its time goes to `parts.log`.
std::unique_ptr<readable_log> start_readable_log(const run_options& opt, std::int64_t frames, engine::world& w,
                                                 std::ostream& out, wall_parts& parts) {
  out << "Level " << engine::printable(opt.level) << ", " << frames << " frames of " << opt.dt << " s, seed "
      << opt.seed << (opt.script ? ", script " + engine::printable(*opt.script) : std::string())
      << (opt.random_input ? ", random input" : "") << "\n";
  if (opt.picture) out << "Picture: " << engine::printable(*opt.picture) << " (at the end)\n";
  auto words = std::make_unique<readable_log>(out);
  w.trace().add_sink([log = words.get(), &parts](std::string_view l) {
    time_into timed(parts.log);
    log->line(l);
  });
  return words;
}

std::unique_ptr<watcher> start_watch(engine::world& w, std::vector<watch_path> paths, std::ostream& err) {
  if (paths.empty()) return nullptr;
  try {
    auto watch = std::make_unique<watcher>(w, std::move(paths));
    for (auto& n : watch->notes()) err << "[warning] " << engine::printable(n) << '\n';
    return watch;
  } catch (const watch_error& e) {
    throw input_error(engine::printable(e.what()));
  }
}

/// The run's input: the script, or the random player of --random-input; null for none.
std::unique_ptr<engine::input_source> input_for(const run_options& opt, std::optional<engine::input_script>& script,
                                                engine::world& w) {
  if (script) return std::make_unique<engine::script_source>(std::move(*script));
  if (opt.random_input)
    return std::make_unique<engine::random_input_source>(opt.seed, [&w] { return clickable_paths(w); });
  return nullptr;
}

/// Where the trace and the log go, and the check that they can still be written.
struct run_outputs {
  const run_options& opt;
  std::ostream& out;
  std::unique_ptr<output_file> trace;
  bool trace_to_out = false;
  bool words = false;
  /// The wall time of the readable log as it is spent (its sink adds to it).
  wall_parts live;

  /// Output that can no longer be written ends the run at once, with the reason.
  void check() const {
    if (trace && !trace->error().empty())
      throw output_error("sandbox: writing the trace " + engine::printable(*opt.trace_file) + " failed: " +
                         trace->error());
    if ((words || trace_to_out) && !out)
      throw output_error("sandbox: writing the standard output failed: " + write_failure(out));
  }
};

void progress_line(const engine::world& w, std::int64_t frame, std::int64_t frames, double dt, double wall,
                   std::ostream& err) {
  char line[160];
  std::snprintf(line, sizeof line, "\r%.1f of %.1f s simulated, frame %lld of %lld, %.0f frames/s\033[K",
                w.time().frame_time(), static_cast<double>(frames) * dt, static_cast<long long>(frame),
                static_cast<long long>(frames), static_cast<double>(frame) / wall);
  err << line << std::flush;
}

/// Runs the frames, tracing the watched values after each and the state hash every --hash-every
/// frames, until the end, a stop signal or `after_frame` saying stop; on a terminal, a progress
/// line that the end of the run clears. Returns the signal that stopped it, 0 for none.
int run_frames(engine::world& w, watcher* watch, run_outputs& o, std::int64_t frames,
               std::chrono::steady_clock::time_point wall_start, std::ostream& err) {
  const run_options& opt = o.opt;
  const float dt = static_cast<float>(opt.dt);
  int stopped_by = 0;
  stop_signals::defer(true);
  using clock = std::chrono::steady_clock;
  auto next_progress = wall_start + std::chrono::seconds(2);
  bool progress_shown = false;
  for (std::int64_t i = 0; i < frames; ++i) {
    if ((stopped_by = stop_signals::received()) != 0) break;
    w.frame(dt);
    if (watch) watch->emit();
    if (o.words || o.trace_to_out) {
      time_into timed(o.live.log);
      o.out.flush();
    }
    o.check();
    if (opt.hash_every > 0 && (i + 1) % opt.hash_every == 0 && w.trace().enabled())
      w.trace().emit("hash", std::string_view(), {{"hash", hash_text(state_hash(w))}});
    if (opt.after_frame && !opt.after_frame(w, i + 1)) break;
    if (!opt.progress || (i & 15) != 15) continue;
    const auto now = clock::now();
    if (now < next_progress) continue;
    progress_line(w, i + 1, frames, opt.dt, std::chrono::duration<double>(now - wall_start).count(), err);
    progress_shown = true;
    next_progress = now + std::chrono::milliseconds(250);
  }
  stop_signals::defer(false);
  if (progress_shown) err << "\r\033[K" << std::flush;
  return stopped_by;
}

/// The wall time of the scene changes during the frames (from the scene being left to the end of
/// that frame), with the nav builds, log and pictures in them apart.
class scene_change_timer : public engine::world_module {
 public:
  scene_change_timer(engine::world& w, const run_outputs& o, const scene_pictures* pictures)
      : world_(w), outputs_(o), pictures_(pictures) {}
  void scene_leaving() override {
    armed_ = true;
    start_ = std::chrono::steady_clock::now();
    at_start_ = others();
  }
  void end_of_frame() override {
    if (!armed_) return;
    armed_ = false;
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const wall_parts now = others();
    nav_ += now.nav - at_start_.nav;
    others_ += now.log - at_start_.log + now.picture - at_start_.picture;
  }
  /// Scene changes without their nav builds, log and pictures.
  double build_seconds() const { return seconds_ - nav_ - others_; }
  /// Their nav builds.
  double nav_seconds() const { return nav_; }

 private:
  wall_parts others() const {
    wall_parts p;
    p.nav = world_.nav().build_seconds();
    p.log = outputs_.live.log;
    p.picture = pictures_ ? pictures_->seconds() : 0;
    return p;
  }
  const engine::world& world_;
  const run_outputs& outputs_;
  const scene_pictures* pictures_;
  bool armed_ = false;
  std::chrono::steady_clock::time_point start_;
  wall_parts at_start_;
  double seconds_ = 0, nav_ = 0, others_ = 0;
};

/// A watched path that no scene of the run ever had is a typo, not an object still to come.
void refuse_never_found(watcher* watch) {
  if (!watch || watch->never_found().empty()) return;
  std::string msg;
  for (auto& n : watch->never_found()) msg += (msg.empty() ? "" : "\n") + engine::printable(n);
  throw input_error(msg);
}

/// The last scene's picture, written; every scene picture's file added to `result`.
void finish_scene_pictures(scene_pictures& pictures, run_result& result) {
  pictures.finish();
  if (!pictures.error().empty()) throw input_error("picture: " + pictures.error());
  for (auto& f : pictures.written()) result.files.push_back(f);
}

/// The picture of the end state (--picture), written and added to `result`.
void write_end_picture(const run_options& opt, engine::world& w, run_result& result) {
  if (!opt.picture) return;
  time_into timed(result.parts.picture);
  try {
    write_picture(w, *opt.picture);
  } catch (const std::runtime_error& e) {
    throw input_error(std::string("--picture: ") + engine::printable(e.what()));
  }
  result.files.push_back(*opt.picture);
}

void tell_pictures(const run_options& opt, const scene_pictures* pictures, std::ostream& out) {
  if (pictures && !pictures->written().empty()) {
    out << "Pictures:";
    for (auto& f : pictures->written()) out << ' ' << f;
    out << '\n';
  }
  if (opt.picture) out << "Picture: " << engine::printable(*opt.picture) << "\n";
  out.flush();
}

/// The world's log to `err`, its trace to the trace file or the standard output.
void attach_sinks(engine::world& w, run_outputs& o, std::ostream& out, std::ostream& err) {
  w.set_log_sink([&err](engine::log_level l, std::string_view m) {
    err << "[" << level_names[static_cast<int>(l)] << "] " << engine::printable(m) << '\n';
  });
  if (o.trace) {
    w.trace().add_sink([f = o.trace.get()](std::string_view l) { f->line(l); });
  } else if (o.trace_to_out) {
    w.trace().add_sink([&out](std::string_view l) {
      out.write(l.data(), static_cast<std::streamsize>(l.size()));
      out.put('\n');
    });
  }
}

/// Loads the level, its check and build times into `parts`.
void load_timed(engine::world& w, const run_options& opt, wall_parts& parts) {
  double load = 0;
  {
    time_into timed(load);
    load_into(w, opt.level, opt.root.value_or(std::string()), &parts.check);
  }
  parts.build = load - parts.check - w.nav().build_seconds();
}

/// Runs the frames; their wall time into `parts`, less the log's, the pictures' and the scene
/// changes' (those go to their own parts). Returns the signal that stopped the run, or 0.
int run_frames_timed(engine::world& w, watcher* watch, run_outputs& o, std::int64_t frames,
                     std::chrono::steady_clock::time_point wall_start, const scene_pictures* pictures,
                     std::ostream& err, wall_parts& parts) {
  auto& changes = engine::world_driver::add_module<scene_change_timer>(w, w, o, pictures);
  const double log_before = o.live.log, nav_before = w.nav().build_seconds(),
               pictures_before = pictures ? pictures->seconds() : 0;
  double all = 0;
  int stopped_by = 0;
  {
    time_into timed(all);
    stopped_by = run_frames(w, watch, o, frames, wall_start, err);
  }
  const double nav_outside_changes = w.nav().build_seconds() - nav_before - changes.nav_seconds();
  parts.build += changes.build_seconds();
  parts.frames = all - (o.live.log - log_before) - ((pictures ? pictures->seconds() : 0) - pictures_before) -
                 changes.build_seconds() - changes.nav_seconds() - nav_outside_changes;
  return stopped_by;
}

/// After the frames of a run that was not stopped: watches never found, the pictures, the
/// readable log's summary, the state hash.
void finish_run(const run_options& opt, engine::world& w, run_outputs& o, watcher* watch, scene_pictures* pictures,
                readable_log* words, std::ostream& out, run_result& result) {
  refuse_never_found(watch);
  if (pictures) finish_scene_pictures(*pictures, result);
  if (words) {
    time_into timed(o.live.log);
    words->summary(w.time().frame_time(), w.time().frame_count());
  }
  write_end_picture(opt, w, result);
  if (words) {
    time_into timed(o.live.log);
    tell_pictures(opt, pictures, out);
  }
  wall_parts& parts = result.parts;
  parts.nav = w.nav().build_seconds();
  parts.log = o.live.log;
  if (pictures) parts.picture += pictures->seconds();
  if (opt.print_hash || opt.hash_every > 0) out << "hash: " << hash_text(state_hash(w)) << "\n";
  o.check();
}

}  // namespace

run_result run_level(const run_options& opt, std::ostream& out, std::ostream& err) {
  stop_signals signals;
  const auto wall_start = std::chrono::steady_clock::now();
  check_run_numbers(opt);
  std::optional<engine::input_script> script = read_script(opt);
  const std::int64_t frames = frame_count(opt, script);
  std::vector<watch_path> paths = read_watches(opt);
  check_outputs(opt);
  run_outputs o{opt, out};
  o.trace_to_out = opt.trace_file && *opt.trace_file == "-";
  if (opt.trace_file && !o.trace_to_out) o.trace = open_trace_file(*opt.trace_file);
  make_picture_folder(opt);

  std::unique_ptr<readable_log> words;  // outlives the world, whose teardown may still trace
  engine::world w(full_registry(), opt.seed);
  if (opt.readable_log) words = start_readable_log(opt, frames, w, out, o.live);
  o.words = words != nullptr;
  attach_sinks(w, o, out, err);
  scene_pictures* pictures = nullptr;
  if (opt.scene_pictures) pictures = &engine::world_driver::add_module<scene_pictures>(w, w, opt.scene_pictures);

  // Headless runs keep settings in memory unless a file is named: a run never touches the
  // user's own settings by surprise.
  if (opt.settings) w.flow().open_settings(*opt.settings);
  run_result result;
  load_timed(w, opt, result.parts);
  std::unique_ptr<watcher> watch = start_watch(w, std::move(paths), err);
  std::unique_ptr<engine::input_source> source = input_for(opt, script, w);
  if (source) engine::world_driver::set_input_source(w, source.get());
  result.stopped_by = run_frames_timed(w, watch.get(), o, frames, wall_start, pictures, err, result.parts);
  engine::world_driver::set_input_source(w, nullptr);

  result.frames = static_cast<std::int64_t>(w.time().frame_count());
  result.simulated_seconds = w.time().frame_time();
  result.objects = w.object_count();
  if (o.trace) {
    o.trace->flush();
    o.check();
    result.files.push_back(*opt.trace_file);
  }
  if (o.trace_to_out) out.flush();
  if (result.stopped_by != 0) {
    err << "sandbox: stopped by " << stop_signals::name(result.stopped_by) << " after frame " << w.time().frame_count()
        << (o.trace || o.trace_to_out ? "; the trace holds every frame until then" : "") << '\n';
    w.trace().clear_sinks();
    return result;
  }
  finish_run(opt, w, o, watch.get(), pictures, words.get(), out, result);
  // The world goes before the sinks' targets (trace file, log) it may still write to on teardown.
  w.trace().clear_sinks();
  result.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  return result;
}

std::string run_summary(const run_result& r) {
  char head[200];
  std::snprintf(head, sizeof head, "%lld frames, %.2f s simulated in %.2f s, %zu objects", static_cast<long long>(r.frames),
                r.simulated_seconds, r.wall_seconds, r.objects);
  std::string s = head;
  for (std::size_t i = 0; i < r.files.size(); ++i) s += (i == 0 ? "; wrote " : ", ") + r.files[i];
  return s;
}

int run_headless(const run_options& opt, std::ostream& out, std::ostream& err) {
  try {
    run_result r = run_level(opt, out, err);
    if (!opt.quiet) err << "sandbox run: " << run_summary(r) << '\n';
    return r.stopped_by ? 128 + r.stopped_by : exit_ok;
  } catch (const input_error& e) {
    err << e.what() << '\n';
    return exit_bad_input;
  } catch (const output_error& e) {
    err << e.what() << '\n';
    return exit_internal;
  } catch (const std::filesystem::filesystem_error& e) {
    // A path the user named that the system refuses (too long, a loop of links): bad input.
    err << "sandbox: " << engine::printable(e.what()) << '\n';
    return exit_bad_input;
  } catch (const std::exception& e) {
    err << "sandbox: internal failure: " << engine::printable(e.what()) << '\n';
    return exit_internal;
  }
}

}  // namespace app
