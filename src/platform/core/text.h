#pragma once
// Text from outside (names, paths, values) shown on a terminal or in a log: control characters and
// bytes that are not UTF-8 are written as escapes, so that nothing read can move the cursor, ring the
// bell, clear the screen or split one message into two lines.
#include <string>
#include <string_view>

namespace engine {

/// `s` with control characters (C0, DEL, C1) as \n, \r, \t, \e or \xNN / \u0085 and each byte that is
/// not part of valid UTF-8 as \xNN; everything else (printable UTF-8) unchanged.
std::string printable(std::string_view s);

/// True when `s` holds a C0 or C1 control character or DEL.
bool has_control_character(std::string_view s);

/// Length of the valid UTF-8 sequence starting at s[i] (1 to 4), or 0 when the byte there does not
/// start one (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8_sequence_length(std::string_view s, std::size_t i);

}  // namespace engine
