#include "app/play_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "app/frame_pacer.h"
#include "app/picture.h"
#include "app/play_session.h"
#include "app/runner.h"
#include "app/scene_view.h"
#include "app/state_hash.h"
#include "app/stop_signals.h"
#include "app/ui_layout.h"
#include "app/window_events.h"
#include "app/window_ui.h"
#include "platform/core/text.h"
#include "platform/flow/flow_services.h"
#include "platform/runtime/world.h"
#include "platform/runtime/world_driver.h"
#include "platform/scene/game_object.h"

namespace app {

bool display_named() {
  auto set = [](const char* n) {
    const char* v = std::getenv(n);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

namespace {

using engine::quat;
using engine::vec3;

// ---- the window ---------------------------------------------------------------------------------

struct sdl_session {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool imgui = false;
  sdl_session() = default;
  sdl_session(const sdl_session&) = delete;
  sdl_session& operator=(const sdl_session&) = delete;
  ~sdl_session() {
    if (imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  /// Opens the window with an OpenGL 3.3 core context and the ImGui overlay; false when it cannot.
  bool open(const std::string& title) {
    // SIGINT and SIGTERM are the program's own (stop_signals), not turned into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    // With DISPLAY set but no server behind it, SDL falls back to a driver that shows nothing
    // ("offscreen", "dummy"): a window nobody sees, running for ever. Only a driver asked for by
    // name (SDL_VIDEODRIVER) is taken as meant.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && !std::getenv("SDL_VIDEODRIVER") &&
        (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy"))
      return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window || !(gl = SDL_GL_CreateContext(window))) return false;
    SDL_GL_MakeCurrent(window, gl);
    SDL_GL_SetSwapInterval(1);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the working directory
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    imgui = true;
    return true;
  }
};

void fly_free_camera(session& s, float dt) {
  auto& view = s.view;
  s.free_yaw += s.free_dx * 0.2f;
  s.free_pitch = std::clamp(s.free_pitch + s.free_dy * 0.2f, -89.0f, 89.0f);
  s.free_dx = s.free_dy = 0;
  view.cam.rotation = quat::euler({s.free_pitch, s.free_yaw, 0});
  const float speed = 8 * dt;
  vec3 move{};
  if (s.input.held(engine::key::UpArrow)) move = move + view.cam.rotation * vec3::forward();
  if (s.input.held(engine::key::DownArrow)) move = move - view.cam.rotation * vec3::forward();
  if (s.input.held(engine::key::RightArrow)) move = move + view.cam.rotation * vec3::right();
  if (s.input.held(engine::key::LeftArrow)) move = move - view.cam.rotation * vec3::right();
  view.cam.position = view.cam.position + move * speed;
}

/// Runs `n` game frames (fewer when the session's length is reached); a trace that can no longer
/// be written ends the session.
void run_frames(session& s, int n) {
  for (int i = 0; i < n && !s.limit_reached(); ++i) {
    s.w->frame(static_cast<float>(s.opt.dt));
    if (s.trace_out && !s.trace_out->error().empty()) {
      s.failure = "sandbox: writing the trace " + engine::printable(*s.opt.trace_file) + " failed: " + s.trace_out->error();
      s.running = false;
      return;
    }
  }
  s.marks.expire(s.w->time().frame_time());
}

/// The view follows the camera object (or the free camera) and the window's size.
void place_view(session& s, sdl_session& sdl, float wall_dt) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(sdl.window, &ww, &wh);
  s.view.width = std::max(1, ww);
  s.view.height = std::max(1, wh);
  if (const engine::game_object* cam = find_camera(*s.w)) {
    s.view.cam.position = cam->transform().position();
    s.view.cam.rotation = cam->transform().rotation();
  } else {
    fly_free_camera(s, wall_dt);
  }
}

/// Paints one frame: the 3D view with its marks, the scene's UI, the crosshair, the hint, the
/// overlay; then the frame goes to the window's back buffer.
void paint(session& s, sdl_session& sdl, bool captured) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImDrawList* back = ImGui::GetBackgroundDrawList();
  s.view.draw(*s.w, back);
  s.view.draw_marks(s.marks, s.w->time().frame_time(), back);
  const float width = static_cast<float>(s.view.width), height = static_cast<float>(s.view.height);
  draw_scene_ui(s.ui, ImGui::GetIO().MousePos, !captured, back);
  if (captured) draw_crosshair(width, height, back);
  draw_hint(height, s.overlay.shown, s.watching(), back);
  if (s.overlay.shown) draw_overlay(*s.w, s.overlay, find_camera(*s.w), s.ui, s.input);
  ImGui::Render();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(sdl.window, &dw, &dh);
  glViewport(0, 0, dw, dh);
  glClearColor(0.1f, 0.1f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

/// The back buffer as an image (rows top down).
image read_back_buffer(sdl_session& sdl) {
  image img;
  SDL_GL_GetDrawableSize(sdl.window, &img.width, &img.height);
  const auto row = static_cast<std::size_t>(img.width) * 3;
  std::vector<std::uint8_t> gl_rows(row * static_cast<std::size_t>(img.height));
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGB, GL_UNSIGNED_BYTE, gl_rows.data());
  img.pixels.resize(gl_rows.size());
  for (int y = 0; y < img.height; ++y)  // OpenGL's rows go bottom up
    std::copy_n(gl_rows.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(img.height - 1 - y)), row,
                img.pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
  return img;
}

/// The scene's UI on the window: menu buttons in a centred column, or, over a game's 3D view, in
/// the top right corner.
std::vector<ui_item> lay_out_ui(const session& s) {
  const auto column = find_camera(*s.w) ? button_column::corner : button_column::centre;
  return layout_ui(*s.w, static_cast<float>(s.view.width), static_cast<float>(s.view.height), column);
}

/// One turn of the window: events, the frames the clock owes, the picture.
void window_turn(session& s, sdl_session& sdl, frame_pacer& pacer) {
  const double wall = pacer.wait_for_next_draw();
  if ((s.stopped_by = stop_signals::received()) != 0) {
    s.running = false;
    return;
  }
  // The events that came were made with the mouse as it was held since the last turn.
  s.ui = lay_out_ui(s);
  const int events = poll_events(s, SDL_GetRelativeMouseMode() == SDL_TRUE);
  int due = pacer.frames_due(wall);
  if (s.overlay.paused) due = s.overlay.step ? 1 : 0;
  s.overlay.step = false;
  run_frames(s, due);
  if (s.limit_reached()) s.running = false;
  // The cursor as the game (the player controller hides it in its first frame) and F12 leave it.
  set_mouse_capture(s);
  const bool captured = SDL_GetRelativeMouseMode() == SDL_TRUE;
  // Nothing new to show (no game frame, no event, no overlay to animate): the last picture stands.
  s.wall_since_draw += wall;
  if (due == 0 && events == 0 && !s.overlay.shown && s.drawn) return;
  s.drawn = true;
  place_view(s, sdl, static_cast<float>(s.wall_since_draw));
  s.wall_since_draw = 0;
  s.ui = lay_out_ui(s);
  paint(s, sdl, captured);
  SDL_GL_SwapWindow(sdl.window);
}

/// The session's files finished (the recording's end line, the screenshot), the hash printed, and
/// what the session did for the closing line.
run_result finish_session(session& s, sdl_session& sdl, std::ostream& out) {
  run_result r;
  engine::world& w = *s.w;
  engine::world_driver::set_input_source(w, nullptr);
  r.frames = static_cast<std::int64_t>(w.time().frame_count());
  r.simulated_seconds = w.time().frame_time();
  r.objects = w.object_count();
  r.stopped_by = s.stopped_by;
  if (s.trace_out) {
    s.trace_out->flush();
    if (!s.trace_out->error().empty() && s.failure.empty())
      s.failure = "sandbox: writing the trace " + engine::printable(*s.opt.trace_file) + " failed: " + s.trace_out->error();
    r.files.push_back(*s.opt.trace_file);
  }
  if (s.recorder) {
    s.recorder->end(static_cast<double>(r.frames) * s.opt.dt);
    if (!s.record_out->flush() && s.failure.empty())
      s.failure = "sandbox: writing the recording " + engine::printable(*s.opt.record) + " failed: " + s.record_out->error();
    r.files.push_back(*s.opt.record);
  }
  if (s.opt.screenshot) {
    // The last picture once more, read back before it is shown.
    const bool captured = SDL_GetRelativeMouseMode() == SDL_TRUE;
    paint(s, sdl, captured);
    try {
      std::filesystem::path p(*s.opt.screenshot);
      std::error_code ec;
      if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
      write_png(read_back_buffer(sdl), p);
      r.files.push_back(*s.opt.screenshot);
    } catch (const std::runtime_error& e) {
      if (s.failure.empty()) s.failure = std::string("sandbox: --screenshot: ") + engine::printable(e.what());
    }
    SDL_GL_SwapWindow(sdl.window);
  }
  if (s.opt.print_hash) out << "hash: " << hash_text(state_hash(w)) << '\n' << std::flush;
  r.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.wall_start).count();
  return r;
}

}  // namespace

int play_window(const play_options& opt, std::ostream& out, std::ostream& err) {
  session s{opt};
  // Check and load first: bad input is reported without opening anything (options and the script
  // even without a display).
  try {
    check_play_options(opt);
    read_script(s);
    if (!display_named()) return no_display;
    open_outputs(s);
    open_world(s, err);
  } catch (const input_error& e) {
    err << e.what() << '\n';
    if (s.w) s.w->trace().clear_sinks();
    return exit_bad_input;
  }
  stop_signals signals;
  sdl_session sdl;
  if (!sdl.open("sandbox - " + opt.level)) {
    s.w->trace().clear_sinks();
    return no_display;
  }
  // A player at a window: link buttons open their address through the desktop opener.
  if (!s.watching()) s.w->flow().platform().set_headless(false);
  connect_input(s);
  frame_pacer pacer(opt.dt, opt.fps);
  stop_signals::defer(true);
  while (s.running) window_turn(s, sdl, pacer);
  stop_signals::defer(false);
  run_result r = finish_session(s, sdl, out);
  s.w->trace().clear_sinks();
  if (!s.failure.empty()) {
    err << s.failure << '\n';
    return exit_internal;
  }
  if (r.stopped_by)
    err << "sandbox: stopped by " << stop_signals::name(r.stopped_by) << " after frame " << r.frames << '\n';
  if (!opt.quiet) err << "sandbox play: " << run_summary(r) << '\n';
  return r.stopped_by ? 128 + r.stopped_by : exit_ok;
}

}  // namespace app
