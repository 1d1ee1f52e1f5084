/*
 * Records the calls that reach a lever, a door, a vehicle or a weapon, in public counters and
 * lists that a test reads afterwards. Each type is both an engine component, so it can be attached
 * to an object, and one of the game's call interfaces.
 */
#pragma once
// Stand-ins for the components the player's use action and start-up call.
#include <string>
#include <vector>

#include "game/subsystem_calls.h"
#include "game/enemies/targets_for_bunny.h"
#include "game/player/vandrel_fps_controller.h"
#include "game/subsystem_calls.h"
#include "platform/scene/component.h"

namespace calls_fakes {

struct fake_lever : engine::component, game::lever_target {
  int inputs = 0;
  void Input() override { ++inputs; }
};
struct fake_door : engine::component, game::door_target {
  int executes = 0;
  void door_execute() override { ++executes; }
};
// Passive: a test sets ID, and the player reads it as the key of the pickup.
struct fake_equipment : engine::component, game::equipment_target {
  std::string ID;
  const std::string& equipment_ID() const override { return ID; }
};
struct fake_vehicle_enter : engine::component, game::vehicle_enter_target {
  // One pair per call, in order: the object that asked to board and the skin index it passed.
  std::vector<std::pair<engine::game_object*, int>> requests;
  void send_enter_request(engine::game_object& p, int skin) override { requests.emplace_back(&p, skin); }
};
struct fake_8x8 : engine::component, game::controll_8x8_target {
  std::vector<std::pair<engine::game_object*, int>> requests;
  void enter_vehicle(engine::game_object& p, int skin) override { requests.emplace_back(&p, skin); }
};
/// A weapon that records its calls; `targets` is read when it is equipped.
struct fake_weapon : engine::component, game::weapon, game::weapon_magazine {
  // May stay null, and targets_at_start is then left at 0. Otherwise the list's size is sampled on
  // each start.
  game::targets_for_bunny* targets = nullptr;
  int starts = 0, turn_offs = 0;
  std::size_t targets_at_start = 0;
  void start_weapon() override {
    ++starts;
    if (targets) targets_at_start = targets->bunny_targets.size();
  }
  void weapon_tick() override {}
  void Input_Status() override {}
  void turn_off_weapon() override { ++turn_offs; }
  void cam_equipment() override {}
  // The weapon is its own magazine, so tests set the bullet counts directly on it.
  game::weapon_magazine* magazine() override { return this; }
};

}  // namespace calls_fakes
