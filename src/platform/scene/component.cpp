/*
 * Connects a component to its object and, through it, to the world services that run its hooks and
 * routines. The object pointer is null until game_object::attach sets it, so the accessors and
 * routine calls need an attached component.
 */
#include "platform/scene/component.h"

#include "platform/scene/game_object.h"
#include "platform/scene/registry.h"
#include "platform/scene/routine.h"
#include "platform/scene/world_services.h"

namespace engine {

component::component() : life_(std::make_shared<life_token>()), hooks_(&detail::virtual_hooks) { life_->target = this; }

component::~component() { life_->target = nullptr; }

engine::transform& component::transform() const { return object_->transform(); }
engine::world& component::world() const { return object_->world(); }
world_services& component::services() const { return object_->services(); }

void component::set_enabled(bool on) {
  if (enabled_ == on) return;
  bool was = is_active_and_enabled();
  enabled_ = on;
  bool now = is_active_and_enabled();
  // Reports only a change in the combined state. On an inactive or missing object both values are
  // false, so the flag changes without reaching services().
  if (was != now) services().component_enabled_changed(*this, now);
}

bool component::is_active_and_enabled() const {
  return enabled_ && object_ && object_->active_in_hierarchy() && !destroy_pending_;
}

std::string_view component::type_name() const { return type_ ? std::string_view(type_->name) : "component"; }

const void* component::model_data(const std::type_info& row_type) const {
  // The stored pointer is untyped, so the row type must match exactly before model_row casts it.
  return type_ && type_->model && type_->model_type == row_type ? type_->model.get() : nullptr;
}

routine_handle component::start_routine(routine r) { return services().start_routine(*this, std::move(r)); }
void component::stop_routine(routine_handle h) { services().stop_routine(*this, h); }
void component::stop_all_routines() { services().stop_all_routines(*this); }

}  // namespace engine
