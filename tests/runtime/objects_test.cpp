// End-of-frame destruction, checked references and instantiate with reference remapping.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime_fixture.h"

namespace {

using namespace runtime_test;
using engine::missing_reference;
using engine::object_ref;

TEST(Destroy, ObjectAnswersCallsUntilTheEndOfTheFrameThenIsGone) {
  fixture f;
  auto& o = f.w.create_object("crate");
  auto& child = f.w.create_object("lid", &o);
  auto& p = child.add_component<probe>();
  object_ref r(o), rc(child);
  engine::ref<probe> rp(p);
  // Filled in inside the hook, because the state between the destroy call and the end of the frame
  // can't be seen from outside the frame.
  bool seen_alive_after_call = false;
  auto& killer = f.w.create_object("killer").add_component<probe>();
  killer.on_update = [&](probe&) {
    // Frames count from 1, so the crate survives the first frame and the object count taken after
    // it still includes crate and lid.
    if (f.w.time().frame_count() != 2) return;
    f.w.destroy(o);
    seen_alive_after_call = r && r->name() == "crate" && rc && rp && o.destroy_pending();
  };
  f.w.frame(0.02f);
  std::size_t count = f.w.object_count();
  f.w.frame(0.02f);
  EXPECT_TRUE(seen_alive_after_call);
  EXPECT_FALSE(r);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rp);
  EXPECT_TRUE(r.dangling());
  // Only the crate was named in the call; its lid goes with it, which makes two.
  EXPECT_EQ(f.w.object_count(), count - 2);
  EXPECT_EQ(f.w.find_path("crate"), nullptr);
}

// From the call on, a marked object and everything below it are out of every search, by name, by
// path or by tag, though they still answer calls until the end of the frame.
TEST(Destroy, MarkedObjectAndItsDescendantsAreNoLongerFound) {
  fixture f;
  auto& crate = f.w.create_object("crate");
  auto& lid = f.w.create_object("lid", &crate);
  lid.set_tag("loot");
  f.w.create_object("coin", &lid).set_tag("loot");
  f.w.frame(0.02f);
  // Called between frames, and no frame runs afterwards, so the searches below see objects that
  // are marked but not yet removed.
  f.w.destroy(crate);
  EXPECT_EQ(f.w.find("crate"), nullptr);
  EXPECT_EQ(f.w.find("lid"), nullptr);
  EXPECT_EQ(f.w.find("coin"), nullptr);
  EXPECT_EQ(f.w.find("crate/lid"), nullptr);
  EXPECT_EQ(f.w.find("crate/lid/coin"), nullptr);
  EXPECT_EQ(f.w.find_with_tag("loot"), nullptr);
  EXPECT_TRUE(f.w.find_all_with_tag("loot").empty());
  EXPECT_EQ(f.w.find_path("crate/lid"), &lid);  // exact paths reach it until it is gone
}

TEST(Destroy, WithADelayGoesInTheFirstFrameAtOrPastTheDelay) {
  fixture f;
  auto& o = f.w.create_object("shell");
  object_ref r(o);
  f.w.frame(0.1f);
  f.w.destroy(o, 0.5f);  // due at t = 0.6
  // Four frames take the clock from 0.1 to 0.5, short of 0.6; the fifth reaches it.
  f.frames(4, 0.1f);
  EXPECT_TRUE(r);
  f.w.frame(0.1f);
  EXPECT_FALSE(r);
}

TEST(Destroy, ASingleComponentGoesAndTheObjectStays) {
  fixture f;
  auto& o = f.w.create_object("a");
  auto& p = o.add_component<probe>();
  engine::ref<probe> rp(p);
  f.w.frame(0.02f);
  f.take_log();
  f.w.destroy(p);
  EXPECT_TRUE(rp);
  f.w.frame(0.02f);
  EXPECT_FALSE(rp);
  EXPECT_TRUE(object_ref(o));
  EXPECT_EQ(o.get_component<probe>(), nullptr);
  auto log = f.take_log();
  // The frame's ordinary hooks are logged ahead of the removal, so only the last two lines are
  // compared.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ((std::vector<std::string>(log.end() - 2, log.end())),
            (std::vector<std::string>{"a.on_disable", "a.on_destroy"}));
}

