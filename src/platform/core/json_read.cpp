#include "platform/core/json_read.h"

#include <algorithm>
#include <set>
#include <vector>

namespace engine {

namespace {

using json = nlohmann::json;

std::string in_quotes(std::string_view s) {
  return json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
}

/// "JSON syntax error at line 3, column 7: <what the parser says>".
std::string describe_parse_error(std::string_view text, const json::parse_error& e) {
  std::size_t byte = std::min<std::size_t>(e.byte == 0 ? 1 : e.byte, text.size() + 1);
  std::string what = e.what();
  auto at = what.find("column ");
  if (at != std::string::npos) {
    auto colon = what.find(": ", at);
    if (colon != std::string::npos) what = what.substr(colon + 2);
  } else if (auto br = what.find("] "); br != std::string::npos) {
    what = what.substr(br + 2);
  }
  return "JSON syntax error at " + line_and_column(text, byte - 1) + ": " + what;
}

/// The parser reports a number beyond double's range ("number overflow parsing '1e400'") without a
/// position: find the number outside strings to name its line and column.
std::string describe_number_overflow(std::string_view text, const json::out_of_range& e) {
  std::string what = e.what();
  auto open = what.find('\'');
  auto close = what.rfind('\'');
  std::string number = open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : "";
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!in_string && !number.empty() && text.compare(i, number.size(), number) == 0 &&
        (i == 0 || std::string_view(" \t\r\n:,[").find(text[i - 1]) != std::string_view::npos))
      return "JSON syntax error at " + line_and_column(text, i) + ": number " + number + " is out of range";
    if (in_string && c == '\\') {
      ++i;
      continue;
    }
    if (c == '"') in_string = !in_string;
  }
  return "JSON syntax error: number " + number + " is out of range";
}

/// A SAX handler around the parser's plain document builder (the parser's callback variant rescans
/// a list at the end of each element, which turns long lists quadratic), watching for duplicate keys
/// and for nesting beyond the limit.
class checking_reader {
 public:
  checking_reader(json& doc, std::size_t max_depth) : dom_(doc, true), max_depth_(max_depth) {}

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
    if (!deeper()) return false;
    stack_.push_back({true});
    return dom_.start_object(n);
  }
  bool key(json::string_t& k) {
    auto& f = stack_.back();
    f.key = k;
    if (!f.keys.insert(f.key).second && message_.empty())
      message_ = "duplicate key " + in_quotes(f.key) + (stack_.size() > 1 ? " in " + where() : "") +
                 ": a key may appear once in an object";
    return dom_.key(k);
  }
  bool end_object() {
    stack_.pop_back();
    element_done();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    if (!deeper()) return false;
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

  /// Empty when every object's keys were distinct and nothing nested too deep.
  const std::string& message() const { return message_; }
  bool too_deep() const { return too_deep_; }

 private:
  struct frame {
    bool object;
    std::set<std::string> keys = {};
    std::string key = {};    // the key whose value is being read
    std::string label = {};  // the object's "name" (or "type") once read
    std::size_t index = 0;   // list position
  };
  bool deeper() {
    if (stack_.size() < max_depth_) return true;
    too_deep_ = true;
    message_ = "values nest deeper than " + std::to_string(max_depth_) + " levels (in " + where_all() + ")";
    return false;  // stops the parser
  }
  bool value(bool ok) {
    element_done();
    return ok;
  }
  void element_done() {
    if (!stack_.empty() && !stack_.back().object) ++stack_.back().index;
  }
  std::string part(std::size_t i) const {
    const auto& f = stack_[i];
    if (f.object) return f.key;
    const bool has_child = i + 1 < stack_.size();
    return has_child && !stack_[i + 1].label.empty() ? stack_[i + 1].label : std::to_string(f.index);
  }
  /// The path down to the innermost open object (the one holding the duplicate).
  std::string where() const {
    std::string out;
    for (std::size_t i = 0; i + 1 < stack_.size(); ++i) out += (out.empty() ? "" : "/") + part(i);
    return out;
  }
  /// The first few steps of the path down to the innermost value, for a nesting fault.
  std::string where_all() const {
    std::string out;
    for (std::size_t i = 0; i < stack_.size() && i < 6; ++i) out += (out.empty() ? "" : "/") + part(i);
    return out + (stack_.size() > 6 ? "/..." : "");
  }
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::size_t max_depth_;
  std::vector<frame> stack_;
  std::string message_;
  bool too_deep_ = false;
};

}  // namespace

std::string json_syntax_fault(std::string_view text, const std::exception& e) {
  if (auto* p = dynamic_cast<const json::parse_error*>(&e)) return describe_parse_error(text, *p);
  if (auto* o = dynamic_cast<const json::out_of_range*>(&e)) return describe_number_overflow(text, *o);
  return std::string("JSON syntax error: ") + e.what();
}

std::string line_and_column(std::string_view text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') ++line, column = 1;
    else ++column;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

json_read_result read_json(std::string_view text, std::size_t max_depth) {
  json_read_result r;
  checking_reader reader(r.doc, max_depth);
  try {
    json::sax_parse(text, &reader, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    r.error = reader.too_deep() ? reader.message() : describe_parse_error(text, e);
  } catch (const json::out_of_range& e) {
    r.error = describe_number_overflow(text, e);
  }
  if (r.error.empty()) r.error = reader.message();
  if (!r.error.empty()) r.doc = json();
  return r;
}

}  // namespace engine
