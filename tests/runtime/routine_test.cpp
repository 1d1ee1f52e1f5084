// Timed routines: eager start, waits, stopping from outside and inside, deactivation, exceptions.
#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime_fixture.h"

namespace {

using namespace runtime_test;
using engine::next_frame;
using engine::routine;
using engine::wait_seconds;

struct runner : engine::component {
  std::vector<std::uint64_t> resumed_frames;  // frame of every step after the first suspension
  int before = 0, after = 0;
  // Handle of the running stops_itself routine, stored by the test once start_routine returns; it
  // stays empty in the other tests.
  engine::routine_handle self;

  std::uint64_t frame() const { return world().time().frame_count(); }

  // before goes up ahead of the first co_await, so it shows whether the body was entered, while an
  // entry in resumed_frames shows that the wait came back, and in which frame.
  routine wait_then_mark(float seconds) {
    ++before;
    co_await wait_seconds(seconds);
    resumed_frames.push_back(frame());
  }
  // Has no exit of its own: a stop call, or deactivating or destroying the owner, has to end it,
  // so any unwanted resume leaves a mark.
  routine every_frame() {
    for (;;) {
      co_await next_frame();
      resumed_frames.push_back(frame());
    }
  }
  routine stops_itself(bool all) {
    // Suspending first lets start_routine return, so the test has filled self before
    // stop_routine(self) reads it.
    co_await next_frame();
    ++before;
    if (all) stop_all_routines();
    else stop_routine(self);
    ++after;  // still runs: the stop takes effect at the next suspension
    co_await next_frame();
    resumed_frames.push_back(frame());
  }
  routine deactivates_own_object() {
    co_await next_frame();
    object().set_active(false);
    ++after;  // runs on to the next suspension
    co_await next_frame();
    resumed_frames.push_back(frame());
  }
  routine throws_after(float seconds) {
    co_await wait_seconds(seconds);
    throw std::runtime_error("routine failed");
  }
  // r is taken by value so that the coroutine keeps its own copy; a reference parameter would
  // dangle once the caller's temporary is gone, since the body runs on after the call.
  routine uses_dead_ref(engine::object_ref r) {
    for (;;) {
      co_await next_frame();
      (void)r->name();
    }
  }
};

TEST(Routines, StartRunsTheBodyAtOnceUpToTheFirstSuspension) {
  fixture f;
  auto& r = f.w.create_object("a").add_component<runner>();
  r.start_routine(r.wait_then_mark(1));
  EXPECT_EQ(r.before, 1);
  EXPECT_TRUE(r.resumed_frames.empty());
  EXPECT_EQ(f.w.live_routine_count(), 1u);
}

// A wait resumes in the first frame whose time is at least the wait's start + t; a wait of 0 (or
// shorter than a frame) resumes in the next frame, never in the frame it started in.
TEST(Routines, WaitResumesInTheFirstFrameAtOrPastItsEnd) {
  struct row {
    float dt;
    int frames_before;  // frames run before the routine starts
    float wait;
    std::uint64_t expected_frame;
  };
  // Frame n runs at time n * dt. With dt 0.1 a wait of 0.25 is over at 0.3, in frame 3; with dt
  // 0.5 and one frame already run, a wait of 1.0 lasts from 0.5 to 1.5, which is frame 3 as well.
  const row rows[] = {
      {0.1f, 0, 0.0f, 1},       {0.1f, 0, 0.3f, 3},    {0.1f, 0, 0.25f, 3},  {0.1f, 2, 0.0f, 3},
      {1.0f / 60, 0, 0.5f, 30}, {1.0f / 60, 10, 0.25f, 25}, {1.0f / 60, 0, 0.001f, 1}, {0.5f, 1, 1.0f, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "dt " << r.dt << " after " << r.frames_before << " wait " << r.wait);
    fixture f;
    auto& c = f.w.create_object("a").add_component<runner>();
    f.frames(r.frames_before, r.dt);
    c.start_routine(c.wait_then_mark(r.wait));
    // Runs to three frames past the expected one, so a late resume shows up as a wrong frame
    // number. For the row that starts after 2 frames this is 3 + 3 - 2 = 4 more.
    f.frames(static_cast<int>(r.expected_frame) + 3 - r.frames_before, r.dt);
    EXPECT_EQ(c.resumed_frames, std::vector<std::uint64_t>{r.expected_frame});
  }
}

TEST(Routines, WaitStartedInAFixedStepCountsOnTheFrameClock) {
  fixture f;
  auto& c = f.w.create_object("a").add_component<runner>();
  auto& p = f.w.create_object("b").add_component<probe>();
  // Long frames: the catch-up cap leaves the fixed clock far behind the frame clock.
  f.frames(4, 0.5f);
  bool started = false;
  // A frame can hold several fixed steps, so started keeps the later ones from launching the
  // routine again.
  p.on_fixed = [&](probe&) {
    if (!started) c.start_routine(c.wait_then_mark(1.0f));  // in frame 5, at frame time 2.5
    started = true;
  };
  f.frames(4, 0.5f);
  // 2.5 + 1.0 gives 3.5, the time of frame 7; counting from the lagging fixed clock would end the
  // wait sooner.
  EXPECT_EQ(c.resumed_frames, std::vector<std::uint64_t>{7});
}

TEST(Routines, NextFrameResumesOncePerFrameAfterUpdateBeforeLateUpdate) {
  fixture f;
  auto& o = f.w.create_object("a");
  auto& c = o.add_component<runner>();
  auto& p = o.add_component<probe>();
  std::vector<std::string> order;
  // Logs how many resumes had happened when update ran: 0 in frame 1 and 1 in frame 2 place the
  // resume after update within the frame.
  p.on_update = [&](probe&) { order.push_back("update " + std::to_string(c.resumed_frames.size())); };
  c.start_routine(c.every_frame());
  f.frames(3, 0.02f);
  EXPECT_EQ(c.resumed_frames, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(order, (std::vector<std::string>{"update 0", "update 1", "update 2"}));
}

TEST(Routines, StoppedFromInsideRunsToItsNextSuspensionAndIsNeverResumed) {
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "stop_all_routines" : "stop_routine");
    fixture f;
    auto& c = f.w.create_object("a").add_component<runner>();
    c.self = c.start_routine(c.stops_itself(all));
    f.frames(5, 0.02f);
    EXPECT_EQ(c.before, 1);
    EXPECT_EQ(c.after, 1);
    EXPECT_TRUE(c.resumed_frames.empty());
    EXPECT_EQ(f.w.live_routine_count(), 0u);
  }
}

