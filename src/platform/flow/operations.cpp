/*
 * Checks and dispatches operations that level data calls by name with JSON arguments.
 * call_operation finds the target's table, checks name and argument count, then runs the handler,
 * which reads its arguments through the typed accessors. A misfit at any of these stages surfaces
 * as operation_error, so argument types are checked only as the handler reads them.
 */
#include "platform/flow/operations.h"

#include <cmath>
#include <limits>

#include "platform/scene/component.h"

namespace engine {

namespace {
std::string describe(const nlohmann::json& v) {
  std::string s = v.dump();
  // Keeps 37 characters plus the dots, so a quoted value takes at most 40 in a message.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}
}  // namespace

// Indexes count from 0 but messages from 1. An optional argument needs a size() test first,
// because reading past the end throws.
const nlohmann::json& operation_args::at(std::size_t i, const char* expected) const {
  if (i >= size())
    throw operation_error("argument " + std::to_string(i + 1) + " (" + expected + ") is missing");
  return list_[i];
}

float operation_args::number(std::size_t i) const {
  // Integers pass too, so 3 is read as 3.0.
  const auto& v = at(i, "a number");
  // Beyond float's range the conversion is undefined: such a value is no number for us.
  if (!v.is_number() || !std::isfinite(v.get<double>()) ||
      std::fabs(v.get<double>()) > std::numeric_limits<float>::max())
    throw operation_error("argument " + std::to_string(i + 1) + ": expected a number, got " + describe(v));
  return v.get<float>();
}

int operation_args::integer(std::size_t i) const {
  const auto& v = at(i, "an integer");
  // JSON 2.0 is refused although its value is whole, because the parser stores it as a float.
  if (!v.is_number_integer() || v.get<long long>() < std::numeric_limits<int>::min() ||
      v.get<long long>() > std::numeric_limits<int>::max())
    throw operation_error("argument " + std::to_string(i + 1) + ": expected a 32-bit integer, got " + describe(v));
  return v.get<int>();
}

bool operation_args::boolean(std::size_t i) const {
  const auto& v = at(i, "true or false");
  if (!v.is_boolean())
    throw operation_error("argument " + std::to_string(i + 1) + ": expected true or false, got " + describe(v));
  return v.get<bool>();
}

std::string operation_args::string(std::size_t i) const {
  const auto& v = at(i, "a string");
  if (!v.is_string())
    throw operation_error("argument " + std::to_string(i + 1) + ": expected a string, got " + describe(v));
  return v.get<std::string>();
}

const operation_table::entry* operation_table::find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::string operation_table::names() const {
  std::string out;
  for (auto& [n, e] : entries_) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::string operation_table::check(std::string_view name, std::size_t n) const {
  const entry* e = find(name);
  if (!e) return "no operation \"" + std::string(name) + "\" (operations: " + names() + ")";
  if (n < e->min_args || n > e->max_args) {
    // With limits 0 and 1, two arguments give "Load takes 0 to 1 arguments, got 2"; the singular
    // is used only when exactly one is required.
    std::string want = e->min_args == e->max_args
                           ? std::to_string(e->min_args)
                           : std::to_string(e->min_args) + " to " + std::to_string(e->max_args);
    return std::string(name) + " takes " + want + " argument" + (e->min_args == 1 && e->max_args == 1 ? "" : "s") + ", got " +
           std::to_string(n);
  }
  return {};
}

void call_operation(component& target, std::string_view name, const nlohmann::json& args) {
  // component and has_operations are unrelated bases, so this cast goes across the object's actual
  // class and gives null when that class doesn't derive from has_operations.
  auto* ops = dynamic_cast<has_operations*>(&target);
  if (!ops) throw operation_error(std::string(target.type_name()) + " offers no operations");
  if (!args.is_array() && !args.is_null()) throw operation_error("the arguments must be a list, got " + describe(args));
  // Null arguments count as an empty list. operation_args keeps a reference, so this array must
  // live until the handler returns.
  const nlohmann::json empty = nlohmann::json::array();
  const nlohmann::json& list = args.is_array() ? args : empty;
  auto problem = ops->operations().check(name, list.size());
  if (!problem.empty()) throw operation_error(std::string(target.type_name()) + ": " + problem);
  // check has already proved the name exists, so find can't return null here. The table comes from
  // the target itself, which is what makes the handler's static_cast to its component type valid.
  ops->operations().find(name)->fn(target, operation_args(list));
}

}  // namespace engine
