#pragma once
// A killer rabbit's whole mind. It has no per-frame logic: a 0.4 s tick picks the nearest active
// target of the registry and chases or strikes it (striking is an animation only), and timed
// routines give it cries, walk variants and burning. Damage arrives through its hit zones
// (bunny_receive_dmg); below zero health it goes limp as a ragdoll and is removed 12 s later.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/routine.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace engine {
class animator;
class nav_mesh_agent;
}  // namespace engine

namespace game {

class killer_bunny : public engine::component {
 public:
  // --- authored ---
  engine::ref<engine::nav_mesh_agent> agent;
  /// Agent speed while chasing.
  float walk_speed = 3;
  /// A target nearer than this (strictly) makes the rabbit stop and strike.
  float hit_range = 1.5f;
  /// The head part, registered with the blast registry at start.
  engine::object_ref head;
  /// Starting health; lowered by damage and burning. Dies strictly below 0.
  int health = 100;
  /// Targets after the last tick, nearest active first. The authored value (normally empty) is
  /// read only by the first tick.
  std::vector<engine::object_ref> Target_list;
  /// Every ragdoll part: a hit zone and a rigid body, kinematic while the rabbit lives.
  std::vector<engine::object_ref> bones;
  engine::ref<engine::animator> ani;
  /// Sound emitter copied for each cry (an audio source and a timer_destroy).
  engine::object_ref Audio_spawn;
  engine::audio_clip Bunny_sound;
  /// Fire effect, inactive until the rabbit burns.
  engine::object_ref fire_burning;
  /// The visible body mesh; its first material takes `burning_skin` on ignition.
  engine::object_ref main_skin;
  engine::texture burning_skin;

  // --- run-time state ---
  /// The object tagged "targets" (the target registry), found at start.
  engine::object_ref target_source;
  std::vector<engine::object_ref> Target_list_active_check;
  bool in_walk = false;
  bool in_hitting = false;
  bool hit_ready = false;
  int sound_next_ticks = 0;
  bool in_bunny_sound = false;
  int random_head_move = 0;
  /// Every cry emitter made so far; destroyed at death (expired ones test false).
  std::vector<engine::object_ref> bunny_sounds;
  bool in_corp_walk_determining = false;
  engine::routine_handle corp_walk_animation_r;
  /// Set on ignition, never cleared.
  bool in_burning = false;
  bool already_died = false;
  /// Where the last tick sent the agent, and the target it chose (for inspection and --watch).
  engine::vec3 destination{};
  engine::object_ref target;

  killer_bunny();
  void start() override;

  /// Takes `dmg` off health and dies below 0. `headshot` changes nothing here (the head zone has
  /// already doubled the damage). `zone` names the hit zone in the trace (none for direct calls).
  void receive_dmg(int dmg, bool headshot, const engine::game_object* zone = nullptr);
  /// Ragdoll, cries cut, corpse removed 12 s later.
  void dead();
  /// Sets the rabbit on fire unless it already burns or is dead.
  void start_burning();

  // Timed routines, started only by the rabbit itself.
  engine::routine Target_update();
  engine::routine corp_walk_animation();
  engine::routine mouth_behavior();
  engine::routine burning();

  /// One tick's decisions (steps 1-7 of Target_update), without the wait and the restart.
  void think();

  /// Seconds between ticks.
  static constexpr float tick_seconds = 0.4f;
  /// Lifetime of a cry emitter (timer_destroy ticks) and of a corpse.
  static constexpr int cry_emitter_ticks = 2500;
  static constexpr int corpse_ticks = 1200;
  /// Registry lists this long are sorted without growing scratch storage.
  static constexpr std::size_t sort_capacity = 32;

 private:
  void set_anim(const char* parameter, int value);
  void emit(const char* action, const engine::game_object* other = nullptr);
  std::vector<std::pair<float, std::uint32_t>> sort_scratch_;  // (distance, registration index)
};

}  // namespace game
