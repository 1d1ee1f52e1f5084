/*
 * Exercises the ways the app reports on a running world: watch paths that read component fields,
 * event lines told in words, and a picture drawn from a scene. The watch tests load a small level
 * into a test_world, change its objects through the engine and check that the watcher follows. The
 * wording tests need no world, because describe_event works on one parsed JSON event. The picture
 * tests go in two steps, gather_picture to collect shapes, markers, labels and UI, then
 * render_picture to turn them into RGB bytes, so some of them build or edit the scene in between.
 */
#include <gtest/gtest.h>

#include "platform/core/json_writer.h"
#include "app/picture.h"
#include "app/runner.h"
#include "app/trace_log.h"
#include "app/watch.h"
#include "platform/flow/ui_button.h"
#include "platform/media/audio_source.h"
#include "platform/media/renderers.h"
#include "support/test_world.h"

namespace {

// A leading '@' is dropped, the path runs up to '#', then type and field are cut at the dots and
// what remains is split into sub. So "car#vehicle.wheels.0.rpm" has the field "wheels" and the sub
// steps "0" and "rpm".
TEST(Watch, ParsesPathTypeFieldAndBelow) {
  auto s = app::parse_watch("@Vandrel_FPS_prefab/cam#vandrel_fps_controller.walk_speed");
  EXPECT_EQ(s.path, "Vandrel_FPS_prefab/cam");
  EXPECT_EQ(s.type, "vandrel_fps_controller");
  EXPECT_EQ(s.field, "walk_speed");
  EXPECT_TRUE(s.sub.empty());
  EXPECT_EQ(app::parse_watch("car#vehicle.wheels.0.rpm").sub, (std::vector<std::string>{"0", "rpm"}));
  // Each spelling leaves a required part missing or empty: no '#', no object path, no field, no
  // type, nothing after the last dot, and nothing between two dots.
  for (const char* bad : {"car", "#transform.position", "car#transform", "car#.position", "car#transform.", "car#a..b"})
    EXPECT_THROW(app::parse_watch(bad), app::watch_error) << bad;
}

TEST(Watch, ReadsFieldsThroughTheRegistryEveryFrame) {
  testing_support::test_world t;
  app::load_into(t.w, "tests/levels/app_basic.json");
  // The order given here is the index order: value(0) is the ball's volume, and emit writes its
  // events in the same sequence.
  std::vector<app::watch_path> paths = {app::parse_watch("ball#audio_source.volume"),
                                        app::parse_watch("player#transform.active"),
                                        app::parse_watch("crate#mesh_renderer.color")};
  app::watcher w(t.w, paths);
  // Exact comparison works because 0.25, like 0.75 below, has an exact binary form and survives
  // the float to double conversion.
  EXPECT_EQ(w.value(0), 0.25f);
  EXPECT_EQ(w.value(1), true);
  // The colour is compared as text: 0.6f widened to double is not equal to 0.6, but the writer
  // prints the shortest form of the float.
  EXPECT_EQ(engine::compact_json(w.value(2)), "[0.6,0.4,0.2]");

  // Both changes come after the watcher was built, so values remembered from its construction
  // would fail the checks below.
  t.w.find("ball")->get_component<engine::audio_source>()->set_volume(0.75f);
  t.w.find("player")->set_active(false);
  t.frames(1);
  w.emit();
  auto ev = t.events("watch");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0]["value"], 0.75);
  EXPECT_EQ(ev[0]["frame"], 1);
  EXPECT_EQ(ev[1]["value"], false);  // inactive objects are still watched

  // A watched object that goes away reads null.
  t.w.destroy(*t.w.find("ball"));
  // The path keeps its index once its object is gone, so the other watches do not shift into its
  // place.
  t.frames(1);
  EXPECT_TRUE(w.value(0).is_null());
}

