/*
 * Collects what a run does in a scene and draws it into a top-down picture. Trace lines bring in
 * shots and blasts through on_trace, end_of_frame adds the player's track, and both gather in one
 * overlay that write_current lays over the world as it stands at that moment. The next scene event
 * empties the overlay, so scene_leaving has to run before that event, while the old scene is still
 * in the world.
 */
#include "app/scene_pictures.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/time_into.h"
#include "platform/scene/game_object.h"

namespace app {

namespace {

constexpr float miss_length = 40;  // how far a shot that hits nothing is drawn, in metres

// Needs an array of three but checks only x and z, since the picture looks straight down.
bool read_vec(const nlohmann::json& e, const char* key, float& x, float& z) {
  auto it = e.find(key);
  if (it == e.end() || !it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[2].is_number()) return false;
  x = (*it)[0].get<float>();
  z = (*it)[2].get<float>();
  return std::isfinite(x) && std::isfinite(z);
}

bool read_vec3(const nlohmann::json& e, const char* key, float (&v)[3]) {
  auto it = e.find(key);
  if (it == e.end() || !it->is_array() || it->size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!(*it)[static_cast<std::size_t>(i)].is_number()) return false;
    v[i] = (*it)[static_cast<std::size_t>(i)].get<float>();
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

}  // namespace

scene_pictures::scene_pictures(engine::world& w, std::function<std::string(const std::string&)> file_for)
    : world_(w), file_for_(std::move(file_for)) {
  // The sink keeps this object's address, so the object must stay in place for as long as the
  // world can emit trace lines.
  w.trace().add_sink([this](std::string_view line) { on_trace(line); });
}

void scene_pictures::on_trace(std::string_view line) {
  // Only a few kinds matter here; skip the rest before parsing.
  const bool scene = line.find("\"event\":\"scene\"") != std::string_view::npos;
  const bool shot = !scene && line.find("\"event\":\"shot\"") != std::string_view::npos;
  const bool blast = !scene && !shot && line.find("\"event\":\"blast\"") != std::string_view::npos;
  if (!scene && !shot && !blast) return;
  time_into timed(seconds_);
  // With exceptions off, a malformed line gives a discarded value; the object test then keeps
  // value() from throwing on another JSON type.
  auto e = nlohmann::json::parse(line, nullptr, false);
  if (e.is_discarded() || !e.is_object()) return;
  if (scene) {
    // A scene event comes as the new scene starts to build: what was recorded belonged to the last.
    level_file_ = e.value("file", std::string());
    overlay_ = {};
    player_ = nullptr;
  } else if (shot) {
    float start[3], dir[3];
    if (!read_vec3(e, "start", start)) return;
    picture_overlay::shot s{start[0], start[2], start[0], start[2], false};
    if (read_vec(e, "point", s.x1, s.z1)) {
      s.hit = true;
    } else if (read_vec3(e, "direction", dir)) {
      float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
      // The length includes y, so a steep shot looks shorter from above: direction (0, 3, 4) has
      // length 5 and moves z by 4 / 5 * 40 = 32 m.
      if (len > 1e-6f) s.x1 = start[0] + dir[0] / len * miss_length, s.z1 = start[2] + dir[2] / len * miss_length;
    }
    overlay_.shots.push_back(s);
  } else {
    picture_overlay::blast b{0, 0, 0};
    // The circle is the blast's reach for props, as the window draws it.
    if (!read_vec(e, "centre", b.x, b.z)) return;
    const auto r = e.find("r_prop");
    b.radius = r != e.end() && r->is_number() ? r->get<float>() : 0.0f;
    if (!std::isfinite(b.radius) || b.radius < 0) b.radius = 0;
    overlay_.blasts.push_back(b);
  }
}

void scene_pictures::end_of_frame() {
  time_into timed(seconds_);
  if (!player_) {
    // Children may carry the tag too, so the path follows the top of the unbroken chain of Player
    // parents.
    engine::game_object* p = world_.find_with_tag("Player");
    while (p && p->parent() && p->parent()->tag() == "Player") p = p->parent();
    player_ = p;
  }
  if (auto* p = player_.get(); p && p->active_in_hierarchy()) {
    auto pos = p->transform().position();
    if (!pos.is_finite()) return;
    auto& path = overlay_.path;
    // A point every 5 cm of travel is plenty for a picture.
    if (path.empty() || std::hypot(path.back().first - pos.x, path.back().second - pos.z) > 0.05f)
      path.emplace_back(pos.x, pos.z);
  }
}

void scene_pictures::scene_leaving() { write_current(); }

void scene_pictures::finish() {
  if (finished_) return;
  // Set before writing, so a second call does nothing even if this write fails.
  finished_ = true;
  write_current();
}

void scene_pictures::write_current() {
  time_into timed(seconds_);
  const std::string scene = world_.scene_name();
  const std::filesystem::path file = file_for_(scene.empty() ? std::string("scene") : scene);
  picture_scene pic = gather_picture(world_);
  pic.overlay = overlay_;
  char when[96];
  std::snprintf(when, sizeof when, "t %.2f s, frame %llu", world_.time().frame_time(),
                static_cast<unsigned long long>(world_.time().frame_count()));
  std::string level = level_file_.empty() ? std::string("(built in code)") : std::filesystem::path(level_file_).filename().string();
  pic.overlay.title = {"Scene " + (scene.empty() ? std::string("(unnamed)") : scene) + "  -  " + level + "  -  " + when};
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Runs inside the frame loop: a failed write is kept for the run to report after the frame.
  try {
    // Thrown so that a folder failure ends like a failed write: only the first message is kept,
    // and later scenes are still tried.
    if (ec) throw std::runtime_error("cannot make the folder " + file.parent_path().string() + " (" + ec.message() + ")");
    write_png(render_picture(pic), file);
    written_.push_back(file.string());
  } catch (const std::runtime_error& e) {
    if (error_.empty()) error_ = e.what();
  }
}

}  // namespace app
