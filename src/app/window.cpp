#include "app/window.h"

#include <cstdlib>

namespace app {

bool display_named() {
  auto set = [](const char* n) {
    const char* v = std::getenv(n);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int play_window(const play_options&, std::ostream&) { return no_display; }

}  // namespace app
