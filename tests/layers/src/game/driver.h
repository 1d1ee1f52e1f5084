#pragma once
// Game code that drives the world itself: the layers check must refuse the header and the call.
#include "platform/runtime/world_driver.h"

inline void move_under(engine::world& w, engine::game_object& o, engine::game_object& p) { w.reparent(o, &p); }
