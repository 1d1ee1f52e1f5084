// The corpus of broken levels in tests/levels/broken/fault-*.json: one small file for each fault code
// the validator names, each with the one fault it must give (code, JSON pointer, line, column,
// message). The table covers every code docs/levels.md lists.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/level/loader.h"
#include "support/test_world.h"

namespace {

// One row of the table. Code, file, pointer, line, column and message are compared for equality,
// so a reworded message in the validator needs the same change here.
struct expected_fault {
  // The file is a bare name; the test puts the folder in front. The pointer is empty where the
  // fault concerns the file as a whole, as in the syntax and no-file rows.
  std::string code, file, pointer;
  // Both are 0 in the no-file row, where there is no text to point into.
  int line, column;
  std::string message;
  std::vector<std::string> also = {};  // the codes of the faults that cause it, reported before it
};

// Spells out the long pointer of the too-deep row: "/objects/0" followed by 200 times
// "/children/0". A count of 0 gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// The table is a static local, built on the first call, so both tests read the same rows: one
// checks what the files yield, the other collects their codes.
const std::vector<expected_fault>& corpus() {
  static const std::string dir = "tests/levels/broken/";
  // The template-broken row is the one that fills in the last member: the bad value inside the
  // template is reported first as wrong-type, then the copy that needs the template, so that file
  // yields two faults.
  static const std::vector<expected_fault> cases = {
      {"syntax", "fault-syntax.json", "", 3, 28,
       "JSON syntax error at line 3, column 28: syntax error while parsing object - unexpected string literal; expected '}'"},
      {"duplicate-key", "fault-duplicate-key.json", "/objects/0/name", 3, 40,
       "duplicate key \"name\" in objects/a: a key may appear once in an object"},
      {"no-file", "fault-no-file.json", "", 0, 0, "no such file"},
      {"include-missing", "fault-include-missing.json", "/include", 2, 14,
       "included file \"fault-missing-part.json\" not found (looked for tests/levels/broken/fault-missing-part.json)"},
      {"include-cycle", "fault-include-cycle.json", "/include", 2, 14,
       "include cycle: tests/levels/broken/fault-include-cycle.json -> tests/levels/broken/fault-include-cycle.json"},
      {"include-outside", "fault-include-outside.json", "/include", 2, 14,
       "included file \"../app_basic.json\" lies outside the level set's folder \"tests/levels/broken\" (a wider "
       "folder can be named with --root)"},
      {"unknown-key", "fault-unknown-key.json", "/objects/0/positon", 3, 34,
       "unknown object key \"positon\" (nearest known: \"position\")"},
      {"missing-key", "fault-missing-key.json", "/objects/0", 3, 5, "an object needs a \"name\""},
      {"misplaced-key", "fault-misplaced-key.json", "/objects/0/set", 3, 27, "\"set\" applies only to template copies"},
      {"wrong-type", "fault-wrong-type.json", "/objects/0/components/0/text", 4, 54, "expected a string, got 250"},
      {"bad-value", "fault-bad-value.json", "/settings/fixed_delta_time", 3, 25, "expected at least 0.0001 s, got 1e-12"},
      {"bad-name", "fault-bad-name.json", "/objects/0/name", 3, 15, "an object name cannot contain '/', got \"a/b\""},
      {"too-deep", "fault-too-deep.json", "/objects/0" + repeat("/children/0", 200), 1, 5303,
       "objects nest deeper than 200 levels"},
      {"too-many", "fault-too-many.json", "/templates/t4", 7, 11,
       "the level would build more than 10000 objects, templates and copies counted; this one alone builds more "
       "than 10000"},
      {"unknown-type", "fault-unknown-type.json", "/objects/0/components/0", 4, 23,
       "unknown component type \"audio_sorce\" (nearest known: \"audio_source\")"},
      {"unknown-field", "fault-unknown-field.json", "/objects/0/components/0/volum", 4, 58,
       "unknown field of audio_source (nearest known: \"volume\")"},
      {"unknown-name", "fault-unknown-name.json", "/objects/0/components/0/clip", 5, 57,
       "unknown sound clip \"creek\" (nearest known: \"creak\")"},
      {"unknown-template", "fault-unknown-template.json", "/objects/0/template", 4, 19,
       "unknown template \"crat\" (nearest known: \"crate\")"},
      {"template-cycle", "fault-template-cycle.json", "/templates/t/children/0/template", 3, 40,
       "template \"t\" contains a copy of itself (t -> t)"},
      {"template-broken", "fault-template-broken.json", "/objects/0/template", 4, 19, "template \"t\" could not be built",
       {"wrong-type"}},
      {"bad-set", "fault-bad-set.json", "/objects/0/set", 4, 48, "\"size\": expected \"relative/path#type.field\""},
      {"missing-component", "fault-missing-component.json", "/objects/0/set/.#rigidbody.mass", 4, 70,
       "objects/c has no rigidbody component"},
      {"conflict", "fault-conflict.json", "/assets/clips/bang", 3, 34,
       "sound clip \"bang\" is also defined, differently, in tests/levels/broken/fault-conflict-part.json"},
      {"unresolved-ref", "fault-unresolved-ref.json", "/objects/0/components/0/connected_body", 4, 66,
       "\"@frame\" resolves to nothing: there is no scene root object \"frame\""},
      {"missing-ref", "fault-missing-ref.json", "/objects/0/components/0/on_click/0", 4, 60,
       "a required reference is not set"},  // left out of a record: it had loaded
      {"one-per-object", "fault-one-per-object.json", "/objects/0/components/1", 4, 48,
       "an object holds one rigidbody; this is a second one"},
      {"invalid", "fault-invalid.json", "/objects/0/components/0/size", 4, 57, "every edge must be greater than 0, got (1, 0, 1)"},
  };
  return cases;
}

// Text for failed assertions: a line per fault with its location, message and JSON pointer, which
// is what a new row needs.
std::string located_faults(const engine::load_result& r) {
  std::string s;
  for (auto& f : r.faults) s += f.located_text() + " @" + f.pointer + "\n";
  return s;
}

TEST(BrokenCorpus, EachFileGivesItsOneFault) {
  for (auto& c : corpus()) {
    SCOPED_TRACE(c.code + ": " + c.file);
    const std::string file = "tests/levels/broken/" + c.file;
    // The path is relative, so the test must run with the repository root as its working
    // directory. It is also the exact text expected in the fault's file member.
    auto r = engine::check_level(testing_support::full_registry(), file);
    // Stops the test on a wrong count, because the indexing and the call of back() below rely on
    // it. A row without causes expects 1 fault, template-broken expects 1 + 1 = 2.
    ASSERT_EQ(r.faults.size(), 1 + c.also.size()) << located_faults(r);
    for (std::size_t i = 0; i < c.also.size(); ++i) EXPECT_EQ(r.faults[i].code, c.also[i]) << located_faults(r);
    // Causes come first, so the fault the row describes is the last one.
    const auto& f = r.faults.back();
    EXPECT_EQ(f.file, file);
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.pointer, c.pointer);
    EXPECT_EQ(f.line, c.line);
    EXPECT_EQ(f.column, c.column);
    EXPECT_EQ(f.message, c.message);
  }
}

