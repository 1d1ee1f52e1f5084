/*
 * Builds an input-action asset from JSON and connects receiver objects to its actions. The
 * constructor looks up both maps and their actions once and keeps plain pointers into the asset,
 * which asset_ owns. The Player and UI views work through those pointers: AddCallbacks lists a
 * receiver, then subscribes one handler per action. Removal finds a subscription by receiver and
 * action position, so the action arrays and handler tables must stay in step. Dispose clears the
 * pointers and lists, after which reaching an action or map throws std::logic_error.
 */
#include "game/player/basic_controls.h"

#include <algorithm>
#include <stdexcept>

// The asset as shipped: basic_controls.json, embedded at build time as `basic_controls_json`.
// Binding ids carry no meaning beyond identity.
#include "game/player/basic_controls_json.h"

namespace game {

namespace {

// Receiver lists, shared by both views: `handlers[i]` is the handler of the map's action i.
template <class I>
using handler_of = void (I::*)(const engine::callback_context&);

// Both arrays share N, so a handler table of the wrong length does not compile. A wrong order does
// compile, and would send actions to the wrong handlers.
template <class I, std::size_t N>
void subscribe(I* instance, engine::input_action* const (&actions)[N], const handler_of<I> (&handlers)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    auto h = handlers[i];
    // Captures by value because h belongs to this pass of the loop, while the lambda runs later,
    // when the action notifies.
    auto fn = [instance, h](const engine::callback_context& c) { (instance->*h)(c); };
    int slot = static_cast<int>(i);
    // The receiver and slot together identify the subscription for removal, since lambdas cannot
    // be compared. Fire is slot 2 of the Player map, and OnFire runs for started, performed and
    // canceled alike.
    actions[i]->started.add(instance, slot, fn);
    actions[i]->performed.add(instance, slot, fn);
    actions[i]->canceled.add(instance, slot, fn);
  }
}

// Needs the actions in the order subscribe had them. With Look and Fire swapped, it would ask Fire
// for slot 1 although the handler was added there as slot 2.
template <class I, std::size_t N>
void unsubscribe(I* instance, engine::input_action* const (&actions)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    int slot = static_cast<int>(i);
    actions[i]->started.remove(instance, slot);
    actions[i]->performed.remove(instance, slot);
    actions[i]->canceled.remove(instance, slot);
  }
}

