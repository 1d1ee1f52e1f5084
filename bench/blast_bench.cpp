// One area blast over a registry of 1,000 props (100 doors, 500 wooden and 400 other props) and 100
// rabbit heads, the blast's own walk over the lists with ten heads in reach: the cost an explosion
// adds to its frame, whatever the level holds.
#include <vector>

#include "bench_main.h"
#include "game/register_game.h"
#include "game/subsystem_calls.h"
#include "game/world/area_blast.h"
#include "game/weapons/special/projectiles.h"
#include "game/world/destory_simple.h"
#include "game/world/destroy_object.h"
#include "game/world/find_destory_able_props.h"
#include "platform/runtime/world.h"

namespace {

struct head_zone : engine::component, game::bunny_damage_target {
  int taken = 0;
  void take_dmg(int dmg) override { taken += dmg; }
  void Burn_me() override {}
  bool is_head_zone() const override { return true; }
};

struct scene {
  engine::world w{game::full_registry(), 3};
  engine::game_object& registry_object = w.create_object("props_active");
  game::find_destory_able_props& list = registry_object.add_component<game::find_destory_able_props>();
  game::blast_set_itself* charge = nullptr;

  scene() {
    w.set_log_sink([](engine::log_level, std::string_view) {});
    auto place = [&](const char* name, float x, float z) -> engine::game_object& {
      auto& o = w.create_object(name);
      o.transform().set_position({x, 0, z});
      return o;
    };
    // Props on a grid from 20 m out: none in reach, so the blast walks and measures them all.
    for (int i = 0; i < 1000; ++i) {
      auto& o = place("prop", 20.0f + static_cast<float>(i % 40), static_cast<float>(i / 40));
      if (i < 100) {
        o.add_component<game::destroy_object>().strenght = 1000;
        list.objs_2.emplace_back(&o);
      } else if (i < 600) {
        o.set_tag("wood");  // the registry lists every "wood" object at start
        o.add_component<game::destory_simple>();
      } else {
        o.add_component<game::destory_simple>();
        list.objs_5.emplace_back(&o);
      }
    }
    for (int i = 0; i < 100; ++i) {
      auto& h = place("head", i < 10 ? 1.0f : 30.0f, static_cast<float>(i % 10));
      h.add_component<head_zone>();
      list.objs_7.emplace_back(&h);
    }
    auto& bomb = w.create_object("charge");
    charge = &bomb.add_component<game::blast_set_itself>();
    charge->dmg = 1;
    charge->active_OBJS = &registry_object;
    w.frame(1.0f / 60);  // start-up: the registry fills its list of wooden props
  }
};

void BM_area_blast_1000_props_100_heads(benchmark::State& state) {
  scene s;
  for (auto _ : state) {
    auto got = game::area_blast(*s.charge, 1, {}, &s.registry_object, game::blast_rows::blast_set_itself);
    benchmark::DoNotOptimize(got);
  }
}
BENCHMARK(BM_area_blast_1000_props_100_heads);

}  // namespace

int main(int argc, char** argv) {
  return bench::main(argc, argv, {{"BM_area_blast_1000_props_100_heads", "area_blast_1000_props_100_heads", "us", 1e-3}});
}
