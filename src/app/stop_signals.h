#pragma once
// SIGINT and SIGTERM during a headless run: the first asks the run to stop after the frame in
// progress (the trace is then written out whole and the program ends); a second one ends the
// process at once, as it would without this.

namespace app {

class stop_signals {
 public:
  /// Installs the handlers; the destructor puts the earlier ones back.
  stop_signals();
  ~stop_signals();
  stop_signals(const stop_signals&) = delete;
  stop_signals& operator=(const stop_signals&) = delete;

  /// The signal received since installing, 0 while none.
  static int received();
  /// "SIGINT", "SIGTERM".
  static const char* name(int signal);
};

}  // namespace app