// Overlapping requests in one frame: each target goes once, hooks run once.
TEST(Destroy, OverlappingRequestsAndHooksThatAddOrDestroyMore) {
  // Makes more work while a removal is under way: it adds a component to its own dying object and
  // asks for another object to be destroyed.
  struct grows_on_destroy : engine::component {
    engine::object_ref also;
    void on_destroy() override {
      object().add_component<probe>();  // added to a dying object: goes with it
      if (also) world().destroy(*also);
    }
  };
  fixture f;
  auto& parent = f.w.create_object("parent");
  auto& child = f.w.create_object("child", &parent);
  auto& other = f.w.create_object("other");
  other.add_component<probe>();
  auto& p = child.add_component<probe>();
  child.add_component<grows_on_destroy>().also = &other;
  // Four requests cover the same probe: itself, its object, its parent, and the parent again with
  // a delay.
  f.w.destroy(p);
  f.w.destroy(child);
  f.w.destroy(parent);
  f.w.destroy(parent, 1.0f);
  f.w.frame(0.02f);
  // `other` is marked only from within on_destroy, yet it is gone in the same frame, so the
  // removal has to go on until no new requests are left.
  EXPECT_EQ(f.w.object_count(), 0u);
  auto log = f.take_log();
  // The probe added during on_destroy would log this same line, so a count of 1 also shows that it
  // gets no on_destroy call.
  EXPECT_EQ(std::count(log.begin(), log.end(), "child.on_destroy"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "other.on_destroy"), 1);
  // 60 frames of 0.02 s make 1.2 s, past the delay of 1 s.
  f.frames(60, 0.02f);  // the delayed request finds nothing left
}

TEST(References, DeadAndEmptyReferencesTestFalseAndThrowOnUse) {
  fixture f;
  auto& o = f.w.create_object("door");
  auto& p = f.w.create_object("hinge", &o).add_component<probe>();
  object_ref r(o);
  engine::ref<probe> rp(p);
  f.w.destroy(o);
  f.w.frame(0.02f);

  EXPECT_FALSE(r);
  EXPECT_EQ(r.get(), nullptr);
  EXPECT_THROW((void)r->name(), missing_reference);
  EXPECT_FALSE(rp);
  // Caught by hand because the message is checked too: it must still give the full path, although
  // both the door and the hinge are gone.
  try {
    (void)rp->updates;
    FAIL() << "no throw";
  } catch (const missing_reference& e) {
    EXPECT_NE(std::string(e.what()).find("door/hinge#probe"), std::string::npos) << e.what();
  }
  // A reference that was never set throws the same type as one whose target has died.
  EXPECT_THROW((void)object_ref()->name(), missing_reference);
  EXPECT_THROW((void)*engine::ref<probe>(), missing_reference);
}

TEST(References, UseOfADeadReferenceInAHookIsReportedOnceWithTheObjectPath) {
  fixture f;
  auto& target = f.w.create_object("target");
  auto& user = f.w.create_object("player");
  auto& p = f.w.create_object("hand", &user).add_component<probe>();
  object_ref r(target);
  // The reference is captured by value, so the hook keeps its own copy.
  p.on_update = [r](probe&) { (void)r->transform().position(); };
  // The target lasts until the end of the first frame, so the first update still succeeds. The
  // updates of frames 2 to 5 all throw, and those four failures must give one report.
  f.w.destroy(target);
  f.frames(5, 0.02f);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("player/hand#probe update"), std::string::npos) << f.errors[0];
  EXPECT_NE(f.errors[0].find("destroyed target"), std::string::npos) << f.errors[0];
  // A throwing update does not cost the component its later hooks.
  EXPECT_EQ(p.late_updates, 5);
}

// A template tree with references inside and outside of it.
struct linked_template {
  engine::game_object* root;
  engine::game_object* child;
  engine::game_object* outside;
  linker* root_link;
  linker* child_link;
  linker* outside_link;
};

// Builds the template "gun" with its child "muzzle", plus an ordinary object outside it. Root and
// child refer to each other, so remapping has to work whichever of the two is copied first. The
// root's lists mix inside and outside targets, so each entry must be judged by itself. The
// returned pointers own nothing and hold only while the world keeps the objects.
linked_template make_linked(engine::world& w) {
  linked_template t;
  t.outside = &w.create_object("outside");
  t.outside_link = &t.outside->add_component<linker>();
  t.root = &w.create_template("gun");
  // Created as an ordinary object, but its parent makes it part of the template.
  t.child = &w.create_object("muzzle", t.root);
  t.root_link = &t.root->add_component<linker>();
  t.child_link = &t.child->add_component<linker>();
  auto& l = *t.root_link;
  l.target = t.child;
  l.peer = t.child_link;
  l.targets = {t.child, t.outside, t.root};
  l.peers = {t.child_link, t.outside_link};
  l.value = 7;
  t.child_link->target = t.outside;
  t.child_link->peer = t.root_link;
  return t;
}

