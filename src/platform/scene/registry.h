#pragma once
// The component registry: every component type the level data can name, with one declaration of
// its fields (name, member, authored or state, required or optional reference). That one
// declaration drives loading, validation, copying for instantiate and inspection (--watch).
//
//   reg.add<door>("door")
//      .field("conversely", &door::conversely)
//      .field("joint", &door::joint, field_role::authored, ref_need::required)
//      .field("open", &door::open, field_role::state);
//
// A registration is a component's identity. One class may be registered under several type names,
// each with its own fields and, optionally, its own model row: a record of per-type constants that
// the registration keeps and hands to every component it creates.
//
//   struct gun_model { const char* state_parameter; float reload_time; };
//   void gun_fields(type_builder<gun>& b) { b.field("Joule", &gun::Joule); /* ... */ }
//   gun_fields(reg.add<gun>("assault57", gun_model{"assault57", 1.2581f}));
//   gun_fields(reg.add<gun>("lock_", gun_model{"lock", 1.5f}));
//   // in gun: const gun_model& m = *model_row<gun_model>();
//
// A component made from a registration (level data, copies, game_object::add_component(name))
// answers type_name(), get_component(name), "@path#name", --watch, fault messages and the trace
// with that registration's name. A component made in code as add_component<T>() takes the first
// registration of T. Registering the row type as a record (add_record<gun_model>) lets
// `sandbox types` show each registration's row.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/world_services.h"

