/*
 * Walks a JSON text once and notes the line and column where each value begins, keyed by its JSON
 * pointer. The scanner moves through step(), which keeps offset, line and column together, and
 * value() calls itself for members and elements with the pointer grown by one token. It checks
 * only the structure it needs; a failure returns false up through the nested calls, and the
 * positions found so far stay in the map.
 */
#include "platform/level/json_positions.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// One pass over the characters, so a '~' that was just added is not escaped again: a/b~c becomes
// a~1b~0c.
std::string pointer_token(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

text_position position_of_offset(std::string_view text, std::size_t offset) {
  text_position p{1, 1};
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++p.line, p.column = 1;
    else ++p.column;
  }
  return p;
}

namespace {

class scanner {
 public:
  explicit scanner(std::string_view t) : t_(t) {}
  std::string duplicate;  // the pointer of the first key written twice in one object

  void run(std::map<std::string, text_position>& out) {
    out_ = &out;
    skip();
    value("");
  }

 private:
  std::string_view t_;
  std::size_t i_ = 0;
  int line_ = 1, col_ = 1;
  std::map<std::string, text_position>* out_ = nullptr;
  int depth_ = 0;
  static constexpr int max_depth = 512;

  bool at_end() const { return i_ >= t_.size(); }
  void step() {
    if (t_[i_] == '\n') ++line_, col_ = 1;
    else ++col_;
    ++i_;
  }
  void skip() {
    while (!at_end()) {
      char c = t_[i_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        step();
      } else if (c == '/' && i_ + 1 < t_.size() && t_[i_ + 1] == '/') {
        while (!at_end() && t_[i_] != '\n') step();
      } else if (c == '/' && i_ + 1 < t_.size() && t_[i_ + 1] == '*') {
        step(), step();
        while (!at_end() && !(t_[i_] == '*' && i_ + 1 < t_.size() && t_[i_ + 1] == '/')) step();
        if (!at_end()) step(), step();
      } else {
        return;
      }
    }
  }
  /// A string at the cursor, unescaped (escapes beyond the simple ones kept as written: pointers of
  /// keys with \u escapes are rare in level files).
  bool string(std::string& s) {
    if (at_end() || t_[i_] != '"') return false;
    step();
    while (!at_end() && t_[i_] != '"') {
      if (t_[i_] == '\\' && i_ + 1 < t_.size()) {
        step();
        char e = t_[i_];
        s += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
        step();
        continue;
      }
      s += t_[i_];
      step();
    }
    if (at_end()) return false;
    step();
    return true;
  }
  // Records the position before going into the value, so a text that breaks inside it still has an
  // entry for it. depth_ is lowered only at the bottom; the early returns may leave it raised
  // because false ends the whole scan.
  bool value(const std::string& pointer) {
    if (at_end() || ++depth_ > max_depth) return false;  // deeper values keep their ancestors' positions
    (*out_)[pointer] = {line_, col_};
    char c = t_[i_];
    bool ok = true;
    if (c == '{') {
      step();
      skip();
      if (!at_end() && t_[i_] == '}') {
        step();
      } else {
        while (ok) {
          std::string key;
          if (!string(key)) return false;
          skip();
          if (at_end() || t_[i_] != ':') return false;
          step();
          skip();
          const std::string member = pointer + "/" + pointer_token(key);
          // Must come before value(member), which writes the same pointer into the map. For
          // {"a":1,"a":2} the second key finds /a present, duplicate becomes /a, and the map ends
          // with the position of the 2.
          if (duplicate.empty() && out_->count(member)) duplicate = member;  // the later position wins below
          ok = value(member);
          skip();
          if (!ok || at_end()) return false;
          if (t_[i_] == ',') {
            step();
            skip();
            continue;
          }
          if (t_[i_] != '}') return false;
          step();
          break;
        }
      }
    } else if (c == '[') {
      step();
      skip();
      if (!at_end() && t_[i_] == ']') {
        step();
      } else {
        for (std::size_t n = 0; ok; ++n) {
          ok = value(pointer + "/" + std::to_string(n));
          skip();
          if (!ok || at_end()) return false;
          if (t_[i_] == ',') {
            step();
            skip();
            continue;
          }
          if (t_[i_] != ']') return false;
          step();
          break;
        }
      }
    } else if (c == '"') {
      // Read only to move past it, so a comma or bracket inside the quotes is not taken for
      // structure.
      std::string s;
      ok = string(s);
    } else {
      while (!at_end() && std::string_view(",]} \t\r\n/").find(t_[i_]) == std::string_view::npos) step();
    }
    --depth_;
    return ok;
  }
};

}  // namespace

std::map<std::string, text_position> json_positions(std::string_view text) {
  std::map<std::string, text_position> out;
  scanner(text).run(out);
  return out;
}

std::string first_duplicate_key(std::string_view text) {
  std::map<std::string, text_position> out;
  scanner s(text);
  s.run(out);
  return s.duplicate;
}

}  // namespace engine
