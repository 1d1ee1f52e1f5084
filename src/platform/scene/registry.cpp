/*
 * Keeps the table of component and record types, by name and by class, and supplies the codecs
 * that load, save and copy their fields. A field's accessor turns an owner pointer into a member
 * pointer, and its codec then works on that untyped memory. List and record codecs call the codecs
 * of their parts, and a field_error thrown deep inside gains "[i]" or ".name" at each level on its
 * way out. References are not written at once: their codecs hand the load context a callback
 * holding the member's address, so the owner must stay in place until that callback has run.
 */
#include "platform/scene/registry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "platform/scene/game_object.h"

namespace engine {

component_registry::component_registry() = default;

// Each component_type has its own heap allocation, so the returned reference, the pointers in both
// maps and the one bound into `create` stay valid while types_ grows. An empty `create` marks a
// record; names(), record_names() and create() tell the two kinds apart by it.
component_type& component_registry::add_type(std::string name, std::type_index type,
                                             std::function<std::unique_ptr<component>()> create) {
  // Checked before anything is stored, so a refused name leaves the registry unchanged.
  if (by_name_.count(name)) throw std::logic_error("component type registered twice: " + name);
  auto t = std::make_unique<component_type>();
  t->name = std::move(name);
  t->type = type;
  auto* raw = t.get();
  if (create) {
    // The registration binds itself to every component it makes: that is the component's identity.
    raw->create = [raw, make = std::move(create)] {
      std::unique_ptr<component> c = make();
      c->type_ = raw;
      return c;
    };
  }
  types_.push_back(std::move(t));
  by_name_[raw->name] = raw;
  by_type_.emplace(type, raw);  // after the class's earlier registrations
  return *raw;
}

const component_type* component_registry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

// lower_bound lands on the first entry of an equal range, which is the class's earliest
// registration. For a class without one it lands on the next class or the end, hence both tests.
const component_type* component_registry::find(std::type_index type) const {
  auto it = by_type_.lower_bound(type);
  return it == by_type_.end() || it->first != type ? nullptr : it->second;
}

std::vector<const component_type*> component_registry::registrations_of(std::type_index type) const {
  std::vector<const component_type*> out;
  for (auto [it, end] = by_type_.equal_range(type); it != end; ++it) out.push_back(it->second);
  return out;
}

std::string component_registry::describe_class(std::type_index type, std::string_view quote) const {
  auto regs = registrations_of(type);
  std::string out;
  for (std::size_t i = 0; i < regs.size(); ++i) {
    // The separator before the last name is " or ", so two names never get a comma: i = 1 is
    // already the last of two, but the middle one of three.
    if (i > 0) out += i + 1 == regs.size() ? " or " : ", ";
    out.append(quote).append(regs[i]->name).append(quote);
  }
  return out;
}

// Gives null for a record's name as well as for an unknown one, since a record has no maker to
// call.
std::unique_ptr<component> component_registry::create(std::string_view name) const {
  const component_type* t = find(name);
  return t && t->create ? t->create() : nullptr;
}

// The order comes from by_name_, a map sorted by name, so no sort is needed here.
std::vector<std::string> component_registry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : by_name_)
    if (t->create) out.push_back(n);
  return out;
}

std::vector<std::string> component_registry::record_names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : by_name_)
    if (!t->create) out.push_back(n);
  return out;
}

// The field list of src's registration serves both objects, so dst must be of the same class: the
// accessors cast without checking. Authored and state fields are both copied, as the role is not
// looked at. A source without a registration copies nothing. The const_cast is there because
// accessors take a mutable pointer; the source is only read through it.
void component_registry::copy_fields(const component& src, component& dst, const ref_remap& remap) const {
  const component_type* t = src.type();
  if (!t) return;
  for (auto& f : t->fields)
    f.codec->copy(f.access(&dst), f.access(const_cast<component*>(&src)), remap);
}