// The result tells RemoveCallbacks whether there is anything to unsubscribe. Erasing one match is
// enough because AddCallbacks refuses duplicates, and the others keep their registration order.
template <class I>
bool remove_from(std::vector<I*>& list, I* instance) {
  auto it = std::find(list.begin(), list.end(), instance);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

std::string_view BasicControls::asset_json() { return basic_controls_json; }

BasicControls::BasicControls() : BasicControls(basic_controls_json) {}

BasicControls::BasicControls(std::string_view json_text) {
  asset_ = engine::input_action_asset::from_json(json_text);
  // The true argument makes a missing name throw, so a constructed accessor holds no null map or
  // action until Dispose.
  m_Player = asset_->find_action_map("Player", true);
  m_Player_Move = m_Player->find_action("Move", true);
  m_Player_Look = m_Player->find_action("Look", true);
  m_Player_Fire = m_Player->find_action("Fire", true);
  m_Player_Jump = m_Player->find_action("Jump", true);
  m_UI = asset_->find_action_map("UI", true);
  m_UI_Navigate = m_UI->find_action("Navigate", true);
  m_UI_Submit = m_UI->find_action("Submit", true);
  m_UI_Cancel = m_UI->find_action("Cancel", true);
  m_UI_Point = m_UI->find_action("Point", true);
  m_UI_Click = m_UI->find_action("Click", true);
  m_UI_ScrollWheel = m_UI->find_action("ScrollWheel", true);
  m_UI_MiddleClick = m_UI->find_action("MiddleClick", true);
  m_UI_RightClick = m_UI->find_action("RightClick", true);
  m_UI_TrackedDevicePosition = m_UI->find_action("TrackedDevicePosition", true);
  m_UI_TrackedDeviceOrientation = m_UI->find_action("TrackedDeviceOrientation", true);
}

BasicControls::~BasicControls() = default;

void BasicControls::Dispose() {
  // From a handler, the asset is still being updated: it lives on, unreachable, until this goes.
  if (asset_ && asset_->updating()) {
    asset_->retire();
    // Moving leaves asset_ null, so the reset below destroys nothing in this case. A second
    // Dispose then skips this branch and keeps the retired asset.
    disposed_ = std::move(asset_);
  }
  asset_.reset();
  // The cached pointers lead into the asset. Emptying the cache also makes the next begin() or
  // end() go through asset() and throw.
  all_actions_.clear();
  // With the lists empty, a late RemoveCallbacks finds no receiver and returns quietly instead of
  // throwing.
  m_PlayerActionsCallbackInterfaces.clear();
  m_UIActionsCallbackInterfaces.clear();
  m_Player = m_UI = nullptr;
  for (auto** a : {&m_Player_Move, &m_Player_Look, &m_Player_Fire, &m_Player_Jump, &m_UI_Navigate, &m_UI_Submit,
                   &m_UI_Cancel, &m_UI_Point, &m_UI_Click, &m_UI_ScrollWheel, &m_UI_MiddleClick, &m_UI_RightClick,
                   &m_UI_TrackedDevicePosition, &m_UI_TrackedDeviceOrientation})
    *a = nullptr;
}

engine::input_action_asset& BasicControls::asset() const {
  if (!asset_) throw std::logic_error("BasicControls: used after Dispose()");
  return *asset_;
}

// A null pointer here means Dispose has run, as the constructor fills every one of them.
BasicControls::InputAction& BasicControls::action(InputAction* a) const {
  if (!a) throw std::logic_error("BasicControls: used after Dispose()");
  return *a;
}

BasicControls::InputActionMap& BasicControls::map(InputActionMap* m) const {
  if (!m) throw std::logic_error("BasicControls: used after Dispose()");
  return *m;
}

// begin() and end() need iterators into one and the same vector, so the list is fetched once and
// kept.
const std::vector<BasicControls::InputAction*>& BasicControls::cached_actions() const {
  if (all_actions_.empty()) all_actions_ = asset().actions();
  return all_actions_;
}

// --- Player ------------------------------------------------------------------------------------

namespace {
// Same order as the actions arrays in AddCallbacks and UnregisterCallbacks; a new action needs its
// entry in all three places.
constexpr handler_of<BasicControls::IPlayerActions> player_handlers[] = {
    &BasicControls::IPlayerActions::OnMove, &BasicControls::IPlayerActions::OnLook,
    &BasicControls::IPlayerActions::OnFire, &BasicControls::IPlayerActions::OnJump};
constexpr handler_of<BasicControls::IUIActions> ui_handlers[] = {
    &BasicControls::IUIActions::OnNavigate,    &BasicControls::IUIActions::OnSubmit,
    &BasicControls::IUIActions::OnCancel,      &BasicControls::IUIActions::OnPoint,
    &BasicControls::IUIActions::OnClick,       &BasicControls::IUIActions::OnScrollWheel,
    &BasicControls::IUIActions::OnMiddleClick, &BasicControls::IUIActions::OnRightClick,
    &BasicControls::IUIActions::OnTrackedDevicePosition, &BasicControls::IUIActions::OnTrackedDeviceOrientation};
}  // namespace

void BasicControls::PlayerActions::AddCallbacks(IPlayerActions* instance) const {
  auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
  // A receiver already listed is skipped, otherwise its handlers would be subscribed a second
  // time.
  if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
  Get();  // fails after Dispose
  // Listed only after the check above, so a call that throws there leaves the list as it was.
  list.push_back(instance);
  engine::input_action* const actions[] = {&Move(), &Look(), &Fire(), &Jump()};
  subscribe(instance, actions, player_handlers);
}

// Leaves the receiver list alone, which lets SetCallbacks call it while walking that list.
void BasicControls::PlayerActions::UnregisterCallbacks(IPlayerActions* instance) const {
  engine::input_action* const actions[] = {&Move(), &Look(), &Fire(), &Jump()};
  unsubscribe(instance, actions);
}

void BasicControls::PlayerActions::RemoveCallbacks(IPlayerActions* instance) const {
  if (remove_from(m_Wrapper->m_PlayerActionsCallbackInterfaces, instance)) UnregisterCallbacks(instance);
}

// Replaces all receivers of the map by this one. Null just removes them, because AddCallbacks
// ignores it.
void BasicControls::PlayerActions::SetCallbacks(IPlayerActions* instance) const {
  for (auto* item : m_Wrapper->m_PlayerActionsCallbackInterfaces) UnregisterCallbacks(item);
  m_Wrapper->m_PlayerActionsCallbackInterfaces.clear();
  AddCallbacks(instance);
}

// --- UI ----------------------------------------------------------------------------------------

void BasicControls::UIActions::AddCallbacks(IUIActions* instance) const {
  auto& list = m_Wrapper->m_UIActionsCallbackInterfaces;
  if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
  Get();
  list.push_back(instance);
  engine::input_action* const actions[] = {&Navigate(),    &Submit(),     &Cancel(),
                                           &Point(),       &Click(),      &ScrollWheel(),
                                           &MiddleClick(), &RightClick(), &TrackedDevicePosition(),
                                           &TrackedDeviceOrientation()};
  // Slots run from 0 for Navigate to 9 for TrackedDeviceOrientation, matching ui_handlers.
  subscribe(instance, actions, ui_handlers);
}

void BasicControls::UIActions::UnregisterCallbacks(IUIActions* instance) const {
  engine::input_action* const actions[] = {&Navigate(),    &Submit(),     &Cancel(),
                                           &Point(),       &Click(),      &ScrollWheel(),
                                           &MiddleClick(), &RightClick(), &TrackedDevicePosition(),
                                           &TrackedDeviceOrientation()};
  unsubscribe(instance, actions);
}

void BasicControls::UIActions::RemoveCallbacks(IUIActions* instance) const {
  if (remove_from(m_Wrapper->m_UIActionsCallbackInterfaces, instance)) UnregisterCallbacks(instance);
}

void BasicControls::UIActions::SetCallbacks(IUIActions* instance) const {
  for (auto* item : m_Wrapper->m_UIActionsCallbackInterfaces) UnregisterCallbacks(item);
  m_Wrapper->m_UIActionsCallbackInterfaces.clear();
  AddCallbacks(instance);
}

}  // namespace game
