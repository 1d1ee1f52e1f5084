/*
 * Keeps short-lived shot, impact and blast marks taken from trace lines. `on_trace` picks out the
 * kinds it needs by text search, parses just the lines that can add a mark and stamps the mark
 * with the event's own time. `expire` compares those stamps with the time its caller passes, so
 * both must use the same clock. An event without its starting position leaves no mark.
 */
#include "app/view_marks.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace app {

namespace {

using engine::vec3;

// Accepts exactly three finite numbers. After a false result `v` must not be used, as non-finite
// values may already be stored in it.
bool read_vec3(const nlohmann::json& e, const char* key, vec3& v) {
  auto it = e.find(key);
  if (it == e.end() || !it->is_array() || it->size() != 3) return false;
  float c[3];
  for (std::size_t i = 0; i < 3; ++i) {
    if (!(*it)[i].is_number()) return false;
    c[i] = (*it)[i].get<float>();
  }
  v = {c[0], c[1], c[2]};
  return v.is_finite();
}

bool has_event(std::string_view line, std::string_view name) {
  // Matches compact JSON with no space after the colon; the closing quote keeps "shot" from
  // matching a longer name that begins with it.
  std::string key = "\"event\":\"";
  key += name;
  key += '"';
  return line.find(key) != std::string_view::npos;
}

}  // namespace

rgb view_marks::pool_color(std::string_view pool) {
  // The first match wins, so a pool named with both "blood" and "wood" is red.
  if (pool.find("blood") != std::string_view::npos) return {200, 20, 20};
  if (pool.find("wood") != std::string_view::npos) return {200, 150, 80};
  if (pool.find("metal") != std::string_view::npos) return {230, 230, 240};
  if (pool.find("glass") != std::string_view::npos) return {150, 230, 255};
  if (pool.find("dirt") != std::string_view::npos) return {150, 110, 60};
  return {255, 200, 60};  // stone and the rest: sparks
}

void view_marks::on_trace(std::string_view line) {
  const bool shot = has_event(line, "shot");
  const bool effect = !shot && has_event(line, "effect");
  const bool boom = !shot && !effect && has_event(line, "blast");
  const bool scene = !shot && !effect && !boom && has_event(line, "scene");
  if (!shot && !effect && !boom && !scene) return;  // most lines: skipped before parsing
  if (scene) {
    tracers_.clear();
    impacts_.clear();
    blasts_.clear();
    return;
  }
  auto e = nlohmann::json::parse(line, nullptr, false);
  if (e.is_discarded() || !e.is_object()) return;
  const double t = e.value("t", 0.0);
  if (shot) {
    tracer s;
    vec3 dir;
    if (!read_vec3(e, "start", s.from)) return;
    s.born = t;
    // A known hit point ends the line. Otherwise a miss from (0, 1, 0) along (0, 0, 2) is
    // normalised and ends at (0, 1, 40); a direction close to zero has no heading and gives no
    // tracer.
    if (read_vec3(e, "point", s.to)) {
      s.hit = true;
    } else if (read_vec3(e, "direction", dir) && dir.magnitude() > 1e-6f) {
      s.to = s.from + dir.normalized() * miss_length;
    } else {
      return;
    }
    tracers_.push_back(s);
  } else if (effect) {
    impact m;
    if (!read_vec3(e, "position", m.at)) return;
    if (!read_vec3(e, "facing", m.facing)) m.facing = vec3::up();
    const auto pool = e.find("pool");
    m.color = pool_color(pool != e.end() && pool->is_string() ? pool->get_ref<const std::string&>() : std::string());
    m.born = t;
    impacts_.push_back(m);
  } else {
    blast b;
    if (!read_vec3(e, "centre", b.at)) return;
    const auto r = e.find("r_prop");
    b.radius = r != e.end() && r->is_number() ? r->get<float>() : 1.0f;
    // A zero, negative or non-finite radius becomes 1, the same as a missing one.
    if (!std::isfinite(b.radius) || b.radius <= 0) b.radius = 1;
    b.born = t;
    blasts_.push_back(b);
  }
}

void view_marks::expire(double now) {
  // A mark goes when its full life has passed, which is when `life_left` reaches 0.
  std::erase_if(tracers_, [now](const tracer& s) { return now - s.born >= tracer_life; });
  std::erase_if(impacts_, [now](const impact& m) { return now - m.born >= impact_life; });
  std::erase_if(blasts_, [now](const blast& b) { return now - b.born >= blast_life; });
}

}  // namespace app
