#pragma once
// Checked references to objects and components. A reference tests false once its target is
// destroyed; using an empty or dead reference throws `missing_reference`.
#include <memory>
#include <string>

#include "platform/core/errors.h"

namespace engine {

class game_object;
class component;

/// Shared by an object or component and every reference to it; cleared when the target dies.
struct life_token {
  void* target = nullptr;
  std::string path;  // kept for messages about references that outlived their target
};

[[noreturn]] void throw_missing_reference(const life_token* token, const char* what);

class object_ref {
 public:
  object_ref() = default;
  object_ref(std::nullptr_t) {}
  object_ref(const game_object* o);  // NOLINT: implicit from an object pointer, like a plain field
  object_ref(game_object& o) : object_ref(&o) {}

  /// The object, or nullptr when empty or destroyed.
  game_object* get() const { return life_ ? static_cast<game_object*>(life_->target) : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  game_object& operator*() const { return checked(); }
  game_object* operator->() const { return &checked(); }
  game_object& checked() const {
    if (auto* o = get()) return *o;
    throw_missing_reference(life_.get(), "object");
  }
  bool operator==(const object_ref& o) const { return get() == o.get(); }
  bool operator==(const game_object* o) const { return get() == o; }
  /// True for a reference that was set and whose target has since been destroyed.
  bool dangling() const { return life_ && !life_->target; }
  const std::shared_ptr<life_token>& token() const { return life_; }

 private:
  std::shared_ptr<life_token> life_;
};

/// Base of `ref<T>`: a checked reference to a component of any type.
class component_ref_base {
 public:
  component_ref_base() = default;
  explicit component_ref_base(const component* c);
  component* get_base() const { return life_ ? static_cast<component*>(life_->target) : nullptr; }
  const std::shared_ptr<life_token>& token() const { return life_; }
  bool dangling() const { return life_ && !life_->target; }

 protected:
  std::shared_ptr<life_token> life_;
};

template <class T>
class ref : public component_ref_base {
 public:
  using element_type_tag = T;
  ref() = default;
  ref(std::nullptr_t) {}
  ref(const T* c) : component_ref_base(c) {}  // NOLINT
  ref(T& c) : component_ref_base(&c) {}       // NOLINT

  T* get() const { return static_cast<T*>(get_base()); }
  explicit operator bool() const { return get() != nullptr; }
  T& operator*() const { return checked(); }
  T* operator->() const { return &checked(); }
  T& checked() const {
    if (auto* c = get()) return *c;
    throw_missing_reference(life_.get(), "component");
  }
  bool operator==(const ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
};

}  // namespace engine
