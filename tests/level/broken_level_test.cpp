/*
 * Runs check_level on two level files and compares the faults it returns. The first file is broken
 * in many ways and must give an exact list of messages; the second is the example level and must
 * give none. Both are named by paths relative to the repository root, which must be the working
 * directory, and those paths reappear in the messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/level/loader.h"
#include "support/test_world.h"

namespace {

// tests/levels/broken.json holds one fault of each kind; check_level must name every one.
TEST(BrokenLevel, CheckReportsEveryFault) {
  // The check goes on after a fault, through included files as well, so one call returns the whole
  // list.
  auto r = engine::check_level(testing_support::full_registry(), "tests/levels/broken.json");
  EXPECT_FALSE(r.ok);
  std::vector<std::string> got;
  for (auto& f : r.faults) got.push_back(f.text());
  // The order counts: faults of included files and of the include list come first, then those
  // found while reading objects, then references that resolve to nothing, and last what a
  // component's own validation refuses.
  const std::vector<std::string> expected = {
      "tests/levels/broken/cycle.json: include: include cycle: tests/levels/broken.json -> tests/levels/broken/cycle.json -> tests/levels/broken.json",
      "tests/levels/broken/syntax.json: JSON syntax error at line 4, column 3: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal",
      "tests/levels/broken.json: include: included file \"broken/missing.json\" not found (looked for tests/levels/broken/missing.json)",
      "tests/levels/broken.json: objects/door layer: unknown layer name \"Doors\"",
      "tests/levels/broken.json: objects/door audio_sorce: unknown component type \"audio_sorce\" (nearest known: \"audio_source\")",
      "tests/levels/broken.json: objects/door audio_source.clip: unknown sound clip \"creek\" (nearest known: \"creak\")",
      "tests/levels/broken.json: objects/door audio_source.volum: unknown field of audio_source (nearest known: \"volume\")",
      "tests/levels/broken.json: objects/door text_mesh.text: expected a string, got 250",
      "tests/levels/broken.json: objects/crate_1 template: unknown template \"crat\" (nearest known: \"crate\")",
      "tests/levels/broken.json: objects/lamp: unknown object key \"positon\" (nearest known: \"position\")",
      "tests/levels/broken.json: objects/door hinge_joint.connected_body: \"@door/frame\" resolves to nothing: objects/door has no child \"frame\"",
      "tests/levels/broken.json: objects/door/hinge hinge_joint.connected_body: \"@../parts/x\" resolves to nothing: objects/door/parts has 2 children named \"x\", so the path is ambiguous",
      "tests/levels/broken.json: objects/door/latch hinge_joint.connected_body: \"@.#audio_source\" resolves to nothing: objects/door/latch#audio_source is not a rigidbody",
      "tests/levels/broken.json: objects/door box_collider.size: every edge must be greater than 0, got (1, 0, 1)",
  };
  // Comparing whole vectors also catches an extra fault or a changed order.
  EXPECT_EQ(got, expected);
}

}  // namespace

namespace {

// The shipped example level checks clean: every include, template copy and reference in it resolves.
TEST(LevelCheck, ExampleLevelChecksClean) {
  auto r = engine::check_level(testing_support::full_registry(), "levels/example.json");
  // Collected so that a failure prints the messages and not just a false flag.
  std::string all;
  for (auto& f : r.faults) all += f.text() + "\n";
  EXPECT_TRUE(r.ok) << all;
}

}  // namespace
