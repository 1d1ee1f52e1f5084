// Word fields take one of a fixed set of words; every field carries a meaning that sandbox types
// prints beside its type and default.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/types_reference.h"
#include "platform/level/loader.h"
#include "platform/media/renderers.h"
#include "support/test_world.h"

namespace {

std::string faults_of(const engine::load_result& r) {
  std::string s;
  for (auto& f : r.faults) s += f.text() + "\n";
  return s;
}

TEST(WordField, TakesItsWordsAndRefusesAnyOtherNamingTheNearest) {
  struct row {
    const char* type;
    const char* word;
    const char* fault;  // "" when the word loads
  };
  const row rows[] = {
      {"mesh_renderer", "cylinder", ""},
      {"mesh_renderer", "cylnder",
       R"(crate mesh_renderer.shape: expected one of "cube", "sphere", "capsule", "cylinder", "plane", "quad", got "cylnder" (nearest known: "cylinder"))"},
      {"mesh_renderer", "Cube", "(nearest known: \"cube\")"},
      {"mesh_renderer", "teapot", "got \"teapot\"\n"},
      {"mesh_collider", "triangle", "(nearest known: \"triangles\")"},
  };
  for (const auto& r : rows) {
    testing_support::test_world t;
    const std::string level = std::string(R"({ "objects": [ { "name": "crate", "components": [ { "type": ")") + r.type +
                              R"(", "shape": ")" + r.word + R"(" } ] } ] })";
    auto result = engine::load_level_text(t.w, level, "t.json", ".");
    const std::string faults = faults_of(result);
    if (*r.fault == 0) {
      EXPECT_TRUE(result.ok) << r.word << ": " << faults;
      EXPECT_EQ(t.w.find("crate")->get_component<engine::mesh_renderer>()->shape, r.word);
    } else {
      EXPECT_FALSE(result.ok) << r.word;
      EXPECT_NE(faults.find(r.fault), std::string::npos) << faults;
    }
  }
  // A number is refused with the words it could have been.
  testing_support::test_world t;
  auto result = engine::load_level_text(
      t.w, R"({ "objects": [ { "name": "crate", "components": [ { "type": "mesh_renderer", "shape": 3 } ] } ] })",
      "t.json", ".");
  EXPECT_NE(faults_of(result).find("expected one of \"cube\""), std::string::npos) << faults_of(result);
}

TEST(FieldMeaning, SandboxTypesPrintsItBesideTypeAndDefaultAndListsTheWords) {
  std::ostringstream out;
  std::string unknown;
  ASSERT_TRUE(app::write_types_reference(testing_support::full_registry(), {"mesh_renderer"}, out, unknown));
  const std::string text = out.str();
  EXPECT_NE(text.find("| field | holds | default | | meaning |"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(| `shape` | one of "cube", "sphere", "capsule", "cylinder", "plane", "quad" | `"cube"` |  | the mesh the window and pictures draw |)"),
            std::string::npos)
      << text;
}

}  // namespace