namespace engine {

class world;

using json = nlohmann::json;

enum class field_role { authored, state };

/// A string level data sets that must never be shown in full (an application key): inspection
/// and watches see it masked.
struct secret_string {
  std::string value;
};
enum class ref_need { optional, required };

/// A value in level data that does not fit its field; the loader adds file, object and field.
class field_error : public std::runtime_error {
 public:
  explicit field_error(const std::string& message, std::string where_ = {}, std::string code_ = "wrong-type")
      : std::runtime_error(message), where(std::move(where_)), code(std::move(code_)) {}
  /// Where inside the field the fault sits: "" for the field itself, "[2]" or ".motor" below it.
  std::string where;
  /// The class of fault (docs/levels.md).
  std::string code;
};

/// What a field's loader needs from the level loader: references resolve after the whole tree
/// is built, assets and layers by name.
class load_context {
 public:
  virtual ~load_context() = default;
  /// Resolves "@path" (or null) later and calls `set` with the object (nullptr for null).
  virtual void resolve_object(const std::string& text, bool required, std::function<void(game_object*)> set) = 0;
  /// Resolves "@path#type" or "@path" (first component of the field's type) later. `set` returns
  /// false, changing nothing, for a component that is not of the field's type (nullptr is fine).
  virtual void resolve_component(const std::string& text, bool required, std::type_index type,
                                 std::function<bool(component*)> set) = 0;
  virtual audio_clip clip(const std::string& name) = 0;
  virtual texture texture_named(const std::string& name) = 0;
  /// Layer index by name; throws field_error when unknown.
  virtual int layer(const std::string& name) = 0;
  virtual std::string describe_component_type(std::type_index type) const = 0;
};

/// Maps originals to copies while instantiating.
struct ref_remap {
  std::map<const game_object*, game_object*> objects;
  std::map<const component*, component*> components;
};

/// Type-specific operations of one field type.
class field_codec {
 public:
  virtual ~field_codec() = default;
  /// What the level data must hold, for messages ("an integer", "a list of object references").
  virtual std::string expected() const = 0;
  virtual void load(void* dst, const json& value, load_context& ctx, bool required) const = 0;
  /// The value for inspection: numbers, strings, bools, vectors as arrays, references as paths.
  virtual json save(const void* src) const = 0;
  virtual void copy(void* dst, const void* src, const ref_remap& remap) const = 0;
  /// True for references: a required one must resolve.
  virtual bool is_reference() const { return false; }
  /// The component type a component reference (or a list of them) points to; void otherwise.
  virtual std::type_index referenced_type() const { return typeid(void); }
};

struct field_desc {
  std::string name;
  /// One line for designers: what the field means (shown by `sandbox types`).
  std::string meaning;
  /// The words a word field takes (empty for any other field): the loader refuses the rest.
  std::vector<std::string> words;
  field_role role = field_role::authored;
  ref_need need = ref_need::optional;
  const field_codec* codec = nullptr;
  std::function<void*(void*)> access;  // owner -> member
};

/// Faults a type's validator finds in loaded values: field name and message.
struct field_faults {
  std::vector<std::pair<std::string, std::string>> items;
  void add(std::string field, std::string message) { items.emplace_back(std::move(field), std::move(message)); }
};

/// A component type or a plain record type (such as a wheel-pair record) with its fields.
struct component_type {
  std::string name;
  std::type_index type{typeid(void)};
  /// Makes a component bound to this registration (its type() is this); null for records.
  std::function<std::unique_ptr<component>()> create;
  /// The model row this registration hands its components, and the row's type; null / void without.
  std::shared_ptr<const void> model;
  std::type_index model_type{typeid(void)};
  std::vector<field_desc> fields;
  /// Checks of loaded values (degenerate sizes and the like), run by the loader after loading.
  std::vector<std::function<void(const component&, field_faults&)>> validators;
  /// At most one component of this type on an object (a body, a character mover).
  bool one_per_object = false;
  const field_desc* find_field(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

class component_registry;

template <class T>
class type_builder {
 public:
  type_builder(component_registry& reg, component_type& type) : reg_(reg), type_(type) {}
  const component_type& type() const { return type_; }
  /// `member` may be declared in a base of T (a counters record the type inherits).
  template <class M, class B>
    requires std::is_base_of_v<B, T>
  type_builder& field(std::string name, M B::*member, field_role role = field_role::authored,
                      ref_need need = ref_need::optional);
  /// A field reached through `access(component) -> M&` rather than a member pointer: for fields
  /// declared from a table (an element of an array member, named by the table).
  template <class M, class F>
  type_builder& field_via(std::string name, F access, field_role role = field_role::authored,
                          ref_need need = ref_need::optional);
  /// The same with the field's one-line meaning, as every field should have:
  ///   .field("current_health", &destory_simple::current_health, "health left; breaks below 0")
  template <class M, class B>
    requires std::is_base_of_v<B, T>
  type_builder& field(std::string name, M B::*member, std::string meaning, field_role role = field_role::authored,
                      ref_need need = ref_need::optional) {
    field(std::move(name), member, role, need);
    type_.fields.back().meaning = std::move(meaning);
    return *this;
  }
  /// field_via with the field's one-line meaning.
  template <class M, class F>
  type_builder& field_via(std::string name, F access, std::string meaning, field_role role = field_role::authored,
                          ref_need need = ref_need::optional) {
    field_via<M>(std::move(name), std::move(access), role, need);
    type_.fields.back().meaning = std::move(meaning);
    return *this;
  }
  /// Makes the last declared field (a string) a word field: it takes one of `words` and nothing
  /// else; the loader names the nearest word for any other.
  type_builder& one_of(std::vector<std::string> words);
  /// Adds a check of the loaded values: `fn(component, faults)` calls faults.add(field, message).
  /// Level data may give an object at most one component of this type.
  type_builder& one_per_object() {
    type_.one_per_object = true;
    return *this;
  }
  type_builder& validate(std::function<void(const T&, field_faults&)> fn) {
    type_.validators.push_back([fn = std::move(fn)](const component& c, field_faults& f) {
      fn(static_cast<const T&>(c), f);
    });
    return *this;
  }

 private:
  component_registry& reg_;
  component_type& type_;
};

/// A world module made for a new world, with the service it offers under its own type.
struct made_module {
  std::unique_ptr<world_module> module;
  std::size_t service_key;
  void* service;
};
using world_module_maker = made_module (*)(world&);

class component_registry {
 public:
  component_registry();
  component_registry(const component_registry&) = delete;
  component_registry& operator=(const component_registry&) = delete;

  /// Registers T under `name`. The same T may be registered under several names.
  template <class T>
  type_builder<T> add(std::string name) {
    static_assert(std::is_base_of_v<component, T>);
    auto& t = add_type(std::move(name), typeid(T), [] { return std::unique_ptr<component>(make_component<T>()); });
    return type_builder<T>(*this, t);
  }
  /// Registers T under `name` with a model row: components made from this registration read it
  /// with model_row<R>().
  template <class T, class R>
  type_builder<T> add(std::string name, R row) {
    static_assert(std::is_base_of_v<component, T>);
    auto& t = add_type(std::move(name), typeid(T), [] { return std::unique_ptr<component>(make_component<T>()); });
    t.model = std::make_shared<const R>(std::move(row));
    t.model_type = typeid(R);
    return type_builder<T>(*this, t);
  }
  /// A plain record type used as a field (or in a list field) of components.
  template <class T>
  type_builder<T> add_record(std::string name) {
    auto& t = add_type(std::move(name), typeid(T), nullptr);
    return type_builder<T>(*this, t);
  }

  const component_type* find(std::string_view name) const;
  /// The first registration of a class (the one add_component<T>() binds).
  const component_type* find(std::type_index type) const;
  /// Every registration of a class, in registration order.
  std::vector<const component_type*> registrations_of(std::type_index type) const;
  /// The names of a class's registrations for messages: "a", "a or b", "a, b or c" (each name
  /// between `quote`s); "" for a class without one.
  std::string describe_class(std::type_index type, std::string_view quote = "") const;
  /// Makes a component from the registration named `name`, or null when there is none.
  std::unique_ptr<component> create(std::string_view name) const;
  /// Component type names, sorted.
  std::vector<std::string> names() const;
  /// Record type names (types that are fields of components, not components), sorted.
  std::vector<std::string> record_names() const;
  /// Copies every declared field of `src` into `dst` (same type), remapping references.
  void copy_fields(const component& src, component& dst, const ref_remap& remap) const;

  /// Every world made with this registry makes a module M from itself and offers it as the
  /// service M, after the physics and nav worlds, in the order added. For the subsystems above the
  /// world (scene flow), which the world does not know: registering them brings their module.
  template <class M>
  void add_world_module() {
    static_assert(std::is_base_of_v<world_module, M>);
    module_makers_.push_back([](world& w) {
      auto m = std::make_unique<M>(w);
      M* service = m.get();
      return made_module{std::move(m), detail::service_key<M>(), service};
    });
  }
  const std::vector<world_module_maker>& world_modules() const { return module_makers_; }

  template <class M>
  const field_codec* codec_for();
  const field_codec* own(std::unique_ptr<field_codec> c) {
    codecs_.push_back(std::move(c));
    return codecs_.back().get();
  }

 private:
  component_type& add_type(std::string name, std::type_index type, std::function<std::unique_ptr<component>()> create);
  std::vector<std::unique_ptr<component_type>> types_;
  std::map<std::string, component_type*, std::less<>> by_name_;
  std::multimap<std::type_index, component_type*> by_type_;  // in registration order per class
  std::vector<std::unique_ptr<field_codec>> codecs_;
  std::map<std::type_index, const field_codec*> codec_cache_;
  std::vector<world_module_maker> module_makers_;
};

// ---- codecs -------------------------------------------------------------------------------------

namespace codecs {
const field_codec& int_codec();
const field_codec& float_codec();
const field_codec& double_codec();
const field_codec& bool_codec();
const field_codec& string_codec();
/// A string that must be one of `words`.
std::unique_ptr<field_codec> word_codec(std::vector<std::string> words);
const field_codec& vec3_codec();
const field_codec& quat_codec();  // Euler degrees in level data
const field_codec& object_ref_codec();
const field_codec& layer_mask_codec();
const field_codec& clip_codec();
const field_codec& texture_codec();
/// Any JSON value, kept as it stands (arguments of operations bound in level data).
const field_codec& json_codec();
/// A string shown masked ("********wxyz", all stars when short).
const field_codec& secret_codec();
/// `accepts` tells whether a component is of the field's type (or derived from it).
std::unique_ptr<field_codec> component_ref_codec(std::type_index type, std::string type_label,
                                                 std::function<bool(const component*)> accepts);
std::unique_ptr<field_codec> list_codec(const field_codec& element,
                                        std::function<void(void*, std::size_t)> resize,
                                        std::function<std::size_t(const void*)> size,
                                        std::function<void*(void*, std::size_t)> at_mut,
                                        std::function<const void*(const void*, std::size_t)> at);
std::unique_ptr<field_codec> record_codec(const component_type& record);
std::string describe_json(const json& v);
/// The name in `names` closest to `word` by edit distance, or "" when `names` is empty.
std::string nearest_name(std::string_view word, const std::vector<std::string>& names);
/// The name in `names` close enough to `word` to be what was meant (the same but for case, or a
/// slip of a key or two: at most 1 edit for up to 4 letters, 2 up to 8, 3 beyond), or "".
std::string close_name(std::string_view word, const std::vector<std::string>& names);
/// " (nearest known: "x")" naming the close name of `names`, or "" when there is none:
/// the hint every "unknown ..." message ends with.
std::string nearest_hint(std::string_view word, const std::vector<std::string>& names);
}  // namespace codecs

template <class X>
struct is_vector : std::false_type {};
template <class X>
struct is_vector<std::vector<X>> : std::true_type {};
template <class X>
struct is_ref : std::false_type {};
template <class X>
struct is_ref<ref<X>> : std::true_type {};

template <class M>
const field_codec* component_registry::codec_for() {
  if constexpr (std::is_same_v<M, int>) return &codecs::int_codec();
  else if constexpr (std::is_same_v<M, float>) return &codecs::float_codec();
  else if constexpr (std::is_same_v<M, double>) return &codecs::double_codec();
  else if constexpr (std::is_same_v<M, bool>) return &codecs::bool_codec();
  else if constexpr (std::is_same_v<M, std::string>) return &codecs::string_codec();
  else if constexpr (std::is_same_v<M, vec3>) return &codecs::vec3_codec();
  else if constexpr (std::is_same_v<M, quat>) return &codecs::quat_codec();
  else if constexpr (std::is_same_v<M, object_ref>) return &codecs::object_ref_codec();
  else if constexpr (std::is_same_v<M, layer_mask>) return &codecs::layer_mask_codec();
  else if constexpr (std::is_same_v<M, audio_clip>) return &codecs::clip_codec();
  else if constexpr (std::is_same_v<M, texture>) return &codecs::texture_codec();
  else if constexpr (std::is_same_v<M, json>) return &codecs::json_codec();
  else if constexpr (std::is_same_v<M, secret_string>) return &codecs::secret_codec();
  else {
    auto it = codec_cache_.find(typeid(M));
    if (it != codec_cache_.end()) return it->second;
    const field_codec* made = nullptr;
    if constexpr (is_ref<M>::value) {
      using C = typename M::element_type_tag;
      made = own(codecs::component_ref_codec(typeid(C), typeid(C).name(), [](const component* c) {
        return dynamic_cast<const C*>(c) != nullptr;
      }));
    } else if constexpr (is_vector<M>::value) {
      using E = typename M::value_type;
      static_assert(!std::is_same_v<E, bool>, "use std::vector<int> or a record for lists of flags");
      const field_codec* el = codec_for<E>();
      made = own(codecs::list_codec(
          *el, [](void* l, std::size_t n) { static_cast<M*>(l)->resize(n); },
          [](const void* l) { return static_cast<const M*>(l)->size(); },
          [](void* l, std::size_t i) -> void* { return &(*static_cast<M*>(l))[i]; },
          [](const void* l, std::size_t i) -> const void* { return &(*static_cast<const M*>(l))[i]; }));
    } else {
      auto* rec = find(typeid(M));
      if (!rec) throw std::logic_error(std::string("field type not registered as a record: ") + typeid(M).name());
      made = own(codecs::record_codec(*rec));
    }
    codec_cache_[typeid(M)] = made;
    return made;
  }
}

template <class T>
template <class M, class B>
  requires std::is_base_of_v<B, T>
type_builder<T>& type_builder<T>::field(std::string name, M B::*member, field_role role, ref_need need) {
  field_desc d;
  d.name = std::move(name);
  d.role = role;
  d.need = need;
  d.codec = reg_.template codec_for<M>();
  d.access = [member](void* owner) -> void* { return &(static_cast<B&>(*static_cast<T*>(owner)).*member); };
  type_.fields.push_back(std::move(d));
  return *this;
}

template <class T>
template <class M, class F>
type_builder<T>& type_builder<T>::field_via(std::string name, F access, field_role role, ref_need need) {
  field_desc d;
  d.name = std::move(name);
  d.role = role;
  d.need = need;
  d.codec = reg_.template codec_for<M>();
  d.access = [access](void* owner) -> void* { return &access(*static_cast<T*>(owner)); };
  type_.fields.push_back(std::move(d));
  return *this;
}

template <class T>
type_builder<T>& type_builder<T>::one_of(std::vector<std::string> words) {
  field_desc& f = type_.fields.back();
  f.codec = reg_.own(codecs::word_codec(words));
  f.words = std::move(words);
  return *this;
}

}  // namespace engine
