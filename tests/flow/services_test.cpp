// Platform services: which addresses are opened and how, the advert port and its stand-in, and
// menu buttons calling operations.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "flow_fixture.h"
#include "game/flow/adverts.h"
#include "game/flow/delay_scene_loader.h"
#include "game/flow/open_url.h"
#include "platform/flow/flow_components.h"
#include "platform/flow/ui_button.h"
#include "platform/level/loader.h"
#include "platform/runtime/world_driver.h"

namespace {

using namespace flow_test;

TEST(OpenUrl, OnlyHttpAndHttpsAddressesAreOpenedAndRefusalsSayWhy) {
  struct row {
    const char* url;
    const char* reason;  // nullptr: opened
  };
  const row rows[] = {
      {"https://example.com/game?id=1", nullptr},
      {"HTTP://example.com", nullptr},
      {"file:///etc/passwd", "only http and https addresses are opened"},
      {"-remote-debugging-port=9222", "starts with '-'"},
      {"--new-window https://x.org", "starts with '-'"},
      {"javascript:alert(1)", "only http and https"},
      {"https://exa mple.com", "space or control character"},
      {"https://example.com/\n", "space or control character"},
      {"http://", "names no host"},
      {"https:example.com", "no \"//\""},
      {"", "empty"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.url);
    // A new world for each row, so the events and warnings can be counted exactly.
    fixture t;
    auto& o = t.w.create_object("Menu");
    auto& link = o.add_component<game::OpenURL>();
    link.OnOpenURL(r.url);
    auto ev = t.events("url");
    // Opened or refused, each call leaves one event.
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]["object"], "Menu");
    if (!r.reason) {
      EXPECT_EQ(ev[0]["result"], "recorded");  // headless: recorded, never launched
      EXPECT_EQ(ev[0]["url"], r.url);
      EXPECT_TRUE(t.logs("warning").empty());
    } else {
      EXPECT_EQ(ev[0]["result"], "refused");
      auto w = t.logs("warning");
      ASSERT_EQ(w.size(), 1u);
      EXPECT_NE(w[0].find(r.reason), std::string::npos) << w[0];
    }
  }
}

TEST(OpenUrl, TheOpenerGetsTheAddressAsItsOneArgumentWithoutAShell) {
  scratch_dir d;
  auto out = d.path / "args.txt";
  // A file this process has open (not close-on-exec, like a trace stream): the opener must not get it.
  const int held = ::open(d.write("held.txt", "x").c_str(), O_RDONLY);
  // Descriptors 0 to 2 are the standard streams, which a child process normally shares, so only a
  // higher number makes the check in the script meaningful.
  ASSERT_GE(held, 3);
  // The script writes three lines: how many arguments it got, the first argument, and whether the
  // held descriptor is open in its own process. It finds the last one in /proc under its process
  // id, so this works on Linux.
  auto opener = d.write("opener.sh", "#!/bin/sh\nif [ -e /proc/$$/fd/" + std::to_string(held) +
                                         " ]; then f=inherited; else f=closed; fi\nprintf '%s\\n' \"$#\" \"$1\" \"$f\" > '" +
                                         out.string() + "'\n");
  ::chmod(opener.c_str(), 0755);
  fixture t;
  auto& services = t.flow().platform();
  // In headless mode an address is only recorded, so it must be off for a program to start. The
  // opener is then set to the script, and no browser is involved.
  services.set_headless(false);
  services.set_opener(opener.string());

  // Refused addresses start nothing.
  EXPECT_FALSE(services.open_url("file:///etc/passwd"));
  EXPECT_FALSE(services.open_url("-e"));
  // Characters a shell would act on reach the opener untouched.
  const std::string url = "https://example.com/a;b&c=$(touch%20x)|`id`";
  // Returns once the opener has been started; the script may still be running, hence the waiting
  // below.
  EXPECT_TRUE(services.open_url(url));
  // Waits at most 200 × 10 ms = 2 s for the file to appear.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto lines = [&] {
    const std::string text = scratch_dir::read(out);
    return std::count(text.begin(), text.end(), '\n');
  };
  // The shell creates the output file before printf fills it, so the file can exist while still
  // empty. This waits up to another 0.5 s for the three lines.
  for (int i = 0; i < 50 && lines() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // An argument count of 1 and the address character for character show that nothing split or
  // expanded it on the way.
  EXPECT_EQ(scratch_dir::read(out), "1\n" + url + "\nclosed\n");
  ::close(held);
  EXPECT_FALSE(fs::exists("x"));
  auto ev = t.events("url");
  // The two refusals come first, so the launch is at index 2.
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[2]["result"], "launched");
}

