// Word fields take one of a fixed set of words; every field carries a meaning that sandbox types
// prints beside its type and default.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/types_reference.h"
#include "platform/level/loader.h"
#include "platform/media/renderers.h"
#include "support/test_world.h"

namespace {

// Joins the messages with a newline after each. The teapot row below relies on that newline to see
// where a message ends.
std::string faults_of(const engine::load_result& r) {
  std::string s;
  for (auto& f : r.faults) s += f.text() + "\n";
  return s;
}

// Loads a one-object level per row. An accepted word is read back through the field's codec; a
// refused one must leave its message among the faults.
TEST(WordField, TakesItsWordsAndRefusesAnyOtherNamingTheNearest) {
  struct row {
    const char* type;
    const char* field;
    const char* word;
    const char* fault;  // "" when the word loads
  };
  // Words are matched by case, so "Cube" is refused with "cube" as the nearest. The teapot row
  // ends in a newline right after the word, so it fails if a nearest word is suggested where none
  // is close.
  const row rows[] = {
      {"mesh_renderer", "shape", "cylinder", ""},
      {"mesh_renderer", "shape", "cylnder",
       R"(crate mesh_renderer.shape: expected one of "cube", "sphere", "capsule", "cylinder", "plane", "quad", got "cylnder" (nearest known: "cylinder"))"},
      {"mesh_renderer", "shape", "Cube", "(nearest known: \"cube\")"},
      {"mesh_renderer", "shape", "teapot", "got \"teapot\"\n"},
      {"mesh_collider", "shape", "triangle", "(nearest known: \"triangles\")"},
      // A pickup names a roster weapon or an attachment, or nothing.
      {"equipment", "ID", "Assault57", ""},
      {"equipment", "ID", "Suppressor_b", ""},
      {"equipment", "ID", "", ""},
      {"equipment", "ID", "Asault57", "(nearest known: \"Assault57\")"},
      {"vandrel_fps_controller", "state", "sidewalk", "(nearest known: \"side_walk\")"},
  };
  for (const auto& r : rows) {
    // A new world for each row, so that the crate found below comes from this row's level.
    testing_support::test_world t;
    // The word goes into the JSON text as it is, without escaping, so a row's word must not hold
    // quotes or backslashes.
    const std::string level = std::string(R"({ "objects": [ { "name": "crate", "components": [ { "type": ")") + r.type +
                              R"(", ")" + r.field + R"(": ")" + r.word + R"(" } ] } ] })";
    auto result = engine::load_level_text(t.w, level, "t.json", ".");
    const std::string faults = faults_of(result);
    // An empty expected fault marks a row that must load.
    if (*r.fault == 0) {
      EXPECT_TRUE(result.ok) << r.word << ": " << faults;
      const engine::component* c = t.w.find("crate")->get_component(r.type);
      ASSERT_NE(c, nullptr) << r.type;
      const engine::field_desc* f = c->type()->find_field(r.field);
      // Saving through the codec gives the word as a level would hold it, whatever the field
      // stores in memory. The const_cast is there because access wants a mutable pointer; nothing
      // is written through it.
      EXPECT_EQ(f->codec->save(f->access(const_cast<engine::component*>(c))), r.word);
    } else {
      EXPECT_FALSE(result.ok) << r.word;
      // A substring is enough here, so most rows need just the part of the message they are about.
      EXPECT_NE(faults.find(r.fault), std::string::npos) << faults;
    }
  }
  // A number is refused with the words it could have been.
  testing_support::test_world t;
  // The wrong kind of value gets the same list of words as a wrong word, so the message tells what
  // to write instead.
  auto result = engine::load_level_text(
      t.w, R"({ "objects": [ { "name": "crate", "components": [ { "type": "mesh_renderer", "shape": 3 } ] } ] })",
      "t.json", ".");
  EXPECT_NE(faults_of(result).find("expected one of \"cube\""), std::string::npos) << faults_of(result);
}

TEST(FieldMeaning, SandboxTypesPrintsItBesideTypeAndDefaultAndListsTheWords) {
  std::ostringstream out;
  std::string unknown;
  // Asks for one type by name, which keeps the text short enough to print on failure.
  ASSERT_TRUE(app::write_types_reference(testing_support::full_registry(), {"mesh_renderer"}, out, unknown));
  const std::string text = out.str();
  EXPECT_NE(text.find("| field | holds | default | | meaning |"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(| `shape` | one of "cube", "sphere", "capsule", "cylinder", "plane", "quad" | `"cube"` |  | the mesh the window and pictures draw |)"),
            std::string::npos)
      << text;
}

// Every field of every registered type (components and records) says what it means, on one line
// that fits a table cell: `sandbox types` and docs/components.md print it.
TEST(FieldMeaning, EveryFieldOfEveryRegisteredTypeHasOne) {
  const auto& reg = testing_support::full_registry();
  // Component and record names come from separate lists, yet both are looked up with find below.
  std::vector<std::string> names = reg.names();
  const std::vector<std::string> records = reg.record_names();
  names.insert(names.end(), records.begin(), records.end());
  // Gathers all offenders, so that one run names every field still to be described.
  std::string missing;
  std::size_t fields = 0;
  for (const std::string& name : names) {
    const engine::component_type* type = reg.find(name);
    ASSERT_NE(type, nullptr) << name;
    for (const engine::field_desc& f : type->fields) {
      ++fields;
      // Finds no character other than a space, which covers an empty meaning and one made of
      // blanks.
      if (f.meaning.find_first_not_of(' ') == std::string::npos) missing += name + "." + f.name + ": no meaning\n";
      else if (f.meaning.find_first_of("\n|") != std::string::npos) missing += name + "." + f.name + ": not one table line\n";
    }
  }
  // Without this a registry with no fields would pass, as the loop would find nothing to complain
  // of.
  EXPECT_GT(fields, 0u);
  EXPECT_EQ(missing, "") << "give each of these a one-line meaning where it is registered";
}

}  // namespace
