#pragma once
// Components that let level data drive the flow services: writing persistent settings from menus,
// and setting the readiness of the local stand-in advert SDK.
#include <string>

#include "platform/flow/operations.h"
#include "platform/scene/component.h"

namespace engine {

/// Menu side of the persistent settings. Operations: SetString(key, text), SetInt(key, n),
/// SetFloat(key, x), DeleteKey(key).
class settings_writer : public component, public has_operations {
 public:
  const operation_table& operations() const override;
};

/// Sets which adverts the local stand-in SDK has ready, when its object awakes and through the
/// operation SetLoaded(type, ready) with type "interstitial", "banner" or "rewarded_video".
class advert_stand_in : public component, public has_operations {
 public:
  bool interstitial_loaded = false;
  bool banner_loaded = false;
  bool rewarded_video_loaded = false;
  /// A shown advert is followed at once by another ready one.
  bool reload_after_show = true;

  void awake() override;
  const operation_table& operations() const override;
};

}  // namespace engine