namespace codecs {

std::string describe_json(const json& v) {
  std::string s = v.dump();
  // Keeps messages short: 57 characters and three dots make 60, the longest text that is passed
  // uncut.
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  switch (v.type()) {
    case json::value_t::array: return "a list " + s;
    case json::value_t::object: return "an object " + s;
    default: return s;
  }
}

namespace {

/// Edit distance with transpositions (optimal string alignment): "levle" is one step from "level".
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> prev2(b.size() + 1), prev(b.size() + 1), row(b.size() + 1);
  // Row 0: turning an empty prefix into the first j characters of `b` takes j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two swapped neighbours count as one step from the state before both. For "levle" and
      // "level" at i = j = 5, prev2[3] is 0 ("lev" against "lev"), so the result is 1 where plain
      // substitutions would give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], prev2[j - 2] + 1);
    }
    // Rotates the rows: prev2 takes row i - 1, prev takes row i, and `row` gets the oldest
    // storage, which the next pass overwrites in full.
    std::swap(prev2, prev);
    std::swap(prev, row);
  }
  // The last finished row is in prev after the swaps. With an empty `a` the loop never ran, and
  // row 0 gives the length of `b`.
  return prev[b.size()];
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string nearest_name(std::string_view word, const std::vector<std::string>& names) {
  const std::string* best = nullptr;
  std::size_t best_d = 0;
  for (auto& n : names) {
    const std::size_t d = edit_distance(word, n);
    // The strict comparison keeps the earliest name on a tie, so the order of `names` decides
    // between equally near ones.
    if (!best || d < best_d) best = &n, best_d = d;
  }
  return best ? *best : std::string();
}

// A match that differs only in case wins outright, whatever the length of the word. Otherwise the
// nearest name is taken and kept only if it is within the limit.
std::string close_name(std::string_view word, const std::vector<std::string>& names) {
  const std::string low = lower(word);
  for (auto& n : names)
    if (lower(n) == low) return n;
  std::string best = nearest_name(word, names);
  if (best.empty()) return best;
  // A slip of a key or two: more than that is another word ("Player" is not a misspelt "Water").
  const std::size_t len = word.size(), limit = len <= 2 ? 0 : len <= 4 ? 1 : len <= 8 ? 2 : 3;
  // Measured again on the lower-case forms, so that differences in case do not use up the limit.
  return edit_distance(low, lower(best)) <= limit ? best : std::string();
}

std::string nearest_hint(std::string_view word, const std::vector<std::string>& names) {
  std::string best = close_name(word, names);
  // Dumping the name as JSON adds the quotes and escapes special characters in it.
  return best.empty() ? "" : " (nearest known: " + json(best).dump() + ")";
}

namespace {

// Being noreturn, it can end a loader's last branch without a return value after it. The error
// carries the default "wrong-type" code and an empty `where`, which enclosing codecs extend.
[[noreturn]] void wrong(const std::string& expected, const json& v) {
  throw field_error("expected " + expected + ", got " + describe_json(v));
}

template <class T>
class simple_codec : public field_codec {
 public:
  using loader = T (*)(const json&);
  using saver = json (*)(const T&);
  simple_codec(std::string expected, loader l, saver s) : expected_(std::move(expected)), load_(l), save_(s) {}
  std::string expected() const override { return expected_; }
  // The loader runs before the assignment, so a value it refuses leaves the member as it was.
  void load(void* dst, const json& v, load_context&, bool) const override { *static_cast<T*>(dst) = load_(v); }
  json save(const void* src) const override { return save_(*static_cast<const T*>(src)); }
  void copy(void* dst, const void* src, const ref_remap&) const override {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
  }

 private:
  std::string expected_;
  loader load_;
  saver save_;
};

// Takes `expected` from the caller so that the message fits the field. 1e39 is a valid double, but
// it exceeds float's maximum of about 3.4e38 and is refused.
float finite_number(const json& v, const char* expected) {
  if (!v.is_number()) wrong(expected, v);
  double d = v.get<double>();
  // Beyond float's range the conversion is undefined: treat it like a non-number.
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) wrong(expected, v);
  return static_cast<float>(d);
}

