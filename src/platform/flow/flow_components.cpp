/*
 * Binds level data to the world's flow services. Each component holds no service state: its
 * operations reach the settings or the advert port through its world when called. The advert
 * component also pushes its fields into the local SDK on awake, after which SetLoaded can change
 * readiness type by type.
 */
#include "platform/flow/flow_components.h"

#include "platform/flow/flow_services.h"

namespace engine {

// The table is built on the first call and shared by all instances, so handlers take the component
// as a parameter and must not capture one.
const operation_table& settings_writer::operations() const {
  static const operation_table table =
      operation_table()
          .add<settings_writer>("SetString", 2, 2,
                                [](settings_writer& s, const operation_args& a) {
                                  s.world().flow().settings().set_string(a.string(0), a.string(1));
                                })
          .add<settings_writer>("SetInt", 2, 2,
                                [](settings_writer& s, const operation_args& a) {
                                  s.world().flow().settings().set_int(a.string(0), a.integer(1));
                                })
          .add<settings_writer>("SetFloat", 2, 2,
                                [](settings_writer& s, const operation_args& a) {
                                  s.world().flow().settings().set_float(a.string(0), a.number(1));
                                })
          .add<settings_writer>("DeleteKey", 1, 1, [](settings_writer& s, const operation_args& a) {
            s.world().flow().settings().remove(a.string(0));
          });
  return table;
}

void advert_stand_in::awake() {
  auto* sdk = world().flow().adverts().stand_in();
  if (!sdk) {
    world().log(log_level::warning, "advert_stand_in: another advert SDK is in use; readiness left alone", &object());
    return;
  }
  // False clears readiness as well as true setting it, so these calls override whatever an earlier
  // scene left in the SDK, which outlives scene changes.
  sdk->set_loaded(advert::interstitial, interstitial_loaded);
  sdk->set_loaded(advert::banner, banner_loaded);
  sdk->set_loaded(advert::rewarded_video, rewarded_video_loaded);
  sdk->set_reload_after_show(reload_after_show);
}

const operation_table& advert_stand_in::operations() const {
  static const operation_table table = operation_table().add<advert_stand_in>(
      "SetLoaded", 2, 2, [](advert_stand_in& s, const operation_args& a) {
        auto name = a.string(0);
        unsigned type = advert::type_from_name(name);
        if (!type)
          throw operation_error("unknown advert type \"" + name + "\" (interstitial, banner, rewarded_video)");
        // With another SDK plugged in, a known type name is accepted but nothing changes, and the
        // second argument isn't read.
        if (auto* sdk = s.world().flow().adverts().stand_in()) sdk->set_loaded(type, a.boolean(1));
      });
  return table;
}

}  // namespace engine
