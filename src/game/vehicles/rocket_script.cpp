/*
 * Moves a launched rocket each frame, bends its heading towards the aim, and sets off a blast from
 * the trigger callback. Everything waits on rocket_ready, and the blast call receives the registry
 * object that start looked up.
 */
#include "game/vehicles/rocket_script.h"

#include "game/world/area_blast.h"
#include "game/world/tags.h"
#include "platform/media/audio_source.h"
#include "platform/physics/colliders.h"
#include "platform/runtime/world.h"

namespace game {

void rocket_script::start() { active_OBJS = world().find("props_active"); }

void rocket_script::update() {
  if (!rocket_ready) return;
  auto& t = transform();
  const float dt = world().time().delta_time();
  t.set_position(t.position() + t.forward() * (static_cast<float>(speed) * dt));
  if (auto* target = aim.get()) {
    const engine::vec3 to = target->transform().position() - t.position();
    if (to.sqr_magnitude() > 0) {
      const engine::quat want = engine::quat::look_rotation(to);
      const engine::quat now = t.rotation();
      const float left = engine::angle(now, want);
      const float step = turn_rate * dt;
      // The fraction step / left caps the turn: with 7 degrees left and a step of 0.7, slerp goes
      // a tenth of the way. A remainder within the step takes the wanted rotation directly, which
      // also keeps a zero angle out of the division.
      t.set_rotation(left <= step ? want : engine::slerp(now, want, step / left));
    }
  }
  if (!only_once) {
    only_once = true;
    if (auto* src = get_component<engine::audio_source>()) src->play();
    if (auto* p = particle.get()) p->set_active(true);
    t.set_parent(nullptr);
    auto& tr = world().trace();
    if (tr.enabled()) tr.emit("vehicle", &object(), {{"action", "rocket_launch"}, {"position", t.position()}});
  }
}

void rocket_script::on_trigger_stay(engine::collider& other) {
  if (!rocket_ready || other.object().compare_tag(tags::untagged)) return;
  area_blast(*this, dmg, explosion, active_OBJS, blast_rows::rocket_script);
}

}  // namespace game
