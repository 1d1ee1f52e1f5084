/*
 * Drives the advert service from three components: one configures and initialises it, one tries
 * once at scene start, and one tries on each button call. Both showing paths first ask whether an
 * interstitial is loaded, and pass their own object along with the request.
 */
#include "game/flow/adverts.h"

#include <limits>

#include "platform/flow/flow_services.h"
#include "platform/runtime/world.h"

namespace game {

void Inizialization::start() {
  auto& flow = world().flow();
  auto& ads = flow.adverts();
  if (DisableInmobiAndYandex) {
    ads.disable_network("inmobi", &object());
    ads.disable_network("yandex", &object());
  }
  const std::string& key = flow.platform().is_iphone() ? IOS_KEY.value : Android_KEY.value;
  ads.initialize(key, engine::advert::interstitial | engine::advert::banner | engine::advert::rewarded_video,
                 &object());
}

void InterADS::start() {
  auto& ads = world().flow().adverts();
  // With no advert loaded at this moment the scene starts without one; nothing here retries.
  if (ads.is_loaded(engine::advert::interstitial, &object())) ads.show(engine::advert::interstitial, &object());
}

const engine::operation_table& InterADS::operations() const {
  static const engine::operation_table table = engine::operation_table().add<InterADS>(
      "ShowInterstitial", 0, 0, [](InterADS& i, const engine::operation_args&) { i.ShowInterstitial(); });
  return table;
}

void Button_ads::ShowInterstitial() {
  // The counter stops at the largest value instead of overflowing.
  if (timesTriedToShowInterstitial < std::numeric_limits<int>::max()) ++timesTriedToShowInterstitial;
  auto& ads = world().flow().adverts();
  // The call has already counted itself, so from 0 the first call with a loaded advert passes the
  // test. From -2 it takes three calls: -1, 0, 1.
  if (ads.is_loaded(engine::advert::interstitial, &object()) && timesTriedToShowInterstitial > 0) {
    ads.show(engine::advert::interstitial, &object());
    timesTriedToShowInterstitial = 0;
  }
}

const engine::operation_table& Button_ads::operations() const {
  static const engine::operation_table table = engine::operation_table().add<Button_ads>(
      "ShowInterstitial", 0, 0, [](Button_ads& b, const engine::operation_args&) { b.ShowInterstitial(); });
  return table;
}

}  // namespace game