TEST(Watch, ReadsFlagsAndLiveTextures) {
  testing_support::test_world t;
  app::load_into(t.w, "tests/levels/app_basic.json");
  app::watcher w(t.w, {app::parse_watch("crate#transform.tag"), app::parse_watch("crate#mesh_renderer.enabled"),
                       app::parse_watch("crate#mesh_renderer.textures")});
  EXPECT_EQ(w.value(0), "wood");
  EXPECT_EQ(w.value(1), true);
  auto* r = t.w.find("crate")->get_component<engine::mesh_renderer>();
  r->set_enabled(false);
  // The texture is swapped on the running renderer, so the watch has to list what slot 0 holds now
  // rather than what the level loaded.
  r->set_main_texture(0, std::make_shared<engine::texture_asset>(engine::texture_asset{"scorched", 4, 4}));
  EXPECT_EQ(w.value(1), false);
  EXPECT_EQ(w.value(2), nlohmann::json::array({"scorched"}));
}

TEST(ReadableLog, TellsEventsInWords) {
  using nlohmann::json;
  auto say = [](const char* line) { return app::describe_event(json::parse(line)).value_or("(quiet)"); };
  // Whole coordinates print bare and others with two decimals, so [1,2,3.5] reads (1, 2, 3.50).
  // The time is padded to a fixed width to keep the lines aligned.
  EXPECT_EQ(say(R"({"frame":3,"t":1.5,"event":"spawn","object":"shell","from":"template:bullet_shell","position":[1,2,3.5]})"),
            "   1.50s  shell spawned from template:bullet_shell at (1, 2, 3.50)");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"destroy","object":"crate_3"})"), "   2.00s  crate_3 destroyed");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"sound","object":"gun","action":"one_shot","clip":"shot1","volume":1})"),
            "   2.00s  gun plays shot1 once (volume 1)");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"damage","object":"rabbit","component":"killer_bunny","amount":25,"value":75})"),
            "   2.00s  rabbit takes 25 damage (killer_bunny), now 75");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"text","object":"hud/ammo","text":"30/90"})"), "   2.00s  hud/ammo shows \"30/90\"");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"click","object":"Menu/play_button","label":"Play"})"),
            "   2.00s  Menu/play_button clicked (\"Play\")");
  // Each count takes its own singular or plural, a zero count (cans here) is dropped, and the
  // radii are not told.
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"blast","object":"grenade","centre":[3,0,12],"r_door":3,"r_prop":3,"r_head":3,"damage":150,"doors":1,"props":2,"cans":0,"heads":1})"),
            "   2.00s  grenade bursts at (3, 0, 12): 2 props broken, 1 door hit, 1 rabbit head (damage 150)");
  // With all four counts at zero the list gives way to "nothing in reach", and without a damage
  // field there is no bracket.
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"blast","object":"rocket","centre":[0,1,0],"doors":0,"props":0,"cans":0,"heads":0})"),
            "   2.00s  rocket bursts at (0, 1, 0): nothing in reach");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"anim","object":"gun","parameter":"state","value":2})"), "(quiet)");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"pose","object":"box","position":[0,1,0]})"), "(quiet)");
  // A kind without wording of its own is still told, by its name and leftover fields, so a newly
  // added event does not vanish from the log. Silence is reserved for known kinds such as anim,
  // pose and push.
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"new_kind","object":"x","a":1})"), "   2.00s  x new_kind (a 1)");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"push","object":"crate","mode":"impulse","force":[0,0,5],"point":[0,1,0]})"),
            "(quiet)");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"remove","object":"door","component":"hinge_joint"})"),
            "   2.00s  door loses its hinge_joint");
  EXPECT_EQ(say(R"({"frame":1,"t":0.5,"event":"cursor","object":"","action":"hide","visible":false,"locked":false})"),
            "   0.50s  the cursor is hidden");
  EXPECT_EQ(say(R"({"frame":3,"t":2,"event":"sound","object":"Music","action":"stop","clip":"track1","reason":"disabled"})"),
            "   2.00s  Music stops track1, disabled");
}