// A code the validator gains goes into docs/levels.md and gets its file here.
TEST(BrokenCorpus, CoversEveryDocumentedCode) {
  // Read from the working directory like the levels; without the document there is nothing to
  // compare with, so the test stops here.
  std::ifstream in("docs/levels.md");
  ASSERT_TRUE(in) << "docs/levels.md";
  std::string line;
  bool in_table = false;
  std::set<std::string> documented;
  while (std::getline(in, line)) {
    // The heading of the table starts with "#" too. Testing for it first keeps it from ending the
    // scan; the next heading of whatever depth then does.
    if (line.rfind("### Fault codes", 0) == 0) in_table = true;
    else if (in_table && line.rfind("#", 0) == 0) break;
    // A table row starts "| `code` |".
    if (!in_table || line.rfind("| `", 0) != 0) continue;
    // The search starts after the three characters that open a row. For a row starting "| `syntax`
    // |" the closing mark is at 9, and substr(3, 6) gives "syntax".
    const auto end = line.find("` |", 3);
    if (end != std::string::npos) documented.insert(line.substr(3, end - 3));
  }
  std::set<std::string> covered;
  for (auto& c : corpus()) covered.insert(c.code);
  // A floor on the number of codes read: a renamed heading or another row format would leave the
  // set empty or short, and this line says so plainly.
  EXPECT_GT(documented.size(), 20u);
  // Equal sets check both directions: a documented code without a row fails, and so does a row
  // whose code the document does not list.
  EXPECT_EQ(covered, documented);
}

// The object limit, on the case it is set for: identical colliders piled in one place.
TEST(BrokenCorpus, ObjectLimitRefusesIdenticalCollidersAboveIt) {
  auto pile = [](int n) {
    std::ostringstream s;
    s << "{ \"objects\": [\n";
    for (int i = 0; i < n; ++i)
      s << (i ? ",\n" : "") << "  { \"name\": \"b" << i
        << "\", \"position\": [0, 0.5, 0], \"components\": [ { \"type\": \"box_collider\" } ] }";
    s << " ] }\n";
    return s.str();
  };
  auto& reg = testing_support::full_registry();
  // The limit itself is still allowed: exactly 10,000 objects pass.
  auto at_limit = engine::check_level_text(reg, pile(10'000), "pile.json", ".");
  EXPECT_TRUE(at_limit.ok) << located_faults(at_limit);
  auto over = engine::check_level_text(reg, pile(10'001), "pile.json", ".");
  // One object more gives a single fault, placed on the object that crosses the limit and not on
  // the list as a whole.
  ASSERT_EQ(over.faults.size(), 1u) << located_faults(over);
  const auto& f = over.faults[0];
  EXPECT_EQ(f.code, "too-many");
  // Names count from 0, so the 10,001st object is b10000.
  EXPECT_EQ(f.object, "objects/b10000");
  EXPECT_EQ(f.pointer, "/objects/10000");
  // Index 10,000 plus 2, by the line layout of pile.
  EXPECT_EQ(f.line, 10'002);
  EXPECT_EQ(f.text(),
            "pile.json: objects/b10000: the level would build more than 10000 objects, templates and copies counted; "
            "this object is past the limit");
}

}  // namespace
