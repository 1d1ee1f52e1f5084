#pragma once
// The game's tag vocabulary: every engine tag that game code compares against, finds or sets.
// Level objects carry these; the shot queue, melee weapons, flames, vehicle contact and the
// player's use action dispatch on them. Keep every tag string of the game here.
#include <string_view>

namespace game::tags {

// Surfaces and props answered by hits.
inline constexpr std::string_view body = "body";                        // rabbit hit zone (bunny_receive_dmg)
inline constexpr std::string_view petrol = "petrol";                    // fuel can (petrol_can)
inline constexpr std::string_view glass = "glass";                      // glass pane or prop
inline constexpr std::string_view lever = "lever";                      // door lever (lever on the hit body)
inline constexpr std::string_view wood_door_glass = "wood_door_glass";  // glass insert (to_parent_connect)
inline constexpr std::string_view wood_door = "wood_door";              // wooden door; "wood" once unhinged
inline constexpr std::string_view metall_door = "metall_door";          // metal door; "metall" once unhinged
inline constexpr std::string_view metall = "metall";                    // metal prop
inline constexpr std::string_view stone = "stone";                      // stone surface
inline constexpr std::string_view untagged = "Untagged";                // engine default; shots treat it as stone
inline constexpr std::string_view dirt = "dirt";                        // ground
inline constexpr std::string_view wood = "wood";                        // wooden prop (destory_simple)

// Objects told apart by the use action, decals and flames.
inline constexpr std::string_view player = "Player";      // the player character
inline constexpr std::string_view blood = "blood";        // marked as blood; never takes decals
inline constexpr std::string_view eight_wheeler = "8x8";  // the armoured vehicle
inline constexpr std::string_view vehicle = "vehicle";    // the quad bike's boarding point
inline constexpr std::string_view eq = "eq";              // pickups
inline constexpr std::string_view fireball = "fireball";  // flame projectiles

// Well-known objects found at start.
inline constexpr std::string_view rycle = "rycle";      // carries the effect pool recyle_inst
inline constexpr std::string_view targets = "targets";  // carries the rabbits' target registry

}  // namespace game::tags
