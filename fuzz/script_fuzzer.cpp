// Fuzzes the input-script parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/input/script_source.h"

// Hands the bytes to the parser as script text; a script_error is a normal refusal, while another
// exception escapes to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto s = engine::parse_input_script(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.script");
    (void)s;
  } catch (const engine::script_error&) {
  }
  return 0;
}
