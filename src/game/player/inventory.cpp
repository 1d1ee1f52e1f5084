// The inventory half of the player controller: which weapon is carried, picking weapons up,
// dropping them, and the ammunition line. Every per-weapon pass walks the roster in roster order.
#include <string>

#include "game/player/attachment_rules.h"
#include "game/player/vandrel_fps_controller.h"
#include "game/subsystem_calls.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "platform/runtime/world.h"

namespace game {

namespace {

// Null both when the reference leads to no object and when the object has no weapon component, so
// callers need one test.
weapon* weapon_on(const engine::object_ref& carried) {
  auto* o = carried.get();
  return o ? o->get_component<weapon>() : nullptr;
}

}  // namespace

// Being carried is not stored as an index: it means the entry's object is active. The first such
// entry in roster order wins, and -1 means empty hands.
int vandrel_fps_controller::carried_index() const {
  for (std::size_t i = 0; i < weapons.size(); ++i)
    if (auto* o = weapons[i].active.get(); o && o->active_self()) return static_cast<int>(i);
  return -1;
}

// Makes the entry at index the one carried weapon. The index must be valid for both the roster and
// weapons, as it is not checked here.
void vandrel_fps_controller::select_weapon(std::size_t index, bool pickup) {
  const roster_row& row = weapon_roster()[index];
  // Clearing all flags first leaves at most one set, which attachment_rules relies on to find the
  // carried gun. A weapon without a flag leaves none set, so attachments are then refused.
  for (auto& w : weapons) w.flag = false;
  if (row.has_flag()) weapons[index].flag = true;
  if (pickup) {
    destroy = true;
    // Must come before exit_weapons: the drop finds the old weapon by its active object, and
    // exit_weapons switches that off.
    check_weapon_drop();
  }
  exit_weapons();
  if (auto* o = weapons[index].active.get()) o->set_active(true);
  if (auto* w = weapon_on(weapons[index].active)) w->start_weapon();
  if (auto* icon = weapons[index].icon.get()) icon->set_active(true);
  // Restarts the player's own animation.
  if (auto* a = animator_obj.get()) {
    a->set_active(false);
    a->set_active(true);
  }
}

// Passes false so that nothing is dropped and destroy stays untouched. If entries 2 and 5 both
// start active, 2 is kept and 5 is already off when its turn comes.
void vandrel_fps_controller::select_starting_weapon() {
  // Selecting switches every other carried object off, so later tests find theirs inactive.
  for (std::size_t i = 0; i < weapons.size(); ++i)
    if (auto* o = weapons[i].active.get(); o && o->active_self()) select_weapon(i, false);
}

void vandrel_fps_controller::picking_up(const std::string& which) {
  auto& tr = world().trace();
  // True means the name was an attachment key, even if it was refused, so the roster is not tried.
  if (attachment_rules(which)) return;
  const int index = roster_index(which);
  if (index < 0) {
    if (tr.enabled()) tr.emit("pickup", &object(), {{"key", which}, {"taken", false}});
    return;
  }
  if (tr.enabled()) tr.emit("pickup", &object(), {{"key", which}, {"taken", true}, {"kind", "weapon"}});
  select_weapon(static_cast<std::size_t>(index), true);
}

// Only spawns the pickups; the carried objects stay active until exit_weapons runs.
void vandrel_fps_controller::check_weapon_drop() {
  const auto roster = weapon_roster();
  for (std::size_t i = 0; i < weapons.size(); ++i)
    if (auto* o = weapons[i].active.get(); o && o->active_self()) Drop(roster[i].key);
}

void vandrel_fps_controller::exit_weapons() {
  // Every weapon component is told to turn off before the first object is deactivated, hence
  // separate passes rather than one.
  for (auto& w : weapons)
    if (auto* c = weapon_on(w.active)) c->turn_off_weapon();
  for (auto& w : weapons)
    if (auto* o = w.active.get()) o->set_active(false);
  for (auto& w : weapons)
    if (auto* o = w.icon.get()) o->set_active(false);
}

// Tries attachment keys first, then weapon keys. An unknown key or an empty template spawns
// nothing. With the player at (1, 0, 3), a weapon appears at (1, 2, 3), while attachments other
// than suppressor_d appear at (1, 0, 3).
void vandrel_fps_controller::Drop(std::string_view which) {
  const engine::vec3 here = transform().position();
  const engine::quat turn = transform().rotation();
  const engine::vec3 above = here + engine::vec3{0, 2, 0};
  auto spawn = [&](const engine::object_ref& tpl, engine::vec3 at) {
    if (auto* t = tpl.get()) world().instantiate(*t, at, turn);
  };
  for (std::size_t i = 0; i < attachment_drop_keys.size(); ++i)
    if (attachment_drop_keys[i] == which) {
      spawn(attachment_drops[i], which == "suppressor_d" ? above : here);
      return;
    }
  if (const int index = roster_index(which); index >= 0) spawn(weapons[static_cast<std::size_t>(index)].drop, above);
}

// With no active weapon, or a needed magazine missing, the previous text stays. A magazine of 12
// with 90 stored reads "12 / 90" in the reserve form and "12 / 12" in the twice form.
void vandrel_fps_controller::write_ammo_line() {
  auto* text = ammo_gui.get();
  if (!text) return;
  const auto roster = weapon_roster();
  for (std::size_t i = 0; i < weapons.size(); ++i) {
    auto* o = weapons[i].active.get();
    if (!o || !o->active_self()) continue;
    auto* w = o->get_component<weapon>();
    if (!w) continue;
    const weapon_magazine* m = w->magazine();
    switch (roster[i].ammo) {
      case ammo_form::melee:
        text->set_text(" & ");
        break;
      case ammo_form::magazine_twice:
        if (m) text->set_text(std::to_string(m->magazine_current) + " / " + std::to_string(m->magazine_current));
        break;
      case ammo_form::magazine_and_reserve:
        if (m) text->set_text(std::to_string(m->magazine_current) + " / " + std::to_string(m->stored_bullets));
        break;
    }
  }
}

bool vandrel_fps_controller::attachment_rules(const std::string& which) {
  const auto key = attachment_key_named(which);
  if (!key) return false;
  // Only the carried gun's rules apply: the one whose carried-gun flag is set.
  const auto roster = weapon_roster();
  const acceptance_row* row = nullptr;
  attachment_mount* gun = nullptr;
  for (std::size_t i = 0; i < weapons.size() && !row; ++i) {
    if (!weapons[i].flag) continue;
    // The acceptance row and the mount come from the same entry, and the loop ends once a row is
    // found.
    row = acceptance_for(roster[i].key);
    if (auto* o = weapons[i].flag_object.get()) gun = o->get_component<attachment_mount>();
  }
  auto& tr = world().trace();
  // A refusal still returns true, since the key was recognised, but leaves destroy unset.
  if (!row || !gun || !row->accepts(*key)) {
    if (tr.enabled()) tr.emit("pickup", &object(), {{"key", which}, {"taken", false}});
    return true;
  }
  // Maps a key to its flag on the gun: the key's name plus "_bool", with one exception for
  // Suppressor_b. The result can be null, so each use tests it.
  auto flag = [gun](attachment_key k) -> bool* {
    std::string name(attachment_key_names[static_cast<std::size_t>(k)]);
    return gun->mount_flag(k == attachment_key::Suppressor_b ? "suppressor_clusterSub_bool" : name + "_bool");
  };
  engine::audio_source::play_clip_at_point(world(), click, transform().position());
  // Planned before any flag is written, so the plan sees what was mounted before this pickup. A
  // flag the gun lacks counts as not mounted.
  const attachment_change change = plan_attachment(*row, *key, [&](attachment_key k) {
    const bool* f = flag(k);
    return f && *f;
  });
  std::string dropped;
  for (int i = 0; i < change.drop_count; ++i) {
    const auto d = change.dropped[static_cast<std::size_t>(i)];
    Drop(attachment_key_names[static_cast<std::size_t>(d)]);
    if (bool* f = flag(d)) *f = false;
    if (tr.enabled()) dropped += (dropped.empty() ? "" : ", ") + std::string(attachment_key_names[static_cast<std::size_t>(d)]);
  }
  // Set after the drops are cleared, so a key that was both dropped and mounted would end up
  // mounted.
  if (bool* f = flag(change.mounted)) *f = true;
  if (change.holder_a)
    if (bool* f = gun->mount_flag("Equipment_holder_a_bool")) *f = true;
  if (change.holder_b)
    if (bool* f = gun->mount_flag("Equipment_holder_b_bool")) *f = true;
  if (change.fold_irons) {
    if (bool* f = gun->mount_flag("front_sight_bool")) *f = false;
    if (bool* f = gun->mount_flag("back_sight_bool")) *f = false;
  }
  // Called once all flags have their final values.
  gun->change_equipment();
  destroy = true;
  if (tr.enabled()) {
    if (dropped.empty())
      tr.emit("pickup", &object(), {{"key", which}, {"taken", true}, {"kind", "attachment"}});
    else
      tr.emit("pickup", &object(), {{"key", which}, {"taken", true}, {"kind", "attachment"}, {"dropped", dropped}});
  }
  return true;
}

}  // namespace game
