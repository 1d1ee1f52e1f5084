#pragma once
namespace app {
/// The program's version string.
const char* version();
}  // namespace app
