/*
 * Drives the player at two rates. Each fixed step turns the keys into stance flags, lets one table
 * turn the flags into speeds and animator values and another pick the footstep loop, then handles
 * jumping, the use action and the head-up lines. Mouse look runs apart from this in the late frame
 * and uses up the recoil that weapons leave in the spread fields. The steps pass results through
 * member fields rather than arguments, so walk_status() has to run before walk_execute() and
 * jumping(). The use action picks an interface call by tag, so no header of a door, lever or
 * vehicle class is needed.
 */
#include "game/player/vandrel_fps_controller.h"

#include <string_view>

#include "game/subsystem_calls.h"
#include "game/world/physics_api.h"
#include "game/world/tags.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/world.h"

namespace game {

using engine::key;
using engine::vec3;

namespace {

using flag_member = bool vandrel_fps_controller::*;

// One row of the stance table: what a set flag writes. Rows apply in table order, so later rows
// win. `legs_speed` is left alone where `has_legs_speed` is false.
struct stance_row {
  flag_member flag;
  const char* state;
  int legs;
  bool has_legs_speed;
  float legs_speed;
  float walk_speed, forward_back, right_left;
  bool walking, running, side;
};

// The idle row has to stay first: walk_status() clears idle only for a run, so it can still be set
// while walking and must be overwritten. Diagonals follow the straight rows because W with D
// leaves `right` set beside `forward_right`. The duck rows come last, so a set duck flag decides
// the speed.
constexpr stance_row stance_table[] = {
    {&vandrel_fps_controller::idle, "idle", 0, false, 0, 0, 0, 0, false, false, false},
    {&vandrel_fps_controller::forward, "walk", 1, true, 1, 250, 1.2f, 0, true, false, false},
    {&vandrel_fps_controller::back, "walk", 1, true, -1, 250, -1.2f, 0, true, false, false},
    {&vandrel_fps_controller::right, "side_walk", 2, true, 1, 150, 0, 1, true, false, true},
    {&vandrel_fps_controller::left, "side_walk", 2, true, -1, 150, 0, -1, true, false, true},
    {&vandrel_fps_controller::forward_right, "walk", 2, true, 2, 150, 1, 1, true, false, false},
    {&vandrel_fps_controller::forward_left, "walk", 2, true, 2, 150, 1, -1, true, false, false},
    {&vandrel_fps_controller::back_right, "walk", 2, true, 2, 150, -1, 1, true, false, false},
    {&vandrel_fps_controller::back_left, "walk", 2, true, 2, 150, -1, -1, true, false, false},
    {&vandrel_fps_controller::run, "run", 3, false, 0, 400, 1.2f, 0, false, true, false},
    {&vandrel_fps_controller::duck, "idle", 5, true, 0, 100, 0, 0, false, false, false},
    {&vandrel_fps_controller::duck_walk, "duck_walk", 5, true, 1, 100, 1, 0, true, false, false},
};

// The footstep loop of each stance, in the order they are tested; "idle" stops the loop.
struct footstep_row {
  const char* state;
  engine::audio_clip vandrel_fps_controller::*clip;
};
// The states differ from row to row, so at most one row matches in a step. Crouching in place also
// has the state "idle" and therefore silences the loop just as standing does.
constexpr footstep_row footstep_table[] = {
    {"idle", nullptr},
    {"walk", &vandrel_fps_controller::walk_clip},
    {"run", &vandrel_fps_controller::run_clip},
    {"side_walk", &vandrel_fps_controller::walk_side_clip},
    {"duck_walk", &vandrel_fps_controller::walk_duck_clip},
};

// What the use action sees of what it looks at.
struct use_target {
  vandrel_fps_controller& player;
  engine::game_object& collider;  // carries the hit collider
  engine::game_object& body;      // owns the collider's rigid body, else the collider's object
};

struct use_row {
  std::string_view tag;
  // A plain function pointer is enough because the lambdas below capture nothing, which also lets
  // the table be constexpr.
  void (*act)(const use_target&);
};

// The use table, by the hit collider's tag. Levers, doors and pickups are found on the hit body's
// object, the boarding points on the collider's own object.
constexpr use_row use_table[] = {
    {tags::lever, [](const use_target& t) {
       if (auto* l = t.body.get_component<lever_target>()) l->Input();
     }},
    {tags::metall_door, [](const use_target& t) {
       if (auto* d = t.body.get_component<door_target>()) d->door_execute();
     }},
    {tags::wood_door, [](const use_target& t) {
       if (auto* d = t.body.get_component<door_target>()) d->door_execute();
     }},
    {tags::eq, [](const use_target& t) {
       if (auto* eq = t.body.get_component<equipment_target>()) {
         // `destroy` carries the answer back from picking_up(). It is cleared first so that the
         // yes of an earlier pickup cannot remove this one; a pickup that was not taken stays in
         // the world.
         t.player.destroy = false;
         t.player.picking_up(eq->equipment_ID());
         if (t.player.destroy) t.player.world().destroy(t.body);
       }
     }},
    {tags::vehicle, [](const use_target& t) {
       // The active skin may have changed since the last boarding, so its index is looked up again
       // before it is passed on.
       t.player.find_active_skin();
       if (auto* v = t.collider.get_component<vehicle_enter_target>())
         v->send_enter_request(t.player.object(), t.player.active_skin_ID);
     }},
    {tags::eight_wheeler, [](const use_target& t) {
       t.player.find_active_skin();
       if (auto* v = t.collider.get_component<controll_8x8_target>())
         v->enter_vehicle(t.player.object(), t.player.active_skin_ID);
     }},
};

}  // namespace

void vandrel_fps_controller::start() {
  // Seeds the pitch that aimming() accumulates, so the first late frame continues from the bone's
  // own angle instead of from 0.
  if (auto* bone = vertical_aim_bone_default.get()) saved_roation_X = bone->transform().euler_angles().x;
  world().input().set_cursor_visible(false);
  if (auto* holder = world().find_with_tag(tags::targets))
    if (auto* targets = holder->get_component<target_registry>()) targets->Add_Target(object());
  select_starting_weapon();
}

void vandrel_fps_controller::fixed_update() {
  walk_status();
  walk_execute();
  jumping();
  rest_of_step();
}

void vandrel_fps_controller::walk_status() {
  // These flags are rebuilt from the keys in every step. `idle` is not among them and keeps its
  // value until a run clears it.
  forward = back = right = left = false;
  forward_right = back_right = forward_left = back_left = false;
  duck = duck_walk = reload = jump = run = false;

  auto& in = world().input();
  // Asked from the fixed step: a frame running two fixed steps flips twice.
  if (in.get_key_down(key::Q)) cam_toggled = !cam_toggled;

  Key_w = in.get_key(key::W);
  Key_s = in.get_key(key::S);
  Key_d = in.get_key(key::D);
  Key_a = in.get_key(key::A);
  key_reload = in.get_key(key::R);
  key_duck = in.get_key(key::C);
  key_jump = in.get_key(key::Space);
  key_run = in.get_key(key::LeftShift);

  forward = Key_w;
  back = Key_s;
  right = Key_d;
  left = Key_a;
  jump = key_jump;
  reload = key_reload;
  duck = key_duck;

  // Only `forward` or `back` gives way to the diagonal, while `right` and `left` stay set. With W
  // and D held, `right` and `forward_right` are both true, and the later table row decides the
  // movement.
  if (Key_w && Key_d) forward = false, forward_right = true;
  if (Key_w && Key_a) forward = false, forward_left = true;
  if (Key_s && Key_d) back = false, back_right = true;
  if (Key_s && Key_a) back = false, back_left = true;

  auto clear_directions = [this] {
    forward = back = right = left = false;
    forward_right = back_right = forward_left = back_left = false;
  };
  auto run_case = [&] {
    idle = false;
    clear_directions();
    duck = duck_walk = false;
    run = true;
  };
  // Running goes straight ahead: S, D or A blocks it. W is not part of this test, but in the last
  // branch below any_direction is true as well, which leaves W as the held key.
  const bool side_free = !Key_s && !Key_d && !Key_a;
  const bool any_direction =
      forward || back || right || left || forward_right || back_right || forward_left || back_left;

  // Crouching is tested before plain running. Without LeftShift it drops every direction, so C
  // with D crouches in place, and C with W becomes duck_walk.
  if (key_duck && Key_w) {
    if (!key_run) {
      clear_directions();
      duck = false;
      duck_walk = true;
    } else if (side_free) {
      run_case();
    }
  } else if (key_duck) {
    if (!key_run) {
      clear_directions();
      duck = true;
      duck_walk = false;
    } else if (side_free) {
      run_case();  // C and LeftShift alone run forward
    }
  } else if (!any_direction) {
    duck = duck_walk = false;
    idle = true;
  } else if (key_run && side_free) {
    run_case();
  }
}

void vandrel_fps_controller::walk_execute() {
  walking = running = walking_side = false;

  // The legs parameters are written once, with what the last row left, so the animator sees one
  // value per step rather than every row's.
  bool legs_set = false, legs_speed_set = false;
  int legs = 0;
  float legs_speed = 0;
  // Traced for W and D: the `right` row writes right_left 1 and legs speed 1, then the
  // `forward_right` row leaves forward_back 1, right_left 1 and legs speed 2, both at walk speed
  // 150.
  for (const stance_row& row : stance_table) {
    if (!(this->*row.flag)) continue;
    state = row.state;
    legs = row.legs;
    legs_set = true;
    // A row without a legs speed keeps the one an earlier row wrote. If none did, as in a run, the
    // animator's parameter is not touched.
    if (row.has_legs_speed) {
      legs_speed = row.legs_speed;
      legs_speed_set = true;
    }
    walk_speed = row.walk_speed;
    forward_back = row.forward_back;
    right_left = row.right_left;
    walking = row.walking;
    running = row.running;
    // Switched on but not off by the rows, unlike walking and running, so a diagonal that passed
    // through the `right` or `left` row still reports walking_side.
    if (row.side) walking_side = true;
  }
  if (auto* legs_animator = ani.get()) {
    if (legs_set) legs_animator->set_integer("legs", legs);
    if (legs_speed_set) legs_animator->set_float("legs_speed", legs_speed);
  }

  for (const footstep_row& row : footstep_table) {
    // Acts on a change of stance alone, since restarting the clip in every step would hold it at
    // its beginning. old_state starts out empty, so the first stance counts as a change.
    if (state != row.state || old_state == row.state) continue;
    old_state = row.state;
    world().trace().emit("stance", &object(), {{"state", state}, {"walk_speed", walk_speed}});
    if (auto* source = walk_sound.get()) {
      if (!row.clip) {
        source->set_time(0);
        source->stop();
      } else {
        source->clip = this->*row.clip;
        source->set_time(0);
        source->play();
      }
    }
  }

  const float d = world().time().delta_time();
  // Both axes scale with the step time. At d = 0.02, forward gives 1.2 * 250 * 0.02 = 6, a run 1.2
  // * 400 * 0.02 = 9.6, and a diagonal 150 * 0.02 = 3 along each axis, about 4.24 together.
  const vec3 velocity = transform().forward() * forward_back * walk_speed * d +
                        transform().right() * right_left * walk_speed * d;
  if (auto* mover = controller.get()) mover->simple_move(velocity);
}

void vandrel_fps_controller::jumping() {
  auto* mover = controller.get();
  if (!mover) return;
  // Grounded as the step's walk left it (the rise below must not count as leaving the ground now).
  const bool grounded = mover->is_grounded();
  if (jump && grounded) {
    jump_speed = 0.3f;
    mover->move({0, 0.1f, 0});
  }
  // Flight needs Space held. After take-off the first airborne step rises 0.29, the thirtieth
  // about 0, and later ones sink. Releasing Space ends this motion and leaves jump_speed where it
  // was.
  if (!grounded && jump) {
    jump_speed -= 0.01f;
    mover->move(transform().up() * jump_speed);
    if (jump_speed < -0.5f) jump_speed = -0.5f;
  }
}

void vandrel_fps_controller::rest_of_step() {
  auto& in = world().input();
  if (in.get_key(key::L)) in.set_cursor_locked(true);
  if (in.get_key(key::O)) in.set_cursor_locked(false);
  // Tested as held, not as newly pressed, so the use action repeats in every fixed step while E is
  // down.
  if (in.get_key(key::E)) action_execute();
  if (auto* crosshair = aim_point.get()) crosshair->set_active(!in.get_button(engine::button::Fire2));
  if (auto* text = health_gui.get()) text->set_text("HP : " + std::to_string(player_health));
  write_ammo_line();
}

void vandrel_fps_controller::action_execute() {
  auto* camera = cam.get();
  if (!camera) return;
  engine::raycast_hit hit;
  if (!cast_ray(world(), camera->transform().position(), camera->transform().forward(), mask, hit)) return;
  engine::game_object* collider_object = hit.object;
  engine::game_object* hit_object = hit.body_object ? hit.body_object : hit.object;
  if (!collider_object || !hit_object) return;
  const use_target target{*this, *collider_object, *hit_object};
  for (const auto& row : use_table)
    if (collider_object->compare_tag(row.tag)) row.act(target);
}

void vandrel_fps_controller::find_active_skin() {
  skin_folder = object().find_child("Vandrel_FPS/charakters");
  auto* folder = skin_folder.get();
  if (!folder) return;
  const auto& skins = folder->children();
  // The index counts all children, inactive ones included: if the third child is the first active
  // one, the ID is 2.
  for (std::size_t i = 0; i < skins.size(); ++i)
    if (skins[i]->active_self()) {
      active_skin_ID = static_cast<int>(i);
      return;
    }
}

void vandrel_fps_controller::aimming() {
  auto& in = world().input();
  const float f = in.get_button(engine::button::Fire2) ? 0.5f : 1.0f;
  // Recoil is taken and zeroed together so that each kick is applied once. It is added unscaled:
  // neither the frame time nor the halving under Fire2 touches it.
  const float v = vertical_float_spread;
  const float h = horizontal_float_spread;
  vertical_float_spread = 0;
  horizontal_float_spread = 0;
  const float d = world().time().delta_time();

  const vec3 body = transform().euler_angles();
  const float a = in.get_axis(engine::axis::MouseX);
  // A turn that does not fit a float is no turn: the rotation must stay finite to walk on.
  const float yaw = body.y + h + f * a * d * horizontal_speed;
  if (std::isfinite(yaw)) transform().set_euler_angles({body.x, yaw, body.z});

  const float b = in.get_axis(engine::axis::MouseY);
  // With a saved pitch of 10, a spread of -2, Fire2 held, b = 1, d = 0.02 and vertical_speed 100,
  // p is -2 + 10 - 0.5 * 1 * 0.02 * 100 = 7.
  float p = v + saved_roation_X - f * b * d * vertical_speed;
  if (!std::isfinite(p)) p = saved_roation_X;
  if (p < min_angle)
    p = min_angle;
  else if (p > max_angle)
    p = max_angle;
  // The clamped value is the one saved, so mouse travel beyond a limit is dropped and moving back
  // takes effect at once.
  saved_roation_X = p;

  if (auto* bone = vertical_aim_bone_default.get()) {
    const vec3 e = bone->transform().euler_angles();
    bone->transform().set_euler_angles({p, e.y, e.z});
  }
}

void vandrel_fps_controller::head_3rd_status() {
  for (auto& head : heads)
    if (auto* o = head.get()) o->set_active(!_3rd);
}

}  // namespace game
