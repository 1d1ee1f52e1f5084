// Inputs the fuzzers found (scripts/fuzz), kept as fixtures in tests/levels/broken/: each must give
// its message, not a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input/input_actions.h"

namespace {

std::string read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FuzzFixtures, InputActionsAssetsGiveTheirMessage) {
  struct fixture {
    const char* file;
    const char* says;
  };
  const std::vector<fixture> cases = {
      // A number beyond double's range escaped the parse-error handler and ended the program.
      {"tests/levels/broken/input_actions_number_overflow.json",
       "input actions asset: not valid JSON: JSON syntax error at line 1, column 37: number 72e747 is out of range"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = read(c.file);
    ASSERT_FALSE(text.empty());
    try {
      engine::input_action_asset::from_json(text);
      ADD_FAILURE() << "accepted";
    } catch (const engine::input_asset_error& e) {
      EXPECT_EQ(std::string(e.what()), c.says);
    }
  }
}

}  // namespace
