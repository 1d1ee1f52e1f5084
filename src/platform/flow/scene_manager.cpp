/*
 * Maps scene names to level files or builder functions and replaces the world's scene with the one
 * asked for. load and load_async both end in request_scene_change, whose callback looks the name
 * up again and hands it to activate; load checks the level on the spot, while load_async queues an
 * operation that frame_step advances by one step per call. open_first loads at once instead, and
 * sets the root folder that later checks and loads pass on, so it belongs before them. Subscribers
 * are called from scene_loaded, which also sets the flag that keeps activate from notifying a
 * second time.
 */
#include "platform/flow/scene_manager.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/json_read.h"
#include "platform/level/loader.h"
#include "platform/runtime/world.h"

namespace engine {

namespace {

constexpr std::size_t max_faults_shown = 12;

/// Reads a whole file; an error message when it cannot.
std::optional<std::string> read_file(const std::filesystem::path& file, std::string& text) {
  // The returned optional holds the error, so a set value means failure; text is then left as it
  // was.
  auto read = read_regular_file(file, max_level_file_size);
  if (!read.ok()) return read.error;
  text = std::move(read.text);
  return std::nullopt;
}

std::string fault_list(const load_result& r) {
  std::string out;
  for (std::size_t i = 0; i < r.faults.size() && i < max_faults_shown; ++i) out += "\n  " + r.faults[i].text();
  // With 15 faults, 12 are listed and the last line reads "... and 3 more".
  if (r.faults.size() > max_faults_shown)
    out += "\n  ... and " + std::to_string(r.faults.size() - max_faults_shown) + " more";
  return out;
}

std::string quoted_list(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
  return out.empty() ? "(none)" : out;
}

}  // namespace

scene_manager::scene_manager(world& w) : world_(w) {}
scene_manager::~scene_manager() = default;

// ---- the table ----------------------------------------------------------------------------------

bool scene_manager::load_table(const std::filesystem::path& file) {
  std::string text;
  if (auto err = read_file(file, text)) {
    world_.log(log_level::error, file.string() + ": " + *err);
    return false;
  }
  // Checked as every JSON input is (a key twice, nesting), then read again keeping the table's order,
  // which names levels run directly.
  if (auto checked = read_json(text); !checked.ok()) {
    world_.log(log_level::error, file.string() + ": " + checked.error);
    return false;
  }
  // Parsed without exceptions and with comments allowed; a failure yields a discarded value, which
  // the next test has to look at before any key is read.
  auto doc = nlohmann::ordered_json::parse(text, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_object()) {
    world_.log(log_level::error, file.string() + ": expected {\"scenes\": {\"Scene name\": \"level.json\", ...}}");
    return false;
  }
  // An unknown key is only logged; the scenes beside it are still read.
  for (auto& [k, v] : doc.items())
    if (k != "scenes") world_.log(log_level::error, file.string() + ": " + k + ": unknown key (expected \"scenes\")");
  const auto dir = file.parent_path();
  // A faulty entry is logged and skipped, so one bad line does not cost the others. The result is
  // true even when no entry was accepted.
  for (auto& [name, v] : doc["scenes"].items()) {
    const std::string where = file.string() + ": scenes." + name + ": ";
    if (name.empty()) {
      world_.log(log_level::error, file.string() + ": scenes: a scene name is empty");
      continue;
    }
    if (!v.is_string()) {
      world_.log(log_level::error, where + "expected a level file name (a string), got " +
                                       (v.is_object() ? std::string("an object") : v.is_array() ? "a list" : v.dump()));
      continue;
    }
    std::filesystem::path rel(v.get<std::string>());
    // Judged on the text of the path alone: "a/../b.json" is refused although it would end up
    // inside the folder. Links are looked at separately below.
    bool outside = rel.empty() || rel.is_absolute() || rel.has_root_name();
    for (auto& part : rel)
      if (part == "..") outside = true;
    if (outside) {
      world_.log(log_level::error, where + "\"" + rel.string() +
                                       "\" must be a relative path inside the table's folder (no \"..\")");
      continue;
    }
    auto level = dir / rel;
    std::error_code ec;
    if (!path_inside(dir, level)) {
      // A link inside the folder may not lead out of it.
      world_.log(log_level::error, where + "\"" + rel.string() + "\" leads outside the table's folder (through a link)");
      continue;
    }
    // With the error code overload, a file system error counts as "no level file" instead of
    // throwing.
    if (!std::filesystem::is_regular_file(level, ec)) {
      world_.log(log_level::error, where + "no level file " + level.string());
      continue;
    }
    add_scene(name, level);
  }
  return true;
}

bool scene_manager::load_table_near(const std::filesystem::path& level_file) {
  auto table = level_file.parent_path() / "scenes.json";
  std::error_code ec;
  // Having no table is normal, so nothing is logged here.
  if (!std::filesystem::exists(table, ec)) return false;
  return load_table(table);
}

void scene_manager::add_scene(std::string name, std::filesystem::path level_file) {
  // A name enters the order once: replacing a scene keeps its first position, which scene_for_file
  // depends on. This must run before the name is moved from below.
  if (!scenes_.count(name)) order_.push_back(name);
  scenes_[std::move(name)] = entry{std::move(level_file), nullptr};
}

void scene_manager::add_scene(std::string name, builder build) {
  if (!scenes_.count(name)) order_.push_back(name);
  // An empty path marks a scene made in code; load, load_async and scene_for_file test for it.
  scenes_[std::move(name)] = entry{{}, std::move(build)};
}

bool scene_manager::has_scene(std::string_view name) const { return find(name) != nullptr; }

std::vector<std::string> scene_manager::scene_names() const {
  std::vector<std::string> out;
  for (auto& [n, e] : scenes_) out.push_back(n);
  return out;
}

std::optional<std::string> scene_manager::scene_for_file(const std::filesystem::path& level_file) const {
  std::error_code ec;
  // Resolving links and ".." on both sides lets two spellings of one file match. An error on
  // either side counts as no match.
  auto want = std::filesystem::weakly_canonical(level_file, ec);
  for (auto& n : order_) {
    // The lookup cannot miss, because add_scene puts each name in both containers and nothing here
    // takes one out.
    const auto& e = scenes_.find(n)->second;
    if (e.file.empty()) continue;
    std::error_code ec2;
    if (std::filesystem::weakly_canonical(e.file, ec2) == want && !ec && !ec2) return n;
  }
  return std::nullopt;
}

const scene_manager::entry* scene_manager::find(std::string_view name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : &it->second;
}

void scene_manager::report_unknown(std::string_view name) const {
  world_.log(log_level::error, "unknown scene \"" + std::string(name) + "\"; known scenes: " +
                                   quoted_list(scene_names()) + "; the current scene goes on");
}

// ---- loading ------------------------------------------------------------------------------------

const std::string& scene_manager::active_scene() const { return world_.scene_name(); }

bool scene_manager::load(std::string_view name) {
  const entry* e = find(name);
  if (!e) {
    report_unknown(name);
    return false;
  }
  // Builder scenes have no file to check and go straight to the request.
  if (!e->file.empty()) {
    // All or nothing: a level that would not load leaves the current scene running.
    auto r = check_level(world_.registry(), e->file, root_);
    if (!r.ok) {
      world_.log(log_level::error, "scene \"" + std::string(name) + "\" (" + e->file.string() +
                                       ") does not load; the current scene goes on:" + fault_list(r));
      return false;
    }
  }
  // The callback runs after this call has returned, when the caller's view may no longer be valid,
  // so it needs its own copy of the name.
  std::string n(name);
  world_.request_scene_change([this, n](world&) {
    if (const entry* found = find(n)) activate(n, *found, "sync");
  });
  return true;
}

std::shared_ptr<const scene_load> scene_manager::load_async(std::string_view name) {
  auto op = std::make_shared<scene_load>();
  op->scene_ = std::string(name);
  const entry* e = find(name);
  if (!e) {
    report_unknown(name);
    // A failed operation never enters loading_, so frame_step does not touch it.
    op->done_ = op->failed_ = true;
    return op;
  }
  if (!e->file.empty()) {
    // Normalised here as the includes are in step, so that a file including this one under another
    // spelling is recognised as already seen.
    op->to_read_.push_back(e->file.lexically_normal());
    op->seen_.insert(e->file.lexically_normal());
  }
  // The manager shares ownership, so the load goes on even if the caller drops the returned state.
  loading_.push_back(op);
  return op;
}

void scene_manager::step(scene_load& op) {
  // Failure sets done as well, which is what makes frame_step drop the operation.
  auto fail = [&](const std::string& message) {
    world_.log(log_level::error, "scene \"" + op.scene_ + "\" does not load; the current scene goes on: " + message);
    op.done_ = op.failed_ = true;
  };
  // Looked up afresh at every step, since the table can change between frames.
  const entry* e = find(op.scene_);
  if (!e) return fail("it left the scene table while loading");

  if (e->build) {
    // A scene made in code: one frame of preparing, then it is ready.
    if (!op.builder_step_done_) {
      // The next step skips this block and reaches the completion below, so a builder scene takes
      // two steps: progress 0.5, then 1.
      op.builder_step_done_ = true;
      op.progress_ = 0.5f;
      return;
    }
  } else if (!op.to_read_.empty()) {
    // One file a frame: read and parse it, and queue the files it includes.
    auto file = op.to_read_.front();
    op.to_read_.pop_front();
    std::string text;
    if (auto err = read_file(file, text)) return fail(file.string() + ": " + *err);
    // Level files may hold // and /* */ comments, as the level loader allows.
    auto parsed = read_json(text);
    if (!parsed.ok()) return fail(file.string() + ": " + parsed.error);
    const auto& doc = parsed.doc;
    if (doc.is_object() && doc.contains("include") && doc["include"].is_array())
      for (auto& inc : doc["include"])
        if (inc.is_string()) {
          // Includes are relative to the file that names them. The seen set queues each path once,
          // so files that include each other cannot keep the load going forever.
          auto p = (file.parent_path() / inc.get<std::string>()).lexically_normal();
          // Only files of the level set's tree: the check that follows refuses the others.
          if ((root_.empty() || path_inside(root_, p)) && op.seen_.insert(p).second) op.to_read_.push_back(p);
        }
    ++op.files_read_;
    // Reading fills the first 0.8 of the progress; the rest comes with the final check.
    float read_share = 0.8f * static_cast<float>(op.files_read_) /
                       static_cast<float>(op.files_read_ + op.to_read_.size());
    // Newly found includes can lower the share: one of two files read gives 0.4, but if the second
    // queues three more, 0.8 * 2 / 5 is 0.32. The maximum keeps the progress at 0.4.
    op.progress_ = std::max(op.progress_, read_share);
    return;
  } else {
    // Every file is in: check the whole level before the scene is touched.
    auto r = check_level(world_.registry(), e->file, root_);
    // This check gets a step of its own, because each reading step returns before it.
    if (!r.ok) return fail(e->file.string() + fault_list(r));
  }
  op.progress_ = 1;
  op.done_ = true;
  // The operation leaves loading_ after this step and may be gone when the callback runs, so the
  // name is copied.
  std::string n = op.scene_;
  world_.request_scene_change([this, n](world&) {
    if (const entry* found = find(n)) activate(n, *found, "async");
  });
}

void scene_manager::activate(const std::string& name, const entry& e, const char* mode) {
  const entry copy = e;  // the build may change the table
  world_.set_scene_name(name);
  world_.trace().emit("scene", std::string_view(),
                      {{"name", name}, {"mode", mode}, {"file", copy.file.string()}});
  // Cleared before the build, because scene_loaded may set it while the build or the level load
  // runs; the test at the end then notifies only if that did not happen.
  notified_ = false;
  if (copy.build) {
    copy.build(world_);
  } else {
    auto r = load_level(world_, copy.file, root_);
    if (!r.ok) {
      world_.log(log_level::error, "scene \"" + name + "\" (" + copy.file.string() + ") failed to load:" + fault_list(r));
      // A failed load returns before the fallback notification below.
      return;
    }
  }
  if (!notified_) world_.notify_scene_loaded();
}

bool scene_manager::open_first(const std::filesystem::path& level_file, const std::filesystem::path& root) {
  // "levels/a.json" gives the root "levels"; a bare "a.json" gives ".".
  root_ = root.empty() ? (level_file.has_parent_path() ? level_file.parent_path() : std::filesystem::path(".")) : root;
  // Read before the name is looked up, as the name comes from this table; without a match,
  // "level_menu.json" is called "level_menu".
  load_table_near(level_file);
  std::string name = scene_for_file(level_file).value_or(level_file.stem().string());
  world_.set_scene_name(name);  // listeners of the load see the scene's name
  // As for later scenes, the scene event comes before what its objects do as they wake.
  world_.trace().emit("scene", std::string_view(), {{"name", name}, {"mode", "first"}, {"file", level_file.string()}});
  auto r = load_level(world_, level_file, root_);
  if (!r.ok) {
    world_.log(log_level::error, level_file.string() + " does not load:" + fault_list(r));
    return false;
  }
  return true;
}

void scene_manager::frame_step() {
  if (loading_.empty()) return;
  // Operations added during the loop get their first step on the next call.
  auto ops = loading_;  // a step may start another load
  for (auto& op : ops)
    if (!op->done_) step(*op);
  loading_.erase(std::remove_if(loading_.begin(), loading_.end(), [](auto& op) { return op->done_; }),
                 loading_.end());
}

// ---- notification ---------------------------------------------------------------------------------

std::uint64_t scene_manager::subscribe(const component* owner, std::function<void()> fn) {
  // Whether there is an owner is stored separately, because an expired weak pointer looks the same
  // as one that was never set.
  subscription s{next_id_++, owner != nullptr, {}, std::move(fn)};
  if (owner) s.owner = owner->life();
  subscribers_.push_back(std::move(s));
  return subscribers_.back().id;
}

void scene_manager::unsubscribe(std::uint64_t id) {
  std::erase_if(subscribers_, [id](const subscription& s) { return s.id == id; });
}

void scene_manager::keep_across_scenes(game_object& o) { world_.keep_across_scenes(o); }

void scene_manager::scene_loaded() {
  notified_ = true;
  // A subscription without an owner never counts as dead; an owned one does once its token is gone
  // or the token's target is null.
  auto dead = [](const subscription& s) {
    if (!s.owned) return false;
    auto t = s.owner.lock();
    return !t || !t->target;
  };
  std::erase_if(subscribers_, dead);
  // Walking a list of ids stays valid while callbacks subscribe or unsubscribe. One added during
  // the round waits for the next notification, and one removed before its turn is skipped.
  std::vector<std::uint64_t> ids;
  for (auto& s : subscribers_) ids.push_back(s.id);
  for (auto id : ids) {
    auto it = std::find_if(subscribers_.begin(), subscribers_.end(), [id](auto& s) { return s.id == id; });
    if (it == subscribers_.end() || dead(*it)) continue;
    auto fn = it->fn;  // the callback may change the list
    // Holding the token lets the handler below tell whether the owner still exists after its own
    // callback ran.
    auto owner = it->owner.lock();
    try {
      fn();
    } catch (const std::exception& ex) {
      // The error is reported against the owner if it is still there, otherwise only logged;
      // either way the remaining subscribers are called.
      if (owner && owner->target) world_.report_exception(*static_cast<component*>(owner->target), "scene_loaded", ex.what());
      else world_.log(log_level::error, std::string("scene-loaded callback failed: ") + ex.what());
    }
  }
}

}  // namespace engine
