#pragma once
// The "BasicControls" input-actions asset and its typed accessor: two action maps, "Player"
// (Move, Look, Fire, Jump) and "UI" (menu navigation and pointer input). The game itself reads
// keys, buttons and axes directly; this is the same input description for layers that consume
// action maps.
//
// Receivers: AddCallbacks subscribes a receiver's handlers to the started, performed and canceled
// notifications of every action of the map. The receiver must outlive its subscription
// (RemoveCallbacks or SetCallbacks before it goes away).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_actions.h"

namespace game {

class BasicControls {
 public:
  using InputAction = engine::input_action;
  using InputActionMap = engine::input_action_map;
  using CallbackContext = engine::callback_context;

  /// The asset's JSON text as the game ships it.
  static std::string_view asset_json();

  /// Builds the shipped asset. Throws engine::input_asset_error if a map or action is missing.
  BasicControls();
  /// Builds from another text of the same shape (same failure rule).
  explicit BasicControls(std::string_view json_text);
  ~BasicControls();
  BasicControls(const BasicControls&) = delete;
  BasicControls& operator=(const BasicControls&) = delete;

  /// Destroys the asset; using the accessor afterwards throws std::logic_error.
  void Dispose();

  engine::input_action_asset& asset() const;

  // Whole-asset operations.
  const std::optional<engine::input_binding>& bindingMask() const { return asset().binding_mask; }
  void set_bindingMask(std::optional<engine::input_binding> m) { asset().binding_mask = std::move(m); }
  const std::optional<std::vector<std::string>>& devices() const { return asset().devices; }
  void set_devices(std::optional<std::vector<std::string>> d) { asset().devices = std::move(d); }
  const std::vector<engine::input_control_scheme>& controlSchemes() const { return asset().control_schemes(); }
  bool Contains(const InputAction* action) const { return asset().contains(action); }
  /// Every action, "Player" first, in the order of the asset.
  std::vector<InputAction*> actions() const { return asset().actions(); }
  auto begin() const { return cached_actions().begin(); }
  auto end() const { return cached_actions().end(); }
  void Enable() { asset().enable(); }
  void Disable() { asset().disable(); }
  std::vector<const engine::input_binding*> bindings() const { return asset().bindings(); }
  InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const {
    return asset().find_action(actionNameOrId, throwIfNotFound);
  }
  int FindBinding(const engine::input_binding& bindingMask, InputAction*& action) const {
    return asset().find_binding(bindingMask, action);
  }

  // --- Player ----------------------------------------------------------------------------------
  class IPlayerActions {
   public:
    virtual ~IPlayerActions() = default;
    virtual void OnMove(const CallbackContext& context) = 0;
    virtual void OnLook(const CallbackContext& context) = 0;
    virtual void OnFire(const CallbackContext& context) = 0;
    virtual void OnJump(const CallbackContext& context) = 0;
  };

  class PlayerActions {
   public:
    explicit PlayerActions(BasicControls& wrapper) : m_Wrapper(&wrapper) {}
    InputAction& Move() const { return m_Wrapper->action(m_Wrapper->m_Player_Move); }
    InputAction& Look() const { return m_Wrapper->action(m_Wrapper->m_Player_Look); }
    InputAction& Fire() const { return m_Wrapper->action(m_Wrapper->m_Player_Fire); }
    InputAction& Jump() const { return m_Wrapper->action(m_Wrapper->m_Player_Jump); }
    InputActionMap& Get() const { return m_Wrapper->map(m_Wrapper->m_Player); }
    void Enable() const { Get().enable(); }
    void Disable() const { Get().disable(); }
    bool enabled() const { return Get().enabled(); }
    operator InputActionMap&() const { return Get(); }  // NOLINT: the view stands for its map
    void AddCallbacks(IPlayerActions* instance) const;
    void RemoveCallbacks(IPlayerActions* instance) const;
    void UnregisterCallbacks(IPlayerActions* instance) const;
    void SetCallbacks(IPlayerActions* instance) const;

   private:
    BasicControls* m_Wrapper;
  };
  PlayerActions Player() { return PlayerActions(*this); }