vec3 load_vec3(const json& v) {
  const char* e = "a vector [x, y, z]";
  if (v.is_array() && v.size() == 3) {
    // Checks all three elements before converting, so that a non-number is reported with the whole
    // list. A number out of float's range is reported by itself, from finite_number.
    for (auto& c : v)
      if (!c.is_number()) wrong(e, v);
    return {finite_number(v[0], e), finite_number(v[1], e), finite_number(v[2], e)};
  }
  // Size 3 together with the three keys rules out extra members, so a misspelt or additional key
  // is refused and not dropped.
  if (v.is_object() && v.size() == 3 && v.contains("x") && v.contains("y") && v.contains("z"))
    return {finite_number(v["x"], e), finite_number(v["y"], e), finite_number(v["z"], e)};
  wrong(e, v);
}

json save_vec3(const vec3& p) { return json::array({p.x, p.y, p.z}); }

}  // namespace

const field_codec& int_codec() {
  // One shared instance for the life of the program, so the registry can keep its address without
  // owning it. The other codecs without parameters do the same.
  static const simple_codec<int> c(
      "an integer",
      [](const json& v) -> int {
        // Only JSON integers get in here; 1.0 and 1.5 are floating-point values and fall through
        // to wrong().
        if (v.is_number_integer()) {
          // An unsigned value beyond long long's range would read as a negative one.
          const bool fits = v.is_number_unsigned() ? v.get<unsigned long long>() <= std::numeric_limits<int>::max()
                                                   : v.get<long long>() >= std::numeric_limits<int>::min() &&
                                                         v.get<long long>() <= std::numeric_limits<int>::max();
          if (fits) return static_cast<int>(v.get<long long>());
          // The kind is right but the range is not, hence "bad-value": 3000000000 ends up here.
          throw field_error("expected a 32-bit integer (-2147483648 to 2147483647), got " + v.dump(), "", "bad-value");
        }
        wrong("an integer", v);
      },
      [](const int& i) { return json(i); });
  return c;
}

const field_codec& float_codec() {
  static const simple_codec<float> c(
      "a number", [](const json& v) { return finite_number(v, "a number"); },
      [](const float& f) { return json(f); });
  return c;
}

const field_codec& double_codec() {
  static const simple_codec<double> c(
      "a number", [](const json& v) -> double { return finite_number(v, "a number"); },
      [](const double& f) { return json(f); });
  return c;
}

const field_codec& bool_codec() {
  static const simple_codec<bool> c(
      "true or false",
      [](const json& v) -> bool {
        if (!v.is_boolean()) wrong("true or false", v);
        return v.get<bool>();
      },
      [](const bool& b) { return json(b); });
  return c;
}

const field_codec& string_codec() {
  static const simple_codec<std::string> c(
      "a string",
      [](const json& v) -> std::string {
        if (!v.is_string()) wrong("a string", v);
        return v.get<std::string>();
      },
      [](const std::string& s) { return json(s); });
  return c;
}

namespace {
// Codec for a string member restricted to a fixed set of words. The match is exact, including
// case; a near miss such as another case is refused, with the right word offered in the message.
class word_codec_t : public field_codec {
 public:
  explicit word_codec_t(std::vector<std::string> words) : words_(std::move(words)) {}
  std::string expected() const override {
    std::string out = "one of";
    for (std::size_t i = 0; i < words_.size(); ++i) out += (i ? ", " : " ") + json(words_[i]).dump();
    return out;
  }
  void load(void* dst, const json& v, load_context&, bool) const override {
    if (!v.is_string()) wrong(expected(), v);
    const std::string& w = v.get_ref<const std::string&>();
    if (std::find(words_.begin(), words_.end(), w) == words_.end())
      throw field_error("expected " + expected() + ", got " + v.dump() + nearest_hint(w, words_));
    *static_cast<std::string*>(dst) = w;
  }
  json save(const void* src) const override { return *static_cast<const std::string*>(src); }
  void copy(void* dst, const void* src, const ref_remap&) const override {
    *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src);
  }

