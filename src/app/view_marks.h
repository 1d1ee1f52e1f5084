#pragma once
// What the window draws for a moment over the scene, taken from the trace as the game runs: every
// shot as a short-lived tracer line (from where it started to where it hit, or 40 m along its
// direction when it hit nothing), every impact effect served by a pool as a brief marker where it
// plays, and every blast as a ring of its prop radius. Lifetimes are game time, so a paused window
// keeps them.
#include <string>
#include <string_view>
#include <vector>

#include "app/scene_shapes.h"
#include "platform/core/math.h"

namespace app {

class view_marks {
 public:
  static constexpr double tracer_life = 0.3;  // seconds
  static constexpr double impact_life = 0.8;
  static constexpr double blast_life = 0.6;
  static constexpr float miss_length = 40;    // metres a missed shot is drawn

  struct tracer {
    engine::vec3 from, to;
    bool hit = false;
    double born = 0;
  };
  struct impact {
    engine::vec3 at, facing;
    rgb color;
    double born = 0;
  };
  struct blast {
    engine::vec3 at;
    float radius = 0;
    double born = 0;
  };

  /// Reads one trace line (only `shot`, `effect`, `blast` and `scene` events matter: a scene
  /// change drops every mark of the scene left).
  void on_trace(std::string_view line);
  /// Drops the marks whose time is over at game time `now`.
  void expire(double now);

  const std::vector<tracer>& tracers() const { return tracers_; }
  const std::vector<impact>& impacts() const { return impacts_; }
  const std::vector<blast>& blasts() const { return blasts_; }

  /// Colour of an impact marker by its pool ("blood", "stone", ...).
  static rgb pool_color(std::string_view pool);

 private:
  std::vector<tracer> tracers_;
  std::vector<impact> impacts_;
  std::vector<blast> blasts_;
};

/// How much of a mark's life is left at `now`, 1 when it is born, 0 when it is over.
inline float life_left(double born, double life, double now) {
  const double f = 1 - (now - born) / life;
  return f < 0 ? 0.0f : f > 1 ? 1.0f : static_cast<float>(f);
}

}  // namespace app