TEST(Picture, FootprintsFollowPoseAndFitTheView) {
  testing_support::test_world t;
  app::load_into(t.w, "tests/levels/app_basic.json");
  auto scene = app::gather_picture(t.w);
  // ground, crate, ball, zone (outline), lamp (renderer only), player; the crate's renderer is not
  // drawn twice.
  ASSERT_EQ(scene.shapes.size(), 6u);
  // Points into scene.shapes, so the scene must not gain or lose shapes while it is in use.
  const app::footprint* crate = nullptr;
  for (auto& s : scene.shapes)
    if (s.tag == "wood") crate = &s;
  ASSERT_NE(crate, nullptr);
  ASSERT_EQ(crate->points.size(), 4u);
  // The crate (1 x 2, turned 30 degrees toward +x) reaches along its forward axis.
  float max_z = -1e9f, max_x = -1e9f;
  // A footprint point holds world x in first and world z in second.
  for (auto& p : crate->points) max_z = std::max(max_z, p.second), max_x = std::max(max_x, p.first);
  // 0.5236 is 30 degrees in radians. From the centre (3, 4), half the length (1) goes along
  // forward and half the width (0.5) across it: z reaches 4 + 0.866 + 0.25 = 5.116 and x reaches 3
  // + 0.5 + 0.433 = 3.933.
  EXPECT_NEAR(max_z, 4 + std::cos(0.5236f) + 0.5f * std::sin(0.5236f), 1e-3);
  EXPECT_NEAR(max_x, 3 + std::sin(0.5236f) + 0.5f * std::cos(0.5236f), 1e-3);
  EXPECT_NEAR(crate->top, 1.0f, 1e-4);
  ASSERT_EQ(scene.markers.size(), 1u);
  EXPECT_TRUE(scene.markers[0].player);
  EXPECT_NEAR(scene.markers[0].dx, std::sqrt(0.5f), 1e-4);

  auto img = app::render_picture(scene, 256);
  EXPECT_EQ(img.width, 256);
  EXPECT_EQ(img.height, 256);
  // Three bytes per pixel with no row padding; the loop below relies on this when it steps by 3.
  ASSERT_EQ(img.pixels.size(), 256u * 256u * 3u);
  // Most of the view is ground, with the things on it drawn over it.
  auto ground = app::tag_color("Ground");
  std::size_t ground_px = 0, wood_px = 0;
  auto wood = app::tag_color("wood");
  // Allows a difference below 30 in each channel, so a drawn colour may stray a little from the
  // plain tag colour.
  auto near = [](const std::uint8_t* c, app::rgb k) {
    return std::abs(c[0] - k.r) < 30 && std::abs(c[1] - k.g) < 30 && std::abs(c[2] - k.b) < 30;
  };
  for (std::size_t i = 0; i < img.pixels.size(); i += 3) {
    ground_px += near(&img.pixels[i], ground);
    wood_px += near(&img.pixels[i], wood);
  }
  // The size is in bytes, so dividing by 3 gives pixels and by 2 half of them: 196608 bytes make a
  // threshold of 32768.
  EXPECT_GT(ground_px, img.pixels.size() / 3 / 2);
  EXPECT_GT(wood_px, 50u);

  // An empty scene still makes a picture.
  EXPECT_GT(app::render_picture({}, 128).width, 0);
}

