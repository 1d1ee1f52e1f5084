#pragma once
// Stand-ins for the components the player's use action and start-up call.
#include <string>
#include <vector>

#include "game/subsystem_calls.h"
#include "game/enemies/targets_for_bunny.h"
#include "game/player/vandrel_fps_controller.h"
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
struct fake_equipment : engine::component, game::equipment_target {
  std::string ID;
  const std::string& equipment_ID() const override { return ID; }
};
struct fake_vehicle_enter : engine::component, game::vehicle_enter_target {
  std::vector<std::pair<engine::game_object*, int>> requests;
  void send_enter_request(engine::game_object& p, int skin) override { requests.emplace_back(&p, skin); }
};
struct fake_8x8 : engine::component, game::controll_8x8_target {
  std::vector<std::pair<engine::game_object*, int>> requests;
  void enter_vehicle(engine::game_object& p, int skin) override { requests.emplace_back(&p, skin); }
};
struct fake_arsenal : engine::component, game::player_arsenal {
  game::targets_for_bunny* targets = nullptr;
  int selections = 0, ammo_lines = 0;
  std::size_t targets_at_selection = 0;
  std::vector<std::string> picked;
  std::string takes;  // the key this roster accepts
  void select_starting_weapon(game::vandrel_fps_controller&) override {
    ++selections;
    if (targets) targets_at_selection = targets->bunny_targets.size();
  }
  void picking_up(game::vandrel_fps_controller& p, const std::string& which) override {
    picked.push_back(which);
    if (which == takes) p.destroy = true;
  }
  void write_ammo_line(game::vandrel_fps_controller&) override { ++ammo_lines; }
};

}  // namespace calls_fakes
