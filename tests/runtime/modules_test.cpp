// The world's one list of modules: the physics and nav worlds it makes, then the modules its
// registry brings, then those the program adds; each hook runs down the list in that order, and each
// module is offered as a service under its type.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/flow/flow_services.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/world_driver.h"
#include "runtime_fixture.h"

namespace {

std::vector<std::string> calls;

struct brought : engine::world_module {
  explicit brought(engine::world&) {}
  void frame_step(float) override { calls.push_back("brought frame"); }
  void fixed_step(float) override { calls.push_back("brought fixed"); }
  void end_of_frame() override { calls.push_back("brought end"); }
  void scene_loaded() override { calls.push_back("brought loaded"); }
};

struct added : engine::world_module {
  void frame_step(float) override { calls.push_back("added frame"); }
  void fixed_step(float) override { calls.push_back("added fixed"); }
  void end_of_frame() override { calls.push_back("added end"); }
  void scene_loaded() override { calls.push_back("added loaded"); }
};

const engine::component_registry& registry_bringing_a_module() {
  static const engine::component_registry* reg = [] {
    auto* r = new engine::component_registry();
    r->add_world_module<brought>();
    return r;
  }();
  return *reg;
}

TEST(WorldModules, RunInOneListRegistryModulesBeforeAddedOnes) {
  calls.clear();
  engine::world w(registry_bringing_a_module());
  auto& a = engine::world_driver::add_module<added>(w);
  EXPECT_NE(w.service<brought>(), nullptr);
  EXPECT_EQ(w.service<added>(), &a);
  EXPECT_EQ(w.service<engine::physics_world>(), &w.physics());
  EXPECT_EQ(w.service<engine::nav_world>(), &w.nav());
  EXPECT_EQ(w.service<engine::particle_simulation>(), static_cast<engine::particle_simulation*>(&w.physics()));

  w.notify_scene_loaded();
  w.frame(0.02f);  // one fixed step
  EXPECT_EQ(calls, (std::vector<std::string>{"brought loaded", "added loaded", "brought fixed", "added fixed",
                                             "brought frame", "added frame", "brought end", "added end"}));
}

TEST(WorldModules, FlowComesWithThePlatformRegistryAndIsMissedWithoutIt) {
  engine::world with(runtime_test::registry());  // the platform's components, flow's among them
  EXPECT_EQ(with.service<engine::flow_services>(), &with.flow());

  engine::world without(registry_bringing_a_module());
  EXPECT_EQ(without.service<engine::flow_services>(), nullptr);
  EXPECT_THROW(without.flow(), std::logic_error);
}

}  // namespace
