// Where each fault stands: a JSON pointer to the value in its file, and the line and column of that
// value, worked out once the load is done (only files with faults are scanned for positions).
#include "platform/level/json_positions.h"
#include "platform/level/level_loader.h"

namespace engine::level_detail {

namespace {

/// The pointer of every value of `doc`, by address.
void pointers_of(const json& j, const std::string& at, std::map<const json*, std::string>& out, int depth = 0) {
  out[&j] = at;
  if (depth >= 512) return;  // as deep as positions are kept
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) pointers_of(it.value(), at + "/" + pointer_token(it.key()), out, depth + 1);
  else if (j.is_array())
    for (std::size_t i = 0; i < j.size(); ++i) pointers_of(j[i], at + "/" + std::to_string(i), out, depth + 1);
}

/// "mask[1].motor" -> {"mask", "1", "motor"}; "layers.5" -> {"layers", "5"}.
std::vector<std::string> field_tokens(const std::string& field) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) out.push_back(cur);
    cur.clear();
  };
  for (char c : field) {
    if (c == '.' || c == '[' || c == ']') flush();
    else cur += c;
  }
  flush();
  return out;
}

/// The longest prefix of `tokens` that names a value below `base` in `doc`, as a pointer.
std::string existing(const json& doc, std::string base, const std::vector<std::string>& tokens) {
  for (auto& t : tokens) {
    std::string next = base + "/" + pointer_token(t);
    bool there = false;
    try {
      there = doc.contains(json::json_pointer(next));
    } catch (const json::exception&) {
    }
    if (!there) break;
    base = std::move(next);
  }
  return base;
}

using object_sources = std::map<std::pair<std::string, std::string>, const json*>;

/// A fault of a file that did not parse: its syntax fault names the position in its message; a
/// duplicate key has its pointer already (the scan keeps the position of the last one).
void locate_in_unparsed(level_fault& fault, const std::string& text) {
  if (!fault.pointer.empty()) {
    auto pos = json_positions(text);
    if (auto it = pos.find(fault.pointer); it != pos.end()) fault.line = it->second.line, fault.column = it->second.column;
    return;
  }
  auto pos = fault.message.find("line ");
  if (pos != std::string::npos) {
    fault.line = std::atoi(fault.message.c_str() + pos + 5);
    auto col = fault.message.find("column ", pos);
    if (col != std::string::npos) fault.column = std::atoi(fault.message.c_str() + col + 7);
  } else {
    fault.line = fault.column = 1;
  }
}

/// The fault's object, or its nearest ancestor written in file `f` (objects of template copies are not).
const json* written_object(const object_sources& sources, const std::string& file, std::string loc) {
  while (!loc.empty()) {
    auto it = sources.find({file, loc});
    if (it != sources.end()) return it->second;
    auto slash = loc.rfind('/');
    if (slash == std::string::npos || loc.compare(0, slash, "objects") == 0 || loc.compare(0, slash, "templates") == 0)
      break;
    loc.erase(slash);
  }
  return nullptr;
}

/// The pointer of the fault's value below its object `obj` (at `ptr`): its component's field, a
/// value set on a template copy ("path#type.field"), or the object's own field. `own`: the object
/// itself is written in the file, not only an ancestor. `nth`: which of the object's components of
/// that type the fault is about (a second rigidbody), 0 for the first.
std::string pointer_below_object(const level_fault& fault, const json& doc, const json& obj, std::string ptr, bool own,
                                 std::size_t nth) {
  auto tokens = field_tokens(fault.field);
  if (!fault.component.empty() && own && obj.contains("components") && obj["components"].is_array()) {
    const json& list = obj["components"];
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].is_object() && list[i].value("type", std::string()) == fault.component && nth-- == 0) {
        ptr += "/components/" + std::to_string(i);
        break;
      }
    return existing(doc, ptr, tokens);
  }
  if (!fault.component.empty() && obj.contains("set") && obj["set"].is_object()) {
    const std::string tail = "#" + fault.component + "." + (tokens.empty() ? std::string() : tokens.front());
    for (auto it = obj["set"].begin(); it != obj["set"].end(); ++it)
      if (it.key().size() >= tail.size() && it.key().compare(it.key().size() - tail.size(), tail.size(), tail) == 0)
        return ptr + "/set/" + pointer_token(it.key());
    return ptr;
  }
  return own ? existing(doc, ptr, tokens) : ptr;
}

/// The line and column of `ptr`, or of its nearest ancestor with a known position.
void place_at(level_fault& fault, const std::map<std::string, text_position>& pos, std::string ptr) {
  for (std::string p = std::move(ptr);; p.erase(p.rfind('/'))) {
    auto it = pos.find(p);
    if (it != pos.end()) {
      fault.line = it->second.line;
      fault.column = it->second.column;
      return;
    }
    if (p.empty()) return;
  }
}

}  // namespace

void level_loader::locate_faults() {
  std::map<std::string, const source_file*> by_name;
  for (auto& f : files_) by_name.emplace(f->name, f.get());
  std::map<std::string, std::map<const json*, std::string>> pointers;
  std::map<std::string, std::map<std::string, text_position>> positions;
  for (auto& fault : faults_) {
    auto fit = by_name.find(fault.file);
    if (fit == by_name.end()) {
      if (auto tit = texts_.find(fault.file); tit != texts_.end()) locate_in_unparsed(fault, tit->second);
      continue;
    }
    const source_file& f = *fit->second;
    auto& ptrs = pointers[f.name];
    if (ptrs.empty()) pointers_of(f.doc, "", ptrs);

    std::string ptr;
    if (const json* obj = written_object(object_src_, f.name, fault.object)) {
      const bool own = object_src_.count({f.name, fault.object}) > 0;
      auto nth = fault_nth_.find(&fault - faults_.data());
      ptr = pointer_below_object(fault, f.doc, *obj, ptrs.count(obj) ? ptrs[obj] : "", own,
                                 nth == fault_nth_.end() ? 0 : nth->second);
    } else {
      ptr = existing(f.doc, "", field_tokens(fault.field));
    }
    if (auto k = fault_keys_.find(&fault - faults_.data()); k != fault_keys_.end()) ptr = existing(f.doc, ptr, {k->second});
    fault.pointer = ptr;
    auto& pos = positions[f.name];
    if (pos.empty()) pos = json_positions(f.text);
    place_at(fault, pos, ptr);
  }
}

}  // namespace engine::level_detail
