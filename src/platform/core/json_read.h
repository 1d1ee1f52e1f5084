#pragma once
// Reading JSON from outside (levels, settings, the scene table, the input-actions asset) with the
// checks every such file gets: syntax faults with line and column, a key written twice in one object
// (the plain parser keeps the last silently), and a nesting limit that holds for every value, so that
// code walking a document recursively (copies, descriptions, writers) never runs out of stack.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Arrays and objects inside each other beyond this are refused: far deeper than any level needs
/// (objects nest at most 200 deep, two JSON levels each), far shallower than the stack allows.
inline constexpr std::size_t max_json_depth = 450;

struct json_read_result {
  nlohmann::json doc;
  /// Empty when the text was read; else one sentence: "JSON syntax error at line 3, column 7: ...",
  /// "duplicate key \"x\" in objects/crate: a key may appear once in an object", "values nest deeper
  /// than 450 levels (line 9, column 2)".
  std::string error;
  bool ok() const { return error.empty(); }
};

/// Parses `text` (comments allowed). Duplicates are named by the keys and list positions down to
/// them, a list element shown by its "name" (or "type") when it gave one before the duplicate.
json_read_result read_json(std::string_view text, std::size_t max_depth = max_json_depth);

/// The fault of a parse of `text` that threw `e`, with line and column where the parser gives them:
/// "JSON syntax error at line 3, column 7: ...".
std::string json_syntax_fault(std::string_view text, const std::exception& e);

/// "line L, column C" of byte offset `byte` (0-based) in `text`.
std::string line_and_column(std::string_view text, std::size_t byte);

}  // namespace engine
