/*
 * Stateless helpers that work on whatever the caller passes in: two act on scene objects, the
 * third rewrites two ammunition counters in place.
 */
#include "game/weapons/weapon_kit.h"

#include <algorithm>
#include <cstdint>

#include "platform/media/audio_source.h"
#include "platform/runtime/world.h"

namespace game {

namespace {
constexpr float camera_blend_rate = 15;

int saturate(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

void ease_camera(engine::game_object& cam, engine::vec3 target, float dt) {
  // The clamp keeps a long frame from overshooting: at dt 0.1 the product is 1.5, so t becomes 1
  // and the camera lands on target.
  const float t = std::clamp(dt * camera_blend_rate, 0.0f, 1.0f);
  auto& tr = cam.transform();
  const engine::vec3 p = tr.local_position();
  tr.set_local_position(p + (target - p) * t);
}

engine::game_object& play_sound_object(engine::world& w, const engine::game_object& emitter, engine::game_object& point,
                                       engine::quat rotation, const engine::audio_clip& clip, float reach) {
  auto& copy = w.instantiate(emitter, point.transform().position(), rotation);
  // Without an audio source the copy stays silent but is still parented and returned.
  if (auto* src = copy.get_component_in_children<engine::audio_source>()) {
    src->clip = clip;
    src->max_distance = reach;
    src->play();
  }
  copy.transform().set_parent(&point.transform(), true);
  return copy;
}

void refill_magazine(int& magazine_current, int& stored_bullets, int magazine_max) {
  const std::int64_t current = magazine_current, stored = stored_bullets, max = magazine_max;
  if (current + stored <= max) {
    magazine_current = saturate(current + stored);
    stored_bullets = 0;
  } else {
    // A magazine above its maximum hands the surplus back: 35 loaded, 10 stored and a maximum of
    // 30 end as 30 and 15.
    stored_bullets = saturate(stored - (max - current));
    magazine_current = magazine_max;
  }
}

}  // namespace game
