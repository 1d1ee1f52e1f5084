/*
 * Checks BasicControls against its own asset text: the JSON is parsed again here and compared with
 * the maps, actions and bindings the accessor offers, and edited copies of it must make
 * construction fail. The callback tests then register recording receivers through the Player and
 * UI views and count what each action holds for them. The keyboard test feeds made-up input frames
 * to the asset and compares the calls that arrive, including receivers that remove themselves or
 * dispose of the asset in the middle of a notification. After Dispose, use of the controls must
 * throw std::logic_error.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/player/basic_controls.h"
#include "platform/input/input.h"

namespace {

using game::BasicControls;

// What the asset's text lists is what the accessor offers, in the text's order: every map with its
// id and bindings, every action with its id, type, control type, initial check and bindings.
TEST(BasicControlsAsset, EveryMapActionAndBindingOfTheTextIsLoadedInOrder) {
  BasicControls controls;
  const auto doc = nlohmann::json::parse(BasicControls::asset_json());
  auto& asset = controls.asset();
  EXPECT_EQ(asset.name(), doc["name"]);
  EXPECT_TRUE(controls.controlSchemes().empty());
  ASSERT_EQ(asset.action_maps().size(), doc["maps"].size());
  EXPECT_EQ(controls.Player().Get().id(), doc["maps"][0]["id"]);
  EXPECT_EQ(controls.UI().Get().id(), doc["maps"][1]["id"]);

  // The pointers refer into doc, so doc must stay alive and unedited while the list is in use.
  std::vector<const nlohmann::json*> actions;  // the text's actions, map by map
  std::size_t bindings = 0;
  for (std::size_t m = 0; m < doc["maps"].size(); ++m) {
    const auto& map = doc["maps"][m];
    EXPECT_EQ(asset.action_maps()[m]->name(), map["name"]);
    EXPECT_EQ(asset.action_maps()[m]->bindings().size(), map["bindings"].size()) << map["name"];
    bindings += map["bindings"].size();
    for (auto& a : map["actions"]) actions.push_back(&a);
  }
  // Taken over the whole asset, the binding list is as long as those of the maps together.
  EXPECT_EQ(controls.bindings().size(), bindings);

  std::size_t n = 0;
  for (auto* a : controls) {
    ASSERT_LT(n, actions.size());
    const auto& row = *actions[n++];
    // n has already moved past the current row, so it is a count starting at 1. With four Player
    // actions, n = 4 still gives "Player" and n = 5 gives "UI".
    const std::string map = doc["maps"][0]["actions"].size() >= n ? "Player" : "UI";
    const std::string path = map + "/" + row["name"].get<std::string>();
    SCOPED_TRACE(path);
    EXPECT_EQ(controls.FindAction(path), a) << "enumeration follows the asset's order";
    // An id finds the same object as the "map/action" path does.
    EXPECT_EQ(controls.FindAction(row["id"].get<std::string>()), a);
    EXPECT_EQ(engine::to_string(a->type()), row["type"].get<std::string>());
    EXPECT_EQ(a->expected_control_type(), row["expectedControlType"]);
    EXPECT_EQ(a->initial_state_check(), row["initialStateCheck"]);
    // Composites and their parts each count one binding of the action.
    std::size_t own = 0;
    // Action names are matched only inside the map that owns the action, so a name used in both
    // maps would not be counted twice. The comparison adds 1 for a match and 0 otherwise.
    for (auto& m : doc["maps"])
      if (m["name"] == map)
        for (auto& b : m["bindings"]) own += b["action"] == row["name"];
    EXPECT_EQ(a->binding_indices().size(), own);
    EXPECT_TRUE(controls.Contains(a));
  }
  // The loop's assertion stops an enumeration that is too long; this one catches an enumeration
  // that ends early.
  EXPECT_EQ(n, actions.size());
  EXPECT_EQ(&controls.Player().Move(), controls.FindAction("move")) << "names match whatever the case";
  EXPECT_EQ(&controls.UI().TrackedDeviceOrientation(), controls.FindAction("TrackedDeviceOrientation"));
  // A name that isn't found gives null by default, and throws only when the second argument asks
  // for it.
  EXPECT_EQ(controls.FindAction("Nope"), nullptr);
  EXPECT_THROW(controls.FindAction("Nope", true), engine::input_asset_error);

  BasicControls other;
  // Membership goes by object and not by name: the other instance was loaded from the same text,
  // yet its Move is foreign here.
  EXPECT_FALSE(controls.Contains(&other.Player().Move()));
}

TEST(BasicControlsAsset, CompositesGroupsAndBindingIds) {
  BasicControls controls;
  // Indices below count within the Player map and follow the text, so a binding inserted ahead of
  // these shifts the numbers in this test.
  const auto& player = controls.Player().Get().bindings();
  // Move: the stick, then the WASD composite with its eight parts.
  EXPECT_EQ(player[0].path, "<Gamepad>/leftStick");
  EXPECT_EQ(player[0].groups, ";Gamepad");
  ASSERT_TRUE(player[1].is_composite);
  EXPECT_EQ(player[1].name, "WASD");
  EXPECT_EQ(player[1].path, "Dpad");
  // Parts follow their composite directly: it sits at index 1, its eight parts at 2 to 9, and each
  // part names the action itself.
  for (int i = 2; i < 10; ++i) {
    EXPECT_TRUE(player[i].is_part_of_composite);
    EXPECT_EQ(player[i].groups, ";Keyboard&Mouse");
    EXPECT_EQ(player[i].action, "Move");
  }
  EXPECT_EQ(player[2].name, "up");
  EXPECT_EQ(player[2].path, "<Keyboard>/w");
  EXPECT_EQ(player[9].name, "right");
  EXPECT_EQ(player[9].path, "<Keyboard>/rightArrow");

  // Every binding keeps the text's composite flags, interactions and processors, and has an id of
  // its own.
  auto doc = nlohmann::json::parse(BasicControls::asset_json());
  // Flattened map by map, the order in which controls.bindings() lists them, so index i means the
  // same binding on both sides.
  std::vector<const nlohmann::json*> text;
  for (auto& m : doc["maps"])
    for (auto& b : m["bindings"]) text.push_back(&b);
  const auto loaded = controls.bindings();
  ASSERT_EQ(loaded.size(), text.size());
  // A set drops duplicates, so it is as large as the text's list only if no id occurs twice.
  std::set<std::string> ids;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const auto& b = *text[i];
    EXPECT_EQ(loaded[i]->is_composite, b["isComposite"]) << i;
    EXPECT_EQ(loaded[i]->is_part_of_composite, b["isPartOfComposite"]) << i;
    EXPECT_EQ(loaded[i]->interactions, b["interactions"]) << i;
    EXPECT_EQ(loaded[i]->processors, b["processors"]) << i;
    ids.insert(b["id"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), text.size()) << "binding ids are distinct";

  // FindBinding: index within the map, and the action.
  engine::input_binding mask;
  // Only the path is filled in; the mask's other fields keep their defaults and don't narrow the
  // search.
  mask.path = "<Pointer>/delta";
  BasicControls::InputAction* found = nullptr;
  EXPECT_EQ(controls.FindBinding(mask, found), 13);
  EXPECT_EQ(found, &controls.Player().Look());
  // The mask is reset before each search so that the earlier path doesn't also have to match.
  mask = {};
  mask.groups = "Touch";
  // The group is matched as one entry of the semicolon-separated list, not against the whole
  // string.
  EXPECT_EQ(controls.FindBinding(mask, found), 13) << "\";Keyboard&Mouse;Touch\" is in the Touch group";
  mask = {};
  mask.path = "<Nothing>/here";
  EXPECT_EQ(controls.FindBinding(mask, found), -1);
  // found still pointed to Look from the search before, so a failed search has to overwrite it
  // with null.
  EXPECT_EQ(found, nullptr);
}

TEST(BasicControlsAsset, MissingMapOrActionFailsConstruction) {
  // One way to damage the text: a label for the trace, the edit, and a piece of the error message
  // that must name the damaged spot.
  struct cut {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
    const char* message_part;
  };
  const cut cuts[] = {
      {"map UI", [](nlohmann::json& d) { d["maps"].erase(1); }, "UI"},
      {"action Jump",
       [](nlohmann::json& d) {
         // Index 3 is Jump, the last of the Player map's four actions.
         auto& acts = d["maps"][0]["actions"];
         acts.erase(3);
         // The last two bindings go along with the action. A binding that names an unlisted action
         // is a failure of its own, as the last row shows, and would blur which of the two this
         // row checks.
         auto& bs = d["maps"][0]["bindings"];
         bs.erase(bs.end() - 2, bs.end());
       },
       "Jump"},
      {"bad type", [](nlohmann::json& d) { d["maps"][1]["actions"][0]["type"] = "Lever"; }, "Navigate"},
      {"unknown action in binding", [](nlohmann::json& d) { d["maps"][0]["bindings"][0]["action"] = "Walk"; },
       "bindings[0]"},
  };
  for (auto& c : cuts) {
    SCOPED_TRACE(c.what);
    // Parsed anew for each row, so the edits don't add up.
    auto doc = nlohmann::json::parse(BasicControls::asset_json());
    c.edit(doc);
    try {
      BasicControls broken(doc.dump());
      // Reached only when the constructor accepted the damaged text.
      ADD_FAILURE() << "constructed";
    } catch (const engine::input_asset_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
  // Text that isn't JSON at all surfaces as the same exception type as a bad asset, so callers
  // need not catch the parser's own.
  EXPECT_THROW(BasicControls("{ not json"), engine::input_asset_error);
}

// Keeps the notifications in order of arrival as "action:phase", for example "Jump:Started", so a
// test can compare a whole sequence at once.
struct player_receiver : BasicControls::IPlayerActions {
  std::vector<std::string> calls;
  void record(const char* name, const BasicControls::CallbackContext& c) {
    calls.push_back(std::string(name) + ":" + std::string(engine::to_string(c.phase)));
  }
  void OnMove(const BasicControls::CallbackContext& c) override { record("Move", c); }
  void OnLook(const BasicControls::CallbackContext& c) override { record("Look", c); }
  void OnFire(const BasicControls::CallbackContext& c) override { record("Fire", c); }
  void OnJump(const BasicControls::CallbackContext& c) override { record("Jump", c); }
};

// Counts the Player notifications that hold the receiver, looked up by its address. Fully
// registered gives 4 actions times 3 notifications, 12; a partial removal would show as a number
// in between.
std::size_t subscriptions(BasicControls& controls, const void* receiver) {
  std::size_t n = 0;
  for (auto* a : {&controls.Player().Move(), &controls.Player().Look(), &controls.Player().Fire(),
                  &controls.Player().Jump()})
    n += a->started.count(receiver) + a->performed.count(receiver) + a->canceled.count(receiver);
  return n;
}

TEST(BasicControlsCallbacks, AddRemoveUnregisterAndSet) {
  BasicControls controls;
  // The view is a local value, but what it changes belongs to controls: receivers added through it
  // show up in controls.player_receivers().
  auto player = controls.Player();
  player_receiver a, b;

  player.AddCallbacks(&a);
  EXPECT_EQ(subscriptions(controls, &a), 12u) << "three notifications for each of four actions";
  player.AddCallbacks(&a);
  EXPECT_EQ(subscriptions(controls, &a), 12u) << "a registered receiver is not added twice";
  player.AddCallbacks(nullptr);
  EXPECT_EQ(controls.player_receivers().size(), 1u);

  // Unregister keeps the receiver listed, so adding it again does nothing.
  player.UnregisterCallbacks(&a);
  EXPECT_EQ(subscriptions(controls, &a), 0u);
  EXPECT_EQ(controls.player_receivers().size(), 1u);
  player.AddCallbacks(&a);
  EXPECT_EQ(subscriptions(controls, &a), 0u);

  // Remove succeeds (it is listed) and unregisters; a second remove does nothing.
  player.RemoveCallbacks(&a);
  EXPECT_TRUE(controls.player_receivers().empty());
  player.RemoveCallbacks(&a);
  player.AddCallbacks(&a);
  EXPECT_EQ(subscriptions(controls, &a), 12u);

  // Remove of an unlisted receiver leaves others' subscriptions alone.
  player.RemoveCallbacks(&b);
  EXPECT_EQ(subscriptions(controls, &a), 12u);

  // Set replaces every receiver; set with none clears them all.
  player.AddCallbacks(&b);
  // Both a and b are listed at this point. b has to come out registered once, with 12
  // subscriptions, although it was there before the call.
  player.SetCallbacks(&b);
  EXPECT_EQ(subscriptions(controls, &a), 0u);
  EXPECT_EQ(subscriptions(controls, &b), 12u);
  ASSERT_EQ(controls.player_receivers().size(), 1u);
  EXPECT_EQ(controls.player_receivers()[0], &b);
  player.SetCallbacks(nullptr);
  EXPECT_EQ(subscriptions(controls, &b), 0u);
  EXPECT_TRUE(controls.player_receivers().empty());
}

// A receiver for the ten UI actions. The test below uses it for its address, which is what the
// subscriptions are counted by.
struct ui_receiver : BasicControls::IUIActions {
  int calls = 0;
  void OnNavigate(const BasicControls::CallbackContext&) override { ++calls; }
  void OnSubmit(const BasicControls::CallbackContext&) override { ++calls; }
  void OnCancel(const BasicControls::CallbackContext&) override { ++calls; }
  void OnPoint(const BasicControls::CallbackContext&) override { ++calls; }
  void OnClick(const BasicControls::CallbackContext&) override { ++calls; }
  void OnScrollWheel(const BasicControls::CallbackContext&) override { ++calls; }
  void OnMiddleClick(const BasicControls::CallbackContext&) override { ++calls; }
  void OnRightClick(const BasicControls::CallbackContext&) override { ++calls; }
  void OnTrackedDevicePosition(const BasicControls::CallbackContext&) override { ++calls; }
  void OnTrackedDeviceOrientation(const BasicControls::CallbackContext&) override { ++calls; }
};

TEST(BasicControlsCallbacks, UiViewSubscribesEveryAction) {
  BasicControls controls;
  ui_receiver r;
  controls.UI().AddCallbacks(&r);
  std::size_t n = 0;
  // The filter compares map objects, so the Player actions in the same list stay out of the sum.
  for (auto* a : controls.actions())
    if (&a->map() == &controls.UI().Get()) n += a->started.count(&r) + a->performed.count(&r) + a->canceled.count(&r);
  // Ten actions times three notifications each.
  EXPECT_EQ(n, 30u);
  controls.UI().RemoveCallbacks(&r);
  EXPECT_TRUE(controls.ui_receivers().empty());
}

TEST(BasicControlsCallbacks, KeyboardAndMouseDriveStartedPerformedCanceled) {
  BasicControls controls;
  player_receiver r;
  controls.Player().AddCallbacks(&r);
  engine::input_state in;
  // Plays one input frame at time t. Every key is released before the listed ones are pressed, so
  // a key held over two frames has to be listed in both.
  auto frame = [&](std::initializer_list<engine::key> keys, double t) {
    in.begin_frame();
    for (int k = 0; k < engine::key_count; ++k) in.set_key(static_cast<engine::key>(k), false);
    for (auto k : keys) in.set_key(k, true);
    controls.asset().update(in, t);
  };

  frame({engine::key::Space}, 0);
  EXPECT_TRUE(r.calls.empty()) << "a disabled map says nothing";
  // Space is let go while the map is still disabled, so the press at 0.2 is a fresh one for the
  // enabled map.
  frame({}, 0.1);
  controls.Player().Enable();
  EXPECT_TRUE(controls.Player().enabled());
  EXPECT_FALSE(controls.UI().enabled());

  frame({engine::key::Space}, 0.2);
  // A press that lasts two frames still gives one Started and one Performed, followed by one
  // Canceled on release.
  frame({engine::key::Space}, 0.3);
  frame({}, 0.4);
  const std::vector<std::string> jump = {"Jump:Started", "Jump:Performed", "Jump:Canceled"};
  EXPECT_EQ(r.calls, jump);

  r.calls.clear();
  frame({engine::key::W}, 0.5);
  frame({engine::key::W, engine::key::D}, 0.6);  // the value changes: performed again
  // W and D together point along (1, 1), which is scaled to length 1: each axis becomes the square
  // root of 0.5, about 0.707, instead of 1.
  EXPECT_FLOAT_EQ(controls.Player().Move().value().x, std::sqrt(0.5f));
  controls.Player().Disable();  // cancels what is in progress
  const std::vector<std::string> move = {"Move:Started", "Move:Performed", "Move:Performed", "Move:Canceled"};
  EXPECT_EQ(r.calls, move);

  // A handler that unsubscribes while being notified.
  struct self_removing : player_receiver {
    BasicControls* controls = nullptr;
    void OnJump(const BasicControls::CallbackContext& c) override {
      record("Jump", c);
      // Runs inside the Started notification of the same press, so Performed would be next; the
      // removal has to take effect before it is raised.
      controls->Player().RemoveCallbacks(this);
    }
  } s;
  s.controls = &controls;
  controls.Player().SetCallbacks(&s);
  // Needed because the Player map was disabled above.
  controls.Enable();
  frame({engine::key::Space}, 0.7);
  EXPECT_EQ(s.calls, std::vector<std::string>{"Jump:Started"}) << "removed from the rest at once";

  // A handler that disposes of the whole asset while it is being updated.
  struct disposing : player_receiver {
    BasicControls* controls = nullptr;
    void OnJump(const BasicControls::CallbackContext& c) override {
      record("Jump", c);
      // Only a start disposes. The frame at 0.8 releases the Space held since 0.7, and a cancel
      // arriving here must not end the asset before the frame under test.
      if (c.phase == engine::input_action_phase::started) controls->Dispose();
    }
  } d;
  d.controls = &controls;
  controls.Player().SetCallbacks(&d);
  // Releases Space, so that the next frame is a new press; the calls made on the way are cleared.
  frame({}, 0.8);
  d.calls.clear();
  frame({engine::key::Space, engine::key::W}, 0.9);  // Jump disposes; nothing is raised after it
  // Move comes before Jump in the asset, so it gets through both of its phases first. Jump's
  // Performed is missing because its Started destroyed the asset.
  EXPECT_EQ(d.calls, (std::vector<std::string>{"Move:Started", "Move:Performed", "Jump:Started"}));
  EXPECT_THROW(controls.Player().Move(), std::logic_error);
}

// Reading an action, enabling and adding a receiver each throw after Dispose, so a disposed object
// reports its misuse instead of reaching into a destroyed asset.
TEST(BasicControlsAsset, DisposeDestroysTheAsset) {
  BasicControls controls;
  controls.Dispose();
  EXPECT_THROW(controls.Player().Move(), std::logic_error);
  EXPECT_THROW(controls.Enable(), std::logic_error);
  player_receiver r;
  EXPECT_THROW(controls.Player().AddCallbacks(&r), std::logic_error);
}

}  // namespace