TEST(Adverts, InizializationSwitchesNetworksOffThenInitialisesWithThePlatformKeyMasked) {
  for (bool iphone : {false, true}) {
    SCOPED_TRACE(iphone);
    fixture t;
    // Has to happen before the first frame, in which the component chooses its key. Without it the
    // Android key is used.
    if (iphone) t.flow().platform().set_platform_name("iphone");
    auto& o = t.w.create_object("Ads");
    auto& init = o.add_component<game::Inizialization>();
    init.Android_KEY = {"android-0123456789abcdef0123456789"};
    init.IOS_KEY = {"ios-fedcba9876543210fedcba98765432"};
    init.DisableInmobiAndYandex = true;
    t.frames(1);

    auto* sdk = t.flow().adverts().stand_in();
    ASSERT_TRUE(sdk->initialized());
    // The advert types are bit flags, combined with |.
    EXPECT_EQ(sdk->initialized_types(), engine::advert::interstitial | engine::advert::banner |
                                            engine::advert::rewarded_video);
    EXPECT_EQ(sdk->disabled_networks(), (std::set<std::string>{"inmobi", "yandex"}));
    auto ev = t.events("advert");
    // The events are in call order: both networks are switched off before the initialise call, at
    // indexes 0, 1 and 2.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0]["network"], "inmobi");
    EXPECT_EQ(ev[1]["network"], "yandex");
    EXPECT_EQ(ev[2]["call"], "initialize");
    EXPECT_EQ(ev[2]["types"], "interstitial+banner+rewarded_video");
    // Eight asterisks and the last four characters, whatever the length of the key: the Android
    // key ends in 6789 and the other in 5432.
    EXPECT_EQ(ev[2]["key"], iphone ? "********5432" : "********6789");
    // Searches every recorded line and not just the advert events. Looking for a 16-character
    // piece also catches a key that was written only in part.
    for (auto& l : t.lines) {
      EXPECT_EQ(l.find("0123456789abcdef"), std::string::npos) << "a key in full: " << l;
      EXPECT_EQ(l.find("fedcba9876543210"), std::string::npos) << "a key in full: " << l;
    }
  }
  // A key this short, nine characters, is hidden whole, since its last four would give away much
  // of it.
  EXPECT_EQ(engine::advert_port::mask_key("short-key"), "********");
  // Inspection (--watch, the registry's view of fields) masks the keys too.
  fixture t;
  auto& init = t.w.create_object("Ads").add_component<game::Inizialization>();
  init.Android_KEY = {"android-0123456789abcdef0123456789"};
  const auto* f = init.type()->find_field("Android_KEY");
  ASSERT_TRUE(f);
  // Reads the field through its codec, the way generic code sees it, and not through the member
  // itself.
  EXPECT_EQ(f->codec->save(f->access(&init)), "********6789");
}

TEST(Adverts, ButtonAdvertCountsTheCallsThatFoundNoneAndShowsWhenOneIsLoaded) {
  fixture t;
  auto& ads = t.flow().adverts();
  ads.initialize("key-0000000000000000", engine::advert::interstitial);
  auto& b = t.w.create_object("Menu").add_component<game::Button_ads>();
  // No advert is loaded yet, so each call only raises the counter: 1, 2, 3.
  for (int i = 1; i <= 3; ++i) {
    b.ShowInterstitial();
    EXPECT_EQ(b.timesTriedToShowInterstitial, i);
  }
  ads.stand_in()->set_loaded(engine::advert::interstitial, true);
  b.ShowInterstitial();
  // A successful show sets the count back to zero.
  EXPECT_EQ(b.timesTriedToShowInterstitial, 0);
  EXPECT_EQ(ads.stand_in()->shown_count(), 1);
  auto shows = t.events("advert");
  int shown = 0;
  for (auto& e : shows)
    if (e["call"] == "show") {
      EXPECT_TRUE(e["shown"].get<bool>());
      ++shown;
    }
  // Four calls were made but only one event is expected: a call that finds no advert writes no
  // "show" event.
  EXPECT_EQ(shown, 1);
  // At the top of its range the counter holds instead of overflowing.
  ads.stand_in()->set_loaded(engine::advert::interstitial, false);
  // Adding 1 to the largest int is undefined behaviour in C++, so the counter has to be checked
  // before it is raised.
  b.timesTriedToShowInterstitial = std::numeric_limits<int>::max();
  b.ShowInterstitial();
  EXPECT_EQ(b.timesTriedToShowInterstitial, std::numeric_limits<int>::max());
}

