// Boarding, leaving and changing seats, head turn and the seat cameras.
#include <gtest/gtest.h>

#include "vehicles/vehicle_rig.h"

namespace {

using engine::key;
using engine::vec3;
using vehicle_testing::vehicle_rig;

TEST(Seats, BoardingFillsSeatsInOrderAndAFullVehicleLeavesThePlayerOnFoot) {
  vehicle_rig r;
  auto& q = r.make_quad();
  auto& other = r.w.create_object("second_player");
  r.step();
  // The second argument is the player's skin: 2 here wakes skins[2] on the seat's character.
  // Boarding switches the player object off and the seat's own character on.
  q.enter_vehicle(*r.player, 2);
  EXPECT_TRUE(q.driving_sit);
  EXPECT_EQ(q.driver_seat_player.get(), r.player);
  EXPECT_FALSE(r.player->active_self());
  EXPECT_TRUE(r.quad_seats[0].character->active_self());
  EXPECT_FALSE(q.already_in_seat);
  // The character wakes in the player's skin, and only that one.
  EXPECT_TRUE(r.quad_seats[0].skins[2]->active_self());
  EXPECT_FALSE(r.quad_seats[0].skins[0]->active_self());
  EXPECT_FALSE(r.quad_seats[0].skins[1]->active_self());

  q.enter_vehicle(other, 1);  // driver's seat taken: the passenger seat
  EXPECT_TRUE(q.driving_co_sit);
  EXPECT_EQ(q.driver_co_seat_player.get(), &other);
  EXPECT_TRUE(r.quad_seats[1].skins[1]->active_self());

  auto& third = r.w.create_object("third_player");
  q.enter_vehicle(third, 0);  // full
  // With both seats taken the call changes nothing. The player stays active, and the count below
  // shows that no boarding is traced either.
  EXPECT_TRUE(third.active_self());
  int boardings = 0;
  for (auto& ev : r.t.events("vehicle")) boardings += ev["action"] == "board";
  EXPECT_EQ(boardings, 2);
}

TEST(Seats, EightWheelerGivesOneSeatPerCallAndShowsTheSightOnTheDriversSeat) {
  vehicle_rig r;
  auto& e = r.make_8x8();
  r.step();
  std::vector<engine::game_object*> players;
  for (int i = 0; i < 5; ++i) players.push_back(&r.w.create_object("p" + std::to_string(i)));
  // Five players for four seats. Each call fills the first free seat, so the order of the calls
  // decides who drives, and the fifth player stays on foot.
  for (auto* p : players) e.enter_vehicle(*p, 0);
  EXPECT_EQ(e.driver_seat_player.get(), players[0]);
  EXPECT_EQ(e.driver_co_seat_1_player.get(), players[1]);
  EXPECT_EQ(e.driver_co_seat_2_player.get(), players[2]);
  EXPECT_EQ(e.driver_co_seat_3_player.get(), players[3]);
  EXPECT_TRUE(players[4]->active_self());
  EXPECT_TRUE(r.sight->active_self());
}

TEST(Seats, FirstStartRegistersTheCharacterAsARabbitTargetOnce) {
  vehicle_rig r;
  auto& q = r.make_quad();
  r.step();
  // The seat's character is inactive until someone boards, so its start has not run and nothing is
  // registered yet.
  EXPECT_TRUE(r.registry->bunny_targets.empty());
  q.enter_vehicle(*r.player, 0);
  // Boarding only wakes the character. Its start runs in the step that follows, and that is where
  // it adds itself to the targets.
  r.step();
  ASSERT_EQ(r.registry->bunny_targets.size(), 1u);
  EXPECT_EQ(r.registry->bunny_targets[0].get(), r.quad_seats[0].character);
  r.press(key::X);
  // The second boarding wakes the same character again, but a component starts only once, so the
  // list keeps its single entry.
  q.enter_vehicle(*r.player, 0);
  r.step();
  EXPECT_EQ(r.registry->bunny_targets.size(), 1u);
}

TEST(Seats, LeavingPutsThePlayerTwoAboveTheSeatWhateverTheTilt) {
  vehicle_rig r;
  auto& q = r.make_quad({0, 3, 0});
  r.quad->get_component<engine::rigidbody>()->is_kinematic = true;  // hold the tilt
  r.quad->transform().set_euler_angles({0, 30, 40});
  r.step();
  q.enter_vehicle(*r.player, 0);
  r.step();
  // Read while the character is still seated, as the place the player is measured against after
  // leaving.
  const vec3 seat = r.quad_seats[0].character->transform().position();
  r.press(key::X);
  EXPECT_TRUE(r.player->active_self());
  const vec3 p = r.player->transform().position();
  EXPECT_NEAR(p.x, seat.x, 1e-4);
  // The 2 is added along the world's up axis. Along the seat's own axis, the roll of 40 would
  // shift x and z as well, and the checks around this one would fail.
  EXPECT_NEAR(p.y, seat.y + 2, 1e-4);
  EXPECT_NEAR(p.z, seat.z, 1e-4);
  EXPECT_FALSE(q.driving_sit);
  EXPECT_FALSE(q.driver_seat_player);
  EXPECT_FALSE(r.quad_seats[0].character->active_self());
  // The controller has to be on again, or the player would be back in the scene but unable to
  // walk.
  EXPECT_TRUE(r.player->get_component<engine::character_controller>()->enabled());
  // The same seat can be taken again at once.
  q.enter_vehicle(*r.player, 1);
  EXPECT_TRUE(q.driving_sit);
}

TEST(Seats, QuadDriverF2MovesToThePassengerSeatInTheSameSkin) {
  vehicle_rig r;
  auto& q = r.make_quad();
  r.step();
  q.enter_vehicle(*r.player, 1);
  r.step();
  // The move empties one seat and fills the other in a single press. The player object stays
  // inactive throughout, and the skin 1 chosen at boarding goes along to the new character.
  r.press(key::F2);
  EXPECT_FALSE(r.quad_seats[0].character->active_self());
  EXPECT_TRUE(r.quad_seats[1].character->active_self());
  EXPECT_TRUE(r.quad_seats[1].skins[1]->active_self());
  EXPECT_FALSE(q.driver_seat_player);
  EXPECT_EQ(q.driver_co_seat_player.get(), r.player);
  EXPECT_FALSE(q.driving_sit);
  EXPECT_TRUE(q.driving_co_sit);
  r.press(key::F1);  // and back, once per press
  EXPECT_EQ(q.driver_seat_player.get(), r.player);
  EXPECT_TRUE(r.quad_seats[0].character->active_self());
}

TEST(Seats, EightWheelerSwitchKeysOnlyLeadToFreeSeats) {
  vehicle_rig r;
  auto& e = r.make_8x8();
  auto& other = r.w.create_object("other");
  r.step();
  e.enter_vehicle(*r.player, 0);
  r.step();
  // F1 is the driver's seat, F2 to F4 would follow the passenger seats in order; here F3 leads to
  // seat 2. The sight goes off because it belongs to the driver's seat.
  r.press(key::F3);  // driver to seat 2
  EXPECT_EQ(e.driver_co_seat_2_player.get(), r.player);
  EXPECT_FALSE(r.sight->active_self());
  e.enter_vehicle(other, 0);  // driver's seat
  e.enter_vehicle(other, 0);  // seat 1 (the same player object twice: two seats, as boarding allows)
  EXPECT_TRUE(e.driving_co_sit_1);
  r.press(key::F2);  // seat 1 is taken: nothing happens
  EXPECT_EQ(e.driver_co_seat_2_player.get(), r.player);
  r.press(key::F1);  // nor to the taken driver's seat
  EXPECT_EQ(e.driver_co_seat_2_player.get(), r.player);
  EXPECT_EQ(e.driver_seat_player.get(), &other);
}

// Leaving clears the flag but does not move the camera, so the two disagree until the next Q. A
// change that resets both on leaving also has to change the values expected here.
TEST(Seats, QuadCameraFlagQuirkOnLeavingInThirdPerson) {
  vehicle_rig r;
  auto& q = r.make_quad();
  r.step();
  q.enter_vehicle(*r.player, 0);
  r.step();
  auto& d = *r.quad_seats[0].d;
  auto& cam = r.quad_seats[0].camera->transform();
  r.press(key::Q);
  EXPECT_TRUE(d.vehicle_cam_is_3rd);
  EXPECT_FLOAT_EQ(cam.local_position().x, 0.024f);
  r.press(key::X);
  EXPECT_FALSE(d.vehicle_cam_is_3rd);
  EXPECT_FLOAT_EQ(cam.local_position().x, 0.024f);  // the camera stays at the third-person offset
  q.enter_vehicle(*r.player, 0);
  r.step();
  r.press(key::Q);  // sets the third-person offset once more: no visible change
  EXPECT_TRUE(d.vehicle_cam_is_3rd);
  EXPECT_FLOAT_EQ(cam.local_position().x, 0.024f);
  // Flag and camera agree again after the press above, so this one really goes back to the
  // first-person offset.
  r.press(key::Q);
  EXPECT_FALSE(d.vehicle_cam_is_3rd);
  EXPECT_FLOAT_EQ(cam.local_position().x, -0.00143f);
}

TEST(Seats, EightWheelerCameras) {
  vehicle_rig r;
  auto& e = r.make_8x8();
  r.step();
  e.enter_vehicle(*r.player, 0);
  r.step();
  r.press(key::Q);  // driver: sight off, third-person camera on
  EXPECT_FALSE(r.sight->active_self());
  EXPECT_TRUE(r.sight_3rd->active_self());
  r.press(key::F2);  // to a passenger seat: both off
  EXPECT_FALSE(r.sight->active_self());
  EXPECT_FALSE(r.sight_3rd->active_self());
  // Index 1 is the first passenger seat, the one F2 leads to.
  auto& d1 = *r.tank_seats[1].d;
  r.press(key::Q);  // passenger: the flag flips, the camera stays put
  EXPECT_TRUE(d1.vehicle_cam_is_3rd);
  // This offset is the same before and after both presses: for a passenger Q changes only the
  // flag.
  EXPECT_FLOAT_EQ(r.tank_seats[1].camera->transform().local_position().x, 0.0475f);
  r.press(key::Q);
  EXPECT_FALSE(d1.vehicle_cam_is_3rd);
  EXPECT_FLOAT_EQ(r.tank_seats[1].camera->transform().local_position().x, 0.0475f);
  r.press(key::F1);  // back to the driver's seat: first person, sight on
  EXPECT_TRUE(r.sight->active_self());
  EXPECT_FALSE(r.sight_3rd->active_self());
  r.press(key::X);
  EXPECT_FALSE(r.sight->active_self());
}

TEST(Seats, HeadAnglesStopAtTheirLimits) {
  vehicle_rig r;
  auto& q = r.make_quad();
  r.step();
  q.enter_vehicle(*r.player, 0);
  // An input of 50 in each of 60 steps goes far past the limits, so the checks see the clamp and
  // not the turning speed.
  r.input.axes[engine::axis::MouseX] = 50;
  r.input.axes[engine::axis::MouseY] = 50;
  r.steps(60);
  auto& d = *r.quad_seats[0].d;
  EXPECT_FLOAT_EQ(d.saved_roation_y_head, 50);
  // The z angle runs against the mouse: MouseY up gives -50, MouseY down gives 50. The y angle has
  // the same sign as MouseX.
  EXPECT_FLOAT_EQ(d.saved_roation_z_head, -50);
  r.input.axes[engine::axis::MouseX] = -50;
  r.input.axes[engine::axis::MouseY] = -50;
  r.steps(60);
  EXPECT_FLOAT_EQ(d.saved_roation_y_head, -50);
  EXPECT_FLOAT_EQ(d.saved_roation_z_head, 50);
  const vec3 head = r.quad_seats[0].head->transform().local_euler_angles();
  // The saved angles are signed but the transform reads from 0 to 360, so -50 comes back as 310.
  EXPECT_NEAR(head.y, 310, 1e-3);
  EXPECT_NEAR(head.z, 50, 1e-3);
}

TEST(Seats, LegsParameterPerSeatAndTraceEvents) {
  vehicle_rig r;
  auto& q = r.make_quad();
  r.step();
  q.enter_vehicle(*r.player, 0);
  r.step();
  // Each seat gives its character its own "legs" value, 6 for the driver and 7 for the passenger,
  // so a change of seats must set it anew.
  EXPECT_EQ(r.quad_seats[0].ani->get_integer("legs"), 6);
  r.press(key::F2);
  EXPECT_EQ(r.quad_seats[1].ani->get_integer("legs"), 7);
  r.press(key::X);
  std::vector<std::string> actions;
  for (auto& ev : r.t.events("vehicle"))
    if (ev["action"] != "contact") actions.push_back(ev["action"]);
  // A change of seats is traced as one "move", not as a "leave" and a "board". Contacts are left
  // out above because they come from the physics and not from the seats.
  EXPECT_EQ(actions, (std::vector<std::string>{"board", "move", "leave"}));
}

}  // namespace
