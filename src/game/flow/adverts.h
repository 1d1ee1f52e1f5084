#pragma once
// Interstitial adverts: Inizialization sets the SDK up when its scene starts, InterADS shows an
// advert when its scene starts, Button_ads shows one when a button calls it.
#include <string>

#include "platform/flow/operations.h"
#include "platform/scene/registry.h"
#include "platform/scene/component.h"

namespace game {

class Inizialization : public engine::component {
 public:
  /// Application key on every platform but iPhone (never shown in full).
  engine::secret_string Android_KEY;
  /// Application key on iPhone.
  engine::secret_string IOS_KEY;
  /// Switch the networks "inmobi" and "yandex" off before initialising.
  bool DisableInmobiAndYandex = false;

  void start() override;
};

class InterADS : public engine::component, public engine::has_operations {
 public:
  void start() override;
  /// Does nothing.
  void ShowInterstitial() {}
  const engine::operation_table& operations() const override;
};

class Button_ads : public engine::component, public engine::has_operations {
 public:
  /// Calls that found no advert ready since the last one shown.
  int timesTriedToShowInterstitial = 0;

  void ShowInterstitial();
  const engine::operation_table& operations() const override;
};

}  // namespace game
