/*
 * Prepares a play session in steps that fill one shared session object, then finds its camera.
 * play_window runs the steps in the order they stand here, and later ones lean on earlier ones:
 * the trace sink writes to the file already opened, and the input wiring needs the script, the
 * recording and the world. Bad input leaves as input_error, which play_window prints before it
 * returns exit_bad_input.
 */
#include "app/play_session.h"

#include <cstdio>

#include "app/runner.h"
#include "app/trace_file.h"
#include "platform/core/text.h"
#include "platform/flow/flow_services.h"
#include "platform/runtime/world_driver.h"
#include "platform/scene/game_object.h"

namespace app {

namespace {

// The length test refuses a bare ".png", and mixed case such as ".Png" is refused too.
bool ends_png(const std::string& p) {
  return p.size() > 4 && (p.compare(p.size() - 4, 4, ".png") == 0 || p.compare(p.size() - 4, 4, ".PNG") == 0);
}

}  // namespace

void check_play_options(const play_options& opt) {
  run_options r;
  r.dt = opt.dt;
  r.seconds = opt.seconds;
  r.frames = opt.frames;
  check_run_numbers(r);
  if (opt.fps < 1 || opt.fps > 1000) throw input_error("--fps must be a whole number from 1 to 1000");
  if (opt.screenshot && !ends_png(*opt.screenshot))
    throw input_error("--screenshot " + engine::printable(*opt.screenshot) + ": the name must end in .png (the screenshot is a PNG)");
}

void read_script(session& s) {
  const play_options& opt = s.opt;
  std::optional<double> end_time;
  if (opt.script) {
    try {
      auto parsed = engine::load_input_script(*opt.script);
      end_time = parsed.end_time;
      // The end time is taken out above, before the parsed script is moved away.
      s.script = std::make_unique<engine::script_source>(std::move(parsed));
    } catch (const engine::script_error& e) {
      // Rethrown as input_error because that is the type play_window catches during set-up.
      throw input_error(engine::printable(e.what()));
    }
  }
  // An explicit frame count beats a duration, which beats the script's own end; with none of them
  // the limit stays -1 and the session is unbounded.
  if (opt.frames) s.frame_limit = *opt.frames;
  else if (opt.seconds) s.frame_limit = frames_for(*opt.seconds, opt.dt);
  else if (end_time) s.frame_limit = frames_for(*end_time, opt.dt);
  // At 1/60 s a frame, 50,000,000 frames are about 9.6 days of game time.
  if (s.frame_limit > 50'000'000) throw input_error("the session is too long: " + std::to_string(s.frame_limit) + " frames");
}

void open_outputs(session& s) {
  const play_options& opt = s.opt;
  if (opt.trace_file) s.trace_out = open_trace_file(*opt.trace_file);
  if (!opt.record) return;
  s.record_out = std::make_unique<output_file>();
  if (!s.record_out->open(*opt.record))
    throw input_error("--record " + engine::printable(*opt.record) + ": " + s.record_out->error());
  auto& f = *s.record_out;
  char dt[32];
  // Seventeen significant digits bring back the exact double when read, so a replay steps by the
  // same dt.
  std::snprintf(dt, sizeof dt, "%.17g", opt.dt);
  f.line("# Input recorded by sandbox play " + engine::printable(opt.level) + " (seed " + std::to_string(opt.seed) +
         ", frames of " + dt + " s). Replay it with");
  f.line("#   sandbox run " + engine::printable(opt.level) + " --script " + engine::printable(*opt.record) +
         " --seed " + std::to_string(opt.seed) + (opt.dt == 1.0 / 60.0 ? std::string() : std::string(" --dt ") + dt) +
         (opt.settings ? " --settings FILE (as it was at the start)" : "") + " --hash");
}

void open_world(session& s, std::ostream& err) {
  const play_options& opt = s.opt;
  s.w = std::make_unique<engine::world>(full_registry(), opt.seed);
  s.w->set_log_sink([&err](engine::log_level, std::string_view m) { err << engine::printable(m) << '\n'; });
  // The sink refers to the session, whose overlay and marks are destroyed before the world;
  // play_window therefore clears the sinks before it returns.
  s.w->trace().add_sink([&s](std::string_view l) {
    s.overlay.add_trace_line(l);
    s.marks.on_trace(l);
    if (s.trace_out) s.trace_out->line(l);
  });
  // A session that is to replay headless (a watched script, a recording) keeps its settings in
  // memory unless a file is named, as `sandbox run` does; a player's session uses their file.
  if (opt.settings || (!opt.script && !opt.record)) s.w->flow().open_settings(opt.settings.value_or(std::string()));
  // Loading comes last so that lines traced or logged meanwhile reach the sinks.
  load_into(*s.w, opt.level, opt.root.value_or(std::string()));
}

void connect_input(session& s) {
  engine::input_source* source = s.script ? static_cast<engine::input_source*>(s.script.get()) : &s.input;
  if (s.record_out) {
    s.recorder = std::make_unique<engine::script_recorder>(source, [f = s.record_out.get()](std::string_view l) { f->line(l); });
    source = s.recorder.get();
  }
  // The world is handed a source the session owns; finish_session resets it to null before ending
  // the recording.
  engine::world_driver::set_input_source(*s.w, source);
}

const engine::game_object* find_camera(const engine::world& w) {
  std::vector<const engine::game_object*> stack;
  if (auto* p = w.find_with_tag("Player")) stack.push_back(p);
  while (!stack.empty()) {
    auto* o = stack.back();
    stack.pop_back();
    if (o->name() == "cam" && o->active_in_hierarchy()) return o;
    for (auto* c : o->children()) stack.push_back(c);
  }
  // A seated player is hidden: the active seat camera (a seat's own or the turret sight) shows the view.
  for (auto* root : w.roots()) stack.push_back(root);
  // An inactive object is dropped with its whole subtree, since nothing below it can be active in
  // the hierarchy.
  while (!stack.empty()) {
    auto* o = stack.back();
    stack.pop_back();
    if (!o->active_in_hierarchy()) continue;
    if (o->name() == "cam") return o;
    for (auto* c : o->children()) stack.push_back(c);
  }
  // On null, place_view flies the free camera instead.
  return w.find("cam");
}

/// The free camera (levels without a player camera) turns with the right mouse and flies with the
/// arrow keys.

}  // namespace app