TEST(Routines, StopAndStopAllFromOutside) {
  fixture f;
  auto& c = f.w.create_object("a").add_component<runner>();
  auto h1 = c.start_routine(c.every_frame());
  c.start_routine(c.every_frame());
  f.w.frame(0.02f);
  c.stop_routine(h1);
  f.w.frame(0.02f);
  // Both loops mark frame 1; after h1 is stopped, the second one alone marks frame 2.
  EXPECT_EQ(c.resumed_frames, (std::vector<std::uint64_t>{1, 1, 2}));
  c.stop_routine(h1);  // stopping again is harmless
  c.stop_all_routines();
  f.frames(3, 0.02f);
  EXPECT_EQ(c.resumed_frames.size(), 3u);
  EXPECT_EQ(f.w.live_routine_count(), 0u);
}

TEST(Routines, DeactivatingAnAncestorEndsTheRoutinesOfEveryComponentBelow) {
  fixture f;
  auto& top = f.w.create_object("top");
  auto& mid = f.w.create_object("mid", &top);
  auto& leaf = f.w.create_object("leaf", &mid);
  auto& a = mid.add_component<runner>();
  auto& b = leaf.add_component<runner>();
  a.start_routine(a.every_frame());
  // After one frame of 0.02 s this wait is still pending, so the test covers a timed wait as well
  // as a next_frame wait.
  b.start_routine(b.wait_then_mark(0.1f));
  f.w.frame(0.02f);
  top.set_active(false);
  EXPECT_EQ(f.w.live_routine_count(), 0u);
  top.set_active(true);  // reactivation does not bring them back
  // Ten frames add 0.2 s, well past the 0.1 s wait, so a surviving routine in b would have left a
  // mark.
  f.frames(10, 0.02f);
  EXPECT_EQ(a.resumed_frames, std::vector<std::uint64_t>{1});
  EXPECT_TRUE(b.resumed_frames.empty());
}

