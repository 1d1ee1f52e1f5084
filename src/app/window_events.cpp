/*
 * Drains SDL's event queue into a play session and decides who gets each event. poll_events hands
 * every event to ImGui first, then passes keys, buttons and movement to the helpers, which queue
 * them in s.input, click a scene button, or add to free_dx and free_dy. Whether the mouse counts
 * as held is the caller's `captured` argument for the whole batch, while set_mouse_capture works
 * out the mode afresh from the world's cursor state, the overlay and the session.
 */
#include "app/window_events.h"

#include <SDL2/SDL.h>

#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include "app/play_session.h"
#include "platform/scene/game_object.h"

namespace app {

namespace {

// ---- keys ---------------------------------------------------------------------------------------

struct key_binding {
  // Scancodes name a position on the keyboard, not the letter printed there, so W, A, S and D stay
  // in place on other layouts.
  SDL_Scancode code;
  engine::key k;
};
const key_binding bindings[] = {
    {SDL_SCANCODE_W, engine::key::W},           {SDL_SCANCODE_A, engine::key::A},
    {SDL_SCANCODE_S, engine::key::S},           {SDL_SCANCODE_D, engine::key::D},
    {SDL_SCANCODE_LSHIFT, engine::key::LeftShift}, {SDL_SCANCODE_C, engine::key::C},
    {SDL_SCANCODE_SPACE, engine::key::Space},   {SDL_SCANCODE_R, engine::key::R},
    {SDL_SCANCODE_E, engine::key::E},           {SDL_SCANCODE_Q, engine::key::Q},
    {SDL_SCANCODE_L, engine::key::L},           {SDL_SCANCODE_O, engine::key::O},
    {SDL_SCANCODE_F, engine::key::F},           {SDL_SCANCODE_X, engine::key::X},
    {SDL_SCANCODE_T, engine::key::T},           {SDL_SCANCODE_F1, engine::key::F1},
    {SDL_SCANCODE_F2, engine::key::F2},         {SDL_SCANCODE_F3, engine::key::F3},
    {SDL_SCANCODE_F4, engine::key::F4},         {SDL_SCANCODE_ESCAPE, engine::key::Escape},
    {SDL_SCANCODE_RETURN, engine::key::Return}, {SDL_SCANCODE_TAB, engine::key::Tab},
    {SDL_SCANCODE_LCTRL, engine::key::LeftControl}, {SDL_SCANCODE_UP, engine::key::UpArrow},
    {SDL_SCANCODE_DOWN, engine::key::DownArrow}, {SDL_SCANCODE_LEFT, engine::key::LeftArrow},
    {SDL_SCANCODE_RIGHT, engine::key::RightArrow}, {SDL_SCANCODE_1, engine::key::Alpha1},
    {SDL_SCANCODE_2, engine::key::Alpha2},      {SDL_SCANCODE_3, engine::key::Alpha3},
    {SDL_SCANCODE_4, engine::key::Alpha4},      {SDL_SCANCODE_5, engine::key::Alpha5},
    {SDL_SCANCODE_6, engine::key::Alpha6},      {SDL_SCANCODE_7, engine::key::Alpha7},
    {SDL_SCANCODE_8, engine::key::Alpha8},      {SDL_SCANCODE_9, engine::key::Alpha9},
    {SDL_SCANCODE_0, engine::key::Alpha0},
};

// A linear scan over the table; the pointer returned refers into the static array, so it stays
// valid. A key without a binding gives nullptr, which on_key ignores.
const key_binding* binding_of(SDL_Scancode code) {
  for (auto& b : bindings)
    if (b.code == code) return &b;
  return nullptr;
}

void on_key(session& s, const SDL_KeyboardEvent& e, bool down) {
  if (e.keysym.scancode == SDL_SCANCODE_F12) {
    // Auto-repeat is skipped, or holding F12 would flip the overlay over and over.
    if (down && !e.repeat) {
      s.overlay.shown = !s.overlay.shown;
      s.input.release_all();
    }
    return;
  }
  if (ImGui::GetIO().WantTextInput) return;
  if (auto* b = binding_of(e.keysym.scancode)) s.input.key(b->k, down);
}

/// A mouse button: with the mouse free, a press on a scene button clicks it; the overlay keeps the
/// presses it takes; the rest are Fire1 (left) and Fire2 (right).
void on_mouse_button(session& s, const SDL_MouseButtonEvent& e, bool down, bool captured) {
  const auto which = e.button == SDL_BUTTON_LEFT ? engine::button::Fire1 : engine::button::Fire2;
  if (e.button != SDL_BUTTON_LEFT && e.button != SDL_BUTTON_RIGHT) return;
  // Only presses are filtered. A left or right release always goes on to the input, so a button
  // pressed in the game cannot stay down because the pointer was over the overlay when it came up.
  if (down && !captured) {
    if (ImGui::GetIO().WantCaptureMouse) return;
    if (which == engine::button::Fire1) {
      if (const ui_item* b = button_at(s.ui, static_cast<float>(e.x), static_cast<float>(e.y))) {
        if (const engine::game_object* o = b->object.get(); o && b->interactable) s.input.click(o->path());
        // The press is used up even when the button is greyed or its object is gone, so clicking a
        // menu does not also fire.
        return;
      }
    }
  }
  s.input.mouse_button(which, down);
}

void on_mouse_motion(session& s, const SDL_MouseMotionEvent& e, bool captured) {
  if (captured) {
    s.input.look(static_cast<float>(e.xrel), static_cast<float>(e.yrel));
  } else if ((e.state & SDL_BUTTON_RMASK) && !ImGui::GetIO().WantCaptureMouse) {
    // Added up, since several motion events can arrive in one poll.
    s.free_dx += static_cast<float>(e.xrel);
    s.free_dy += static_cast<float>(e.yrel);
  }
}

}  // namespace

void set_mouse_capture(const session& s) {
  const auto& in = s.w->input();
  const bool capture = capture_mouse(in.cursor_visible(), in.cursor_locked(), s.overlay.shown, s.watching());
  // SDL is asked for its present mode first, so the switch is made only on a change.
  if (static_cast<bool>(SDL_GetRelativeMouseMode()) != capture) SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
}

/// F12 shows or hides the overlay and lets go of every key.
int poll_events(session& s, bool captured) {
  SDL_Event e;
  int n = 0;
  while (SDL_PollEvent(&e)) {
    ++n;
    ImGui_ImplSDL2_ProcessEvent(&e);
    switch (e.type) {
      case SDL_QUIT: s.running = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) s.running = false;
        // Key-up events go to another window once focus is lost, so held keys would otherwise stay
        // down.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.input.release_all();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: on_key(s, e.key, e.type == SDL_KEYDOWN); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: on_mouse_button(s, e.button, e.type == SDL_MOUSEBUTTONDOWN, captured); break;
      case SDL_MOUSEMOTION: on_mouse_motion(s, e.motion, captured); break;
      default: break;
    }
  }
  return n;
}

/// The camera object: "cam" under the player, else an active "cam" anywhere (a seat camera), else any "cam".

}  // namespace app
