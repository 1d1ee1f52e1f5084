#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/player/basic_controls.h"
#include "platform/input/input.h"

namespace {

using game::BasicControls;

TEST(BasicControlsAsset, MapsActionsAndBindingCounts) {
  BasicControls controls;
  auto& asset = controls.asset();
  EXPECT_EQ(asset.name(), "BasicControls");
  EXPECT_TRUE(controls.controlSchemes().empty());
  ASSERT_EQ(asset.action_maps().size(), 2u);
  EXPECT_EQ(controls.Player().Get().id(), "88b5e302-92be-4269-a698-16146a2f60d4");
  EXPECT_EQ(controls.UI().Get().id(), "74b8c92a-49fe-461f-bbe8-3f5e9e44643d");
  EXPECT_EQ(controls.Player().Get().bindings().size(), 22u);
  EXPECT_EQ(controls.UI().Get().bindings().size(), 38u);
  EXPECT_EQ(controls.bindings().size(), 60u);

  struct action_row {
    const char* path;
    const char* id;
    engine::input_action_type type;
    const char* control;
    bool initial_check;
    std::size_t bindings;  // composites and parts each count one
  };
  using T = engine::input_action_type;
  const action_row rows[] = {
      {"Player/Move", "a849b851-dca3-43d6-8148-ab0072e747c1", T::value, "Vector2", true, 12},
      {"Player/Look", "28f21bcd-6244-4695-8c66-2b4f6c468d43", T::value, "Vector2", true, 3},
      {"Player/Fire", "1a6b853f-028d-44b9-a138-81ac31eb31fc", T::button, "Button", false, 5},
      {"Player/Jump", "3825a7ec-d3ea-41f8-95f3-351a44f8ca35", T::button, "Button", false, 2},
      {"UI/Navigate", "6c0c186f-9c0c-40e1-89c0-e99640678e14", T::value, "Vector2", true, 24},
      {"UI/Submit", "837e83f7-8bb4-4267-a930-650d91c8c1ab", T::button, "Button", false, 1},
      {"UI/Cancel", "8d6e2443-18f8-4d2f-ae87-ccfb1293f219", T::button, "Button", false, 1},
      {"UI/Point", "66fd4ddb-93c2-4f37-98ac-89323c7efc53", T::pass_through, "Vector2", false, 3},
      {"UI/Click", "aa3923a1-530a-4666-b737-ae7a8394fead", T::pass_through, "Button", false, 4},
      {"UI/ScrollWheel", "dc5f4893-29e1-494d-b5f4-d221f9eebe50", T::pass_through, "Vector2", false, 1},
      {"UI/MiddleClick", "34cb11c8-9abe-4813-a983-2ad878a22795", T::pass_through, "", false, 1},
      {"UI/RightClick", "6dd4f7d6-3746-4e0b-834e-d2b80152c038", T::pass_through, "", false, 1},
      {"UI/TrackedDevicePosition", "e3c701a5-8152-4a11-bdab-f9d8ccdf8352", T::pass_through, "Vector3", false, 1},
      {"UI/TrackedDeviceOrientation", "f4bc07a9-6b15-4c1c-900e-9b79a34d18e4", T::pass_through, "Quaternion", false,
       1},
  };
  std::size_t n = 0;
  for (auto* a : controls) {
    ASSERT_LT(n, std::size(rows));
    const auto& row = rows[n++];
    SCOPED_TRACE(row.path);
    EXPECT_EQ(controls.FindAction(row.path), a) << "enumeration follows the asset's order";
    EXPECT_EQ(controls.FindAction(row.id), a);
    EXPECT_EQ(a->type(), row.type);
    EXPECT_EQ(a->expected_control_type(), row.control);
    EXPECT_EQ(a->initial_state_check(), row.initial_check);
    EXPECT_EQ(a->binding_indices().size(), row.bindings);
    EXPECT_TRUE(controls.Contains(a));
  }
  EXPECT_EQ(n, std::size(rows));
  EXPECT_EQ(&controls.Player().Move(), controls.FindAction("move"));
  EXPECT_EQ(&controls.UI().TrackedDeviceOrientation(), controls.FindAction("TrackedDeviceOrientation"));
  EXPECT_EQ(controls.FindAction("Nope"), nullptr);
  EXPECT_THROW(controls.FindAction("Nope", true), engine::input_asset_error);

  BasicControls other;
  EXPECT_FALSE(controls.Contains(&other.Player().Move()));
}

TEST(BasicControlsAsset, CompositesGroupsAndBindingIds) {
  BasicControls controls;
  const auto& player = controls.Player().Get().bindings();
  // Move: the stick, then the WASD composite with its eight parts.
  EXPECT_EQ(player[0].path, "<Gamepad>/leftStick");
  EXPECT_EQ(player[0].groups, ";Gamepad");
  ASSERT_TRUE(player[1].is_composite);
  EXPECT_EQ(player[1].name, "WASD");
  EXPECT_EQ(player[1].path, "Dpad");
  for (int i = 2; i < 10; ++i) {
    EXPECT_TRUE(player[i].is_part_of_composite);
    EXPECT_EQ(player[i].groups, ";Keyboard&Mouse");
    EXPECT_EQ(player[i].action, "Move");
  }
  EXPECT_EQ(player[2].name, "up");
  EXPECT_EQ(player[2].path, "<Keyboard>/w");
  EXPECT_EQ(player[9].name, "right");
  EXPECT_EQ(player[9].path, "<Keyboard>/rightArrow");

  int composites = 0, parts = 0;
  for (auto* b : controls.bindings()) {
    composites += b->is_composite;
    parts += b->is_part_of_composite;
    EXPECT_EQ(b->interactions, "");
    EXPECT_EQ(b->processors, "");
  }
  EXPECT_EQ(composites, 4);
  EXPECT_EQ(parts, 8 + 8 + 4 + 8);

  // Every binding has its own id, and every member the asset text lists is there.
  auto doc = nlohmann::json::parse(BasicControls::asset_json());
  std::set<std::string> ids;
  for (auto& m : doc["maps"])
    for (auto& b : m["bindings"]) {
      for (auto* key : {"name", "id", "path", "interactions", "processors", "groups", "action", "isComposite",
                        "isPartOfComposite"})
        EXPECT_TRUE(b.contains(key)) << key;
      ids.insert(b["id"].get<std::string>());
    }
  EXPECT_EQ(ids.size(), 60u);

  // FindBinding: index within the map, and the action.
  engine::input_binding mask;
  mask.path = "<Pointer>/delta";
  BasicControls::InputAction* found = nullptr;
  EXPECT_EQ(controls.FindBinding(mask, found), 13);
  EXPECT_EQ(found, &controls.Player().Look());
  mask = {};
  mask.groups = "Touch";
  EXPECT_EQ(controls.FindBinding(mask, found), 13) << "\";Keyboard&Mouse;Touch\" is in the Touch group";
  mask = {};
  mask.path = "<Nothing>/here";
  EXPECT_EQ(controls.FindBinding(mask, found), -1);
  EXPECT_EQ(found, nullptr);
}

TEST(BasicControlsAsset, MissingMapOrActionFailsConstruction) {
  struct cut {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
    const char* message_part;
  };
  const cut cuts[] = {
      {"map UI", [](nlohmann::json& d) { d["maps"].erase(1); }, "UI"},
      {"action Jump",
       [](nlohmann::json& d) {
         auto& acts = d["maps"][0]["actions"];
         acts.erase(3);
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
    auto doc = nlohmann::json::parse(BasicControls::asset_json());
    c.edit(doc);
    try {
      BasicControls broken(doc.dump());
      ADD_FAILURE() << "constructed";
    } catch (const engine::input_asset_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(BasicControls("{ not json"), engine::input_asset_error);
}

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

std::size_t subscriptions(BasicControls& controls, const void* receiver) {
  std::size_t n = 0;
  for (auto* a : {&controls.Player().Move(), &controls.Player().Look(), &controls.Player().Fire(),
                  &controls.Player().Jump()})
    n += a->started.count(receiver) + a->performed.count(receiver) + a->canceled.count(receiver);
  return n;
}

TEST(BasicControlsCallbacks, AddRemoveUnregisterAndSet) {
  BasicControls controls;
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
  player.SetCallbacks(&b);
  EXPECT_EQ(subscriptions(controls, &a), 0u);
  EXPECT_EQ(subscriptions(controls, &b), 12u);
  ASSERT_EQ(controls.player_receivers().size(), 1u);
  EXPECT_EQ(controls.player_receivers()[0], &b);
  player.SetCallbacks(nullptr);
  EXPECT_EQ(subscriptions(controls, &b), 0u);
  EXPECT_TRUE(controls.player_receivers().empty());
}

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
  for (auto* a : controls.actions())
    if (&a->map() == &controls.UI().Get()) n += a->started.count(&r) + a->performed.count(&r) + a->canceled.count(&r);
  EXPECT_EQ(n, 30u);
  controls.UI().RemoveCallbacks(&r);
  EXPECT_TRUE(controls.ui_receivers().empty());
}

TEST(BasicControlsCallbacks, KeyboardAndMouseDriveStartedPerformedCanceled) {
  BasicControls controls;
  player_receiver r;
  controls.Player().AddCallbacks(&r);
  engine::input_state in;
  auto frame = [&](std::initializer_list<engine::key> keys, double t) {
    in.begin_frame();
    for (int k = 0; k < engine::key_count; ++k) in.set_key(static_cast<engine::key>(k), false);
    for (auto k : keys) in.set_key(k, true);
    controls.asset().update(in, t);
  };

  frame({engine::key::Space}, 0);
  EXPECT_TRUE(r.calls.empty()) << "a disabled map says nothing";
  frame({}, 0.1);
  controls.Player().Enable();
  EXPECT_TRUE(controls.Player().enabled());
  EXPECT_FALSE(controls.UI().enabled());

  frame({engine::key::Space}, 0.2);
  frame({engine::key::Space}, 0.3);
  frame({}, 0.4);
  const std::vector<std::string> jump = {"Jump:Started", "Jump:Performed", "Jump:Canceled"};
  EXPECT_EQ(r.calls, jump);

  r.calls.clear();
  frame({engine::key::W}, 0.5);
  frame({engine::key::W, engine::key::D}, 0.6);  // the value changes: performed again
  EXPECT_FLOAT_EQ(controls.Player().Move().value().x, std::sqrt(0.5f));
  controls.Player().Disable();  // cancels what is in progress
  const std::vector<std::string> move = {"Move:Started", "Move:Performed", "Move:Performed", "Move:Canceled"};
  EXPECT_EQ(r.calls, move);

  // A handler that unsubscribes while being notified.
  struct self_removing : player_receiver {
    BasicControls* controls = nullptr;
    void OnJump(const BasicControls::CallbackContext& c) override {
      record("Jump", c);
      controls->Player().RemoveCallbacks(this);
    }
  } s;
  s.controls = &controls;
  controls.Player().SetCallbacks(&s);
  controls.Enable();
  frame({engine::key::Space}, 0.7);
  EXPECT_EQ(s.calls, std::vector<std::string>{"Jump:Started"}) << "removed from the rest at once";

  // A handler that disposes of the whole asset while it is being updated.
  struct disposing : player_receiver {
    BasicControls* controls = nullptr;
    void OnJump(const BasicControls::CallbackContext& c) override {
      record("Jump", c);
      if (c.phase == engine::input_action_phase::started) controls->Dispose();
    }
  } d;
  d.controls = &controls;
  controls.Player().SetCallbacks(&d);
  frame({}, 0.8);
  d.calls.clear();
  frame({engine::key::Space, engine::key::W}, 0.9);  // Jump disposes; nothing is raised after it
  EXPECT_EQ(d.calls, (std::vector<std::string>{"Move:Started", "Move:Performed", "Jump:Started"}));
  EXPECT_THROW(controls.Player().Move(), std::logic_error);
}

TEST(BasicControlsAsset, DisposeDestroysTheAsset) {
  BasicControls controls;
  controls.Dispose();
  EXPECT_THROW(controls.Player().Move(), std::logic_error);
  EXPECT_THROW(controls.Enable(), std::logic_error);
  player_receiver r;
  EXPECT_THROW(controls.Player().AddCallbacks(&r), std::logic_error);
}

}  // namespace
