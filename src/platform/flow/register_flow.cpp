#include "platform/flow/flow_components.h"
#include "platform/flow/flow_services.h"
#include "platform/flow/ui_button.h"
#include "platform/scene/registry.h"

namespace engine {
/// Component types of the flow layer, and its world module: every world made with the registry
/// gets its scene manager, settings and platform services.
void register_flow_components(component_registry& reg) {
  reg.add_world_module<flow_services>();
  register_ui_button(reg);
  reg.add<settings_writer>("settings_writer");
  reg.add<advert_stand_in>("advert_stand_in")
      .field("interstitial_loaded", &advert_stand_in::interstitial_loaded, "the stand-in reports an interstitial advert ready")
      .field("banner_loaded", &advert_stand_in::banner_loaded, "the stand-in reports a banner advert ready")
      .field("rewarded_video_loaded", &advert_stand_in::rewarded_video_loaded, "the stand-in reports a rewarded video ready")
      .field("reload_after_show", &advert_stand_in::reload_after_show, "a shown advert is followed at once by another ready one");
}
}  // namespace engine
