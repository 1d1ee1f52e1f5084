// The one JSON writer: numbers in their shortest round-trip form, the same in a trace line and in
// a compact document.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/json_writer.h"
#include "platform/scene/trace.h"

namespace {

TEST(JsonWriter, NumbersReadInTheirShortestRoundTripForm) {
  struct row {
    double value;
    const char* text;
  };
  const row rows[] = {
      {static_cast<double>(1.1f), "1.1"},  // a float field, not 1.10000002
      {static_cast<double>(0.3f), "0.3"},
      {0.1, "0.1"},                         // a double keeps the double's shortest text
      {0.30000000000000004, "0.30000000000000004"},
      {250, "250"},
      {-0.0, "-0"},
      {1e-7, "1e-07"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& r : rows) {
    std::string out;
    engine::append_json_number(out, r.value);
    EXPECT_EQ(out, r.text) << r.value;
    EXPECT_EQ(engine::compact_json(nlohmann::json(r.value)), r.text) << r.value;
  }
}

TEST(JsonWriter, TraceAndDocumentWriteTheSameValueTheSameWay) {
  engine::trace t;
  std::vector<std::string> lines;
  t.capture(&lines);
  const engine::vec3 p{8, 1.1f, 14};
  t.emit("sound", "door", {{"position", p}, {"volume", 0.3f}});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"({"frame":0,"t":0,"event":"sound","object":"door","position":[8,1.1,14],"volume":0.3})");
  EXPECT_EQ(engine::compact_json(nlohmann::json{{"position", {p.x, p.y, p.z}}}), R"({"position":[8,1.1,14]})");
}

}  // namespace