TEST(Adverts, SceneStartAdvertShowsOnlyWhenOneIsLoadedAndNeverRetries) {
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded);
    fixture t;
    t.flow().adverts().initialize("k", engine::advert::interstitial);
    // Set before the component exists, so its first frame already finds the advert present or
    // absent.
    t.flow().adverts().stand_in()->set_loaded(engine::advert::interstitial, loaded);
    t.w.create_object("Level").add_component<game::InterADS>();
    t.frames(1);
    // An advert that arrives after the first frame must change nothing: the count stays 0 if none
    // was there at the start, and stays 1 if one was already shown.
    t.flow().adverts().stand_in()->set_loaded(engine::advert::interstitial, true);
    t.frames(3);
    EXPECT_EQ(t.flow().adverts().stand_in()->shown_count(), loaded ? 1 : 0);
  }
}

TEST(Adverts, NothingIsLoadedBeforeTheSdkIsInitialised) {
  fixture t;
  auto* sdk = t.flow().adverts().stand_in();
  // The SDK object is told that an advert is loaded while the port is not yet initialised; the
  // port must still answer no. After initialize the same advert counts.
  sdk->set_loaded(engine::advert::interstitial, true);
  EXPECT_FALSE(t.flow().adverts().is_loaded(engine::advert::interstitial));
  t.flow().adverts().initialize("k", engine::advert::interstitial | engine::advert::banner);
  EXPECT_TRUE(t.flow().adverts().is_loaded(engine::advert::interstitial));
  // This type was neither initialised nor marked as loaded.
  EXPECT_FALSE(t.flow().adverts().is_loaded(engine::advert::rewarded_video));
}

