// The eight-wheeler's turret weapons, aiming and displays: the parts of controll_8x8::Driver()
// before and after the drive steps, and the shot and reload routines.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "game/vehicles/controll_8x8.h"
#include "game/vehicles/rocket_script.h"
#include "game/world/shoot_handle.h"
#include "platform/scene/registry.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/world.h"

namespace game {

using engine::button;
using engine::key;
using engine::vec3;

namespace {

/// Integer part of a float, kept inside the integer range (NaN reads 0).
int whole(float v) {
  if (!(v == v)) return 0;
  // The literal rounds to 2147483648.0f, the first float an int cannot hold, and casting that
  // would be undefined; the largest float below it, 2147483520, goes on to the cast.
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

/// Sets a display's text when it changed; the short texts stay in the string's own buffer.
void show(const engine::ref<engine::text_mesh>& t, std::string_view text) {
  auto* m = t.get();
  if (m && m->text() != text) m->set_text(std::string(text));
}

/// A display text made of a prefix, an integer and a suffix, without touching the heap.
struct number_text {
  char buf[48];
  std::size_t n = 0;
  number_text(std::string_view prefix, int value, std::string_view suffix) {
    append(prefix);
    // to_chars writes no terminator and returns the end of the digits, so n becomes the new
    // length. An int needs at most 11 characters; append() drops whatever would pass the 48 bytes.
    n = static_cast<std::size_t>(std::to_chars(buf + n, buf + sizeof buf, value).ptr - buf);
    append(suffix);
  }
  void append(std::string_view s) {
    for (char c : s)
      if (n < sizeof buf) buf[n++] = c;
  }
  // The view points into buf, so it is valid only while this object lives. A temporary passed
  // straight to show() lasts until that call returns.
  operator std::string_view() const { return {buf, n}; }  // NOLINT: used as text
};

// Makes angles signed around zero: 350 becomes -10, 35 stays 35 and 180 stays 180.
float signed_degrees(float x) { return x > 180 ? x - 360 : x; }

bool sight_ray(engine::world& w, const engine::object_ref& from, engine::layer_filter filter, engine::raycast_hit& hit) {
  auto* o = from.get();
  if (!o) return false;
  const auto& t = o->transform();
  return w.physics().raycast(t.position(), t.forward(), engine::infinite_distance, filter, hit);
}

}  // namespace

const char* weapon_name(int which_weapon) {
  switch (which_weapon) {
    case 1: return "40mm";
    case 2: return "5.56 mm";
    case 3: return "Rocket *";
    default: return "";
  }
}

// ---- weapon switch -------------------------------------------------------------------------------

void controll_8x8::select(int weapon) {
  // Writing all three flags keeps at most one of them set, which selected() and the if chains rely
  // on; a number outside 1 to 3 clears them all.
  Ammo_40mm = weapon == 1;
  Ammo_machine_gun = weapon == 2;
  Ammo_anti_tank_rocket = weapon == 3;
}

void controll_8x8::show_status(const char* text) { show(reload_status, text); }

// F steps which_weapon through 1, 2, 3 and back to 1. switched_weapon tells arriving at 3 from
// already being there: from 2 the increment gives 3 with the flag set, so rockets are selected;
// the next press skips the increment, finds the flag clear and wraps to the cannon.
void controll_8x8::switch_weapon() {
  auto& w = world();
  // A running reload blocks the switch, because reload_start() looks at the selected weapon only
  // after its wait and would otherwise fill a different one.
  if (!w.input().get_key_down(key::F) || in_reload) return;
  if (click) engine::audio_source::play_clip_at_point(w, click, transform().position());
  in_shoot = false;
  if (which_weapon <= 2) {
    ++which_weapon;
    switched_weapon = true;
  }
  if (which_weapon == 3) {
    if (switched_weapon) {
      switched_weapon = false;
      select(3);
    } else {
      which_weapon = 1;
      switched_weapon = false;
      select(1);
    }
  } else {
    switched_weapon = false;
    if (which_weapon == 1 || which_weapon == 2) select(which_weapon);
  }
  int magazine = 0, store = 0;
  selected_counts(magazine, store);
  show_status(magazine > 0 ? "Ready" : "Empty");
  if (Ammo_machine_gun && machine_gun_current <= 0) w.log(engine::log_level::info, "Its emptttyy !!", &object());
  if (w.trace().enabled())
    w.trace().emit("vehicle", &object(), {{"action", "weapon"}, {"which_weapon", which_weapon}, {"name", weapon_name(which_weapon)}});
}

void controll_8x8::selected_counts(int& magazine, int& store) const {
  if (Ammo_40mm) magazine = _40mm_magazine_current, store = _40mm_stored_bullets;
  else if (Ammo_machine_gun) magazine = machine_gun_current, store = machine_gun_stored_bullets;
  else if (Ammo_anti_tank_rocket) magazine = Anti_tank_rocket_current, store = Anti_tank_rocket_stored_bullets;
}

void controll_8x8::convert_euler(float a_, float b_) {
  // Both angles are made signed first so that the difference survives the wrap at 360: a_ = 2 and
  // b_ = 358 give 2 - (-2) = 4, not -356. aim_turret() subtracts the result from the cannon's
  // elevation.
  canon_stable = signed_degrees(a_) - signed_degrees(b_);
  saved_a = signed_degrees(a_);
}

// ---- firing ----------------------------------------------------------------------------------------

bool& controll_8x8::slot_flag(int k) {
  switch (k) {
    case 1: return Rocket_slot_1_bool;
    case 2: return Rocket_slot_2_bool;
    case 3: return Rocket_slot_3_bool;
    default: return Rocket_slot_4_bool;
  }
}

engine::object_ref& controll_8x8::slot(int k) {
  switch (k) {
    case 1: return Rocket_slot_1;
    case 2: return Rocket_slot_2;
    case 3: return Rocket_slot_3;
    default: return Rocket_slot_4;
  }
}

void controll_8x8::shooting() { Input_checking(); }

// Works in a fixed order: rockets, shots, reloads, then the release of the trigger. Starting a
// shot or reload sets in_shoot or in_reload, which the later tests in the same call see, so one
// call starts at most one of each.
void controll_8x8::Input_checking() {
  const auto& in = world().input();
  button_shoot = in.get_button(button::Fire1);
  key_reload = in.get_key(key::R);
  if (Ammo_40mm) _40mm_full_auto = true;
  if (Ammo_machine_gun) machine_gun_full_auto = true;

  // Rockets: one per press, from the first loaded slot; they fire even during a reload.
  if (Ammo_anti_tank_rocket && in.get_button_down(button::Fire1) && Anti_tank_rocket_current >= 1) {
    // released_rocket ends the loop after one launch. With slot 1 empty and 2 to 4 loaded, k = 1
    // is skipped, k = 2 launches, its flag clears and the count drops from 3 to 2.
    for (int k = 1; k <= 4 && !released_rocket; ++k) {
      if (!slot_flag(k)) continue;
      released_rocket = true;
      auto& loaded = all_rockets_loaded[static_cast<std::size_t>(k - 1)];
      if (auto* r = loaded.get())
        if (auto* rs = r->get_component<rocket_script>()) {
          rs->rocket_ready = true;
          rs->aim = rocket_aim;
        }
      slot_flag(k) = false;
      --Anti_tank_rocket_current;
      trace_weapon("fire", "rocket");
    }
    released_rocket = false;
    if (Anti_tank_rocket_current <= 0 && machine_gun_current == 0) show_status("Empty");
  }
  // The flags change before the routine starts, so that no later test can start a second shot and
  // an old finished_shoot cannot lift the trigger block early.
  auto start_shot = [this] {
    in_shoot = true;
    finished_shoot = false;
    shooting_routine = start_routine(shoot_execute());
  };
  auto start_reload = [this] {
    in_reload = true;
    reloading = start_routine(reload_start());
  };
  // Every weapon's magazine and store is tested here; the routines act on the selected one.
  if (button_shoot && !in_shoot && _40mm_magazine_current >= 1 && !in_reload) start_shot();
  if (key_reload && !in_reload && _40mm_stored_bullets >= 1 && _40mm_magazine_current != _40mm_max_magazine) start_reload();
  if (button_shoot && !in_shoot && machine_gun_current >= 1 && !in_reload) start_shot();
  if (key_reload && !in_reload && machine_gun_stored_bullets >= 1 && machine_gun_current != machine_gun_max_magazine)
    start_reload();
  if (key_reload && !in_reload && Anti_tank_rocket_stored_bullets >= 1 &&
      Anti_tank_rocket_current != Anti_tank_rocket_max_magazine)
    start_reload();
  // After a finished shot the trigger must be seen up before in_shoot clears here; while it is
  // set, the tests above start no shot.
  if (!button_shoot && finished_shoot) in_shoot = false;
}

void controll_8x8::play_at(const engine::object_ref& at, const engine::audio_clip& c, float max_distance) {
  auto* point = at.get();
  auto* tpl = Audio_holder.get();
  if (!point || !tpl) return;
  auto& copy = world().instantiate(*tpl, point->transform().position(), transform().rotation());
  if (auto* src = copy.get_component_in_children<engine::audio_source>()) {
    src->clip = c;
    src->max_distance = max_distance;
    src->play();
  }
  copy.transform().set_parent(&point->transform());
}

void controll_8x8::flash_at(const engine::object_ref& flash, const engine::object_ref& point) {
  auto* tpl = flash.get();
  auto* p = point.get();
  if (!tpl || !p) return;
  auto& copy = world().instantiate(*tpl, p->transform().position(), p->transform().rotation());
  // The flash follows its muzzle point through its `origin` field.
  for (auto& c : copy.components()) {
    if (c->type_name() != "muzzle_flash" || !c->type()) continue;
    // access() hands back an untyped pointer, so the codec is compared first: the cast is valid
    // only for a field that really holds an object_ref.
    if (const auto* f = c->type()->find_field("origin"); f && f->codec == &engine::codecs::object_ref_codec())
      *static_cast<engine::object_ref*>(f->access(c.get())) = point;
  }
}

void controll_8x8::trace_weapon(const char* action, const char* weapon) {
  auto& tr = world().trace();
  if (tr.enabled()) tr.emit("vehicle", &object(), {{"action", action}, {"weapon", weapon}});
}

void controll_8x8::fire_cannon() {
  auto& w = world();
  if (auto* tpl = _40mm_grenade.get())
    if (auto* p = _40mm_muzzle_point.get()) w.instantiate(*tpl, p->transform().position(), p->transform().rotation());
  flash_at(_40mm_muzzle, _40mm_muzzle_point);
  play_at(_40mm_muzzle_point, _40mm_shoot_sound, 100);
  trace_weapon("fire", "40mm");
}

void controll_8x8::fire_machine_gun() {
  auto& w = world();
  // The two offsets tilt a forward vector of length 1, so r1 = 0.01 moves the shot 1 unit sideways
  // at a distance of 100.
  const float r1 = w.random().range(-machine_gun_spread, machine_gun_spread);
  const float r2 = w.random().range(-machine_gun_spread, machine_gun_spread);
  flash_at(machine_gun_muzzle, machine_gun_point);
  // The shot starts at the sight camera and not at the barrel, so it goes where the camera points;
  // machine_gun_point only places the flash and the sound.
  if (auto* cam = TANK_camera.get()) {
    const auto& t = cam->transform();
    if (auto* queue = shoot_handle.checked().get_component<game::shoot_handle>())
      queue->register_shoot(t.position(), t.transform_direction(vec3{r1, r2, 1}), machine_gun_damage);
  }
  play_at(machine_gun_point, machine_gun_shoot, 50);
  trace_weapon("fire", "machine_gun");
}

engine::routine controll_8x8::shoot_execute() {
  co_await engine::wait_seconds(0);
  // Each shot fires first, then waits the fire interval, then is counted.
  int* magazine = nullptr;
  // These pointers are set before the wait, so a weapon switch during the fire interval still
  // takes the round from the gun that fired it.
  const bool* full_auto = nullptr;
  const float* firerate = nullptr;
  if (Ammo_40mm) {
    fire_cannon();
    magazine = &_40mm_magazine_current, full_auto = &_40mm_full_auto, firerate = &_40mm_firerate;
  } else if (Ammo_machine_gun) {
    fire_machine_gun();
    magazine = &machine_gun_current, full_auto = &machine_gun_full_auto, firerate = &machine_gunfirerate;
  } else {
    co_return;  // rockets: nothing fires, in_shoot stays set until the next weapon switch
  }
  if (*full_auto) co_await engine::wait_seconds(*firerate);
  --*magazine;
  if (*magazine == 0) show_status("Empty");
  // Fire1 is read after the interval. Held with 3 rounds, the chain counts 2, restarts, counts 1,
  // restarts, counts 0 and shows "Empty"; in_shoot stays set from one shot to the next, so
  // Input_checking() starts no parallel one.
  const bool held = world().input().get_button(button::Fire1);
  if (*magazine >= 1 && *full_auto && held) {
    stop_routine(shooting_routine);
    shooting_routine = start_routine(shoot_execute());
  } else if (!*full_auto || !held) {
    finished_shoot = true;
    stop_routine(shooting_routine);
  }
  // Run dry with Fire1 held: ends without finished_shoot, so the gun stays blocked.
}

engine::routine controll_8x8::reload_start() {
  in_reload = true;
  finished_reload_in_reload = false;
  show_status("Reloading...");
  play_at(_40mm_muzzle_point, _40mm_reload_sound, 15);
  trace_weapon("reload", weapon_name(selected()));
  co_await engine::wait_seconds(reload_seconds);
  // M is the magazine, S its size and R the store; M + R stays the same in both branches. With S =
  // 10 and M = 2, a store of 30 becomes 22 and M = 10, while a store of 5 becomes 0 and M = 7.
  auto refill = [this](int& M, int S, int& R) {
    // The whole store goes in when it is short of a magazine (which can then hold more than S).
    if (R < S) {
      M = M + R;
      R = 0;
      finished_reload_in_reload = true;
    }
    if (S < R || (S == R && !finished_reload_in_reload)) {
      R = R + M - S;
      M = S;
      finished_reload_in_reload = true;
    }
  };
  if (Ammo_40mm) {
    refill(_40mm_magazine_current, _40mm_max_magazine, _40mm_stored_bullets);
  } else if (Ammo_machine_gun) {
    refill(machine_gun_current, machine_gun_max_magazine, machine_gun_stored_bullets);
  } else if (Ammo_anti_tank_rocket) {
    auto& w = world();
    // Fills empty slots in order while the store lasts. With 2 in store and only slot 2 loaded,
    // slots 1 and 3 are filled, the loop stops and the recount below gives 3.
    for (int k = 1; k <= 4 && Anti_tank_rocket_stored_bullets > 0; ++k) {
      if (slot_flag(k)) continue;
      --Anti_tank_rocket_stored_bullets;
      slot_flag(k) = true;
      engine::game_object* copy = nullptr;
      if (auto* tpl = Anti_tank_rocket.get())
        if (auto* s = slot(k).get()) {
          copy = &w.instantiate(*tpl, s->transform().position(), s->transform().rotation());
          if (auto* tower = tank_TOWER.get()) copy->transform().set_parent(&tower->transform());
        }
      all_rockets_loaded[static_cast<std::size_t>(k - 1)] = copy;
    }
    // Counted from the flags rather than added up, so the number agrees with the slots that can
    // fire.
    int loaded = 0;
    for (int k = 1; k <= 4; ++k) loaded += slot_flag(k) ? 1 : 0;
    Anti_tank_rocket_current = loaded;
    finished_reload_in_reload = true;
  }
  // Unblocks a gun that ran dry with Fire1 held: once the button is up, Input_checking() sees this
  // flag and clears in_shoot.
  finished_shoot = true;
  in_reload = false;
  show_status("Ready");
}

// ---- aiming and displays -----------------------------------------------------------------------------

void controll_8x8::aim_turret() {
  auto& w = world();
  const auto& in = w.input();
  if (auto* tower = tank_TOWER.get()) {
    auto& t = tower->transform();
    const vec3 e = t.local_euler_angles();
    t.set_local_euler_angles({e.x, e.y, e.z + in.get_axis(engine::axis::MouseX) * tank_tower_speed});
  }
  if (auto* canon = Canon.get()) {
    auto& t = canon->transform();
    float e = saved_canon_degree - canon_stable + in.get_axis(engine::axis::MouseY) * Canon_speed;
    const vec3 now = t.local_euler_angles();
    // The side is chosen by the angle before the move: from 352 a request of 348 becomes 350, from
    // 10 a request of 37 becomes 35. Within a degree of zero neither clamp runs, so the cannon can
    // pass from one side to the other.
    const float Y = now.y;
    // Elevation between -10 and +35 degrees; a pitching hull does not drag the cannon with it.
    if (Y > 180 && Y < 359) e = engine::mathf::clamp(e, 350.0f, 360.0f);
    else if (Y > 1 && Y < 180) e = engine::mathf::clamp(e, 0.0f, 35.0f);
    t.set_local_euler_angles({now.x, e, now.z});
    saved_canon_degree = t.local_euler_angles().y;
  }
  const auto sight = engine::layer_filter::only(engine::layer_mask::of(sight_layer));
  engine::raycast_hit hit;
  if (sight_ray(w, TANK_camera, sight, hit)) {
    _3rd_aim_canon_point = hit.point;
    if (auto* m = aim_point_rocket.get()) m->transform().set_position(hit.point);
  }
  if (sight_ray(w, TANK_camera_3rd, sight, hit)) _3rd_camera_point = hit.point;
  // On a miss the points keep their last hit. The holder turns 5 degrees per unit of height
  // between them, so a gap of 0.2 turns it by 1 degree in this call and equal heights leave it
  // alone.
  const float f = _3rd_camera_point.y, g = _3rd_aim_canon_point.y;
  const float h = std::fabs((g - f) * 5);
  if (auto* holder = _3rd_cam_holder.get()) {
    auto& t = holder->transform();
    const vec3 e = t.local_euler_angles();
    if (g > f) t.set_local_euler_angles({e.x, e.y + h, e.z});
    else if (g < f) t.set_local_euler_angles({e.x, e.y - h, e.z});
  }
  // This ray must come after the height comparison: it overwrites the aim point with a hit outside
  // the ignored layers, while the third-person camera is matched on the sight layer alone.
  if (Ammo_anti_tank_rocket && sight_ray(w, TANK_camera, engine::layer_filter::skip(mask_ignore), hit)) {
    _3rd_aim_canon_point = hit.point;
    if (auto* m = aim_point_rocket.get()) m->transform().set_position(hit.point);
  }
}

void controll_8x8::_8x8_gui() {
  auto& w = world();
  a = signed_degrees(saved_canon_degree);
  // The offset is -0.07 per degree: a saved angle of 350 gives a = -10 and a local height of 0.7.
  if (auto* g = down_up_gui.get()) g->transform().set_local_position({0, a * -0.1f * 0.7f, 0});
  show(canon_degree, number_text("", whole(a), "\u00b0"));
  int magazine = 0, store = 0;
  selected_counts(magazine, store);
  char counts[32];
  auto* end = std::to_chars(counts, counts + 12, magazine).ptr;
  *end++ = ' ', *end++ = '/', *end++ = ' ';
  end = std::to_chars(end, counts + sizeof counts, store).ptr;
  if (selected() != 0) show(ammo_gui, std::string_view(counts, static_cast<std::size_t>(end - counts)));
  show(vehicle_ration, number_text("", whole(transform().euler_angles().y), "\u00b0"));
  // With this camera inactive or nothing hit, dis and its display keep their last value.
  if (auto* cam = TANK_camera.get(); cam && cam->active_in_hierarchy()) {
    engine::raycast_hit hit;
    const auto& t = cam->transform();
    if (w.physics().raycast(t.position(), t.forward(), engine::infinite_distance, engine::layer_filter::defaults(), hit)) {
      dis = static_cast<float>(whole(engine::distance(t.position(), hit.point)));
      show(distance_gui, number_text("  ", whole(dis), ""));
    }
  }
  show(speed_gui, number_text("", whole(current_speeed), " Km/h"));
  if (selected() != 0) show(ammo_status, weapon_name(selected()));
}

}  // namespace game