 private:
  std::vector<std::string> words_;
};
}  // namespace

// Makes a new codec for each word list, which the caller owns; one_of passes it to the registry to
// keep.
std::unique_ptr<field_codec> word_codec(std::vector<std::string> words) {
  return std::make_unique<word_codec_t>(std::move(words));
}

const field_codec& vec3_codec() {
  static const simple_codec<vec3> c("a vector [x, y, z]", load_vec3, save_vec3);
  return c;
}

const field_codec& quat_codec() {
  // The member holds a quat while level data holds angles, so both directions convert. Loading
  // goes through load_vec3, so the list form and the x, y, z object form both work.
  static const simple_codec<quat> c(
      "Euler angles [x, y, z]", [](const json& v) { return quat::euler(load_vec3(v)); },
      [](const quat& q) { return save_vec3(q.euler_angles()); });
  return c;
}

namespace {

// Loading only registers the wish: the object may not exist yet while the tree is being built.
class object_ref_codec_t : public field_codec {
 public:
  std::string expected() const override { return "an object reference \"@path\" or null"; }
  bool is_reference() const override { return true; }
  void load(void* dst, const json& v, load_context& ctx, bool required) const override {
    auto* r = static_cast<object_ref*>(dst);
    if (v.is_null()) {
      if (required) throw field_error("a reference is required here, got null", "", "missing-ref");
      *r = nullptr;
      return;
    }
    // rfind with position 0 looks at the first character only, so this is a starts-with test. The
    // is_string check must come first, as get<std::string> throws on other kinds.
    if (!v.is_string() || v.get<std::string>().rfind('@', 0) != 0) wrong(expected(), v);
    ctx.resolve_object(v.get<std::string>(), required, [r](game_object* o) { *r = o; });
  }
  json save(const void* src) const override {
    auto* o = static_cast<const object_ref*>(src)->get();
    return o ? json(o->path()) : json(nullptr);
  }
  void copy(void* dst, const void* src, const ref_remap& remap) const override {
    auto* s = static_cast<const object_ref*>(src);
    auto* d = static_cast<object_ref*>(dst);
    // A target that was copied along is replaced by its copy; a target outside the copied set is
    // not in the map, so the copy shares the original's reference.
    auto it = remap.objects.find(s->get());
    *d = it != remap.objects.end() ? object_ref(it->second) : *s;
  }
};

// Works through component_ref_base, so one class serves references to every component type; type_
// and accepts_ carry what is specific to the type.
class component_ref_codec_t : public field_codec {
 public:
  component_ref_codec_t(std::type_index t, std::string label, std::function<bool(const component*)> accepts)
      : type_(t), label_(std::move(label)), accepts_(std::move(accepts)) {}
  std::string expected() const override { return "a component reference \"@path\" or \"@path#type\", or null"; }
  std::type_index referenced_type() const override { return type_; }
  bool is_reference() const override { return true; }
  void load(void* dst, const json& v, load_context& ctx, bool required) const override {
    auto* r = static_cast<component_ref_base*>(dst);
    if (v.is_null()) {
      if (required) throw field_error("a reference is required here, got null", "", "missing-ref");
      *r = component_ref_base();
      return;
    }
    if (!v.is_string() || v.get<std::string>().rfind('@', 0) != 0) wrong(expected(), v);
    // The callback runs later and captures `this` for accepts_, so the codec must outlive the
    // loading; the registry owns those made by codec_for. A null component skips the type check
    // and clears the reference.
    ctx.resolve_component(v.get<std::string>(), required, type_, [r, this](component* c) {
      if (c && !accepts_(c)) return false;
      *r = component_ref_base(c);
      return true;
    });
  }
  json save(const void* src) const override {
    auto* c = static_cast<const component_ref_base*>(src)->get_base();
    if (!c) return nullptr;
    // Appends the registration's name, which tells apart several components on the same object.
    return c->object().path() + "#" + std::string(c->type_name());
  }
  void copy(void* dst, const void* src, const ref_remap& remap) const override {
    auto* s = static_cast<const component_ref_base*>(src);
    auto* d = static_cast<component_ref_base*>(dst);
    auto it = remap.components.find(s->get_base());
    *d = it != remap.components.end() ? component_ref_base(it->second) : *s;
  }