  // --- UI --------------------------------------------------------------------------------------
  class IUIActions {
   public:
    virtual ~IUIActions() = default;
    virtual void OnNavigate(const CallbackContext& context) = 0;
    virtual void OnSubmit(const CallbackContext& context) = 0;
    virtual void OnCancel(const CallbackContext& context) = 0;
    virtual void OnPoint(const CallbackContext& context) = 0;
    virtual void OnClick(const CallbackContext& context) = 0;
    virtual void OnScrollWheel(const CallbackContext& context) = 0;
    virtual void OnMiddleClick(const CallbackContext& context) = 0;
    virtual void OnRightClick(const CallbackContext& context) = 0;
    virtual void OnTrackedDevicePosition(const CallbackContext& context) = 0;
    virtual void OnTrackedDeviceOrientation(const CallbackContext& context) = 0;
  };

  class UIActions {
   public:
    explicit UIActions(BasicControls& wrapper) : m_Wrapper(&wrapper) {}
    InputAction& Navigate() const { return m_Wrapper->action(m_Wrapper->m_UI_Navigate); }
    InputAction& Submit() const { return m_Wrapper->action(m_Wrapper->m_UI_Submit); }
    InputAction& Cancel() const { return m_Wrapper->action(m_Wrapper->m_UI_Cancel); }
    InputAction& Point() const { return m_Wrapper->action(m_Wrapper->m_UI_Point); }
    InputAction& Click() const { return m_Wrapper->action(m_Wrapper->m_UI_Click); }
    InputAction& ScrollWheel() const { return m_Wrapper->action(m_Wrapper->m_UI_ScrollWheel); }
    InputAction& MiddleClick() const { return m_Wrapper->action(m_Wrapper->m_UI_MiddleClick); }
    InputAction& RightClick() const { return m_Wrapper->action(m_Wrapper->m_UI_RightClick); }
    InputAction& TrackedDevicePosition() const { return m_Wrapper->action(m_Wrapper->m_UI_TrackedDevicePosition); }
    InputAction& TrackedDeviceOrientation() const {
      return m_Wrapper->action(m_Wrapper->m_UI_TrackedDeviceOrientation);
    }
    InputActionMap& Get() const { return m_Wrapper->map(m_Wrapper->m_UI); }
    void Enable() const { Get().enable(); }
    void Disable() const { Get().disable(); }
    bool enabled() const { return Get().enabled(); }
    operator InputActionMap&() const { return Get(); }  // NOLINT: the view stands for its map
    void AddCallbacks(IUIActions* instance) const;
    void RemoveCallbacks(IUIActions* instance) const;
    void UnregisterCallbacks(IUIActions* instance) const;
    void SetCallbacks(IUIActions* instance) const;

   private:
    BasicControls* m_Wrapper;
  };
  UIActions UI() { return UIActions(*this); }

  /// Receivers registered with each view, in registration order.
  const std::vector<IPlayerActions*>& player_receivers() const { return m_PlayerActionsCallbackInterfaces; }
  const std::vector<IUIActions*>& ui_receivers() const { return m_UIActionsCallbackInterfaces; }

 private:
  InputAction& action(InputAction* a) const;
  InputActionMap& map(InputActionMap* m) const;
  const std::vector<InputAction*>& cached_actions() const;

  std::unique_ptr<engine::input_action_asset> asset_;
  std::unique_ptr<engine::input_action_asset> disposed_;  // disposed of during its own update
  mutable std::vector<InputAction*> all_actions_;

  InputActionMap* m_Player = nullptr;
  std::vector<IPlayerActions*> m_PlayerActionsCallbackInterfaces;
  InputAction* m_Player_Move = nullptr;
  InputAction* m_Player_Look = nullptr;
  InputAction* m_Player_Fire = nullptr;
  InputAction* m_Player_Jump = nullptr;

  InputActionMap* m_UI = nullptr;
  std::vector<IUIActions*> m_UIActionsCallbackInterfaces;
  InputAction* m_UI_Navigate = nullptr;
  InputAction* m_UI_Submit = nullptr;
  InputAction* m_UI_Cancel = nullptr;
  InputAction* m_UI_Point = nullptr;
  InputAction* m_UI_Click = nullptr;
  InputAction* m_UI_ScrollWheel = nullptr;
  InputAction* m_UI_MiddleClick = nullptr;
  InputAction* m_UI_RightClick = nullptr;
  InputAction* m_UI_TrackedDevicePosition = nullptr;
  InputAction* m_UI_TrackedDeviceOrientation = nullptr;
};

}  // namespace game