TEST(Routines, DeactivatingItsOwnObjectFromInsideEndsTheRoutineAtItsNextSuspension) {
  fixture f;
  auto& o = f.w.create_object("a");
  auto& c = o.add_component<runner>();
  c.start_routine(c.deactivates_own_object());
  f.w.frame(0.02f);
  EXPECT_EQ(c.after, 1);
  EXPECT_EQ(f.w.live_routine_count(), 0u);
  o.set_active(true);
  f.frames(3, 0.02f);
  EXPECT_TRUE(c.resumed_frames.empty());
}

TEST(Routines, DisablingTheComponentKeepsItsRoutinesRunning) {
  fixture f;
  auto& c = f.w.create_object("a").add_component<runner>();
  c.start_routine(c.every_frame());
  // Turns off the component but leaves its object active; unlike set_active(false), this must not
  // end the routine.
  c.set_enabled(false);
  f.frames(2, 0.02f);
  EXPECT_EQ(c.resumed_frames.size(), 2u);
}

TEST(Routines, InactiveObjectCannotStartARoutine) {
  fixture f;
  auto& o = f.w.create_object("a");
  auto& c = o.add_component<runner>();
  o.set_active(false);
  // Calling wait_then_mark builds the routine without running its body; start_routine would run
  // it, but here it refuses with an empty handle, so before stays 0.
  auto h = c.start_routine(c.wait_then_mark(0));
  EXPECT_FALSE(h);
  EXPECT_EQ(c.before, 0);
  EXPECT_EQ(f.w.live_routine_count(), 0u);
}

TEST(Routines, ExceptionIsReportedOnceAndTheLoopGoesOn) {
  fixture f;
  auto& c = f.w.create_object("a").add_component<runner>();
  auto& p = f.w.create_object("b").add_component<probe>();
  c.start_routine(c.throws_after(0.02f));
  c.start_routine(c.throws_after(0.04f));  // same place and message: not reported again
  c.start_routine(c.every_frame());
  f.frames(4, 0.02f);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("a#component routine: routine failed"), std::string::npos) << f.errors[0];
  // The probe sits on another object and still gets one update per frame, the two throwing frames
  // included.
  EXPECT_EQ(p.updates, 4);
  EXPECT_EQ(c.resumed_frames.size(), 4u);
  EXPECT_EQ(f.w.live_routine_count(), 1u);
}

TEST(Routines, MissingReferenceInARoutineEndsItAndIsReportedWithThePaths) {
  fixture f;
  auto& gone = f.w.create_object("gone");
  auto& c = f.w.create_object("holder").add_component<runner>();
  c.start_routine(c.uses_dead_ref(gone));
  // The object is not removed inside this call, which is why r still works in frame 1.
  f.w.destroy(gone);
  f.frames(3, 0.02f);  // frame 1 still reaches the object; frame 2 throws
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("holder#component routine"), std::string::npos) << f.errors[0];
  EXPECT_NE(f.errors[0].find("reference to destroyed gone"), std::string::npos) << f.errors[0];
  EXPECT_EQ(f.w.live_routine_count(), 0u);
}

TEST(Routines, DestroyingTheOwnerEndsItsRoutines) {
  fixture f;
  auto& o = f.w.create_object("a");
  auto& c = o.add_component<runner>();
  c.start_routine(c.every_frame());
  f.w.frame(0.02f);
  f.w.destroy(o);
  f.w.frame(0.02f);  // the routine still resumes in the frame of the call
  EXPECT_EQ(f.w.live_routine_count(), 0u);
  // Further frames would expose a resume into the destroyed owner; o and c must not be touched any
  // more.
  f.frames(2, 0.02f);
}

}  // namespace
