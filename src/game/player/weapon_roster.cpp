/*
 * Holds the fixed weapon table and the two ways to reach it: the whole table as a span, or a row
 * number found from a pickup key. The row number is the shared identity of a weapon, because the
 * controller's `weapons` array has the same size and select_weapon() takes such an index.
 * Everything is constant data, so no setup call is needed and lookups change nothing.
 */
#include "game/player/weapon_roster.h"

namespace game {

namespace {

using enum ammo_form;

// The names in a row cannot be derived from its key: "pistol" has the component "pistol9", "axe"
// has the field "drop_fireaxe", and "submachine5" has the flag "submachine_bool". Row order
// matters too, since the starting weapon is the first active one in this order and moving a row
// shifts the index of those after it. A new row needs roster_size raised with it: too many rows do
// not compile, but too few would, leaving rows with empty names at the end.
constexpr std::array<roster_row, roster_size> roster{{
    {"Assault57", "assault57", "drop_assault57", "active_assault57", "Icon_assault57", "assault57_bool", "assault57_obj", magazine_and_reserve},
    {"auge", "auge", "drop_auge", "active_auge", "Icon_auge", "auge_bool", "auge_obj", magazine_and_reserve},
    {"blast_set", "blast_set", "drop_blastset", "active_blastset", "Icon_blastset", "", "", magazine_twice},
    {"buzzsub", "buzzsub", "drop_buzzsub", "active_buzzsub", "Icon_buzzsub", "buzzsub_bool", "buzzsub_obj", magazine_and_reserve},
    {"clusterShotgun", "clusterShotgun", "drop_clusterShotgun", "active_clusterShotgun", "Icon_clusterShotgun", "", "", magazine_and_reserve},
    {"clustersub", "clustersub", "drop_clustersub", "active_clustersub", "Icon_clustersub", "clusterSub_bool", "clusterSub_obj", magazine_and_reserve},
    {"crowbar", "crossbar", "drop_crowbar", "active_crowbar", "Icon_crowbar", "", "", melee},
    {"axe", "axe", "drop_fireaxe", "active_fireaxe", "Icon_fireaxe", "", "", melee},
    {"flamethrower", "flamethrower", "drop_flamethrower", "active_flamethrower", "Icon_flamethrower", "", "", magazine_and_reserve},
    {"grenade", "grenade", "drop_grenade", "active_grenade", "Icon_grenade", "", "", magazine_twice},
    {"grenade_launcher", "grenade_launcher", "drop_grenade_launcher", "active_grenade_launcher", "Icon_grenade_launcher", "", "", magazine_and_reserve},
    {"hunter_rifle", "hunter_rifle", "drop_hunterrifle", "active_hunterrifle", "Icon_hunterrifle", "", "", magazine_and_reserve},
    {"lock", "lock_", "drop_lock", "active_lock", "Icon_lock", "lock_bool", "lock_obj", magazine_and_reserve},
    {"machine_gun", "machine_gun", "drop_machine_gun", "active_machine_gun", "Icon_machine_gun", "machineGun_bool", "machineGun_obj", magazine_and_reserve},
    {"mkb16", "mkb16", "drop_mkb16", "active_mkb16", "Icon_mkb16", "mkb16_bool", "mkb16_obj", magazine_and_reserve},
    {"nsp", "nsp", "drop_nsp", "active_nsp", "Icon_nsp", "nsp_bool", "nsp_obj", magazine_and_reserve},
    {"old_pistol", "old_pistol", "drop_old_pistol", "active_old_pistol", "Icon_old_pistol", "old_pistol_bool", "old_pistol_obj", magazine_and_reserve},
    {"pistol", "pistol9", "drop_pistol9", "active_pistol9", "Icon_pistol9", "pistol9_bool", "pistol9_obj", magazine_and_reserve},
    {"pumpgun_a", "pumpgun_a", "drop_pumpgun_a", "active_pumpgun_a", "Icon_pumpgun_a", "pumpgun_a_bool", "pumpgun_a_obj", magazine_and_reserve},
    {"revolver", "revolver", "drop_revolver", "active_revolver", "Icon_revolver", "", "", magazine_and_reserve},
    {"rocket_launcher", "rocket_launcher", "drop_rocket_launcher", "active_rocket_launcher", "Icon_rocket_launcher", "", "", magazine_and_reserve},
    {"rp9", "rp9", "drop_rp9", "active_rp9", "Icon_rp9", "rp9_bool", "rp9_obj", magazine_and_reserve},
    {"russian_sniper", "russian_sniper", "drop_russian_sniper", "active_russian_sniper", "Icon_russian_sniper", "", "", magazine_and_reserve},
    {"sce5", "sce5", "drop_sce5", "active_sce5", "Icon_sce5", "sce5_bool", "sce5_obj", magazine_and_reserve},
    {"scorp6", "scorp6", "drop_scorp6", "active_scorp6", "Icon_scorp6", "scorp6_bool", "scorp6_obj", magazine_and_reserve},
    {"shotgun3", "shotgun3", "drop_shotgun3", "active_shotgun3", "Icon_shotgun3", "", "", magazine_and_reserve},
    {"streetsub", "streetsub", "drop_streetsub", "active_streetsub", "Icon_streetsub", "streetsub_bool", "streetsub_obj", magazine_and_reserve},
    {"sturmgewehr46", "sturmgewehr46", "drop_sturmgewehr46", "active_sturmgewehr46", "Icon_sturmgewehr46", "sturmgewehr46_bool", "sturmgewehr46_obj", magazine_and_reserve},
    {"submachine5", "submachine5", "drop_submachine5", "active_submachine5", "Icon_submachine5", "submachine_bool", "submachine_obj", magazine_and_reserve},
    {"tarusk", "tarusk", "drop_tarusk", "active_tarusk", "Icon_tarusk", "tarusk_bool", "tarusk_obj", magazine_and_reserve},
}};

}  // namespace

// Hands out a view of the static table, not a copy, so it stays valid for the whole run. The
// extent is part of the type, so callers know the size at compile time.
std::span<const roster_row, roster_size> weapon_roster() { return roster; }

// Compares keys exactly, case included, from the first row on: "Assault57" gives 0 and "crowbar"
// gives 6, while "assault57" and the component name "crossbar" give -1.
int roster_index(std::string_view key) {
  for (std::size_t i = 0; i < roster.size(); ++i)
    if (roster[i].key == key) return static_cast<int>(i);
  // Attachment keys such as "lamp_a" end here as well. Test for -1 before using the result as an
  // unsigned index, where it would turn into a huge number.
  return -1;
}

}  // namespace game
