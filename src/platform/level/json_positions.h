#pragma once
// Where each value of a JSON text stands: a map from JSON pointer ("/objects/3/components/1/hp")
// to the line and column (1-based, columns counted in bytes) where the value begins. Comments
// (// and /* */) are skipped as the level reader allows them. Built only for files with faults.
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

struct text_position {
  int line = 0, column = 0;
};

/// Positions of every value of `text`, which should be valid JSON; a text that is not stops the
/// map where it goes wrong.
std::map<std::string, text_position> json_positions(std::string_view text);

/// The pointer of the first key written twice in one object of `text` ("" when none); the
/// positions of json_positions() give the second one's place.
std::string first_duplicate_key(std::string_view text);

/// The line and column of byte `offset` of `text`.
text_position position_of_offset(std::string_view text, std::size_t offset);

/// One reference token of a JSON pointer: '~' as "~0", '/' as "~1".
std::string pointer_token(std::string_view key);

}  // namespace engine
