// Reading: the level files and their includes, parsed into documents, then handed to gathering.
#include "platform/level/json_positions.h"
#include "platform/level/level_loader.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace engine::level_detail {
namespace {

/// Builds the document while watching for a key written twice in one JSON object (the parser
/// would keep the last one silently), and names where: the keys and list positions down to it, a
/// list element shown by its "name" or "type" when it gave one before the duplicate. A SAX handler
/// around the parser's plain document builder: the parser's callback variant rescans a list at the
/// end of each element, which turns long lists quadratic.
class duplicate_key_finder {
 public:
  explicit duplicate_key_finder(json& doc) : dom_(doc, true) {}

  bool null() { return value(dom_.null()); }
  bool boolean(bool v) { return value(dom_.boolean(v)); }
  bool number_integer(json::number_integer_t v) { return value(dom_.number_integer(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return value(dom_.number_unsigned(v)); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return value(dom_.number_float(v, s)); }
  bool string(json::string_t& v) {
    if (!stack_.empty() && stack_.back().object &&
        (stack_.back().key == "name" || (stack_.back().key == "type" && stack_.back().label.empty())))
      stack_.back().label = v;
    return value(dom_.string(v));
  }
  bool binary(json::binary_t& v) { return value(dom_.binary(v)); }
  bool start_object(std::size_t n) {
    stack_.push_back({true});
    return dom_.start_object(n);
  }
  bool key(json::string_t& k) {
    auto& f = stack_.back();
    f.key = k;
    if (!f.keys.insert(f.key).second && message_.empty()) {
      message_ = "duplicate key " + in_quotes(f.key) + (stack_.size() > 1 ? " in " + where() : "") +
                 ": a key may appear once in an object";
      for (auto& fr : stack_) pointer_ += "/" + (fr.object ? pointer_token(fr.key) : std::to_string(fr.index));
    }
    return dom_.key(k);
  }
  bool end_object() {
    stack_.pop_back();
    element_done();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    stack_.push_back({false});
    return dom_.start_array(n);
  }
  bool end_array() {
    stack_.pop_back();
    element_done();
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
    return dom_.parse_error(at, token, e);
  }

  /// Empty when every object's keys were distinct.
  const std::string& message() const { return message_; }
  /// JSON pointer to the second of the keys.
  const std::string& pointer() const { return pointer_; }

 private:
  struct frame {
    bool object;
    std::set<std::string> keys = {};
    std::string key = {};    // the key whose value is being read
    std::string label = {};  // the object's "name" (or "type") once read
    std::size_t index = 0;   // list position
  };
  bool value(bool ok) {
    element_done();
    return ok;
  }
  void element_done() {
    if (!stack_.empty() && !stack_.back().object) ++stack_.back().index;
  }
  std::string where() const {
    std::string out;
    for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
      const auto& f = stack_[i];
      const auto& child = stack_[i + 1];
      std::string part = f.object ? f.key : (child.label.empty() ? std::to_string(f.index) : child.label);
      out += (out.empty() ? "" : "/") + part;
    }
    return out;
  }
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::vector<frame> stack_;
  std::string message_;
  std::string pointer_;
};

}  // namespace

/// Reads the top file and everything it includes.
void level_loader::read_top(const std::string& text, const std::string& name, const fs::path& dir,
                            const fs::path* disk) {
  std::vector<std::string> chain{name};
  std::vector<fs::path> chain_paths;
  if (disk) {
    std::error_code ec;
    auto canon = fs::weakly_canonical(*disk, ec);
    chain_paths.push_back(ec ? *disk : canon);
    included_.insert(chain_paths.back());
  } else {
    chain_paths.emplace_back();
  }
  parse_and_gather(text, name, dir, chain, chain_paths);
}

void level_loader::read_missing_top(const std::string& name, const std::string& why) {
  fault("no-file", name, "", "", "", why);
}

void level_loader::parse_and_gather(const std::string& text, const std::string& name, const fs::path& dir,
                                    std::vector<std::string>& chain, std::vector<fs::path>& chain_paths) {
  auto file = std::make_unique<source_file>();
  file->name = name;
  file->dir = dir;
  file->text = text;
  duplicate_key_finder duplicates(file->doc);
  try {
    json::sax_parse(text, &duplicates, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    texts_[name] = text;
    fault("syntax", name, "", "", "", json_syntax_fault(text, e));
    return;
  } catch (const json::out_of_range& e) {
    texts_[name] = text;
    fault("syntax", name, "", "", "", json_syntax_fault(text, e));
    return;
  }
  if (!duplicates.message().empty()) {
    texts_[name] = text;
    fault("duplicate-key", name, "", "", "", duplicates.message());
    faults_.back().pointer = duplicates.pointer();
    return;
  }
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
  fs::path disk = from.dir / what;
  std::string name = (fs::path(from.name).parent_path() / what).lexically_normal().generic_string();
  std::error_code ec;
  fs::path canon = fs::weakly_canonical(disk, ec);
  if (ec) canon = disk.lexically_normal();
  auto cyc = std::find(chain_paths.begin(), chain_paths.end(), canon);
  if (cyc != chain_paths.end()) {
    std::string text;
    for (auto i = static_cast<std::size_t>(cyc - chain_paths.begin()); i < chain.size(); ++i) text += chain[i] + " -> ";
    fault("include-cycle", from, "", "", "include", "include cycle: " + text + name);
    return;
  }
  if (included_.count(canon)) return;  // shared files are merged once
  if (!fs::is_regular_file(canon, ec)) {
    fault("include-missing", from, "", "", "include", "included file " + in_quotes(what) + " not found (looked for " + disk.generic_string() + ")");
    return;
  }
  std::ifstream in(canon, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  if (!in && !in.eof()) {
    fault("include-missing", from, "", "", "include", "cannot read the included file " + in_quotes(what));
    return;
  }
  included_.insert(canon);
  chain.push_back(name);
  chain_paths.push_back(canon);
  parse_and_gather(buf.str(), name, canon.parent_path(), chain, chain_paths);
  chain.pop_back();
  chain_paths.pop_back();
}

}  // namespace engine::level_detail
