/*
 * Loads JSON levels into worlds that know a small set of component types made for these tests, and
 * checks the objects, references and settings that result or the faults that are reported. Most
 * tests hand their text to one helper that owns both the world and the load result, while include
 * tests read files from the levels folder. Two tables drive the fault tests, one comparing exact
 * messages, the other codes and positions. One rule runs through them: a level with a fault adds
 * nothing to the world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/level/loader.h"
#include "platform/scene/registry.h"
#include "platform/media/audio_source.h"
#include "platform/media/register_media.h"
#include "platform/runtime/world.h"

namespace {

using namespace engine;

// Carries one member for each kind of value the tests write: numbers, text, references to objects
// and components, a list, assets and a layer mask. Its members start out empty or zero, so a value
// read after a load came from the level.
struct probe : component {
  int hp = 0;
  float speed = 0;
  std::string label;
  object_ref target;
  ref<probe> buddy;
  std::vector<object_ref> list;
  audio_clip clip;
  texture skin;
  layer_mask mask;
  // Not registered as a field, so a level cannot set it; awake is what fills it in.
  bool target_at_awake = false;
  // Records whether the reference was already resolved when awake ran. Looking at target after the
  // load could not tell the two orders apart.
  void awake() override { target_at_awake = static_cast<bool>(target); }
};

// A base class without its own registration, as a field type.
struct part : component {};
// Registered under its own name while its base is not, so a ref<part> can be filled just by a
// component that derives from part.
struct wheel : part {
  float radius = 1;
};
// A body-like type an object may hold once.
struct solo : component {};
// A plain struct, not a component: it is registered as a record and lives inside a holder. Its
// reference shows that resolving reaches into records and lists of records.
struct axle {
  ref<part> left;
  bool motor = false;
};

// Holds references by base type, by exact type, to an object, and inside a single record and a
// list of them.
struct holder : component {
  ref<part> any_part;
  ref<wheel> a_wheel;
  // Registered as required, so a level with a holder loads only if it sets this member to
  // something that resolves.
  object_ref must;
  axle front;
  std::vector<axle> axles;
};

// The default size passes the validator, so a fault arises just from a size written in the level.
struct box : component {
  vec3 size{1, 1, 1};
};

const component_registry& probe_registry() {
  // Built once and kept until the program ends, so worlds and results in all tests may refer to it
  // without caring about lifetime.
  static const component_registry* reg = [] {
    auto* r = new component_registry();
    // Brings in audio_source, which several levels below place beside the test types.
    register_media_components(*r);
    r->add<probe>("probe")
        .field("hp", &probe::hp)
        .field("speed", &probe::speed)
        .field("label", &probe::label)
        .field("target", &probe::target)
        .field("buddy", &probe::buddy)
        .field("list", &probe::list)
        .field("clip", &probe::clip)
        .field("skin", &probe::skin)
        .field("mask", &probe::mask);
    r->add<wheel>("wheel").field("radius", &wheel::radius);
    // Two of these on one object are a fault, whether or not other components stand between them.
    r->add<solo>("solo").one_per_object();
    // Describes the record by its own name, which is what messages use: a misspelt key in front is
    // an "unknown field of axle".
    r->add_record<axle>("axle").field("left", &axle::left).field("motor", &axle::motor);
    r->add<holder>("holder")
        .field("any_part", &holder::any_part)
        .field("a_wheel", &holder::a_wheel)
        .field("must", &holder::must, field_role::authored, ref_need::required)
        .field("front", &holder::front)
        .field("axles", &holder::axles);
    // The validator sees the finished component and reports by field name: size [1, 0, 1] fails on
    // y and reads "box.size: every side must be longer than 0".
    r->add<box>("box").field("size", &box::size).validate([](const box& b, field_faults& f) {
      if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) f.add("size", "every side must be longer than 0");
    });
    return r;
  }();
  return *reg;
}

// An absolute folder taken from the build, so tests that use it do not depend on the working
// directory. Messages that name the folder contain the same macro.
std::string levels_dir() { return std::string(SANDBOX_SOURCE_DIR) + "/tests/levels"; }

// Loads the text in its constructor and keeps the world alive beside the result, so pointers taken
// from the world stay good for the whole test.
struct loaded {
  world w{probe_registry()};
  load_result result;
  // "t.json" is just the name that messages carry; no such file is read. The last argument is the
  // folder that includes are looked up in.
  explicit loaded(const std::string& text) { result = load_level_text(w, text, "t.json", levels_dir()); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (auto& f : result.faults) out.push_back(f.text());
    return out;
  }
  // Gives null when either the object or the component is absent. Tests that use the result
  // directly first assert that the load went well.
  template <class T>
  T* at(const std::string& path) const {
    auto* o = w.find_path(path);
    return o ? o->get_component<T>() : nullptr;
  }
};

// Failure text: all messages, one to a line.
std::string all_faults(const load_result& r) {
  std::string s;
  for (auto& f : r.faults) s += f.text() + "\n";
  return s;
}

// One level that touches the main features at once: a named layer, assets, placement, fields of
// each kind on the probe, and references up, down and across the tree, some to objects that come
// later in the text.
TEST(Loader, BuildsObjectsComponentsFieldsAndReferences) {
  loaded l(R"({
    "layers": { "8": "vehicle" },
    "assets": { "clips": { "boom": { "length": 1.5 } }, "textures": { "wood": {} } },
    "objects": [
      { "name": "crate", "tag": "wood", "layer": "vehicle", "position": [1, 2, 3], "rotation": [0, 90, 0],
        "scale": [2, 2, 2],
        "components": [
          { "type": "probe", "hp": 250, "speed": 1.5, "label": "x", "target": "@./pieces", "buddy": "@other",
            "list": ["@.", "@other/inner", null], "clip": "boom", "skin": "wood", "mask": ["vehicle", 0] },
          { "type": "audio_source", "enabled": false, "clip": "boom", "volume": 0.25 }
        ],
        "children": [ { "name": "pieces", "active": false } ] },
      { "name": "other", "components": [ { "type": "probe", "target": "@../crate/pieces" } ],
        "children": [ { "name": "inner" } ] }
    ]
  })");
  // Stops here on a failed load, since the lines below follow pointers into the built scene.
  ASSERT_TRUE(l.result.ok) << all_faults(l.result);
  auto* crate = l.w.find_path("crate");
  ASSERT_TRUE(crate);
  EXPECT_EQ(crate->tag(), "wood");
  EXPECT_EQ(crate->layer(), 8);
  EXPECT_EQ(crate->transform().local_position(), vec3(1, 2, 3));
  // Compared with a tolerance, as the angle may not come back exactly the number written.
  EXPECT_NEAR(crate->transform().local_euler_angles().y, 90, 1e-3);
  EXPECT_EQ(crate->transform().local_scale(), vec3(2, 2, 2));
  EXPECT_FALSE(crate->is_template());
  auto* p = crate->get_component<probe>();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->hp, 250);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_EQ(p->target.get(), l.w.find_path("crate/pieces"));
  // An inactive object is still found by path and can be the target of a reference.
  EXPECT_FALSE(p->target->active_self());
  EXPECT_TRUE(p->target_at_awake) << "references are set before awake";
  EXPECT_EQ(p->buddy.get(), l.at<probe>("other"));
  // The null entry keeps its place, so the list has three elements and the last one is empty.
  ASSERT_EQ(p->list.size(), 3u);
  // "@." is the object that holds the component, and a path without a leading dot, such as
  // "@other/inner", starts at a scene root.
  EXPECT_EQ(p->list[0].get(), crate);
  EXPECT_EQ(p->list[1].get(), l.w.find_path("other/inner"));
  EXPECT_FALSE(p->list[2]);
  EXPECT_EQ(p->clip, l.w.find_clip("boom"));
  EXPECT_FLOAT_EQ(p->clip->length, 1.5f);
  EXPECT_EQ(p->skin, l.w.find_texture("wood"));
  // A mask list mixes names and numbers: "vehicle" is layer 8 and gives 256, layer 0 gives 1,
  // together 257.
  EXPECT_EQ(p->mask.value, (1u << 8) | 1u);
  auto* a = crate->get_component<audio_source>();
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->enabled());
  // For a root object ".." leads to the scene level, so the path goes on to its sibling crate.
  EXPECT_EQ(l.at<probe>("other")->target.get(), l.w.find_path("crate/pieces"));
  EXPECT_EQ(l.w.layer_from_name("vehicle"), 8);
}

// A reference need not name the component type. The child w holds a probe and a wheel; "@./w"
// skips the probe, as it is no part, and finds the wheel, while "@./w#wheel" names it outright.
TEST(Loader, ComponentReferencesTakeTheFieldsTypeOrADerivedOne) {
  loaded l(R"({ "objects": [
    { "name": "car", "components": [
        { "type": "holder", "any_part": "@./w", "a_wheel": "@./w#wheel", "must": "@.",
          "front": { "left": "@car/w", "motor": true }, "axles": [ { "left": "@./w#wheel" } ] } ],
      "children": [ { "name": "w", "components": [ { "type": "probe" }, { "type": "wheel", "radius": 0.4 } ] } ] } ] })");
  ASSERT_TRUE(l.result.ok) << all_faults(l.result);
  auto* h = l.at<holder>("car");
  auto* w = l.at<wheel>("car/w");
  EXPECT_EQ(h->any_part.get(), w);
  EXPECT_EQ(h->a_wheel.get(), w);
  // The same lookup inside a record, here with a path from the scene root.
  EXPECT_EQ(h->front.left.get(), w);
  EXPECT_TRUE(h->front.motor);
  ASSERT_EQ(h->axles.size(), 1u);
  EXPECT_EQ(h->axles[0].left.get(), w);
}

// Checks which references move with a copy: those into the template's own tree must lead to the
// copy's matching object, and those to the outside must stay as they are.
TEST(Loader, TemplateCopiesPointIntoTheirOwnTree) {
  loaded l(R"({
    "templates": {
      "rabbit": { "tag": "enemy", "components": [
          { "type": "probe", "hp": 100, "target": "@./head", "buddy": "@template:rabbit/head#probe",
            "list": ["@template:rabbit", "@keeper"] } ],
        "children": [ { "name": "head", "components": [ { "type": "probe", "target": "@.." } ] } ] },
      "pack": { "children": [ { "template": "rabbit", "name": "r1" }, { "template": "rabbit", "name": "r2" } ] }
    },
    "objects": [
      { "name": "keeper" },
      { "template": "rabbit", "name": "rabbit_2", "position": [3, 0, 8],
        "components": [ { "type": "probe", "hp": 50 } ],
        "set": { "head#probe.label": "copied", "#probe.speed": 2 } },
      { "template": "pack" },
      { "template": "rabbit", "set": { "#probe.target": null } }
    ]
  })");
  ASSERT_TRUE(l.result.ok) << all_faults(l.result);
  // Run for a copy placed directly and for two copies nested in another template, which must not
  // end up pointing at each other or at the template.
  auto check = [&](const std::string& root) {
    SCOPED_TRACE(root);
    auto* o = l.w.find_path(root);
    ASSERT_TRUE(o);
    auto* p = o->get_component<probe>();
    auto* head = o->find_child("head");
    ASSERT_TRUE(p && head);
    EXPECT_EQ(o->tag(), "enemy");
    EXPECT_EQ(p->target.get(), head);
    // Written as "@template:rabbit/head#probe", a path that names the template itself, yet in a
    // copy it leads to the copy's own head.
    EXPECT_EQ(p->buddy.get(), head->get_component<probe>());
    ASSERT_EQ(p->list.size(), 2u);
    EXPECT_EQ(p->list[0].get(), o);
    // The keeper is no part of the template, so all copies share this one object.
    EXPECT_EQ(p->list[1].get(), l.w.find_path("keeper"));
    EXPECT_EQ(head->get_component<probe>()->target.get(), o);
  };
  check("rabbit_2");
  check("pack/r1");
  check("pack/r2");
  // A probe listed on the copy changes the one from the template instead of adding a second: hp
  // becomes 50, and the references checked above are kept.
  EXPECT_EQ(l.at<probe>("rabbit_2")->hp, 50);
  // In a "set" path the part before "#" is the child; with nothing there it is the copy's root.
  EXPECT_FLOAT_EQ(l.at<probe>("rabbit_2")->speed, 2);
  EXPECT_EQ(l.at<probe>("rabbit_2/head")->label, "copied");
  // Changes made to rabbit_2 do not leak into other copies, which keep the template's 100.
  EXPECT_EQ(l.at<probe>("pack/r1")->hp, 100);
  EXPECT_EQ(l.w.find_path("rabbit_2")->transform().local_position(), vec3(3, 0, 8));
  // This copy has no name in the level, so it is found under the name of its template.
  EXPECT_FALSE(l.at<probe>("rabbit")->target) << "a later override replaces the template's reference";
  // The templates stay templates, pointing into themselves.
  auto* t = l.w.find_template("rabbit");
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->is_template());
  // Building copies must not redirect the template's own references, or later copies would inherit
  // them.
  EXPECT_EQ(t->get_component<probe>()->target.get(), t->find_child("head"));
  ASSERT_TRUE(l.w.find_template("pack"));
  // The rabbits inside pack are parts of that template and do not count as templates themselves.
  EXPECT_EQ(l.w.templates().size(), 2u);
  // instantiate at run time remaps the same way.
  auto& c = l.w.instantiate(*t);
  EXPECT_EQ(c.get_component<probe>()->target.get(), c.find_child("head"));
}

// An override of a record is merged key by key: the copy names just motor, so left keeps the
// template's reference, which is then led to the copy's own wheel.
TEST(Loader, ARecordOverrideInACopyKeepsTheTemplatesOtherKeys) {
  loaded l(R"({
    "templates": { "car": {
      "components": [ { "type": "holder", "must": "@.", "front": { "left": "@./w", "motor": false } } ],
      "children": [ { "name": "w", "components": [ { "type": "wheel" } ] } ] } },
    "objects": [ { "template": "car", "set": { "#holder.front": { "motor": true } } } ] })");
  ASSERT_TRUE(l.result.ok) << all_faults(l.result);
  auto* h = l.at<holder>("car");
  EXPECT_TRUE(h->front.motor);
  EXPECT_EQ(h->front.left.get(), l.at<wheel>("car/w"));
  EXPECT_EQ(h->must.get(), l.w.find_path("car"));
}

TEST(Loader, IncludesMergeLayersAssetsTemplatesObjectsAndSettings) {
  // The same steps as the helper, but with load_level, since the includes start from a file on
  // disk.
  world w(probe_registry());
  auto r = load_level(w, levels_dir() + "/merge_main.json");
  ASSERT_TRUE(r.ok) << all_faults(r);
  std::vector<std::string> names;
  for (auto* o : w.roots()) names.push_back(o->name());
  EXPECT_EQ(names, (std::vector<std::string>{"from_part", "shared", "main", "shell_copy"}))
      << "included objects first, a file included twice merged once";
  EXPECT_EQ(w.find_path("from_part")->layer(), 9);
  auto* p = w.find_path("main")->get_component<probe>();
  EXPECT_EQ(p->clip, w.find_clip("step"));
  // A scene object may refer to a template on purpose. It then gets the template itself, though a
  // copy of it stands in the same scene.
  EXPECT_EQ(p->target.get(), w.find_template("shell"));
  // Layers 9 and 2 give 512 + 4 = 516.
  EXPECT_EQ(p->mask.value, (1u << 9) | (1u << 2));
  EXPECT_EQ(w.find_path("shell_copy")->get_component<probe>()->hp, 3);
  EXPECT_EQ(w.find_texture("wood")->width, 64);
  EXPECT_FLOAT_EQ(w.settings().fixed_delta_time, 0.01f);
  // The step must reach the world's clock too, not just the stored settings.
  EXPECT_FLOAT_EQ(w.time().fixed_delta_time(), 0.01f);
  EXPECT_EQ(w.settings().gravity, vec3(0, -5, 0));
}

// Children nested deeper than any level needs, and values nested far deeper still (a generated or
// hostile file), are one fault each, not a stack overflow in any pass over the tree or value.
TEST(Loader, ObjectsAndValuesNestedTooDeepAreOneFault) {
  // Puts depth objects named n around one leaf, so the deepest object is at level depth + 1: 210
  // gives 211, above the 200 allowed.
  auto nested_objects = [](int depth) {
    std::string text = R"({ "objects": [ )";
    for (int i = 0; i < depth; ++i) text += R"({ "name": "n", "children": [ )";
    text += R"({ "name": "leaf" })";
    for (int i = 0; i < depth; ++i) text += " ] }";
    return text + " ] }";
  };
  // Wraps the number 1 depth times in the given brackets, as the text of a component on a shallow
  // object, so the depth is all in the value.
  auto nested_value = [](int depth, const char* open, const char* close) {
    std::string text = R"({ "objects": [ { "name": "crate", "components": [ { "type": "text_mesh", "text": )";
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text + " } ] } ] }";
  };
  struct deep {
    std::string text;
    const char* says;
  };
  // Two limits are at work. An object level costs two value levels, its list and itself, so 210
  // nested objects reach about 423 values deep, below 450, and the object limit answers. With
  // 50,000 the value limit answers first.
  const std::vector<deep> cases = {
      {nested_objects(210), ": objects nest deeper than 200 levels"},
      {nested_objects(50'000), "t.json: values nest deeper than 450 levels (in objects/n/children/n/children/n/...)"},
      {nested_value(100'000, "[", "]"), "values nest deeper than 450 levels (in objects/crate/components/text_mesh/text/0/...)"},
      {nested_value(5'000, R"({"a": )", "}"), "values nest deeper than 450 levels"},
  };
  for (auto& c : cases) {
    loaded l(c.text);
    EXPECT_FALSE(l.result.ok);
    auto t = l.texts();
    // A single fault, not one per level. The output is cut, as messages about such levels could be
    // very long.
    ASSERT_EQ(t.size(), 1u) << all_faults(l.result).substr(0, 400);
    EXPECT_NE(t[0].find(c.says), std::string::npos) << t[0].substr(0, 200);
    EXPECT_EQ(l.w.object_count(), 0u);
  }
}

// One case per kind of fault: the level text and the exact message.
struct fault_case {
  // Becomes the test's name, so it must differ from the others even after the name function below
  // has replaced spaces and punctuation.
  const char* what;
  const char* level;
  // Compared whole, with file, object, component and field, not as a substring.
  const char* text;
};

// GoogleTest finds this by the argument's type and prints the short name in place of the raw bytes
// of the struct.
void PrintTo(const fault_case& c, std::ostream* os) { *os << c.what; }

/// Seven templates, each holding ten copies of the one before: "t6" alone is 1,111,111 objects.
const char* multiplying_templates() {
  // Static, because the table keeps the bare pointer to its characters until the tests have run.
  static const std::string text = [] {
    std::string t = R"({ "templates": { "t0": {})";
    // A template counts itself and ten of the one before: 1, 11, 111, 1,111, then 11,111 for t4.
    // That is the first above 10,000, which is why the expected message names t4 and not t6.
    for (int k = 1; k <= 6; ++k) {
      t += ", \"t" + std::to_string(k) + "\": { \"children\": [";
      for (int i = 0; i < 10; ++i) t += std::string(i ? ", " : "") + "{ \"template\": \"t" + std::to_string(k - 1) + "\" }";
      t += "] }";
    }
    return t + R"( }, "objects": [ { "name": "boom", "template": "t6" } ] })";
  }();
  return text.c_str();
}

class LoaderFault : public ::testing::TestWithParam<fault_case> {};

// The expected message must be there and must be alone, so one mistake may not cause follow-on
// faults. The world must then hold no roots, no templates and no objects at all.
TEST_P(LoaderFault, IsReportedWithFileObjectComponentAndField) {
  loaded l(GetParam().level);
  EXPECT_FALSE(l.result.ok);
  auto t = l.texts();
  // Searched for before the count is checked, so a failure tells a wrong message from an extra
  // one.
  EXPECT_NE(std::find(t.begin(), t.end(), GetParam().text), t.end()) << all_faults(l.result);
  EXPECT_EQ(t.size(), 1u) << all_faults(l.result);
  EXPECT_TRUE(l.w.roots().empty());
  EXPECT_TRUE(l.w.templates().empty());
  EXPECT_EQ(l.w.object_count(), 0u);
}

// A row needs a level with exactly one fault. Two rows differ by where a number fails: -1e400 is
// beyond a double and is refused while parsing, with a line and column, whereas 1e300 parses but
// does not fit the float field, so the message names the field.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LoaderFault,
    ::testing::Values(
        fault_case{"syntax", "{ \"objects\": [\n  { \"name\": \"a\" },\n  { \"name\" \"b\" } ] }",
                   "t.json: JSON syntax error at line 3, column 14: syntax error while parsing object separator - "
                   "unexpected string literal; expected ':'"},
        fault_case{"number beyond double's range", "{ \"objects\": [\n  { \"name\": \"a\", \"position\": [0, -1e400, 0] } ] }",
                   "t.json: JSON syntax error at line 2, column 34: number -1e400 is out of range"},
        fault_case{"duplicate key", R"({ "objects": [ { "name": "crate_3", "components": [ { "type": "probe", "hp": 1, "hp": 2 } ] } ] })",
                   "t.json: duplicate key \"hp\" in objects/crate_3/components/probe: a key may appear once in an object"},
        fault_case{"templates multiplying", multiplying_templates(),
                   "t.json: templates/t4: the level would build more than 10000 objects, templates and copies "
                   "counted; this one alone builds more than 10000"},
        fault_case{"second of a one-per-object type", R"({ "objects": [ { "name": "crate", "components": [ { "type": "solo" }, { "type": "probe" }, { "type": "solo" } ] } ] })",
                   "t.json: objects/crate solo: an object holds one solo; this is a second one"},
        fault_case{"wrong type", R"({ "objects": [ { "name": "crate_3", "components": [ { "type": "probe", "hp": "250" } ] } ] })",
                   "t.json: objects/crate_3 probe.hp: expected an integer, got \"250\""},
        fault_case{"wrong type in a list", R"({ "objects": [ { "name": "a", "components": [ { "type": "probe", "list": ["@.", 3] } ] } ] })",
                   "t.json: objects/a probe.list[1]: expected an object reference \"@path\" or null, got 3"},
        fault_case{"number out of range", R"({ "objects": [ { "name": "a", "components": [ { "type": "probe", "speed": 1e300 } ] } ] })",
                   "t.json: objects/a probe.speed: expected a number, got 1e+300"},
        fault_case{"unknown field of a record", R"({ "objects": [ { "name": "a", "components": [ { "type": "holder", "must": "@.", "front": { "moter": true } } ] } ] })",
                   "t.json: objects/a holder.front.moter: unknown field of axle (nearest known: \"motor\")"},
        fault_case{"unknown type", R"({ "objects": [ { "name": "a", "components": [ { "type": "prbe" } ] } ] })",
                   "t.json: objects/a prbe: unknown component type \"prbe\" (nearest known: \"probe\")"},
        fault_case{"unknown field", R"({ "objects": [ { "name": "a", "components": [ { "type": "probe", "hpp": 1 } ] } ] })",
                   "t.json: objects/a probe.hpp: unknown field of probe (nearest known: \"hp\")"},
        fault_case{"unresolved reference", R"({ "objects": [ { "name": "a", "children": [ { "name": "b" } ],
                   "components": [ { "type": "probe", "target": "@a/b/c" } ] } ] })",
                   "t.json: objects/a probe.target: \"@a/b/c\" resolves to nothing: objects/a/b has no child \"c\""},
        fault_case{"unresolved root", R"({ "objects": [ { "name": "a", "components": [ { "type": "probe", "target": "@b" } ] } ] })",
                   "t.json: objects/a probe.target: \"@b\" resolves to nothing: there is no scene root object \"b\""},
        fault_case{"missing component", R"({ "objects": [ { "name": "a", "components": [ { "type": "probe", "buddy": "@./b" } ],
                   "children": [ { "name": "b" } ] } ] })",
                   "t.json: objects/a probe.buddy: \"@./b\" resolves to nothing: objects/a/b has no probe component"},
        fault_case{"component of the wrong type", R"({ "objects": [ { "name": "a", "components": [
                   { "type": "probe", "buddy": "@.#audio_source" }, { "type": "audio_source" } ] } ] })",
                   "t.json: objects/a probe.buddy: \"@.#audio_source\" resolves to nothing: objects/a#audio_source is not a probe"},
        fault_case{"required reference", R"({ "objects": [ { "name": "a", "components": [ { "type": "holder" } ] } ] })",
                   "t.json: objects/a holder.must: a required reference is not set"},
        fault_case{"required null", R"({ "objects": [ { "name": "a", "components": [ { "type": "holder", "must": null } ] } ] })",
                   "t.json: objects/a holder.must: a reference is required here, got null"},
        fault_case{"relative path leaving a template", R"({ "templates": { "t": { "components": [ { "type": "probe", "target": "@../x" } ] } } })",
                   "t.json: templates/t probe.target: \"@../x\" resolves to nothing: the path leaves the template templates/t"},
        fault_case{"duplicate sibling", R"({ "objects": [ { "name": "a", "children": [ { "name": "x" }, { "name": "x" } ],
                   "components": [ { "type": "probe", "target": "@./x" } ] } ] })",
                   "t.json: objects/a probe.target: \"@./x\" resolves to nothing: objects/a has 2 children named \"x\", so the "
                   "path is ambiguous"},
        fault_case{"unknown layer name", R"({ "objects": [ { "name": "a", "layer": "Watr" } ] })",
                   "t.json: objects/a layer: unknown layer name \"Watr\" (nearest known: \"Water\")"},
        fault_case{"unknown layer in a mask", R"({ "objects": [ { "name": "a", "components": [ { "type": "probe", "mask": [0, "UII"] } ] } ] })",
                   "t.json: objects/a probe.mask[1]: unknown layer name \"UII\" (nearest known: \"UI\")"},
        fault_case{"unknown asset", R"({ "assets": { "clips": { "step": { "length": 1 } } },
                   "objects": [ { "name": "a", "components": [ { "type": "probe", "clip": "stp" } ] } ] })",
                   "t.json: objects/a probe.clip: unknown sound clip \"stp\" (nearest known: \"step\")"},
        fault_case{"unknown template", R"({ "templates": { "rabbit": {} }, "objects": [ { "template": "rabit" } ] })",
                   "t.json: objects/rabit template: unknown template \"rabit\" (nearest known: \"rabbit\")"},
        fault_case{"template cycle", R"({ "templates": { "a": { "children": [ { "template": "b" } ] }, "b": { "template": "a" } } })",
                   "t.json: templates/b template: template \"a\" contains a copy of itself (a -> b -> a)"},
        fault_case{"unknown object key", R"({ "objects": [ { "name": "a", "positon": [0, 0, 0] } ] })",
                   "t.json: objects/a: unknown object key \"positon\" (nearest known: \"position\")"},
        fault_case{"unknown top-level key", R"({ "object": [] })",
                   "t.json: object: unknown key (nearest known: \"objects\")"},
        fault_case{"nameless object", R"({ "objects": [ { "tag": "x" } ] })", "t.json: objects/[0]: an object needs a \"name\""},
        fault_case{"missing include", R"({ "include": ["nope.json"] })",
                   "t.json: include: included file \"nope.json\" not found (looked for "
                   SANDBOX_SOURCE_DIR "/tests/levels/nope.json)"},
        fault_case{"validator", R"({ "objects": [ { "name": "a", "components": [ { "type": "box", "size": [1, 0, 1] } ] } ] })",
                   "t.json: objects/a box.size: every side must be longer than 0"},
        fault_case{"set on a missing component", R"({ "templates": { "t": {} }, "objects": [ { "template": "t", "set": { "#probe.hp": 1 } } ] })",
                   "t.json: objects/t probe.hp: objects/t has no probe component"},
        fault_case{"bad settings", R"({ "settings": { "gravity": [0, 1] } })",
                   "t.json: settings.gravity: expected a vector [x, y, z], got a list [0,1]"},
        fault_case{"integer beyond 64 bits", R"({ "objects": [ { "name": "a", "components": [ { "type": "probe", "hp": 18446744073709551615 } ] } ] })",
                   "t.json: objects/a probe.hp: expected a 32-bit integer (-2147483648 to 2147483647), got 18446744073709551615"},
        fault_case{"layer beyond 31 in a mask", R"({ "objects": [ { "name": "a", "components": [ { "type": "probe", "mask": [4294967299] } ] } ] })",
                   "t.json: objects/a probe.mask[0]: layer numbers run from 0 to 31, got 4294967299"},
        fault_case{"mask beyond 32 bits", R"({ "objects": [ { "name": "a", "components": [ { "type": "probe", "mask": 18446744073709551615 } ] } ] })",
                   "t.json: objects/a probe.mask: expected a layer mask of 32 bits (-2147483648 to 4294967295), got 18446744073709551615"},
        fault_case{"control character in a name", "{ \"objects\": [ { \"name\": \"a\\u001b[2Jb\" } ] }",
                   "t.json: objects/a\x1b[2Jb name: an object name cannot contain control characters, got \"a\\u001b[2Jb\""},
        fault_case{"control character in a tag", "{ \"objects\": [ { \"name\": \"a\", \"tag\": \"x\\r\\ny\" } ] }",
                   "t.json: objects/a tag: a tag cannot contain control characters, got \"x\\r\\ny\""},
        fault_case{"fixed step too small", R"({ "settings": { "fixed_delta_time": 1e-12 } })",
                   "t.json: settings.fixed_delta_time: expected at least 0.0001 s, got 1e-12"},
        fault_case{"absolute include", R"({ "include": ["/etc/hostname"] })",
                   "t.json: include: included file \"/etc/hostname\" is an absolute path; includes name files inside the "
                   "level set's folder \"" SANDBOX_SOURCE_DIR "/tests/levels\""},
        fault_case{"include climbing out", R"({ "include": ["../levels/../../README.md"] })",
                   "t.json: include: included file \"../levels/../../README.md\" lies outside the level set's folder \""
                   SANDBOX_SOURCE_DIR "/tests/levels\" (a wider folder can be named with --root)"},
        fault_case{"nav slope of 90", R"({ "settings": { "nav": { "agent_radius": 0, "agent_climb": 0, "agent_max_slope": 90 } } })",
                   "t.json: settings.nav.agent_max_slope: expected a number of 0 or more and below 90, got 90"}),
    [](const ::testing::TestParamInfo<fault_case>& i) {
      std::string n = i.param.what;
      // Test names may hold just letters, digits and underscores, so "number beyond double's
      // range" becomes "number_beyond_double_s_range". The cast is needed because isalnum is
      // undefined for negative char values.
      std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return n;
    });

TEST(Loader, IncludeCycleNamesTheChain) {
  world w(probe_registry());
  // A relative path, since the message repeats it and must not depend on where the sources lie.
  auto r = load_level(w, "tests/levels/cycle_a.json");
  ASSERT_FALSE(r.ok);
  ASSERT_EQ(r.faults.size(), 1u) << all_faults(r);
  // The fault belongs to the file whose include closes the circle, cycle_b, and the chain starts
  // and ends with the file that was loaded.
  EXPECT_EQ(r.faults[0].text(),
            "tests/levels/cycle_b.json: include: include cycle: tests/levels/cycle_a.json -> tests/levels/cycle_b.json -> "
            "tests/levels/cycle_a.json");
}

// Both copies would show the same two mistakes; they are reported at templates/t, where they can
// be corrected, and not again under c1 and c2. The reference comes before the validator's message.
TEST(Loader, FaultsInsideATemplateAreReportedOnceNotPerCopy) {
  loaded l(R"({ "templates": { "t": { "components": [ { "type": "probe", "target": "@./gone" }, { "type": "box", "size": [0, 1, 1] } ] } },
               "objects": [ { "template": "t", "name": "c1" }, { "template": "t", "name": "c2" } ] })");
  EXPECT_EQ(l.texts(), (std::vector<std::string>{
                           "t.json: templates/t probe.target: \"@./gone\" resolves to nothing: templates/t has no child \"gone\"",
                           "t.json: templates/t box.size: every side must be longer than 0"}));
}

TEST(Loader, CollectsEveryFaultAndLeavesTheWorldAsItWas) {
  world w(probe_registry());
  // Starts from a world that already holds something, so the checks below show that it is kept and
  // not merely emptied.
  ASSERT_TRUE(load_level_text(w, R"({ "templates": { "old": {} }, "objects": [ { "name": "before" } ] })", "first.json", levels_dir()).ok);
  std::vector<std::string> lines;
  // Set after the first load, so the captured lines can come only from what follows.
  w.trace().capture(&lines);
  // Taken before the failing load, to compare the very same objects afterwards and not just their
  // number.
  auto roots = w.roots();
  auto templates = w.templates();
  auto count = w.object_count();
  // Mixes sound parts (a layer, a clip, a setting, a template, two objects) with two objects that
  // fail, so a loader that applied things as it went would leave some of them behind.
  auto r = load_level_text(w, R"({
    "layers": { "12": "water2" },
    "assets": { "clips": { "new_clip": { "length": 1 } } },
    "settings": { "fixed_delta_time": 0.05 },
    "templates": { "fine": { "children": [ { "name": "x" } ] } },
    "objects": [
      { "name": "good", "components": [ { "type": "probe", "hp": 1 } ] },
      { "template": "fine", "name": "copy", "children": [ { "name": "extra" } ] },
      { "name": "bad1", "components": [ { "type": "probe", "hp": true } ] },
      { "name": "bad2", "components": [ { "type": "nope" } ] }
    ] })", "second.json", levels_dir());
  EXPECT_FALSE(r.ok);
  // Reading goes on after the first bad object, so both are named in one run.
  EXPECT_EQ(r.faults.size(), 2u) << all_faults(r);
  EXPECT_EQ(w.roots(), roots);
  EXPECT_EQ(w.templates(), templates);
  EXPECT_EQ(w.object_count(), count);
  EXPECT_EQ(w.layer_name(12), "");
  EXPECT_FALSE(w.find_clip("new_clip"));
  // The refused level asked for 0.05; the step must stay at the value the world had.
  EXPECT_FLOAT_EQ(w.settings().fixed_delta_time, 0.02f);
  // Objects built and then thrown away would show up in the trace; none may.
  EXPECT_TRUE(lines.empty()) << lines.front();
  // A second level adds to the scene and may use what the first one loaded.
  auto ok = load_level_text(w, R"({ "objects": [ { "template": "old", "name": "more",
      "components": [ { "type": "probe", "target": "@before" } ] } ] })", "third.json", levels_dir());
  ASSERT_TRUE(ok.ok) << all_faults(ok);
  // The path is resolved against the whole scene, so it reaches an object that an earlier level
  // brought in.
  EXPECT_EQ(w.find_path("more")->get_component<probe>()->target.get(), w.find_path("before"));
}

// Takes a registry and a path and no world, so the caller has nothing to clean up. A file that
// does not exist comes back as a fault like all others.
TEST(Loader, CheckLevelLeavesNoTraceAndNamesAMissingFile) {
  auto r = check_level(probe_registry(), "tests/levels/merge_main.json");
  EXPECT_TRUE(r.ok) << all_faults(r);
  auto missing = check_level(probe_registry(), "tests/levels/no_such_level.json");
  ASSERT_EQ(missing.faults.size(), 1u);
  EXPECT_EQ(missing.faults[0].text(), "tests/levels/no_such_level.json: no such file");
}

// One broken level per fault code: the code, the JSON pointer to the value, and the line and column
// where that value stands.
struct coded_case {
  // The message is left out on purpose: this table is about code and place, and exact wording is
  // checked by the other one.
  const char* code;
  const char* level;
  const char* pointer;
  // Both count from 1 and mark the start of the value, not of its key: in the wrong-type row "hp"
  // begins at column 7 and its value at 13. The syntax row differs: column 14 is the last
  // character of the string that was not expected.
  int line, column;
};

// Prints the code as the name of the row in failure output.
void PrintTo(const coded_case& c, std::ostream* os) { *os << c.code; }

class CodedFault : public ::testing::TestWithParam<coded_case> {};

// Looks at the first fault alone; the number of faults is not checked here.
TEST_P(CodedFault, HasItsCodePointerLineAndColumn) {
  loaded l(GetParam().level);
  ASSERT_FALSE(l.result.faults.empty());
  const auto& f = l.result.faults.front();
  EXPECT_EQ(f.code, GetParam().code) << all_faults(l.result);
  EXPECT_EQ(f.pointer, GetParam().pointer) << all_faults(l.result);
  EXPECT_EQ(f.line, GetParam().line) << all_faults(l.result);
  EXPECT_EQ(f.column, GetParam().column) << all_faults(l.result);
  // rfind with position 0 can match just at the start, so this tests the prefix, such as
  // "t.json:2:14: " for the syntax row.
  EXPECT_EQ(f.located_text().rfind("t.json:" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": ", 0), 0u);
}

// Where a value is missing altogether there is no text to point at, so missing-key and missing-ref
// give the object or component that lacks it. In the conflict row the fault lies in the including
// level, at its own clip, and not in the included file.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodedFault,
    ::testing::Values(
        coded_case{"syntax", "{ \"objects\": [\n  { \"name\" \"b\" } ] }", "", 2, 14},
        coded_case{"duplicate-key", "{ \"objects\": [\n  { \"name\": \"a\",\n    \"name\": \"b\" } ] }", "/objects/0/name", 3, 13},
        coded_case{"include-missing", "{\n  \"include\": [\"nowhere.json\"] }", "/include", 2, 14},
        coded_case{"unknown-key", "{ \"objects\": [\n  { \"name\": \"a\",\n    \"positon\": [0, 0, 0] } ] }", "/objects/0/positon", 3, 16},
        coded_case{"missing-key", "{ \"objects\": [\n  { \"tag\": \"x\" } ] }", "/objects/0", 2, 3},
        coded_case{"misplaced-key", "{ \"objects\": [\n  { \"name\": \"a\", \"set\": {} } ] }", "/objects/0/set", 2, 25},
        coded_case{"wrong-type",
                   "{ \"objects\": [\n  { \"name\": \"a\",\n    \"components\": [ { \"type\": \"probe\",\n      \"hp\": \"250\" } ] } ] }",
                   "/objects/0/components/0/hp", 4, 13},
        coded_case{"bad-value", "{ \"objects\": [ { \"name\": \"a\",\n  \"components\": [ { \"type\": \"probe\", \"hp\": 3000000000 } ] } ] }",
                   "/objects/0/components/0/hp", 2, 44},
        coded_case{"bad-name", "{ \"objects\": [\n  { \"name\": \"a/b\" } ] }", "/objects/0/name", 2, 13},
        coded_case{"unknown-type", "{ \"objects\": [ { \"name\": \"a\",\n  \"components\": [ { \"type\": \"prbe\" } ] } ] }",
                   "/objects/0/components/0", 2, 19},
        coded_case{"unknown-field", "{ \"objects\": [ { \"name\": \"a\",\n  \"components\": [ { \"type\": \"probe\", \"hpp\": 1 } ] } ] }",
                   "/objects/0/components/0/hpp", 2, 45},
        coded_case{"unknown-name", "{ \"objects\": [ { \"name\": \"a\",\n  \"components\": [ { \"type\": \"probe\",\n    \"clip\": \"stp\" } ] } ] }",
                   "/objects/0/components/0/clip", 3, 13},
        coded_case{"unknown-template", "{ \"objects\": [\n  { \"name\": \"a\", \"template\": \"rabit\" } ] }",
                   "/objects/0/template", 2, 30},
        coded_case{"template-cycle", "{ \"templates\": { \"t\": { \"children\": [\n  { \"template\": \"t\" } ] } }, \"objects\": [] }",
                   "/templates/t/children/0/template", 2, 17},
        coded_case{"conflict", "{ \"assets\": { \"clips\": { \"a\": { \"length\": 1 } } },\n  \"include\": [\"clip_a2.json\"] }", "/assets/clips/a", 1, 31},
        coded_case{"unresolved-ref", "{ \"objects\": [ { \"name\": \"a\",\n  \"components\": [ { \"type\": \"probe\", \"target\": \"@b\" } ] } ] }",
                   "/objects/0/components/0/target", 2, 48},
        coded_case{"missing-ref", "{ \"objects\": [ { \"name\": \"a\",\n  \"components\": [ { \"type\": \"holder\" } ] } ] }",
                   "/objects/0/components/0", 2, 19},
        coded_case{"one-per-object",
                   "{ \"objects\": [ { \"name\": \"a\",\n  \"components\": [ { \"type\": \"solo\" },\n    { \"type\": \"solo\" } ] } ] }",
                   "/objects/0/components/1", 3, 5},
        coded_case{"invalid", "{ \"objects\": [ { \"name\": \"a\",\n  \"components\": [ { \"type\": \"box\",\n    \"size\": [1, 0, 1] } ] } ] }",
                   "/objects/0/components/0/size", 3, 13}));

}  // namespace
