// Physics that costs what is awake: one fixed step of a world of N box props on a floor, resting
// (asleep) and awake, as our frame against a bare Bullet world with the same bodies stepped the
// same way, and the allocations of a pile of 200 boxes collapsing. Every figure is the best of three
// timings taken in this one run, so that the ratios compare like with like on the same machine.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench_main.h"
#include "counting_allocator.h"
#include "game/register_game.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/world.h"

namespace {

using namespace engine;
constexpr float step = 0.02f;  // one fixed step a frame: the frame is the step plus the loop around it

vec3 grid_spot(int i, int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  return {static_cast<float>(i % side) * 1.5f - side * 0.75f, 0.5f, static_cast<float>(i / side) * 1.5f - side * 0.75f};
}

float floor_size(int n) { return std::ceil(std::sqrt(static_cast<float>(n))) * 1.5f + 10; }

struct our_props {
  world w{game::full_registry(), 1};
  std::vector<rigidbody*> bodies;
  explicit our_props(int n) {
    w.set_log_sink([](log_level, std::string_view) {});
    w.time().set_fixed_delta_time(step);
    auto& floor = w.create_object("floor");
    floor.add_component<box_collider>().size = {floor_size(n), 1, floor_size(n)};
    floor.transform().set_position({0, -0.5f, 0});
    for (int i = 0; i < n; ++i) {
      auto& box = w.create_object("prop");
      box.transform().set_position(grid_spot(i, n));
      box.add_component<box_collider>();
      bodies.push_back(&box.add_component<rigidbody>());
    }
  }
  void frame(bool awake) {
    if (awake)
      for (auto* b : bodies) b->wake_up();
    w.frame(step);
  }
};

struct bare_props {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floor_shape;
  btBoxShape box_shape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  explicit bare_props(int n) : floor_shape(btVector3(floor_size(n) / 2, 0.5f, floor_size(n) / 2)) {
    world.setGravity(btVector3(0, -9.81f, 0));
    box_shape.setMargin(0.04f);
    btRigidBody::btRigidBodyConstructionInfo fi(0, nullptr, &floor_shape);
    fi.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    bodies.push_back(std::make_unique<btRigidBody>(fi));
    world.addRigidBody(bodies.back().get());
    btVector3 inertia;
    box_shape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < n; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box_shape, inertia);
      vec3 p = grid_spot(i, n);
      info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
      info.m_friction = 0.6f;
      bodies.push_back(std::make_unique<btRigidBody>(info));
      bodies.back()->setDamping(0, 1 - std::pow(1 / (1 + 0.05f * step), 1 / step));
      world.addRigidBody(bodies.back().get());
    }
  }
  ~bare_props() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  void frame(bool awake) {
    if (awake)
      for (std::size_t i = 1; i < bodies.size(); ++i) bodies[i]->activate(true);
    world.stepSimulation(step, 0, step);
  }
};

/// Microseconds per frame: the best of three runs of `frames` frames.
template <class W>
double per_frame_us(W& w, bool awake, int frames) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) w.frame(awake);
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, us / frames);
  }
  return best;
}

void props_figures() {
  double resting[4] = {}, bare[4] = {};
  const int counts[4] = {10, 100, 1000, 10000};
  for (int k = 0; k < 4; ++k) {
    const int n = counts[k];
    const int frames = n >= 10000 ? 30 : n >= 1000 ? 100 : 300;
    our_props ours(n);
    bare_props theirs(n);
    for (int i = 0; i < 400; ++i) ours.frame(false), theirs.frame(false);  // settle and fall asleep
    resting[k] = per_frame_us(ours, false, frames);
    bare[k] = per_frame_us(theirs, false, frames);
    const std::string tag = std::to_string(n);
    bench::figure("resting_props_" + tag, resting[k], "us");
    bench::figure("bare_resting_props_" + tag, bare[k], "us");
    bench::figure("resting_props_" + tag + "_vs_bullet", resting[k] / bare[k], "x");
    const double awake = per_frame_us(ours, true, frames), bare_awake = per_frame_us(theirs, true, frames);
    bench::figure("awake_props_" + tag, awake, "us");
    bench::figure("bare_awake_props_" + tag, bare_awake, "us");
    bench::figure("awake_props_" + tag + "_vs_bullet", awake / bare_awake, "x");
  }
  bench::figure("resting_props_growth_1000_to_10000", resting[3] / resting[2], "x");
}

/// 200 boxes dropped in a column collapse into a pile: the most allocations in one frame, and the
/// frames that allocate at all, over 1,200 frames.
void pile_figures() {
  world w{game::full_registry(), 1};
  w.set_log_sink([](log_level, std::string_view) {});
  auto& floor = w.create_object("floor");
  floor.add_component<box_collider>().size = {60, 1, 60};
  floor.transform().set_position({0, -0.5f, 0});
  for (int i = 0; i < 200; ++i) {
    auto& box = w.create_object("box");
    box.transform().set_position({static_cast<float>(i % 4) * 0.9f - 1.5f, 0.5f + static_cast<float>(i / 4) * 1.05f,
                                  static_cast<float>((i / 2) % 2) * 0.3f});
    box.add_component<box_collider>();
    box.add_component<rigidbody>();
  }
  std::size_t worst = 0, frames_allocating = 0;
  for (int i = 0; i < 1200; ++i) {
    const std::size_t before = bench::allocation_count();
    w.frame(1.0f / 60);
    const std::size_t n = bench::allocation_count() - before;
    if (i < 60) continue;  // the first second: pools and lists take their size
    worst = std::max(worst, n);
    frames_allocating += n > 0;
  }
  bench::figure("pile_200_frame_allocations", static_cast<double>(worst), "count");
  bench::figure("pile_200_frames_allocating", static_cast<double>(frames_allocating), "count");
}

}  // namespace

int main(int argc, char** argv) {
  return bench::main(argc, argv, {}, [] {
    props_figures();
    pile_figures();
  });
}
