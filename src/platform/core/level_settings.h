#pragma once
// Settings a level file carries in its "settings" object.
#include "platform/core/math.h"

namespace engine {

struct nav_settings {
  float agent_radius = 0.4f;
  float agent_height = 1.8f;
  float agent_climb = 0.4f;      // highest step an agent walks up
  float agent_max_slope = 45.0f;  // degrees
  float cell_size = 0.2f;
  float cell_height = 0.1f;
};

struct level_settings {
  float fixed_delta_time = 0.02f;
  float maximum_delta_time = 0.3333333f;
  vec3 gravity{0, -9.81f, 0};
  bool rays_hit_triggers = true;
  nav_settings nav;
};

}  // namespace engine
