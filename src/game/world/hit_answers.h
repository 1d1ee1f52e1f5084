#pragma once
// The answers a surface gives to whatever hits it: shots (the shot queue), melee strikes and flames
// (their contact tables), vehicle contacts and the area blast. Each table stays next to the
// component that owns it and says per tag which of these it gives; the answers themselves are
// written here once.
#include "platform/core/math.h"

namespace engine {
class game_object;
class rigidbody;
}  // namespace engine

namespace game {

class recyle_inst;

/// The effect kinds of the impact effect pool (recyle_inst).
enum class surface_effect { blood, metall, glass, wood, stone, dirt };

/// Where a hit lands, for the effects and pushes that answer it.
struct hit_place {
  recyle_inst* pool;    // the effect pool; nullptr skips the effects
  engine::vec3 point;   // the hit point
  engine::vec3 facing;  // the effects' facing vector (the shot start minus the point, for a shot)

  /// Plays the pool's effect of `kind` at the point, facing `facing`.
  void effect(surface_effect kind) const;
  /// Explosion-style push of `strength` from the point on `body` (nothing when null).
  void push(engine::rigidbody* body, float strength, float radius) const;
  /// The same on the rigid body on `o`, when it has one.
  void push(engine::game_object& o, float strength, float radius) const;
};

/// The damage operations a hit can set off, each on the component of `o` that takes it. Each
/// returns whether `o` has that component (and does nothing when it has not).
namespace hit_ops {
/// A rabbit hit zone ("body"): bunny_damage_target::take_dmg.
bool hurt_rabbit(engine::game_object& o, int dmg);
/// A rabbit hit zone set burning by a flame: Burn_me, then take_dmg.
bool burn_rabbit(engine::game_object& o, int dmg);
/// A fuel can ("petrol"): petrol_can::explosion_on.
bool set_off_can(engine::game_object& o);
/// A breakable prop broken outright (glass, a blast): destory_simple::Destroyy.
bool break_prop(engine::game_object& o);
/// Whether `o` is a breakable prop (has destory_simple).
bool is_prop(const engine::game_object& o);
/// A breakable prop losing health ("wood"), set burning with `fire`: destory_simple::Receive_DMG.
bool damage_prop(engine::game_object& o, int dmg, bool fire);
/// A door's lever ("lever"): lever::Input.
bool throw_lever(engine::game_object& o);
/// A door's glass insert ("wood_door_glass"): to_parent_connect::hitted_glass.
bool crack_door_glass(engine::game_object& o, int dmg);
/// A door losing strength ("wood_door", "metall_door", a blast): destroy_object::Input_damage.
bool damage_door(engine::game_object& o, int dmg);
}  // namespace hit_ops

}  // namespace game