TEST(Picture, FarAndHugeShapesGiveABoundedPicture) {
  // An object at x = 3e9 (float could not step the grid there), one at 3e38 (its extent overflowed
  // to infinity) and a collider 1e30 across: the picture comes out at its size, without hanging.
  auto square = [](float x, float half) {
    app::footprint f;
    // Near 3e9 neighbouring floats are 256 apart, so x - 1 and x + 1 both round to x and that
    // square has no width at all.
    f.points = {{x - half, -half}, {x + half, -half}, {x + half, half}, {x - half, half}};
    f.tag = "Untagged";
    return f;
  };
  // In the second set the shapes lie 6e38 apart, above the float maximum of about 3.4e38, so the
  // extent has to be worked out in a wider type or limited.
  for (auto shapes : std::vector<std::vector<app::footprint>>{
           {square(0, 1), square(3e9f, 1)}, {square(-3e38f, 1), square(3e38f, 1)}, {square(0, 1e30f), square(5, 1)}}) {
    app::picture_scene scene;
    scene.shapes = shapes;
    auto img = app::render_picture(scene, 256);
    EXPECT_GE(img.width, 64);
    EXPECT_LE(img.width, 256);
    EXPECT_LE(img.height, 256);
    // Widened before multiplying, so the product is formed in size_t rather than int.
    EXPECT_EQ(img.pixels.size(), static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3);
  }
}

TEST(Picture, ShowsWhatTheRunDidAndNamesTheObjects) {
  testing_support::test_world t;
  app::load_into(t.w, "tests/levels/app_basic.json");
  auto scene = app::gather_picture(t.w);
  // The wooden crate is named; the untagged ground is not.
  auto named = [&](const std::string& n) {
    return std::any_of(scene.labels.begin(), scene.labels.end(), [&](auto& l) { return l.text == n; });
  };
  EXPECT_TRUE(named("crate"));
  EXPECT_FALSE(named("ground"));
  // The overlay is filled by hand here, standing for what a run would have recorded;
  // gather_picture supplied only the scene.
  scene.overlay.title = {"Scene app_basic"};
  scene.overlay.path = {{0, 0}, {1, 1}};
  scene.overlay.shots.push_back({0, 0, 2, 2, true});
  auto img = app::render_picture(scene, 256);
  // Counts exact matches only, unlike the tolerant comparison in the footprint test, so a blended
  // pixel does not count.
  auto count = [&](int r, int g, int b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < img.pixels.size(); i += 3)
      n += img.pixels[i] == r && img.pixels[i + 1] == g && img.pixels[i + 2] == b;
    return n;
  };
  EXPECT_GT(count(230, 30, 30), 4u);  // the hit dot
  EXPECT_GT(count(250, 250, 250), 20u);  // the title's letters

  // Every tag the game knows has its own colour: no two within a small distance.
  const std::vector<std::string> tags = {"Untagged", "stone", "dirt", "wood", "wood_door", "wood_door_glass", "glass",
                                         "metall", "metall_door", "lever", "petrol", "body", "blood", "Player",
                                         "8x8", "vehicle", "eq", "fireball"};
  for (std::size_t i = 0; i < tags.size(); ++i)
    for (std::size_t j = i + 1; j < tags.size(); ++j) {
      auto a = app::tag_color(tags[i]), b = app::tag_color(tags[j]);
      // The distance is the sum of the three channel differences, checked for all 153 pairs of the
      // 18 tags; a new tag colour must keep more than 60 from each of the others.
      const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      EXPECT_GT(d, 60) << tags[i] << " and " << tags[j];
    }
}

TEST(Picture, AScreenOfButtonsAndBarsForASceneWithOnlyUi) {
  testing_support::test_world t;
  auto& menu = t.w.create_object("Menu");
  auto& button = t.w.create_object("play_button", &menu);
  button.add_component<engine::ui_button>().label = "Play";
  t.w.create_object("bar", &menu).add_component<engine::ui_image>().set_fill_amount(0.5f);
  auto scene = app::gather_picture(t.w);
  // Only the button and the bar make entries; their parent "Menu" has neither component and adds
  // none.
  ASSERT_EQ(scene.ui.size(), 2u);
  EXPECT_EQ(scene.ui[0].text, "Play");
  EXPECT_EQ(scene.ui[1].fill, 0.5f);
  auto img = app::render_picture(scene, 256);
  // The 256 asked for does not decide the size here: a scene with only UI comes out as a 1024 x
  // 576 screen.
  EXPECT_EQ(img.width, 1024);
  EXPECT_EQ(img.height, 576);
}

}  // namespace