 private:
  std::type_index type_;
  std::string label_;
  std::function<bool(const component*)> accepts_;
};

// Takes either a ready mask or a list of layers, and saves as an unsigned number in both cases.
class layer_mask_codec_t : public field_codec {
 public:
  std::string expected() const override { return "a layer mask (an integer of layer bits or a list of layer names)"; }
  void load(void* dst, const json& v, load_context& ctx, bool) const override {
    auto* m = static_cast<layer_mask*>(dst);
    if (v.is_number_integer()) {
      auto i = v.get<long long>();
      // The unsigned test is needed because a value beyond long long's range would read as
      // negative in `i` and could pass the other two.
      if ((v.is_number_unsigned() && v.get<unsigned long long>() > 0xffffffffULL) || i < std::numeric_limits<int>::min() ||
          i > 0xffffffffLL)
        throw field_error("expected a layer mask of 32 bits (-2147483648 to 4294967295), got " + v.dump());
      // Negative numbers keep their bit pattern: -1 becomes 0xffffffff, every layer.
      m->value = static_cast<std::uint32_t>(i);
      return;
    }
    if (!v.is_array()) wrong(expected(), v);
    // Collected apart from the member, so a bad element leaves the old mask in place. An empty
    // list gives 0, no layer at all.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const json& e = v[i];
      int layer = -1;
      // Values out of range are pinned to -1 or 32 before narrowing, and the check below refuses
      // both. A plain cast would turn 4294967296 into 0 and accept it as layer 0.
      if (e.is_number_integer()) layer = e.is_number_unsigned() ? (e.get<unsigned long long>() <= 31 ? e.get<int>() : 32)
                                                                 : static_cast<int>(std::clamp<long long>(e.get<long long>(), -1, 32));
      else if (e.is_string()) {
        try {
          layer = ctx.layer(e.get<std::string>());
        } catch (field_error& err) {
          // Rethrown to add the element's index, which the lookup does not know; message and code
          // stay the same.
          throw field_error(err.what(), "[" + std::to_string(i) + "]", err.code);
        }
      } else throw field_error("expected a layer name or number, got " + describe_json(e), "[" + std::to_string(i) + "]");
      if (layer < 0 || layer > 31) throw field_error("layer numbers run from 0 to 31, got " + e.dump(), "[" + std::to_string(i) + "]", "bad-value");
      // The list [0, 3] gives 1 | 8 = 9. A layer listed twice sets the same bit again.
      bits |= 1u << layer;
    }
    m->value = bits;
  }
  json save(const void* src) const override { return json(static_cast<const layer_mask*>(src)->value); }
  void copy(void* dst, const void* src, const ref_remap&) const override {
    *static_cast<layer_mask*>(dst) = *static_cast<const layer_mask*>(src);
  }
};

