/*
 * Puts a boarding player into the first free seat and passes use requests from the boarding
 * collider on to the quad. Seats are reached through the virtual seat lookup, so one loop serves
 * both vehicles.
 */
#include "game/vehicles/seat_block.h"

#include "game/vehicles/driver_script.h"
#include "game/vehicles/quad_controll.h"
#include "platform/runtime/world.h"

namespace game {

void vehicle_seats::board(engine::game_object& player, int Skin_ID) {
  for (int i = 0; i < seat_count(); ++i) {
    seat_fields s = seat(i);
    // Once a seat is given, already_in_seat turns the remaining passes into skips: with seat 0
    // taken and seats 1 and 2 free, the player gets seat 1 alone.
    if (!s || *s.taken || already_in_seat) continue;
    engine::game_object* character = s.character->get();
    // The skin is set before the character wakes, so it wakes in the player's skin.
    if (character)
      if (auto* d = character->get_component<driver_script>()) d->skin_ID = Skin_ID;
    *s.taken = true;
    already_in_seat = true;
    *s.player = &player;
    if (character) character->set_active(true);
    player.set_active(false);
    if (i == 0) driver_seat_given();
    trace_seat_event("board", i, &player);
  }
  already_in_seat = false;
}

void vehicle_seats::trace_seat_event(const char* action, int seat_index, const engine::game_object* player, int to_seat) {
  auto& tr = world().trace();
  if (!tr.enabled()) return;
  const std::string who = player ? player->path() : std::string();
  // to_seat defaults to -1, so the "to" field appears just for events that name a destination
  // seat.
  if (to_seat >= 0)
    tr.emit("vehicle", &object(), {{"action", action}, {"seat", seat_index}, {"to", to_seat}, {"player", who}});
  else
    tr.emit("vehicle", &object(), {{"action", action}, {"seat", seat_index}, {"player", who}});
}

void vehicle_enter::send_enter_request(engine::game_object& player, int Skin_ID_) {
  if (auto* q = my_vehicle.checked().get_component<quad_controll>()) q->enter_vehicle(player, Skin_ID_);
}

}  // namespace game
