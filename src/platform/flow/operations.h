#pragma once
// Named operations of a component that level data can bind (a button's on-click list calls
// "DelaySceneLoader.Load" with arguments [0]). A component offers them by deriving from
// `has_operations` and returning a table built once:
//
//   const engine::operation_table& DelaySceneLoader::operations() const {
//     static const auto table = engine::operation_table()
//         .add<DelaySceneLoader>("Load", 0, 1, [](DelaySceneLoader& d, const engine::operation_args& a) {...});
//     return table;
//   }
#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class component;

/// A call that does not fit the operation (unknown name, wrong arguments).
class operation_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The arguments of one call: a JSON list. The accessors throw operation_error naming the
/// argument and what it should be.
class operation_args {
 public:
  explicit operation_args(const nlohmann::json& list) : list_(list) {}
  std::size_t size() const { return list_.is_array() ? list_.size() : 0; }
  float number(std::size_t i) const;
  int integer(std::size_t i) const;
  bool boolean(std::size_t i) const;
  std::string string(std::size_t i) const;
  const nlohmann::json& list() const { return list_; }

 private:
  const nlohmann::json& at(std::size_t i, const char* expected) const;
  const nlohmann::json& list_;
};

class operation_table {
 public:
  using call = std::function<void(component&, const operation_args&)>;
  struct entry {
    std::size_t min_args = 0, max_args = 0;
    call fn;
  };

  /// Adds `name`, taking between `min_args` and `max_args` arguments.
  template <class T, class F>
  operation_table& add(std::string name, std::size_t min_args, std::size_t max_args, F fn) {
    entries_[std::move(name)] = entry{min_args, max_args, [fn](component& c, const operation_args& a) {
                                        fn(static_cast<T&>(c), a);
                                      }};
    return *this;
  }
  const entry* find(std::string_view name) const;
  /// "Load, GetSceneName" for messages.
  std::string names() const;
  /// Checks the name and the argument count; an empty string when the call fits.
  std::string check(std::string_view name, std::size_t arg_count) const;

 private:
  std::map<std::string, entry, std::less<>> entries_;
};

/// Mixed into components that offer operations to level data.
class has_operations {
 public:
  virtual ~has_operations() = default;
  virtual const operation_table& operations() const = 0;
};

/// Calls operation `name` of `target` with `args` (a JSON list); throws operation_error when the
/// target offers no such operation or the arguments do not fit.
void call_operation(component& target, std::string_view name, const nlohmann::json& args);

}  // namespace engine