TEST(UiButton, AClickByPathRunsTheOnClickListThatFrame) {
  fixture t;
  t.flow().adverts().initialize("k", engine::advert::interstitial);
  auto& menu = t.w.create_object("Menu");
  auto& ads = menu.add_component<game::Button_ads>();
  auto& link = menu.add_component<game::OpenURL>();
  auto& btn = t.w.create_object("play_button", &menu).add_component<engine::ui_button>();
  btn.label = "Play";
  // Entries run in list order, each with a target, an operation name and a JSON list of arguments.
  // The first two are good, the third passes a number where a string is needed, and the fourth
  // names an operation that does not exist.
  btn.on_click = {{&ads, "ShowInterstitial", nlohmann::json::array()},
                  {&link, "OnOpenURL", {"https://example.com"}},
                  {&link, "OnOpenURL", {42}},
                  {&link, "Explode", nlohmann::json::array()}};

  struct clicker : engine::input_source {
    std::string path;
    void feed(engine::input_state& in, double) override {
      // std::exchange empties the path while handing it over, so one assignment causes one click
      // and later frames feed none.
      if (!path.empty()) in.click(std::exchange(path, ""));
    }
  } source;
  engine::world_driver::set_input_source(t.w, &source);
  // A frame without a click must run none of the entries.
  t.frames(1);
  EXPECT_EQ(ads.timesTriedToShowInterstitial, 0);
  source.path = "@Menu/play_button";
  t.frames(1);
  EXPECT_EQ(ads.timesTriedToShowInterstitial, 1);
  // Only the second entry gets as far as opening an address; the one with 42 is stopped while its
  // argument is converted.
  EXPECT_EQ(t.events("url").size(), 1u);
  auto clicks = t.events("click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0]["label"], "Play");
  // Bad entries are reported with the button and the entry, and the rest still run.
  EXPECT_TRUE(t.logged("on_click[2]: Menu#OpenURL.OnOpenURL: argument 1: expected a string, got 42"));
  // Entries are counted from 0 and arguments from 1, so on_click[3] is the fourth entry.
  EXPECT_TRUE(t.logged("on_click[3]: Menu#OpenURL.Explode: OpenURL: no operation \"Explode\" (operations: OnOpenURL)"));

  source.path = "@Menu/nothing_here";
  t.frames(1);
  EXPECT_TRUE(t.logged("click on \"@Menu/nothing_here\": no active, interactable ui_button"));
  // The source is a local declared after the world and is destroyed before it, so the world must
  // let go of the pointer first.
  engine::world_driver::set_input_source(t.w, nullptr);
}

TEST(UiButton, ANumberArgumentBeyondFloatRangeIsReportedAtTheClick) {
  struct row {
    nlohmann::json arg;
    bool loads, refused;  // a large delay that fits a float is only a long wait
  };
  // The largest float is about 3.403e38. So 3.4e38 is accepted and merely waits, while 1e300 and
  // -1e39 do not fit and are refused. A negative delay such as -0.5 loads without waiting, and the
  // string "0" is not turned into a number.
  for (auto& [arg, loads, refused] : {row{0, true, false}, row{-0.5, true, false}, row{3.4e38, false, false},
                                      row{1e300, false, true}, row{-1e39, false, true}, row{"0", false, true}}) {
    SCOPED_TRACE(arg.dump());
    fixture t;
    t.add_marker_scene("Next");
    auto& d = t.w.create_object("Loader").add_component<game::DelaySceneLoader>();
    // Switched off so that a load can only come from the click; the operation works on a disabled
    // component too.
    d.set_enabled(false);
    d.sceneName = "Next";
    auto& btn = t.w.create_object("b").add_component<engine::ui_button>();
    // json::array makes sure the value is wrapped in a list of one argument; plain braces around a
    // single JSON value may be taken as a copy of it.
    btn.on_click = {{&d, "Load", nlohmann::json::array({arg})}};
    btn.click();
    t.frames(2);
    EXPECT_EQ(t.scene_names().size(), loads ? 1u : 0u);
    // Compared with the refused column and not with loads, because 3.4e38 does neither: no scene
    // within two frames and no message.
    EXPECT_EQ(t.logged("Loader#DelaySceneLoader.Load: argument 1: expected a number, got"), refused);
  }
}

TEST(UiButton, LevelDataBindsOperationsAndBadBindingsAreFaultsOfTheLevel) {
  fixture t;
  auto ok = engine::load_level_text(t.w, R"({ "objects": [
      { "name": "Loader", "components": [ { "type": "DelaySceneLoader", "delay": 5, "sceneName": "Next" } ] },
      { "name": "Prefs", "components": [ { "type": "settings_writer" } ] },
      { "name": "Menu", "children": [
        { "name": "level_2", "components": [ { "type": "ui_button", "label": "Level 2", "on_click": [
            { "target": "@Prefs#settings_writer", "operation": "SetString", "args": ["LevelName", "Game-2"] },
            { "target": "@Loader#DelaySceneLoader", "operation": "Load", "args": [0] } ] } ] } ] } ] })",
                                    "menu.json", ".");
  ASSERT_TRUE(ok.ok) << (ok.faults.empty() ? "" : ok.faults[0].text());
  // The level loaded although "Next" was not known yet; the scene only has to exist by the time
  // the click asks for it.
  t.add_marker_scene("Next");
  t.w.find_path("Menu/level_2")->get_component<engine::ui_button>()->click();
  // Checked before a frame has run: click() carries out the operations at once.
  EXPECT_EQ(t.flow().settings().get_string("LevelName"), "Game-2");
  // The loader's own delay is 5, so a scene after a single frame shows that the 0 from the
  // button's arguments was used.
  t.frames(1);
  EXPECT_EQ(t.scene_names(), std::vector<std::string>{"Next"});

  fixture u;
  // Three different mistakes in one list: an unknown operation, too many arguments, and a target
  // type without operations. They are found while loading, with no click needed, and one does not
  // hide the next.
  auto bad = engine::load_level_text(u.w, R"({ "objects": [
      { "name": "Loader", "components": [ { "type": "DelaySceneLoader" }, { "type": "text_mesh" } ] },
      { "name": "b", "components": [ { "type": "ui_button", "on_click": [
          { "target": "@Loader#DelaySceneLoader", "operation": "Lod" },
          { "target": "@Loader#DelaySceneLoader", "operation": "Load", "args": [1, 2] },
          { "target": "@Loader#text_mesh", "operation": "Load" } ] } ] } ] })",
                                     "bad.json", ".");
  EXPECT_FALSE(bad.ok);
  std::string all;
  // Joined into one text so that the checks do not depend on the order of the faults.
  for (auto& f : bad.faults) all += f.text() + "\n";
  EXPECT_NE(all.find("on_click[0].operation: DelaySceneLoader: no operation \"Lod\""), std::string::npos) << all;
  EXPECT_NE(all.find("on_click[1].operation: DelaySceneLoader: Load takes 0 to 1 arguments, got 2"), std::string::npos)
      << all;
  // Here the message points at the target and not at the operation, since no operation name could
  // be right for this type.
  EXPECT_NE(all.find("on_click[2].target: text_mesh offers no operations"), std::string::npos) << all;
}

}  // namespace
