// Reading: the level files and their includes, parsed into documents, then handed to gathering.
#include "platform/level/json_positions.h"
#include "platform/level/level_loader.h"

#include <algorithm>
#include <cerrno>

#include "platform/core/files.h"
#include "platform/core/json_read.h"

namespace engine::level_detail {

/// Reads the top file and everything it includes.
void level_loader::read_top(const std::string& text, const std::string& name, const fs::path& dir,
                            const fs::path* disk) {
  // chain and chain_paths run in parallel, one entry per open file: names for messages, paths for
  // comparing.
  std::vector<std::string> chain{name};
  std::vector<fs::path> chain_paths;
  // Only an empty root_ is set, so a root chosen earlier stays. A bare file name has no parent
  // path and gives ".".
  if (root_.empty()) root_ = disk ? (disk->has_parent_path() ? disk->parent_path() : fs::path(".")) : dir;
  if (disk) {
    std::error_code ec;
    auto canon = fs::weakly_canonical(*disk, ec);
    chain_paths.push_back(ec ? *disk : canon);
    // Marked before parsing, so the top file is not merged again through an include.
    included_.insert(chain_paths.back());
  } else {
    // Text without a file on disk still needs an entry, or the indices of the two lists would
    // drift apart.
    chain_paths.emplace_back();
  }
  parse_and_gather(text, name, dir, chain, chain_paths);
}

// There is no text to keep, so the fault carries only the name and the reason.
void level_loader::read_missing_top(const std::string& name, const std::string& why) {
  fault("no-file", name, "", "", "", why);
}

void level_loader::parse_and_gather(const std::string& text, const std::string& name, const fs::path& dir,
                                    std::vector<std::string>& chain, std::vector<fs::path>& chain_paths) {
  // Allocated on its own so its address holds while files_ grows; templates, layers, assets and
  // objects keep pointers to it.
  auto file = std::make_unique<source_file>();
  file->name = name;
  file->dir = dir;
  file->text = text;
  // Syntax, a key twice, values nested deeper than the limit (every later walk of a value recurses).
  auto parsed = read_json(text);
  if (!parsed.ok()) {
    // The text is kept for locate_faults, which has no document to search for this file.
    texts_[name] = text;
    const std::string& e = parsed.error;
    // The kind of fault is told by how the reader's message begins, so these prefixes must match
    // its wording.
    const bool duplicate = e.rfind("duplicate key", 0) == 0;
    fault(duplicate ? "duplicate-key" : e.rfind("values nest deeper", 0) == 0 ? "too-deep" : "syntax", name, "", "", "", e);
    // Sets the pointer on the fault just added; locate_in_unparsed looks up the position by it
    // instead of reading it from the message.
    if (duplicate) faults_.back().pointer = first_duplicate_key(text);
    return;
  }
  file->doc = std::move(parsed.doc);
  source_file& f = *file;
  files_.push_back(std::move(file));
  if (!f.doc.is_object()) {
    fault("wrong-type", f, "", "", "", "a level is a JSON object, got " + codecs::describe_json(f.doc));
    return;
  }
  static const auto top_keys = keys_of({"include", "layers", "settings", "assets", "templates", "objects"});
  for (auto& [k, v] : f.doc.items())
    if (std::find(top_keys.begin(), top_keys.end(), k) == top_keys.end())
      fault("unknown-key", f, "", "", k, "unknown key" + nearest_hint(k, top_keys));

  if (auto it = f.doc.find("include"); it != f.doc.end()) {
    // A single string counts as a list of one.
    json list = it->is_string() ? json::array({*it}) : *it;
    if (!list.is_array()) {
      fault("wrong-type", f, "", "", "include", "expected a list of file names, got " + codecs::describe_json(*it));
    } else {
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string() || list[i].get<std::string>().empty()) {
          fault("wrong-type", f, "", "", "include[" + std::to_string(i) + "]",
                "expected a file name, got " + codecs::describe_json(list[i]));
          continue;
        }
        // Included files are read here, depth first, before this file's own sections. Their
        // objects therefore come first in objects_src_, and a setting in this file overwrites an
        // included one.
        include(f, list[i].get<std::string>(), chain, chain_paths);
      }
    }
  }
  if (auto it = f.doc.find("layers"); it != f.doc.end()) gather_layers(f, *it);
  if (auto it = f.doc.find("settings"); it != f.doc.end()) gather_settings(f, *it);
  if (auto it = f.doc.find("assets"); it != f.doc.end()) gather_assets(f, *it);
  if (auto it = f.doc.find("templates"); it != f.doc.end()) gather_templates(f, *it);
  if (auto it = f.doc.find("objects"); it != f.doc.end()) {
    if (!it->is_array()) fault("wrong-type", f, "", "", "objects", "expected a list of objects, got " + codecs::describe_json(*it));
    else
      for (auto& o : *it) objects_src_.push_back({&f, &o});
  }
}

void level_loader::include(const source_file& from, const std::string& what, std::vector<std::string>& chain,
                           std::vector<fs::path>& chain_paths) {
  // Includes stay in the level set's folder tree: a level may not read (and its faults may not
  // print) a file elsewhere on the machine.
  if (fs::path(what).is_absolute()) {
    fault("include-outside", from, "", "", "include",
          "included file " + in_quotes(what) + " is an absolute path; includes name files inside the level set's folder " +
              in_quotes(root_.generic_string()));
    return;
  }
  fs::path disk = from.dir / what;
  // The display name follows the path as written: from "levels/a.json", "../shared/b.json" becomes
  // "shared/b.json".
  std::string name = (fs::path(from.name).parent_path() / what).lexically_normal().generic_string();
  if (!path_inside(root_, disk)) {
    fault("include-outside", from, "", "", "include",
          "included file " + in_quotes(what) + " lies outside the level set's folder " +
              in_quotes(root_.generic_string()) + " (a wider folder can be named with --root)");
    return;
  }
  std::error_code ec;
  // Resolves links and dots, so one file reached by two spellings has one path in the checks
  // below.
  fs::path canon = fs::weakly_canonical(disk, ec);
  if (ec) canon = disk.lexically_normal();
  // Must come before the included_ check: files still open are in that set too, and a cycle would
  // pass silently as a file already merged.
  auto cyc = std::find(chain_paths.begin(), chain_paths.end(), canon);
  if (cyc != chain_paths.end()) {
    std::string text;
    for (auto i = static_cast<std::size_t>(cyc - chain_paths.begin()); i < chain.size(); ++i) text += chain[i] + " -> ";
    fault("include-cycle", from, "", "", "include", "include cycle: " + text + name);
    return;
  }
  if (included_.count(canon)) return;  // shared files are merged once
  auto read = read_regular_file(canon, max_level_file_size);
  if (read.error_number == ENOENT) {
    fault("include-missing", from, "", "", "include", "included file " + in_quotes(what) + " not found (looked for " + disk.generic_string() + ")");
    return;
  }
  if (!read.ok()) {
    fault("include-missing", from, "", "", "include", "cannot read the included file " + in_quotes(what) + ": " + read.error);
    return;
  }
  // Added only after a successful read, so a missing file is reported at each include that names
  // it. A file that fails to parse is reported once.
  included_.insert(canon);
  chain.push_back(name);
  chain_paths.push_back(canon);
  parse_and_gather(read.text, name, canon.parent_path(), chain, chain_paths);
  // Closes this file on both lists, so a sibling that includes it again is not taken for a cycle.
  chain.pop_back();
  chain_paths.pop_back();
}

}  // namespace engine::level_detail
