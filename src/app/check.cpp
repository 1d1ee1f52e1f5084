/*
 * Checks one JSON file and turns the result into printed faults and an exit code. check_level_file
 * decides whether the file is a scene table or a level: a table goes to check_table, which checks
 * its entries and then the levels they name, and a level goes straight to engine::check_level.
 * Both ways print and count through one report. When a level has faults, the files that include it
 * are looked up, and the faults they would settle are summed up in a note instead of being
 * printed.
 */
#include "app/check.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "platform/core/json_read.h"
#include "platform/core/text.h"
#include "platform/level/json_positions.h"
#include "platform/level/loader.h"

namespace app {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using engine::level_fault;

/// Faults an includer settles: names of layers, templates and assets it gathers, and references
/// into the objects it holds.
bool settled_by_includer(const level_fault& f) {
  return f.code == "unknown-name" || f.code == "unknown-template" || f.code == "unresolved-ref" || f.code == "missing-ref";
}

bool read_file(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

/// The level files that include `file` (looked for beside it and one folder up).
std::vector<std::string> includers_of(const fs::path& file) {
  std::vector<std::string> out;
  std::error_code ec;
  // Both sides of the comparison below are made canonical, so two spellings of one path, such as
  // a/../part.json and part.json, match.
  const auto target = fs::weakly_canonical(file, ec);
  // A bare file name has an empty parent, and so does that parent; the set then holds one empty
  // path, which the loop reads as the current folder.
  std::set<fs::path> dirs = {file.parent_path(), file.parent_path().parent_path()};
  for (auto& d : dirs) {
    if (d.empty() && !fs::is_directory(".")) continue;
    for (auto& e : fs::directory_iterator(d.empty() ? fs::path(".") : d, ec)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      std::string text;
      // The text search is a cheap filter: a file without the quoted word is not parsed at all.
      if (!read_file(e.path(), text) || text.find("\"include\"") == std::string::npos) continue;
      // Exceptions are off and comments allowed, so a broken neighbour gives a discarded value,
      // which the is_object test skips.
      json doc = json::parse(text, nullptr, false, true);
      if (!doc.is_object() || !doc.contains("include") || !doc["include"].is_array()) continue;
      for (auto& inc : doc["include"]) {
        if (!inc.is_string()) continue;
        if (fs::weakly_canonical(e.path().parent_path() / inc.get<std::string>(), ec) == target) {
          out.push_back((d.empty() ? e.path().filename() : e.path()).string());
          break;
        }
      }
    }
  }
  // A folder is listed in no fixed order; sorting keeps the note the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// Holds references, so the options and the stream must outlive it.
struct report {
  const check_options& opt;
  std::ostream& out;
  std::size_t faults = 0;

  void fault(const level_fault& f) {
    ++faults;
    if (!opt.json) {
      out << engine::printable(f.located_text()) << '\n';
      return;
    }
    std::string path = f.object;
    // Object "a", component "b" and field "c" give "a b.c"; without a component they give "a c",
    // and an empty object leaves no leading space.
    if (!f.component.empty()) path += (path.empty() ? "" : " ") + f.component + (f.field.empty() ? "" : "." + f.field);
    else if (!f.field.empty()) path += (path.empty() ? "" : " ") + f.field;
    nlohmann::ordered_json j = {{"file", f.file}, {"line", f.line},   {"column", f.column}, {"pointer", f.pointer},
                                {"path", path},   {"code", f.code}, {"message", f.message}};
    out << j.dump() << '\n';
  }
  /// A line that is not a fault ("ok", "a part of ..."): said in words, or left out of JSON Lines.
  void note(const std::string& text) {
    if (!opt.json) out << engine::printable(text) << '\n';
  }
};

/// Checks a scene table and every level it names (each once).
void check_table(const fs::path& file, const std::string& text, report& r) {
  const std::string name = file.string();
  auto fault = [&](const std::string& code, const std::string& pointer, const std::string& path, const std::string& message,
                   engine::text_position at) {
    level_fault f{name, "", "", path, message};
    f.code = code;
    f.pointer = pointer;
    f.line = at.line;
    f.column = at.column;
    r.fault(f);
  };
  json doc;
  try {
    // Unlike the other parses here this one throws, because the exception is needed to say where
    // the syntax breaks.
    doc = json::parse(text, nullptr, true, true);
  } catch (const std::exception& e) {
    std::string msg = engine::json_syntax_fault(text, e);
    engine::text_position at{1, 1};
    if (auto p = msg.find("at line "); p != std::string::npos) {
      at.line = std::atoi(msg.c_str() + p + 8);
      if (auto c = msg.find("column ", p); c != std::string::npos) at.column = std::atoi(msg.c_str() + c + 7);
    }
    fault("syntax", "", "", msg, at);
    return;
  }
  auto pos = engine::json_positions(text);
  auto where = [&](const std::string& p) { return pos.count(p) ? pos[p] : engine::text_position{1, 1}; };
  for (auto& [k, v] : doc.items())
    if (k != "scenes") fault("unknown-key", "/" + engine::pointer_token(k), k, "unknown key (a scene table has only \"scenes\")", where("/" + engine::pointer_token(k)));
  if (!doc.contains("scenes") || !doc["scenes"].is_object()) {
    // When "scenes" is missing there is nothing to point at, so the fault takes the empty pointer,
    // the whole document.
    fault("wrong-type", doc.contains("scenes") ? "/scenes" : "", "scenes",
          "expected {\"scenes\": {\"Scene name\": \"level.json\", ...}}", where(doc.contains("scenes") ? "/scenes" : ""));
    return;
  }
  std::vector<fs::path> levels;
  for (auto& [scene, v] : doc["scenes"].items()) {
    const std::string ptr = "/scenes/" + engine::pointer_token(scene);
    const std::string path = "scenes." + scene;
    if (!v.is_string() || v.get<std::string>().empty()) {
      fault("wrong-type", ptr, path, "expected a level file name (a string), got " + v.dump(), where(ptr));
      continue;
    }
    fs::path rel(v.get<std::string>());
    bool outside = rel.is_absolute() || rel.has_root_name();
    // Whole path parts are compared: "a/../b.json" is refused, while "a..b.json" passes.
    for (auto& part : rel) outside = outside || part == "..";
    if (outside) {
      fault("bad-value", ptr, path, "\"" + rel.string() + "\" must be a relative path inside the table's folder (no \"..\")", where(ptr));
      continue;
    }
    fs::path level = file.parent_path() / rel;
    std::error_code ec;
    if (!fs::is_regular_file(level, ec)) {
      fault("no-file", ptr, path, "no level file " + level.string(), where(ptr));
      continue;
    }
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
  }
  const std::size_t before = r.faults;
  for (auto& level : levels) {
    auto result = engine::check_level(full_registry(), level, r.opt.root);
    for (auto& f : result.faults) r.fault(f);
    if (result.faults.empty() && !result.ok) r.note(level.string() + ": the level did not pass the check");
  }
  if (r.faults == 0) r.note(name + ": ok (a scene table; " + std::to_string(levels.size()) + " levels checked)");
  else if (r.faults == before) r.note(name + ": the table is ok; its levels have faults");
}

}  // namespace

int check_level_file(const check_options& opt, std::ostream& out, std::ostream& err) {
  const fs::path file(opt.file);
  if (auto why = level_file_problem(opt.file); !why.empty()) {
    err << engine::printable(why) << '\n';
    return exit_bad_input;
  }
  report r{opt, out};
  std::string text;
  if (!read_file(file, text)) {
    err << opt.file << ": cannot read the file\n";
    return exit_bad_input;
  }
  // A scene table is an object with "scenes" (and no level keys).
  json peek = json::parse(text, nullptr, false, true);
  // The name scenes.json makes a file a table whatever it holds, so its syntax faults are reported
  // as a table's. Under another name, text that does not parse is no object and goes to the level
  // check.
  const bool table = file.filename() == "scenes.json" ||
                     (peek.is_object() && peek.contains("scenes") && !peek.contains("objects") && !peek.contains("include"));
  if (table) {
    check_table(file, text, r);
    return r.faults == 0 ? exit_ok : exit_bad_input;
  }

  auto result = engine::check_level(full_registry(), file, opt.root);
  // The search reads whole folders, so it runs only when there are faults an includer might
  // settle.
  const auto includers = result.faults.empty() ? std::vector<std::string>() : includers_of(file);
  std::size_t settled = 0;
  for (auto& f : result.faults) {
    // Only faults placed in the checked file itself can be settled; one in a file that it includes
    // is still printed.
    if (!includers.empty() && f.file == opt.file && settled_by_includer(f)) {
      ++settled;
      continue;
    }
    r.fault(f);
  }
  if (!includers.empty() && settled > 0) {
    std::string by;
    for (auto& i : includers) by += (by.empty() ? "" : ", ") + i;
    r.note(opt.file + ": a part, included by " + by + "; checked alone: ok but for " + std::to_string(settled) +
           (settled == 1 ? " name or reference" : " names and references") + " its includer settles (check the includer for those)");
    // Only the printed faults count here: three faults with two settled leave r.faults at 1 and
    // give exit_bad_input, while two settled out of two give exit_ok.
    return r.faults == 0 ? exit_ok : exit_bad_input;
  }
  if (r.faults == 0 && result.ok) {
    r.note(opt.file + ": ok");
    return exit_ok;
  }
  // A check can fail without listing a fault; the note then gives the reason for the exit code.
  if (r.faults == 0) r.note(opt.file + ": the level did not pass the check");
  return exit_bad_input;
}

}  // namespace app
