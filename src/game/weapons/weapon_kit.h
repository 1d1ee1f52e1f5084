#pragma once
// What every hand-held weapon does alike, firearms and special weapons: the aim camera's easing,
// the sound-object procedure and moving cartridges from the reserve into the magazine.
#include "platform/core/math.h"
#include "platform/scene/assets.h"

namespace engine {
class game_object;
class world;
}  // namespace engine

namespace game {

/// The camera blend rule: `cam`'s local position moves a fraction clamp(dt × 15, 0, 1) of the
/// way to `target`.
void ease_camera(engine::game_object& cam, engine::vec3 target, float dt);

/// The sound-object procedure: a copy of `emitter` at `point`'s world position with `rotation`,
/// playing `clip` with hearing distance `reach` (on its audio source, or one below it), made a
/// child of `point` so the sound travels with the weapon. Returns the copy.
engine::game_object& play_sound_object(engine::world& w, const engine::game_object& emitter, engine::game_object& point,
                                       engine::quat rotation, const engine::audio_clip& clip, float reach);

/// Moves cartridges (rounds, fuel) from the reserve into the magazine: never more than fit; the
/// rest stays in reserve. Nothing is lost or created; worked out in 64 bits, so level data whose
/// counts add up past 32 cannot overflow.
void refill_magazine(int& magazine_current, int& stored_bullets, int magazine_max);

}  // namespace game