// The lookup is a template argument, so one class serves each kind of asset that load_context
// finds by name. Null clears the field whatever `required` says, and is_reference() stays false.
template <class A, A (load_context::*lookup)(const std::string&)>
class asset_codec_t : public field_codec {
 public:
  explicit asset_codec_t(std::string what) : what_(std::move(what)) {}
  std::string expected() const override { return "the name of " + what_ + " or null"; }
  void load(void* dst, const json& v, load_context& ctx, bool) const override {
    auto* a = static_cast<A*>(dst);
    if (v.is_null()) {
      *a = nullptr;
      return;
    }
    if (!v.is_string()) wrong(expected(), v);
    *a = (ctx.*lookup)(v.get<std::string>());
  }
  json save(const void* src) const override {
    auto& a = *static_cast<const A*>(src);
    return a ? json(a->name) : json(nullptr);
  }
  void copy(void* dst, const void* src, const ref_remap&) const override {
    *static_cast<A*>(dst) = *static_cast<const A*>(src);
  }

 private:
  std::string what_;
};

// Handles a vector of any element type through four callbacks that hide that type. The element
// codec is held by reference and must outlive this one.
class list_codec_t : public field_codec {
 public:
  list_codec_t(const field_codec& el, std::function<void(void*, std::size_t)> resize,
               std::function<std::size_t(const void*)> size, std::function<void*(void*, std::size_t)> at_mut,
               std::function<const void*(const void*, std::size_t)> at)
      : el_(el), resize_(std::move(resize)), size_(std::move(size)), at_mut_(std::move(at_mut)), at_(std::move(at)) {}
  std::string expected() const override { return "a list of " + strip_article(el_.expected()); }
  bool is_reference() const override { return el_.is_reference(); }
  std::type_index referenced_type() const override { return el_.referenced_type(); }
  void load(void* dst, const json& v, load_context& ctx, bool required) const override {
    if (!v.is_array()) wrong(expected(), v);
    // Sized once, before any element loads: reference elements leave their addresses in callbacks
    // that run later, and a further resize could move them.
    resize_(dst, v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      try {
        // The list's `required` applies to each element, so a null entry in a required list of
        // references is refused, while an empty list passes.
        el_.load(at_mut_(dst, i), v[i], ctx, required);
      } catch (field_error& e) {
        throw field_error(e.what(), "[" + std::to_string(i) + "]" + e.where, e.code);
      }
    }
  }
  json save(const void* src) const override {
    json out = json::array();
    for (std::size_t i = 0, n = size_(src); i < n; ++i) out.push_back(el_.save(at_(src, i)));
    return out;
  }
  void copy(void* dst, const void* src, const ref_remap& remap) const override {
    std::size_t n = size_(src);
    resize_(dst, n);
    for (std::size_t i = 0; i < n; ++i) el_.copy(at_mut_(dst, i), at_(src, i), remap);
  }

 private:
  // Lets the element's text follow "a list of": "an integer" gives "a list of integer". Text
  // without a leading article, such as "one of ...", stays whole.
  static std::string strip_article(std::string s) {
    for (const char* a : {"an ", "a ", "the "})
      if (s.rfind(a, 0) == 0) return s.substr(std::string(a).size());
    return s;
  }
  const field_codec& el_;
  std::function<void(void*, std::size_t)> resize_;
  std::function<std::size_t(const void*)> size_;
  std::function<void*(void*, std::size_t)> at_mut_;
  std::function<const void*(const void*, std::size_t)> at_;
};

