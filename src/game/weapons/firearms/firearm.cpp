/*
 * Drives guns of many models through one component, with a row of the model table choosing the
 * parts, poses, firing and reload routine. Each tick copies the input and the player controller's
 * movement flags into fields, starts a shot or a reload if the gates allow, writes at most one
 * pose and eases the camera. Shots and reloads are coroutines that last over several ticks and
 * talk to the tick through in_shoot, finished_shoot, in_reload and the two bullet counts.
 * Attachments work separately: the mounted flags hold what is fitted, and change_equipment turns
 * them into visible parts and a muzzle point.
 */
#include "game/weapons/firearms/firearm.h"
#include "game/weapons/weapon_kit.h"

#include <algorithm>

#include "game/player/vandrel_fps_controller.h"
#include "game/weapons/firearms/muzzle_flash.h"
#include "game/world/shoot_handle.h"
#include "game/world/timer_destroy.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

namespace game {

using engine::routine;
using engine::vec3;
using engine::wait_seconds;

namespace {

// Rifle and pellet vocabulary of the state parameter.
namespace rifle {
// The shell and pellet routines also use reload_partly (5) as the pump pose while aiming and pump
// (9) otherwise, so a change to 5 affects more than reloads.
constexpr int idle = 0, firing = 1, walking = 2, reload_empty = 3, aiming = 4, reload_partly = 5,
              walking_aiming = 6, firing_aiming = 7, running = 8, pump = 9;
}
// Pistol vocabulary: the second value of each pair is the one with an empty magazine.
namespace pistol {
constexpr int idle = 0, idle_empty = 1, firing = 2, walking = 3, walking_empty = 4, aiming = 5, aiming_empty = 6,
              firing_aiming = 7, walking_aiming = 8, walking_aiming_empty = 9, reload_partly = 10,
              reload_empty = 11, running = 12, running_empty = 13;
}
constexpr int put_away = -1;
// Kept apart from put_away: -1 is a value the animator really receives, while -2 makes set_state
// return without writing, so the animator stays in its last state.
constexpr int no_state = -2;  // nothing written this tick

constexpr float reload_reach = 15;
constexpr float pump_reach = 10;

// Iron-sight angles (local Euler degrees) of the five layouts.
constexpr vec3 tarusk_front_up{-74, -89, 0.001f}, tarusk_back_up{-89, -0.001f, -89};
constexpr vec3 tarusk_front_folded{70, 47, -40}, tarusk_back_folded{-164.141f, -90, -1.525879e-5f};
constexpr vec3 mkb16_back_up{-181, -179.268f, -180}, mkb16_back_folded{-275.511f, -178.754f, -178.751f};
constexpr vec3 sturmgewehr46_a_folded{-188.458f, -90, -1.525879e-5f}, sturmgewehr46_b_folded{-182.742f, -90, -1.525879e-5f};
constexpr vec3 sce5_a_up{-89.97201f, 0, 91}, sce5_b_up{-89.97201f, 0, 90.00001f};
constexpr vec3 sce5_a_folded{-0.028f, 90.00001f, 1}, sce5_b_folded{-179.158f, 89.99999f, 1};
constexpr vec3 buzzsub_a_up{-89.55601f, 89.99999f, 0}, buzzsub_b_up{-90.00001f, 0, 90.00001f};

// Relies on the enum order: the sights start at red_dot_a and run to the end, which the loops
// starting at red_dot_a also assume.
bool is_sight(attachment a) { return a >= red_dot_a; }

}  // namespace

// Looks the row up once and keeps the pointer. If model_row yields nothing, the first table row
// stands in, so callers get a reference without a null test; the table must hold at least one row.
const firearm_model& firearm::model() const {
  if (!model_) {
    model_ = model_row<firearm_model>();
    if (!model_) model_ = &firearm_models()[0];
  }
  return *model_;
}

// Turns a flag name into the address of this gun's own boolean, or null when the model does not
// have that part. An attachment flag is the name plus the five characters of "_bool", so a
// six-letter name needs a flag of exactly eleven; the length test stops a longer flag that merely
// begins with the name.
bool* firearm::mount_flag(std::string_view flag) {
  const firearm_model& m = model();
  for (int i = 0; i < attachment_count; ++i) {
    const auto a = static_cast<attachment>(i);
    const auto name = attachment_names[i];
    if (has(m.shown(), a) && flag.size() == name.size() + 5 && flag.starts_with(name) && flag.ends_with("_bool"))
      return &mounted[i];
  }
  if ((m.shown_parts & parts::holders_a_b) && flag == "Equipment_holder_a_bool") return &Equipment_holder_a_bool;
  if ((m.shown_parts & parts::holders_a_b) && flag == "Equipment_holder_b_bool") return &Equipment_holder_b_bool;
  if ((m.irons == iron_sights::tarusk || m.irons == iron_sights::mkb16) && flag == "front_sight_bool")
    return &front_sight_bool;
  if ((m.irons == iron_sights::tarusk || m.irons == iron_sights::mkb16) && flag == "back_sight_bool")
    return &back_sight_bool;
  if (m.muzzle_point == muzzle_rule::integral && flag == "suppressor_clusterSub_bool") return &suppressor_clusterSub_bool;
  return nullptr;
}

// Looked up on each call, so a changed player reference takes effect at once. The result is null
// without a player or without the component, and callers here test for that.
vandrel_fps_controller* firearm::controller() const {
  auto* p = player.get();
  return p ? p->get_component<vandrel_fps_controller>() : nullptr;
}

void firearm::set_state(int value) {
  if (value == no_state) return;
  if (auto* a = ani.get()) a->set_integer(model().state_parameter, value);
}

// An empty reference is skipped, so a model can leave the parts it lacks unassigned.
void firearm::show(const engine::object_ref& o, bool on) {
  if (auto* obj = o.get()) obj->set_active(on);
}

// This point places the muzzle flash and the gun's sounds. The shot itself starts at the camera,
// so moving the point does not change where bullets go.
void firearm::set_muzzle_point(vec3 local) {
  if (auto* p = Shoot_start_point.get()) p->transform().set_local_position(local);
}

// Needs suppressor_a to suppressor_d to be consecutive enum values, and counts a mounted one only
// if the model's muzzle set contains it. The integral suppressor has its own flag, which shoot()
// tests for the sound.
bool firearm::suppressed() const {
  for (int a = suppressor_a; a <= suppressor_d; ++a)
    if (has(model().muzzle, static_cast<attachment>(a)) && mounted[a]) return true;
  return false;
}

// Derived from the flags on demand, so there is no extra state to keep in step. stuck_empty is a
// full-auto gun whose magazine ran out with the trigger held: shoot() then neither chains a shot
// nor sets finished_shoot, and the end of a reload sets it.
fire_state firearm::state() const {
  if (!in_shoot) return fire_state::ready;
  if (finished_shoot) return fire_state::held;
  return magazine_current <= 0 && button_shoot && full_auto ? fire_state::stuck_empty : fire_state::firing;
}

// --- equipping and putting away -------------------------------------------------------------------

void firearm::start_weapon() {
  const firearm_model& m = model();
  auto* pc = controller();
  // Later shots are queued through this reference, so it is taken from the controller of the
  // player who holds the gun now.
  if (pc) shoot_handle = pc->shoot_handle;
  if (m.irons == iron_sights::tarusk) {
    show(front_sight, true);
    show(back_sight, true);
  }
  if (m.start == start_steps::change_equipment) change_equipment();
  else if (m.start == start_steps::cam_equipment_only) cam_equipment();
  if (m.shown_parts & parts::equipment_folder) show(equipment_folder, true);
  if (m.shown_parts & parts::scope_camera_auge) show(scope_camera_auge, true);
  if (m.shown_parts & parts::scope_camera_hunter_rifle) {
    set_muzzle_point(shoot_origin);
    show(scope_camera_hunter_rifle, true);
  }
  if (m.shown_parts & parts::cylinder) {
    // These loose cartridges belong to reload_cylinder. Hiding them here clears what a reload cut
    // short may have left visible.
    show(Insert_bullets_holder, false);
    show(Insert_bullets, false);
    set_muzzle_point(shoot_origin);
  }
  if (m.irons == iron_sights::sce5 || m.irons == iron_sights::sturmgewehr46) {
    show(sight_a, true);
    show(sight_b, true);
  }
  if (m.shown_parts & parts::shell_in_hand) show(bullet_mesh, false);
  // rifle::idle and pistol::idle are both 0, so this one write suits either vocabulary.
  if (m.start_state_zero) set_state(rifle::idle);
  if (pc) _3rd_view = pc->_3rd;
}

void firearm::on_enable() {
  // Releases a gun whose fire or reload routine was cut off when it was put away.
  in_reload = false;
  in_shoot = false;
}

void firearm::turn_off_weapon() {
  const firearm_model& m = model();
  if (m.turn_off_state) set_state(put_away);
  // The two row switches are independent: a model may write the put_away state, hide its parts, do
  // both or do neither.
  if (!m.turn_off_hides) return;
  // Parts are hidden whether or not they are mounted, and the mounted flags stay as they are, so a
  // later change_equipment can bring the same set back.
  for (auto& o : attachment_object) show(o, false);
  for (auto& o : sight_cam_obj) show(o, false);
  for (auto* o : {&Equipment_holder_a, &Equipment_holder_b, &Equipment_holder, &scope_holder, &equipment_folder,
                  &scope_camera_auge, &scope_camera_hunter_rifle, &suppressor_clustersub})
    show(*o, false);
  if (m.shown_parts & parts::sight_pair) {
    show(sight_a, false);
    show(sight_b, false);
  }
  if (m.shown_parts & parts::front_back_sights) {
    show(front_sight, false);
    show(back_sight, false);
  }
}

// --- attachments and camera ------------------------------------------------------------------------

void firearm::change_equipment() {
  // Hides the attachments first and then shows what the mounted flags ask for, so a removed one
  // disappears without any record of the previous set.
  const firearm_model& m = model();
  // Such models have no attachment pass: a change request takes one camera step and leaves parts
  // and muzzle point alone.
  if (m.start == start_steps::cam_equipment_only) {
    cam_equipment();
    return;
  }
  if (m.muzzle_point == muzzle_rule::integral) show(suppressor_clustersub, false);
  scope = false;
  const bool holders = (m.shown_parts & parts::holders_a_b) != 0;
  if (holders) {
    show(Equipment_holder_a, false);
    show(Equipment_holder_b, false);
  }
  for (auto& o : attachment_object) show(o, false);

  bool any_sight = false;
  for (int i = 0; i < attachment_count; ++i) {
    const auto a = static_cast<attachment>(i);
    if (has(m.sight, a) && mounted[i]) any_sight = true;
  }
  if (holders) {
    // A fitted sight or lamp raises its holder's flag, and nothing here lowers it. mount_flag
    // hands out the same flags, so a holder can also be shown with nothing attached to it.
    if (any_sight) Equipment_holder_a_bool = true;
    if (mounted[lamp_a] || mounted[lamp_laser_a] || mounted[lamp_laser_b]) Equipment_holder_b_bool = true;
    show(Equipment_holder_a, Equipment_holder_a_bool);
    show(Equipment_holder_b, Equipment_holder_b_bool);
  }
  for (int i = 0; i < attachment_count; ++i) {
    const auto a = static_cast<attachment>(i);
    if (!has(m.shown(), a) || !mounted[i]) continue;
    if (has(sights_with_extra_object, a)) show(sight_cam_obj[i], true);
    show(attachment_object[i], true);
    // Overwritten for each shown part, so the last one decides. Because sights close the enum, a
    // lamp followed by a red dot gives false and then true, and a mounted sight wins over the
    // other parts.
    scope = is_sight(a);
  }
  if (m.shown_parts & parts::equipment_holder)
    show(Equipment_holder, mounted[red_dot_a] || mounted[lamp_laser_a] || mounted[lamp_laser_b] || mounted[laser_a]);
  if (m.shown_parts & parts::scope_holder) show(scope_holder, any_sight);
  fold_iron_sights();

  switch (m.muzzle_point) {
    case muzzle_rule::suppressor_origins:
      set_muzzle_point(suppressed() ? shoot_origin_suppressor : shoot_origin_none_suppressor);
      break;
    case muzzle_rule::shoot_origin:
      set_muzzle_point(shoot_origin);
      break;
    case muzzle_rule::integral:
      if (suppressor_clusterSub_bool) {
        show(suppressor_clustersub, true);
        set_muzzle_point(shoot_origin_suppresor);
      } else {
        set_muzzle_point(shoot_origin);
      }
      break;
    // Keeps the point as it stands; start_weapon sets it for models with the cylinder or the
    // hunter rifle's scope camera.
    case muzzle_rule::start_only:
      break;
  }
  if (m.change_ends_with_camera) cam_equipment();
}

void firearm::fold_iron_sights() {
  bool any_sight = false;
  for (int i = red_dot_a; i < attachment_count; ++i)
    if (has(model().sight, static_cast<attachment>(i)) && mounted[i]) any_sight = true;
  auto angles = [](const engine::object_ref& o, vec3 e) {
    if (auto* obj = o.get()) obj->transform().set_local_euler_angles(e);
  };
  switch (model().irons) {
    case iron_sights::none:
      break;
    case iron_sights::tarusk:
      show(front_sight, true);
      show(back_sight, true);
      angles(front_sight, tarusk_front_up);
      angles(back_sight, tarusk_back_up);
      // The sights are stood up first and folded afterwards if needed. In this layout either flag
      // folds the pair, while mkb16 below handles them one by one, hiding the front sight and
      // folding the back one.
      if (front_sight_bool || back_sight_bool || any_sight) {
        if (any_sight) front_sight_bool = back_sight_bool = true;
        angles(front_sight, tarusk_front_folded);
        angles(back_sight, tarusk_back_folded);
      }
      break;
    case iron_sights::mkb16:
      show(front_sight, true);
      show(back_sight, true);
      angles(back_sight, mkb16_back_up);
      if (any_sight) front_sight_bool = back_sight_bool = true;
      if (front_sight_bool) show(front_sight, false);
      if (back_sight_bool) angles(back_sight, mkb16_back_folded);
      break;
    case iron_sights::sturmgewehr46:
      if (any_sight) {
        angles(sight_a, sturmgewehr46_a_folded);
        angles(sight_b, sturmgewehr46_b_folded);
      }
      break;
    case iron_sights::sce5:
      angles(sight_a, any_sight ? sce5_a_folded : sce5_a_up);
      angles(sight_b, any_sight ? sce5_b_folded : sce5_b_up);
      break;
    case iron_sights::buzzsub:
      show(sight_a, true);
      show(sight_b, true);
      // The folded pitch comes from fields of the gun, where the other layouts use constants.
      angles(sight_a, any_sight ? vec3{sight_a_rot_on_scope, 89.99999f, 0} : buzzsub_a_up);
      angles(sight_b, any_sight ? vec3{sight_b_rot_on_scope, 89.99999f, 0} : buzzsub_b_up);
      break;
  }
}

// Takes one easing step, scaled by the frame time, and does not jump to the target. The camera
// arrives over repeated calls, so weapon_tick ends with cam_equipment on each tick.
void firearm::blend_cam(vec3 target) {
  if (auto* c = Cam.get()) ease_camera(*c, target, world().time().delta_time());
}

void firearm::cam_equipment() {
  const firearm_model& m = model();
  if (_3rd_view) {
    blend_cam(_3rd_view_cam);
    return;
  }
  // This variant still eases towards the red-dot camera during a reload, on top of the idle step;
  // the general case below leaves the sight cameras out then.
  if (m.camera == camera_variant::single_red_dot) {
    const bool red_dot = mounted[red_dot_a];
    if (in_reload) blend_cam(idle_cam);
    if (button_aim) {
      if (!running && !in_reload && !red_dot) blend_cam(aim_cam);
    } else if (!running && !in_reload) {
      blend_cam(idle_cam);
    }
    if (running && !in_reload) blend_cam(run_cam);
    if (red_dot && button_aim) blend_cam(sight_cam[red_dot_a]);
    return;
  }
  if (in_reload) blend_cam(idle_cam);
  if (button_aim) {
    // With a sight mounted, aim_cam is skipped so that it does not pull against the sight's own
    // camera, which the loop at the end eases towards.
    if (!running && !in_reload && !scope) blend_cam(aim_cam);
  } else if (!running && !in_reload) {
    blend_cam(idle_cam);
  }
  if (running && !in_reload) blend_cam(run_cam);
  if (m.camera == camera_variant::plain) return;
  for (int i = red_dot_a; i < attachment_count; ++i)
    if (has(m.sight, static_cast<attachment>(i)) && mounted[i] && !in_reload && button_aim) blend_cam(sight_cam[i]);
}

// --- the per-tick step ------------------------------------------------------------------------------

void firearm::update() {
  // A model ticks from just one of the two callbacks, frame or physics. Running both would step
  // the bolt and the camera twice.
  if (model().tick == tick_slot::frame) weapon_tick();
}

void firearm::fixed_update() {
  if (model().tick == tick_slot::physics) weapon_tick();
}

void firearm::Input_Status() {
  auto& in = world().input();
  button_shoot = in.get_button(engine::button::Fire1);
  auto* pc = controller();
  // weapon_tick calls this before it refreshes cam_toggled from the controller, so a toggle
  // reaches the gun's view one tick later.
  _3rd_view = cam_toggled;
  if (pc) {
    pc->_3rd = !cam_toggled;
    pc->head_3rd_status();
  }
  button_aim = in.get_button(engine::button::Fire2);
  if (_3rd_view) blend_cam(_3rd_view_cam);
}

void firearm::weapon_tick() {
  Input_Status();
  // Without a controller the fields keep their last values, and the gates below go on working with
  // those.
  if (auto* pc = controller()) {
    running = pc->running;
    walking = pc->walking;
    walking_side = pc->walking_side;
    duck_walk = pc->duck_walk;
    reload = pc->reload;
    cam_toggled = pc->cam_toggled;
  }
  // A shot sets Power_bolt to 1 and the ticks run it down to its rest value of -1. With a
  // bolt_step of 0.25 that takes eight ticks; max stops the last step from overshooting.
  if (Power_bolt > -1) Power_bolt = std::max(Power_bolt - model().bolt_step, -1.0f);
  if (Power_bolt < -1) Power_bolt = -1;
  if (auto* a = ani.get()) a->set_float("Power_bolt", Power_bolt);

  if (model().vocab == vocabulary::pellet) {
    pellet_gate_and_poses();
  } else {
    if (button_shoot && !in_shoot && magazine_current >= 1 && !in_reload && !running) start_shoot();
    // A finished shot keeps in_shoot raised while the trigger is held, so a semi-automatic gun
    // fires once per pull. Release opens the gate again and resets the spread that built up over
    // the burst.
    if (!button_shoot && finished_shoot) {
      in_shoot = false;
      current_spread = 0;
    }
    if (model().vocab == vocabulary::pistol) pistol_poses();
    else rifle_poses();
    reload_request();
  }
  cam_equipment();
}

namespace {
float walk_speed_of(bool duck_walk, bool side, bool aiming) {
  if (!aiming && side) return 0.8f;
  return duck_walk ? 0.5f : 1.0f;
}
}  // namespace

void firearm::rifle_poses() {
  // A later pose of the same tick replaces an earlier one: the animator gets only the last.
  int s = no_state;
  // Models without dry_trigger_pose choose no pose when the trigger is held on an empty magazine
  // while standing, so the animator keeps its last state.
  if (model().dry_trigger_pose && button_shoot && magazine_current <= 0) s = button_aim ? rifle::aiming : rifle::idle;
  if (!button_shoot && !in_reload) s = button_aim ? rifle::aiming : rifle::idle;
  if (walking && !in_reload) {
    s = button_aim ? rifle::walking_aiming : rifle::walking;
    if (auto* a = ani.get()) a->set_float("weapon_speed", walk_speed_of(duck_walk, walking_side, button_aim));
  }
  if (running && !in_reload) s = rifle::running;
  if (button_shoot && !running && !in_reload && magazine_current >= 1)
    s = button_aim ? rifle::firing_aiming : rifle::firing;
  set_state(s);
}

// Follows the order of rifle_poses, but idle, aiming, walking and running switch to their empty
// variants at magazine 0. Firing has none because it needs a round.
void firearm::pistol_poses() {
  int s = no_state;
  const bool loaded = magazine_current >= 1;
  if (!button_shoot && !in_reload)
    s = loaded ? (button_aim ? pistol::aiming : pistol::idle) : (button_aim ? pistol::aiming_empty : pistol::idle_empty);
  if (walking && !in_reload) {
    s = loaded ? (button_aim ? pistol::walking_aiming : pistol::walking)
               : (button_aim ? pistol::walking_aiming_empty : pistol::walking_empty);
    if (auto* a = ani.get()) a->set_float("weapon_speed", walk_speed_of(duck_walk, walking_side, button_aim));
  }
  if (running && !in_reload) s = loaded ? pistol::running : pistol::running_empty;
  if (button_shoot && !running && !in_reload && loaded) s = button_aim ? pistol::firing_aiming : pistol::firing;
  set_state(s);
}

void firearm::pellet_gate_and_poses() {
  int s = no_state;
  // cool_down_shoot comes back only when the trigger is released, so holding it cannot start a
  // second blast from this gate.
  if (button_shoot && !in_shoot && magazine_current >= 1 && !in_reload && !running && cool_down_shoot) {
    in_shoot = true;
    cool_down_shoot = false;
    start_routine(shoot_pellets());
  }
  if (!button_shoot) {
    cool_down_shoot = true;
    // Poses wait until in_shoot is down because shoot_pellets writes the firing and pump states
    // itself, and a pose from the tick would cut them off.
    if (!in_reload && !in_shoot) s = button_aim ? rifle::aiming : rifle::idle;
  }
  if (walking && !in_reload && !in_shoot) {
    s = button_aim ? rifle::walking_aiming : rifle::walking;
    if (auto* a = ani.get()) a->set_float("weapon_speed", walk_speed_of(duck_walk, walking_side, button_aim));
  }
  if (running && !in_reload && !in_shoot) s = rifle::running;
  if (button_shoot && !running && !in_reload && magazine_current >= 1 && !in_shoot)
    s = button_aim ? rifle::firing_aiming : rifle::firing;
  set_state(s);
  // A pellet gun takes a reload request only after the shot and its pump have ended; the other
  // vocabularies ask on each tick.
  if (!in_shoot) reload_request();
}

// A full magazine or an empty store refuses the request, and in_reload keeps a reload flag that
// stays set from starting a second routine.
void firearm::reload_request() {
  if (reload && !in_reload && stored_bullets >= 1 && magazine_current != magazine_max) start_reload();
}

// The flags change before the routine starts because shoot() opens with a wait; a tick falling
// into that wait would otherwise pass the gate and start another shot.
void firearm::start_shoot() {
  in_shoot = true;
  finished_shoot = false;
  start_routine(shoot());
}

// Two pairs share a routine: reload_start tells always_partly from magazine, and reload_shell
// tells single_shell from shells.
void firearm::start_reload() {
  switch (model().reload) {
    case reload_routine::magazine:
    case reload_routine::always_partly:
      start_routine(reload_start());
      break;
    case reload_routine::belt:
      start_routine(reload_belt());
      break;
    case reload_routine::cylinder:
      start_routine(reload_cylinder());
      break;
    case reload_routine::shells:
    case reload_routine::single_shell:
      start_routine(reload_shell());
      break;
  }
}

// --- one shot -------------------------------------------------------------------------------------------

engine::game_object* firearm::play_sound(const engine::audio_clip& clip, float reach) {
  auto& point = Shoot_start_point.checked();
  return &play_sound_object(world(), Clip_on_point.checked(), point, transform().rotation(), clip, reach);
}

void firearm::spawn_flash() {
  auto& point = Shoot_start_point.checked();
  auto& copy = world().instantiate(muzzle.checked(), point.transform().position(), point.transform().rotation());
  if (auto* flash = copy.get_component<muzzle_flash>()) flash->origin = Shoot_start_point;
}

void firearm::bullet_drop() {
  auto& shell = bullet_shell.checked();
  auto& port = Bullet_shell_output.checked().transform();
  shell.transform().set_local_position(Bullet_shell_output_position);
  auto& copy = world().instantiate(shell, port.position(), port.rotation());
  // The impulse points midway between the port's right and up, with a length of about 1.41, so the
  // case leaves sideways and upwards. A shell without a rigidbody is simply not thrown.
  if (auto* body = copy.get_component<engine::rigidbody>())
    body->add_force(port.right() + port.up(), engine::force_mode::impulse);
}

void firearm::register_shot(float ox, float oy) {
  auto& cam = Cam.checked().transform();
  auto* queue = shoot_handle.checked().get_component<game::shoot_handle>();
  if (!queue) return;
  // The offsets lie on a plane one unit in front of the camera, so an offset of 0.1 tilts the shot
  // by about 5.7 degrees. The direction is passed on without being normalised.
  queue->register_shoot(cam.position(), cam.transform_direction({-ox, -oy, 1}), Joule);
}

void firearm::write_kick() {
  auto& rnd = world().random();
  // Both numbers are drawn before the kick test, so a model without kick uses up as many random
  // values as one with it.
  const float kv = rnd.range(0.0f, vertical_force);
  const float kh = rnd.range(-horizontal_force, horizontal_force);
  if (!model().kick) return;
  auto* pc = controller();
  if (!pc) return;
  // Written, not added: two shots before the view's next look step leave only the second kick.
  if (suppressed()) {
    // A suppressor leaves a third of the kick: a kv of 3 is written as -1 here and as -3 below.
    pc->vertical_float_spread = kv / -3;
    pc->horizontal_float_spread = kh / 3;
  } else {
    pc->vertical_float_spread = -kv;
    pc->horizontal_float_spread = kh;
  }
}

void firearm::trace_fire() {
  auto& tr = world().trace();
  if (!tr.enabled()) return;
  // Both firing routines call this before they take the round off, hence the minus 1: a shot from
  // a magazine of 30 reports 29.
  tr.emit("weapon", &object(), {{"action", "fire"}, {"weapon", model().type},
                                {"magazine", magazine_current - 1}, {"stored", stored_bullets}});
}

routine firearm::shoot() {
  co_await wait_seconds(0);
  const firearm_model& m = model();
  // The count still includes the round being fired. With 9 left, k from 1 to 3 passes the test, so
  // belt[0] to belt[2] are hidden and nine links stay visible.
  if (m.shown_parts & parts::belt)
    for (int k = 1; k <= 12; ++k)
      if (magazine_current <= 12 - k) show(belt[k - 1], false);
  auto& rnd = world().random();
  // The range widens with each shot of a burst: at a spread_height of 0.01 the third shot draws
  // from -0.03 to 0.03.
  current_spread += spread_height;
  float ox = rnd.range(-current_spread, current_spread);
  float oy = rnd.range(-current_spread, current_spread);
  Power_bolt = 1;
  if (m.casing) bullet_drop();
  write_kick();
  spawn_flash();
  const bool silenced = suppressed() || (m.muzzle_point == muzzle_rule::integral && suppressor_clusterSub_bool);
  play_sound(silenced ? silence_shoot_sound : shoot_sound, silenced ? m.reach_suppressed : m.reach);
  // Two thirds of the offset remain with a suppressor, so 0.03 becomes 0.02.
  if (suppressed()) {
    ox = ox + ox / -3;
    oy = oy + oy / -3;
  }
  register_shot(ox, oy);
  trace_fire();
  // firerate is a pause in seconds, not shots per second: 0.1 allows about ten shots a second. The
  // round is taken off after the pause, so the chain test below sees the new count.
  if (full_auto) co_await wait_seconds(firerate);
  magazine_current -= 1;
  if (m.shown_parts & parts::cylinder) {
    const int n = magazine_current;
    for (int h = 0; h < 6; ++h)  // bullet_head_a hides at 0 or fewer, ... bullet_head_f at 5 or fewer
      if (n <= h) show(bullet_heads[h], false);
  }
  // The chained shot starts with in_shoot still raised, so the tick cannot slip in a shot of its
  // own.
  if (magazine_current >= 1 && full_auto && button_shoot) start_routine(shoot());
  if (!full_auto || !button_shoot) finished_shoot = true;
}

void firearm::shoot_raycast() {
  auto& rnd = world().random();
  // Assigned, not added as in shoot(), so each pellet of a blast draws from the same range.
  current_spread = spread_height;
  const float ox = rnd.range(-current_spread, current_spread);
  const float oy = rnd.range(-current_spread, current_spread);
  register_shot(ox, oy);
}

routine firearm::shoot_pellets() {
  co_await wait_seconds(0);
  const firearm_model& m = model();
  set_state(button_aim ? rifle::firing_aiming : rifle::firing);
  Power_bolt = 1;
  spawn_flash();
  play_sound(shoot_sound, m.reach);
  // A blast registers one shot per pellet but costs one round, one sound and one kick.
  for (int i = 0; i < m.pellets; ++i) shoot_raycast();
  write_kick();
  trace_fire();
  magazine_current -= 1;
  co_await wait_seconds(0.06f);
  play_sound(pump_sound, pump_reach);
  bullet_drop();
  // Models with the pump pose stay in in_shoot for about 0.46 seconds after the blast; the others
  // are released after 0.06.
  if (m.fire == fire_routine::pellets_with_pump_pose) {
    set_state(button_aim ? rifle::reload_partly : rifle::pump);
    co_await wait_seconds(0.4f);
  }
  // Lowered without waiting for the trigger, unlike in shoot(), because cool_down_shoot already
  // guards against a held one.
  in_shoot = false;
  if (magazine_current > 0 && full_auto && button_shoot) start_routine(shoot_pellets());
  if (!full_auto || !button_shoot) finished_shoot = true;
}

// --- reloads -----------------------------------------------------------------------------------------

void firearm::move_cartridges() {
  // The magazine, belt and cylinder routines get here only after their waits, so a reload cut off
  // earlier moves no cartridges.
  refill_magazine(magazine_current, stored_bullets, magazine_max);
  finished_reload_in_reload = true;
  auto& tr = world().trace();
  if (tr.enabled())
    tr.emit("weapon", &object(), {{"action", "reload"}, {"weapon", model().type},
                                  {"magazine", magazine_current}, {"stored", stored_bullets}});
}

routine firearm::reload_start() {
  const firearm_model& m = model();
  in_reload = true;
  finished_reload_in_reload = false;
  // always_partly models never count as empty: even at 0 they use the partly time, pose and sound.
  const bool empty = magazine_current < 1 && m.reload != reload_routine::always_partly;
  const bool pistol_words = m.vocab == vocabulary::pistol;
  reload_time = empty ? m.reload_empty : m.reload_partly;
  if (empty) set_state(pistol_words ? pistol::reload_empty : rifle::reload_empty);
  else set_state(pistol_words ? pistol::reload_partly : rifle::reload_partly);
  play_sound(empty ? reload_empty : reload_unempty, reload_reach);
  co_await wait_seconds(reload_time);
  move_cartridges();
  // Lets the next trigger release close a shot that an empty magazine had left open.
  finished_shoot = true;
  in_reload = false;
  // Rows with this switch can fire again with the trigger still held; without it, a shot still
  // open needs a release first.
  if (m.reload_clears_in_shoot) in_shoot = false;
}

routine firearm::reload_belt() {
  in_reload = true;
  finished_reload_in_reload = false;
  reload_time = 2.415f;
  set_state(magazine_current <= 0 ? rifle::reload_empty : rifle::reload_partly);
  if (auto* sound = play_sound(reload_audio, reload_reach))
    if (auto* timer = sound->get_component<timer_destroy>()) timer->ticks = 600;
  co_await wait_seconds(2.415f);
  // The links reappear after 2.415 seconds, but the cartridges count only 2 seconds later, 4.415
  // after the start.
  for (auto& b : belt) show(b, true);
  co_await wait_seconds(2.0f);
  move_cartridges();
  finished_shoot = true;
  in_reload = false;
}

routine firearm::reload_cylinder() {
  finished_reload_in_reload = false;
  in_reload = true;
  // The steps run on fixed times: chambers empty at 0.874 seconds, loose cartridges at 1.041, full
  // chambers at 1.499, and new counts at about 2.34. A changed wait shifts the steps after it.
  co_await wait_seconds(0.0001f);
  set_state(rifle::reload_empty);
  play_sound(reload_empty, reload_reach);
  co_await wait_seconds(0.874f);
  for (auto& b : Bullet_bodies) show(b, false);
  for (auto& h : bullet_heads) show(h, false);
  co_await wait_seconds(0.167f);
  show(Insert_bullets, true);
  show(Insert_bullets_holder, true);
  co_await wait_seconds(0.458f);
  show(Insert_bullets_holder, false);
  for (auto& b : Bullet_bodies) show(b, true);
  for (auto& h : bullet_heads) show(h, true);
  co_await wait_seconds(0.042f);
  show(Insert_bullets_holder, false);
  show(Insert_bullets, false);
  co_await wait_seconds(0.8f);
  move_cartridges();
  in_reload = false;
  finished_shoot = true;
  // Lowered without a row switch, so this gun can fire after the reload even if the trigger was
  // held throughout.
  in_shoot = false;
}

routine firearm::reload_shell() {
  const firearm_model& m = model();
  in_reload = true;
  finished_reload_in_reload = false;
  // A single shell stays visible through one wait of 0.834 seconds. The other models show it from
  // about 0.249 to 0.64 seconds of a 0.93 second cycle.
  if (m.reload == reload_routine::single_shell) {
    show(bullet_mesh, true);
    reload_time = 0.834f;
    set_state(rifle::reload_empty);
    play_sound(reload_sound, reload_reach);
    co_await wait_seconds(0.834f);
  } else {
    show(bullet_mesh, false);
    co_await wait_seconds(0.0001f);
    set_state(rifle::reload_empty);
    play_sound(reload_sound, reload_reach);
    co_await wait_seconds(0.249f);
    show(bullet_mesh, true);
    co_await wait_seconds(0.391f);
    show(bullet_mesh, false);
    co_await wait_seconds(0.289f);
  }
  finished_shoot = true;
  // Each run loads one shell and counts it at once, so an interrupted reload keeps those already
  // in. With 3 of 6 loaded and 2 stored, the routine runs twice and ends at 5 and 0.
  magazine_current += 1;
  stored_bullets -= 1;
  in_reload = false;
  show(bullet_mesh, false);
  auto& tr = world().trace();
  if (tr.enabled())
    tr.emit("weapon", &object(), {{"action", "reload"}, {"weapon", m.type}, {"magazine", magazine_current},
                                  {"stored", stored_bullets}});
  // The pump follows only the shell that fills the magazine; a reload that ends because the store
  // ran out skips its sound and pose.
  if (magazine_current == magazine_max) {
    play_sound(pump_sound, pump_reach);
    set_state(button_aim ? rifle::reload_partly : rifle::pump);
    co_await wait_seconds(0.7f);
  }
  if (magazine_current < magazine_max && stored_bullets > 0) start_routine(reload_shell());
}

}  // namespace game
