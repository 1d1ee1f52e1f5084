#pragma once
// Interim copy of the weapon contract until the cross-subsystem header carries it.
#include <string_view>

namespace game {

struct weapon_magazine {
  int magazine_current = 0;
  int stored_bullets = 0;
};

struct weapon {
  virtual void start_weapon() = 0;
  virtual void weapon_tick() = 0;
  virtual void Input_Status() = 0;
  virtual void turn_off_weapon() = 0;
  virtual void cam_equipment() = 0;
  virtual weapon_magazine* magazine() { return nullptr; }

 protected:
  ~weapon() = default;
};

struct attachment_mount {
  virtual bool* mount_flag(std::string_view flag) = 0;
  virtual void change_equipment() = 0;

 protected:
  ~attachment_mount() = default;
};

}  // namespace game
