// One class under several type names: the registration that made a component is its identity,
// and each registration hands its components its own model row.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/types_reference.h"
#include "app/watch.h"
#include "platform/level/loader.h"
#include "platform/scene/registry.h"
#include "platform/runtime/world.h"

namespace {

using namespace engine;

// Row type for the registry: each named registration below passes its own filled instance, so two
// names of one class can carry different values.
struct gun_model {
  std::string state_parameter;
  float reload_time = 0;
};

// Registered twice below, as "assault57" and "lock_". The negative Joule branch lets a test
// provoke a fault at will; with the authored values 30, 12 and 7 update() does nothing.
struct gun : component {
  int Joule = 0;
  int slots = 0;  // only one of the two registrations declares it
  object_ref muzzle;
  void update() override {
    if (Joule < 0) (void)muzzle->name();  // an empty reference: the fault report names the type
  }
};

// The reference is typed by class, so a component made under either gun name fits it, while a rack
// does not.
struct rack : component {
  ref<gun> held;
};

// Builds the registry on the first call and returns the same one afterwards. It is never deleted,
// so the reference each world receives stays valid until the process ends.
const component_registry& gun_registry() {
  static const component_registry* reg = [] {
    auto* r = new component_registry();
    r->add_record<gun_model>("gun_model")
        .field("state_parameter", &gun_model::state_parameter)
        .field("reload_time", &gun_model::reload_time);
    // Adds the shared fields to whichever builder it is given, so it has to run once per
    // registration; declaring them for one name does not declare them for the other.
    auto common = [](type_builder<gun>& b) { b.field("Joule", &gun::Joule).field("muzzle", &gun::muzzle); };
    auto a = r->add<gun>("assault57", gun_model{"assault57", 1.2581f});
    common(a);
    // The row says "lock" while the type name is "lock_", so a check can tell a value read from
    // the row from the name itself.
    auto l = r->add<gun>("lock_", gun_model{"lock", 1.5f});
    common(l);
    l.field("slots", &gun::slots);
    r->add<rack>("rack").field("held", &rack::held);
    return r;
  }();
  return *reg;
}

// The bench holds both guns with assault57 first, so a lookup by class alone would find the wrong
// one for "#lock_". The template holds only a lock_.
const char* level = R"({
  "templates": { "spare": { "components": [ { "type": "lock_", "Joule": 7 } ] } },
  "objects": [
    { "name": "bench", "components": [
        { "type": "assault57", "Joule": 30 },
        { "type": "lock_", "Joule": 12, "slots": 2 } ] },
    { "name": "wall", "components": [ { "type": "rack", "held": "@bench#lock_" } ] }
  ] })";

struct MultiNameLevel : testing::Test {
  // Declared before the world, which is given a pointer to it, so it is destroyed after the world.
  std::vector<std::string> lines;
  world w{gun_registry()};
  game_object* bench = nullptr;
  void SetUp() override {
    w.trace().capture(&lines);
    // Discards what reaches the sink; the fault test reads log events from the captured trace
    // instead.
    w.set_log_sink([](log_level, std::string_view) {});
    auto r = load_level_text(w, level, "t.json", ".");
    ASSERT_TRUE(r.ok) << (r.faults.empty() ? "" : r.faults[0].text());
    bench = w.find_path("bench");
  }
};

TEST_F(MultiNameLevel, EachComponentAnswersToItsOwnNameAndRow) {
  auto* a = bench->get_component("assault57");
  auto* l = bench->get_component("lock_");
  ASSERT_TRUE(a && l);
  EXPECT_NE(a, l);
  EXPECT_EQ(a->type_name(), "assault57");
  EXPECT_EQ(l->type_name(), "lock_");
  EXPECT_EQ(static_cast<gun*>(a)->Joule, 30);
  EXPECT_EQ(static_cast<gun*>(l)->Joule, 12);
  EXPECT_EQ(static_cast<gun*>(l)->slots, 2);
  ASSERT_TRUE(a->model_row<gun_model>() && l->model_row<gun_model>());
  EXPECT_EQ(a->model_row<gun_model>()->state_parameter, "assault57");
  EXPECT_FLOAT_EQ(l->model_row<gun_model>()->reload_time, 1.5f);
  EXPECT_EQ(a->model_row<int>(), nullptr) << "a row of another type is not handed out";

  // "@bench#lock_" picks the lock_ although an assault57 of the same class comes first.
  EXPECT_EQ(w.find_path("wall")->get_component<rack>()->held.get(), l);

  // Made in code by name, a component answers to that name too.
  auto* made = bench->add_component("lock_");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->type_name(), "lock_");
  EXPECT_EQ(made->model_row<gun_model>()->state_parameter, "lock");
  EXPECT_EQ(bench->add_component("no_such_type"), nullptr);
}

