#pragma once
// SIGINT and SIGTERM during a headless run's frames: the first asks the run to stop after the frame
// in progress (the trace is then written out whole and the program ends); a second one, or one
// while the level still loads, ends the process at once as it would without this (the trace holds
// whole lines then too, and a settings file's temporary is removed by the next start).

namespace app {

class stop_signals {
 public:
  /// Installs the handlers; the destructor puts the earlier ones back.
  stop_signals();
  ~stop_signals();
  stop_signals(const stop_signals&) = delete;
  stop_signals& operator=(const stop_signals&) = delete;

  /// Between the two calls a signal asks the run to stop instead of ending the process.
  static void defer(bool on);
  /// The signal received since installing, 0 while none.
  static int received();
  /// "SIGINT", "SIGTERM".
  static const char* name(int signal);
};

}  // namespace app