TEST(Instantiate, ReferencesInsideTheCopyPointIntoItAndOutsideOnesStay) {
  fixture f;
  auto t = make_linked(f.w);
  auto& copy = f.w.instantiate(*t.root, {1, 2, 3}, engine::quat::identity());
  auto* copy_child = copy.find_child("muzzle");
  ASSERT_NE(copy_child, nullptr);
  auto* cl = copy.get_component<linker>();
  auto* ccl = copy_child->get_component<linker>();
  ASSERT_TRUE(cl && ccl);

  EXPECT_EQ(cl->target.get(), copy_child);
  EXPECT_EQ(cl->peer.get(), ccl);
  // The list keeps its order: child and root are swapped for their copies, while the outside
  // object between them stays the same.
  EXPECT_EQ(cl->targets, (std::vector<object_ref>{copy_child, t.outside, &copy}));
  ASSERT_EQ(cl->peers.size(), 2u);
  EXPECT_EQ(cl->peers[0].get(), ccl);
  EXPECT_EQ(cl->peers[1].get(), t.outside_link);
  EXPECT_EQ(ccl->target.get(), t.outside);
  EXPECT_EQ(ccl->peer.get(), cl);
  EXPECT_EQ(cl->value_at_awake, 7);  // fields are in place before awake
  EXPECT_EQ(t.root_link->target.get(), t.child);  // the template is untouched
  EXPECT_EQ(copy.transform().position(), (engine::vec3{1, 2, 3}));
  EXPECT_TRUE(copy.active_in_hierarchy());
  EXPECT_FALSE(copy.is_template());
}

TEST(Instantiate, TemplatesStayOutOfTheSceneAndLaterCopiesSeeTheirChanges) {
  fixture f;
  auto& tpl = f.w.create_template("bullet");
  auto& p = tpl.add_component<probe>();
  auto& l = tpl.add_component<linker>();
  f.frames(3, 0.02f);
  EXPECT_EQ(p.updates, 0);
  EXPECT_TRUE(f.take_log().empty());
  EXPECT_EQ(f.w.find("bullet"), nullptr);

  // A copy takes the field values of the moment it is made: the first gets 3, and the change to 4
  // reaches only the second.
  l.value = 3;
  auto& a = f.w.instantiate(tpl);
  l.value = 4;
  auto& b = f.w.instantiate(tpl);
  EXPECT_EQ(a.get_component<linker>()->value, 3);
  EXPECT_EQ(b.get_component<linker>()->value, 4);
  // No frame runs after the copies are made, so no start lines appear.
  EXPECT_EQ(f.take_log(), (std::vector<std::string>{"bullet.awake", "bullet.on_enable", "bullet.awake",
                                                    "bullet.on_enable"}));
}

TEST(Instantiate, CopiesAnInactiveChildInactive) {
  fixture f;
  auto& tpl = f.w.create_template("t");
  auto& off = f.w.create_object("off", &tpl);
  off.set_active(false);
  off.add_component<probe>();
  auto& copy = f.w.instantiate(tpl, {}, engine::quat::identity());
  auto* c = copy.find_child("off");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->active_self());
  // Neither the template's probe nor the inactive copy has run a hook; the copy's awake waits for
  // the activation below.
  EXPECT_TRUE(f.take_log().empty());
  c->set_active(true);
  EXPECT_EQ(f.take_log(), (std::vector<std::string>{"off.awake", "off.on_enable"}));
}