TEST_F(MultiNameLevel, CopiesKeepTheRegistrationOfTheirOriginal) {
  // The template's only component is a lock_ with Joule 7. A copy that fell back to the class's
  // first registration would answer to assault57 and fail here.
  auto& copy = w.instantiate(*w.find_template("spare"));
  auto* c = copy.get_component("lock_");
  ASSERT_TRUE(c);
  EXPECT_EQ(copy.get_component("assault57"), nullptr);
  EXPECT_EQ(static_cast<gun*>(c)->Joule, 7);
  EXPECT_EQ(c->model_row<gun_model>()->state_parameter, "lock");
}

TEST_F(MultiNameLevel, WatchFaultReportsAndTheTraceUseTheAuthoredName) {
  // Values are indexed in the order of this list: 0 is the lock_'s slots, 2, and 1 is the
  // assault57's Joule, 30.
  app::watcher watch(w, {app::parse_watch("bench#lock_.slots"), app::parse_watch("bench#assault57.Joule")});
  EXPECT_EQ(watch.value(0), 2);
  EXPECT_EQ(watch.value(1), 30);
  // slots is a field of lock_ only.
  EXPECT_THROW(app::watcher(w, {app::parse_watch("bench#assault57.slots")}), app::watch_error);

  // Makes the next update() use the empty muzzle. The assault57 keeps Joule 30 and stays quiet, so
  // its name in the log could only come from a misnamed report.
  static_cast<gun*>(bench->get_component("lock_"))->Joule = -1;
  w.frame(1.0f / 60);
  std::string logs;
  for (auto& line : lines)
    if (line.find("\"event\":\"log\"") != std::string::npos) logs += line;
  EXPECT_NE(logs.find("bench#lock_"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("assault57"), std::string::npos) << logs;
}

TEST(MultiName, LoaderFaultsNameTheAuthoredTypeAndItsOwnFields) {
  // Uses its own world because this load must fail, whereas the fixture's SetUp requires success.
  world w{gun_registry()};
  auto r = load_level_text(w, R"({ "objects": [ { "name": "bench", "components": [
      { "type": "lock_", "Joule": "x" }, { "type": "assault57", "slots": 1 } ] },
      { "name": "wall", "components": [ { "type": "rack", "held": "@wall#rack" } ] } ] })",
                           "t.json", ".");
  ASSERT_FALSE(r.ok);
  // Joined into one text so the checks do not depend on the order or number of faults.
  std::string all;
  for (auto& f : r.faults) all += f.text() + "\n";
  EXPECT_NE(all.find("lock_.Joule: expected an integer"), std::string::npos) << all;
  EXPECT_NE(all.find("assault57.slots"), std::string::npos) << all;
  EXPECT_NE(all.find("is not a assault57 or lock_"), std::string::npos) << all;
}

TEST(MultiName, SandboxTypesListsEachNameWithItsFieldsAndRow) {
  std::ostringstream out;
  std::string unknown;
  ASSERT_TRUE(app::write_types_reference(gun_registry(), {"assault57", "lock_", "rack"}, out, unknown));
  const std::string text = out.str();
  auto a = text.find("## `assault57`"), l = text.find("## `lock_`"), k = text.find("## `rack`");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(l, std::string::npos);
  ASSERT_NE(k, std::string::npos);
  // Each section runs from its heading to the next one, so the cuts rely on the output keeping the
  // requested order: assault57, lock_, rack.
  const std::string assault = text.substr(a, l - a), lock = text.substr(l, k - l), rack_text = text.substr(k);
  EXPECT_EQ(assault.find("`slots`"), std::string::npos);
  EXPECT_NE(lock.find("`slots`"), std::string::npos);
  EXPECT_NE(assault.find("1.2581"), std::string::npos) << assault;
  EXPECT_NE(lock.find("\"lock\""), std::string::npos) << lock;
  EXPECT_NE(rack_text.find("`assault57` or `lock_`"), std::string::npos) << rack_text;
}

}  // namespace
