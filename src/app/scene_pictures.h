#pragma once
// One picture per scene a run visits: a world module that follows the run (the player's path, the
// shots and blasts the trace reports) and, when a scene is about to be left and when the run ends,
// writes a top-down picture of that scene with a title (level, scene, simulated time, frame).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/picture.h"
#include "platform/runtime/world.h"
#include "platform/scene/ref.h"

namespace app {

class scene_pictures : public engine::world_module {
 public:
  /// `file_for(scene)` names the picture of a scene. Listens to `w`'s trace from now on.
  scene_pictures(engine::world& w, std::function<std::string(const std::string& scene)> file_for);

  /// Writes the picture of the scene the run ends in (once).
  void finish();
  /// The pictures written, in order.
  const std::vector<std::string>& written() const { return written_; }
  /// The first picture that could not be written ("" when none).
  const std::string& error() const { return error_; }
  /// Wall time spent on the pictures so far (following the trace, drawing, encoding, writing), in s.
  double seconds() const { return seconds_; }

  void scene_leaving() override;
  void end_of_frame() override;

 private:
  void on_trace(std::string_view line);
  void write_current();

  engine::world& world_;
  std::function<std::string(const std::string&)> file_for_;
  std::vector<std::string> written_;
  std::string error_;
  std::string level_file_;      // the scene's file, from its scene event
  picture_overlay overlay_;     // what the run did in the scene
  engine::object_ref player_;
  bool finished_ = false;
  double seconds_ = 0;
};

}  // namespace app
