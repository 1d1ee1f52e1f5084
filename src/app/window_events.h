#pragma once
// The window's events into a play session: keys and mouse buttons into the game's input (or, while a
// script is watched, only into the window's own controls), mouse movement into mouse look while the
// window holds the mouse, presses on the scene's buttons into clicks, F12, closing.
namespace app {

struct session;

/// Holds the mouse (hidden, relative) or lets it go, as the game's cursor and the overlay ask.
void set_mouse_capture(const session& s);
/// Reads every waiting event; `captured`: the window held the mouse while they came. Returns how
/// many came.
int poll_events(session& s, bool captured);

}  // namespace app
