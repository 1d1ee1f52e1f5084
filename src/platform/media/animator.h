#pragma once
// Animation state machine parameters: integers, floats and bools by name. Headless, the animator is
// its parameters plus an `anim` trace event for every change of value.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"

namespace engine {

class animator : public component {
 public:
  void set_integer(std::string_view name, int value);
  void set_float(std::string_view name, float value);
  void set_bool(std::string_view name, bool value);
  void set_trigger(std::string_view name);
  int get_integer(std::string_view name) const;
  float get_float(std::string_view name) const;
  bool get_bool(std::string_view name) const;
  bool has_parameter(std::string_view name) const;
  /// Playback speed of the state machine.
  float speed = 1;
  /// Number of value changes so far (tests, inspection).
  std::size_t change_count() const { return changes_; }

  struct parameter {
    std::string name;
    enum kind_t { integer, real, flag } kind = integer;
    int i = 0;
    float f = 0;
    bool b = false;
  };
  const std::vector<parameter>& parameters() const { return params_; }

 private:
  parameter& slot(std::string_view name, parameter::kind_t kind);
  template <class T>
  void set_value(std::string_view name, parameter::kind_t kind, T parameter::*value_of, T value);
  const parameter* find(std::string_view name) const;
  std::vector<parameter> params_;
  std::size_t changes_ = 0;
};

}  // namespace engine
