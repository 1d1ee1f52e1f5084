// Angle conventions (Euler z-x-y, read-back in [0, 360), look rotation) and the seeded random source.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/math.h"
#include "platform/core/random.h"
#include "support/test_world.h"

namespace {

using engine::quat;
using engine::vec3;

void expect_near(vec3 a, vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Euler, ReadsBackEachAngleInZeroTo360) {
  struct row {
    vec3 set, read;
  };
  const row rows[] = {
      {{-10, 0, 0}, {350, 0, 0}},  // a bone tilted 10 degrees up
      {{10, 20, 30}, {10, 20, 30}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 0, -45}, {0, 0, 315}},
      {{370, 720, -360}, {10, 0, 0}},
      {{-30, 200, 100}, {330, 200, 100}},
      {{45, 135, 225}, {45, 135, 225}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(engine::to_string(r.set));
    vec3 e = quat::euler(r.set).euler_angles();
    expect_near(e, r.read, 2e-3f);
    for (float a : {e.x, e.y, e.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
  }
}

TEST(Euler, AppliesZThenXThenY) {
  // z = 90 carries right onto up, which y then leaves alone; in any other order right ends elsewhere.
  expect_near(quat::euler(0, 90, 90) * vec3::right(), vec3::up());
  // x = 90 pitches forward straight down; y then cannot move it.
  expect_near(quat::euler(90, 90, 0) * vec3::forward(), vec3::down());
  // y = 90 turns forward onto right; a later x would have pitched it first.
  expect_near(quat::euler(0, 90, 0) * vec3::forward(), vec3::right());
}

TEST(Euler, PositiveXPitchesForwardDownAndPositiveYTurnsTowardPlusX) {
  vec3 pitched = quat::euler(30, 0, 0) * vec3::forward();
  EXPECT_LT(pitched.y, 0);
  EXPECT_NEAR(pitched.y, -0.5f, 1e-5f);
  vec3 turned = quat::euler(0, 30, 0) * vec3::forward();
  EXPECT_GT(turned.x, 0);
  EXPECT_NEAR(turned.x, 0.5f, 1e-5f);
}

TEST(Euler, TransformReadsBackLocalAndWorldAngles) {
  testing_support::test_world t;
  auto& body = t.w.create_object("body");
  auto& bone = t.w.create_object("bone", &body);
  body.transform().set_euler_angles({0, 90, 0});
  bone.transform().set_local_euler_angles({-10, 0, 0});
  expect_near(bone.transform().local_euler_angles(), {350, 0, 0}, 2e-3f);
  expect_near(bone.transform().euler_angles(), {350, 90, 0}, 2e-3f);
  EXPECT_GT(bone.transform().forward().y, 0);  // tilted up
  EXPECT_GT(bone.transform().forward().x, 0.9f);
}

TEST(LookRotation, ForwardAlongTheVectorWithWorldUpAsUp) {
  const vec3 dirs[] = {{1, 0, 0}, {0, -1, 1}, {-3, 2, -5}, {0, 0, -1}, {0.2f, 0, 1}};
  for (vec3 d : dirs) {
    SCOPED_TRACE(engine::to_string(d));
    quat q = quat::look_rotation(d);
    expect_near(q * vec3::forward(), d.normalized());
    EXPECT_NEAR((q * vec3::right()).y, 0, 1e-5f);  // no roll
    EXPECT_GT((q * vec3::up()).y, 0);
  }
  expect_near(quat::look_rotation({1, 0, 0}).euler_angles(), {0, 90, 0}, 2e-3f);
  expect_near(quat::look_rotation({0, -1, 1}).euler_angles(), {45, 0, 0}, 2e-3f);  // looking down
  // Straight up has no up to keep: still a valid rotation with forward along the vector.
  quat up = quat::look_rotation({0, 1, 0});
  EXPECT_TRUE(up.is_finite());
  expect_near(up * vec3::forward(), vec3::up());
  EXPECT_EQ(quat::look_rotation({0, 0, 0}), quat::identity());
}

TEST(Random, SameSeedSameDrawsAndDifferentSeedDifferentDraws) {
  engine::random_source a(42), b(42), c(43);
  int differ = 0;
  for (int i = 0; i < 100; ++i) {
    float fa = a.range(-1.0f, 1.0f);
    int ia = a.range(0, 1000);
    EXPECT_EQ(fa, b.range(-1.0f, 1.0f));
    EXPECT_EQ(ia, b.range(0, 1000));
    differ += c.range(-1.0f, 1.0f) != fa;
    c.range(0, 1000);
  }
  EXPECT_GT(differ, 90);
}

TEST(Random, IntegerDrawsExcludeTheUpperBound) {
  engine::random_source r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = r.range(-2, 3);
    EXPECT_GE(v, -2);
    EXPECT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(4, 1), 4);
}

TEST(Random, FloatDrawsIncludeBothEnds) {
  EXPECT_EQ(engine::random_source::unit_from_bits(0), 0.0);
  EXPECT_EQ(engine::random_source::unit_from_bits(~0ull), 1.0);
  engine::random_source r(9);
  float lo = 1, hi = 0;
  for (int i = 0; i < 5000; ++i) {
    float v = r.range(2.0f, 5.0f);
    EXPECT_GE(v, 2.0f);
    EXPECT_LE(v, 5.0f);
    lo = std::min(lo, r.value());
    hi = std::max(hi, r.value());
  }
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
}

}  // namespace
