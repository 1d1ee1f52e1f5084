/*
 * Describes the scene-flow components to the component registry: loading screens, the delayed
 * loader, music, the link opener and adverts. Each entry ties field names to members, and
 * references a component depends on are marked required. Only the music player has a validator,
 * because its track list needs a check on its contents.
 */
#include "game/flow/adverts.h"
#include "game/flow/delay_scene_loader.h"
#include "game/flow/load_game_scene.h"
#include "game/flow/music_fone_rand.h"
#include "game/flow/open_url.h"
#include "game/flow/random_step_loaders.h"
#include "game/register_game.h"
#include "platform/scene/registry.h"

namespace game {

namespace {
// Shared by the three random-step loaders, which differ only in their destination scene and so
// have the same single field.
template <class T>
void add_random_step_loader(engine::component_registry& reg, const char* name) {
  // The member is declared in random_step_loader, so &T::_loadingImage has the base class's
  // pointer type; the cast turns it into a member pointer of T, the type being registered.
  reg.add<T>(name).field("_loadingImage", static_cast<engine::ref<engine::ui_image> T::*>(&T::_loadingImage),
                         "the progress bar", engine::field_role::authored, engine::ref_need::required);
}
}  // namespace

/// Component types of this subsystem.
void register_flow_components(engine::component_registry& reg) {
  using engine::field_role;
  using engine::ref_need;
  add_random_step_loader<LoadManager>(reg, "LoadManager");
  add_random_step_loader<LoadGame>(reg, "LoadGame");
  add_random_step_loader<LoadGame2>(reg, "LoadGame2");
  reg.add<LoadGameScene>("LoadGameScene")
      .field("_loadingImage", &LoadGameScene::_loadingImage, "the progress bar", field_role::authored, ref_need::required);
  reg.add<DelaySceneLoader>("DelaySceneLoader")
      .field("delay", &DelaySceneLoader::delay, "seconds to wait before loading, 0 for at once")
      .field("sceneName", &DelaySceneLoader::sceneName, "the scene to load");
  reg.add<MusicFoneRand>("MusicFoneRand")
      .field("audioSource", &MusicFoneRand::audioSource, "the music source", field_role::authored, ref_need::required)
      .field("ClipsMusic", &MusicFoneRand::ClipsMusic, "the tracks, in play order")
      .field("ThisNumTrack", &MusicFoneRand::ThisNumTrack, "index of the current track", field_role::state)
      .field("StartPlay", &MusicFoneRand::StartPlay, "the first track has been started", field_role::state)
      .validate([](const MusicFoneRand& m, engine::field_faults& f) {
        if (m.ClipsMusic.empty()) f.add("ClipsMusic", "the music player needs at least one track");
        // Every null track gets its own fault with a zero-based index, so a null second track is
        // reported as "ClipsMusic[1]". An empty list skips this loop and yields only the fault
        // above.
        for (std::size_t i = 0; i < m.ClipsMusic.size(); ++i)
          if (!m.ClipsMusic[i]) f.add("ClipsMusic[" + std::to_string(i) + "]", "a track is null");
      });
  reg.add<OpenURL>("OpenURL");
  reg.add<Button_ads>("Button_ads")
      .field("timesTriedToShowInterstitial", &Button_ads::timesTriedToShowInterstitial, "calls that found no advert ready since the last one shown", field_role::state);
  reg.add<Inizialization>("Inizialization")
      .field("Android_KEY", &Inizialization::Android_KEY, "application key on every platform but iPhone (never shown in full)")
      .field("IOS_KEY", &Inizialization::IOS_KEY, "application key on iPhone (never shown in full)")
      .field("DisableInmobiAndYandex", &Inizialization::DisableInmobiAndYandex, "switches the networks \"inmobi\" and \"yandex\" off before initialising");
  reg.add<InterADS>("InterADS");
}

}  // namespace game