// Components removed before their first frame never start (the object gone, or the component
// alone); the others start in the order they were made.
TEST(Destroy, ComponentsRemovedBeforeTheirStartNeverStartAndTheRestStartInOrder) {
  fixture f;
  auto& spawner = f.w.create_object("spawner").add_component<probe>();
  spawner.on_update = [&](probe&) {
    // Without this guard the spawner would make five more objects in each later frame.
    if (f.w.time().frame_count() != 1) return;
    std::vector<probe*> made;
    // Made during an update, so their start is due in the next frame, while both removals take
    // effect at the end of this one.
    for (const char* name : {"a", "b", "c", "d", "e"}) made.push_back(&f.w.create_object(name).add_component<probe>());
    // b goes as a whole object, whereas d loses only its probe and must still be found at the end.
    f.w.destroy(made[1]->object());
    f.w.destroy(*made[3]);
  };
  f.w.frame(0.02f);
  f.take_log();
  f.w.frame(0.02f);
  std::vector<std::string> starts;
  // ".start" has six characters; the length test keeps the subtraction from wrapping around on a
  // shorter line.
  for (auto& line : f.take_log())
    if (line.size() > 6 && line.compare(line.size() - 6, 6, ".start") == 0) starts.push_back(line);
  EXPECT_EQ(starts, (std::vector<std::string>{"a.start", "c.start", "e.start"}));
  EXPECT_EQ(f.w.find("d")->get_component<probe>(), nullptr);
}

// The root list removes from either end without moving the rest: whatever the removals, the
// roots left keep their order (checked against a plain vector doing the same removals).
TEST(Roots, KeepTheirOrderWhateverIsRemovedAndFromWhere) {
  struct step {
    const char* what;
    std::vector<int> removed;  // indexes into the roots as made, in removal order
  };
  const step steps[] = {
      {"first to last", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"last to first", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"behind a root that stays", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"middle outwards", {6, 5, 7, 4, 8, 3, 9, 2}},
      {"alternating ends", {0, 11, 1, 10, 2, 9, 3}},
  };
  for (const auto& s : steps) {
    fixture f;
    // `made` keeps the creation order, so the indexes in a case stay valid throughout; `model` is
    // the expected list and shrinks with each removal.
    std::vector<engine::game_object*> made, model;
    for (int i = 0; i < 12; ++i) made.push_back(&f.w.create_object("r" + std::to_string(i)));
    model = made;
    for (int i : s.removed) {
      f.w.destroy(*made[static_cast<std::size_t>(i)]);
      // Destruction waits for the end of a frame, so each removal gets its own frame and is
      // checked before the next.
      f.w.frame(0.02f);
      // The object is already gone here; its old pointer is only compared, never followed.
      model.erase(std::find(model.begin(), model.end(), made[static_cast<std::size_t>(i)]));
      EXPECT_EQ(std::vector<engine::game_object*>(f.w.roots()), model) << s.what << ", after r" << i;
    }
    // New roots go to the end, after the room the removals left at the front.
    auto& late = f.w.create_object("late");
    model.push_back(&late);
    EXPECT_EQ(std::vector<engine::game_object*>(f.w.roots()), model) << s.what;
    ASSERT_FALSE(f.w.roots().empty());
    // In the two cases that remove all twelve roots, the late one is both front and back, which
    // tests adding to an emptied list.
    EXPECT_EQ(f.w.roots().front(), model.front()) << s.what;
    EXPECT_EQ(f.w.roots().back(), &late) << s.what;
    EXPECT_EQ(f.w.find("late"), &late) << s.what;
  }
}

// A scene change removes its roots first to last (their on_destroy hooks in that order) behind a
// root kept across scenes.
TEST(Roots, ASceneChangeRemovesThemInOrderBehindAKeptRoot) {
  fixture f;
  auto& kept = f.w.create_object("kept");
  f.w.keep_across_scenes(kept);
  // Only these five carry a probe, so the kept root could not add a line to the log.
  for (int i = 0; i < 5; ++i) f.w.create_object("r" + std::to_string(i)).add_component<probe>();
  f.w.frame(0.02f);
  f.take_log();
  // The callback fills the new scene, and its object must end up behind the kept root.
  f.w.request_scene_change([](engine::world& w) { w.create_object("next"); });
  f.w.frame(0.02f);
  std::vector<std::string> destroyed;
  // The log also holds the frame's other hooks, so only the on_destroy lines are picked out, in
  // the order they were written.
  for (auto& line : f.take_log())
    if (line.find(".on_destroy") != std::string::npos) destroyed.push_back(line);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"r0.on_destroy", "r1.on_destroy", "r2.on_destroy", "r3.on_destroy",
                                                 "r4.on_destroy"}));
  ASSERT_EQ(f.w.roots().size(), 2u);
  EXPECT_EQ(f.w.roots()[0], &kept);
  EXPECT_EQ(f.w.roots()[1]->name(), "next");
}

}  // namespace