// Reads the record's fields at each call and not at construction, so fields declared after the
// codec was made count too. The record type is held by reference; the registry keeps it.
class record_codec_t : public field_codec {
 public:
  explicit record_codec_t(const component_type& rec) : rec_(rec) {}
  std::string expected() const override { return "a " + rec_.name + " record (an object)"; }
  bool is_reference() const override {
    for (auto& f : rec_.fields)
      if (f.codec->is_reference()) return true;
    return false;
  }
  void load(void* dst, const json& v, load_context& ctx, bool) const override {
    if (!v.is_object()) wrong(expected(), v);
    // Goes by the keys present and not by the declared fields: a key that is not declared is an
    // error, and a field left out keeps the value it had.
    for (auto& [k, val] : v.items()) {
      const field_desc* f = rec_.find_field(k);
      if (!f) {
        std::vector<std::string> names;
        for (auto& fl : rec_.fields) names.push_back(fl.name);
        throw field_error("unknown field of " + rec_.name + nearest_hint(k, names), "." + k, "unknown-field");
      }
      try {
        // Each field's own need decides here; the `required` given for the record as a whole is
        // not used.
        f->codec->load(f->access(dst), val, ctx, f->need == ref_need::required);
      } catch (field_error& e) {
        // The path grows outwards: ".motor" from an inner record becomes "[2].motor" in the list
        // and ".wheels[2].motor" here, for a field named wheels.
        throw field_error(e.what(), "." + k + e.where, e.code);
      }
    }
    // A required reference the record leaves out is as unset as a component's (loader_checks.cpp).
    for (auto& f : rec_.fields)
      if (f.need == ref_need::required && f.codec->is_reference() && !v.contains(f.name))
        throw field_error("a required reference is not set", "." + f.name, "missing-ref");
  }
  json save(const void* src) const override {
    json out = json::object();
    for (auto& f : rec_.fields) out[f.name] = f.codec->save(f.access(const_cast<void*>(src)));
    return out;
  }
  void copy(void* dst, const void* src, const ref_remap& remap) const override {
    for (auto& f : rec_.fields) f.codec->copy(f.access(dst), f.access(const_cast<void*>(src)), remap);
  }

 private:
  const component_type& rec_;
};

}  // namespace

const field_codec& object_ref_codec() {
  static const object_ref_codec_t c;
  return c;
}
const field_codec& layer_mask_codec() {
  static const layer_mask_codec_t c;
  return c;
}
const field_codec& clip_codec() {
  static const asset_codec_t<audio_clip, &load_context::clip> c("a sound clip");
  return c;
}
const field_codec& texture_codec() {
  static const asset_codec_t<texture, &load_context::texture_named> c("a texture");
  return c;
}
const field_codec& json_codec() {
  // Both directions hand the value through unchanged, so null is an ordinary value here and not a
  // missing one.
  static const simple_codec<json> c(
      "any JSON value", [](const json& v) { return v; }, [](const json& v) { return v; });
  return c;
}
const field_codec& secret_codec() {
  static const simple_codec<secret_string> c(
      "a string",
      [](const json& v) -> secret_string {
        // Does not go through wrong(), which would quote the offending value in the message.
        if (!v.is_string()) throw field_error("expected a string");  // the value itself stays unshown
        return {v.get<std::string>()};
      },
      [](const secret_string& s) -> json {
        // An empty value saves as an empty string, so inspection can tell an unset one from a
        // masked one.
        if (s.value.empty()) return "";
        // The last four characters show only from 13 characters up. The stars are eight in either
        // case, so they do not give away the length.
        if (s.value.size() <= 12) return "********";
        return "********" + s.value.substr(s.value.size() - 4);
      });
  return c;
}
std::unique_ptr<field_codec> component_ref_codec(std::type_index type, std::string label,
                                                 std::function<bool(const component*)> accepts) {
  return std::make_unique<component_ref_codec_t>(type, std::move(label), std::move(accepts));
}
// Keeps a reference to `element`, not a copy, so that codec has to live at least as long as the
// one returned.
std::unique_ptr<field_codec> list_codec(const field_codec& element, std::function<void(void*, std::size_t)> resize,
                                        std::function<std::size_t(const void*)> size,
                                        std::function<void*(void*, std::size_t)> at_mut,
                                        std::function<const void*(const void*, std::size_t)> at) {
  return std::make_unique<list_codec_t>(element, std::move(resize), std::move(size), std::move(at_mut), std::move(at));
}
std::unique_ptr<field_codec> record_codec(const component_type& record) {
  return std::make_unique<record_codec_t>(record);
}

}  // namespace codecs
}  // namespace engine
