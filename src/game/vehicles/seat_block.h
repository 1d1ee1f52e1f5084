#pragma once
// The seats both vehicles share: a driver's seat and one (quad) or three (eight-wheeler) passenger
// seats, each with its own seated character that is active exactly while the seat is taken. The
// vehicle never carries the player object: boarding hides it and stores it as the seat's player.
#include "game/subsystem_calls.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace game {

enum class vehicle_kind { quad, eight_wheeler };

/// One seat as the seat code sees it: references to the vehicle's own fields for that seat.
struct seat_fields {
  engine::object_ref* character = nullptr;  // seated character, inactive while the seat is free
  bool* taken = nullptr;
  engine::object_ref* player = nullptr;  // the player object in the seat, empty when free
  explicit operator bool() const { return character != nullptr; }
  bool is_free() const { return character && !*taken; }
};

/// Base of `quad_controll` and `controll_8x8`. Seat 0 is the driver's seat, 1 to 3 the passenger
/// seats; the vehicles keep their own field names for the passenger seats.
class vehicle_seats : public engine::component {
 public:
  engine::object_ref driver;              // seated character of the driver's seat
  bool driving_sit = false;               // driver's seat taken
  engine::object_ref driver_seat_player;  // the player object in the driver's seat
  bool already_in_seat = false;           // a seat was given in the running boarding call

  virtual vehicle_kind kind() const = 0;
  virtual int seat_count() const = 0;
  /// Seat `index` (0 = driver); empty fields for a seat the vehicle does not have.
  virtual seat_fields seat(int index) = 0;
  /// Reads the driver's input; called by the driver's seated character once per rendered frame.
  virtual void Driver() = 0;

  /// Boarding: gives `player` the first free seat (driver, then passengers in order) dressed in
  /// skin `Skin_ID`, hides the player object; a full vehicle leaves the player on foot.
  void board(engine::game_object& player, int Skin_ID);

  /// Trace: one "vehicle" event about this vehicle.
  void trace_seat_event(const char* action, int seat, const engine::game_object* player, int to_seat = -1);

 protected:
  /// The eight-wheeler shows its gunner sight when its driver's seat is given.
  virtual void driver_seat_given() {}
};

/// The quad's boarding collider (tagged "vehicle"): relays the use action to the quad.
class vehicle_enter : public engine::component, public vehicle_enter_target {
 public:
  engine::object_ref my_vehicle;  // the quad object, carrying quad_controll
  void send_enter_request(engine::game_object& player, int Skin_ID_) override;
};

}  // namespace game
