/*
 * Keeps the first SIGINT or SIGTERM as a number for the run to poll while deferring is on, and
 * otherwise lets the signal end the process by its default action.
 */
#include "app/stop_signals.h"

#include <signal.h>

namespace app {

namespace {

volatile sig_atomic_t pending = 0;
volatile sig_atomic_t deferring = 0;
struct sigaction old_int, old_term;

extern "C" void on_stop_signal(int sig) {
  if (pending != 0 || deferring == 0) {
    // Asked twice, or not in the frames: stop now.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    // The raised signal is blocked while its own handler runs, so it takes effect on this return.
    return;
  }
  pending = sig;
}

}  // namespace

stop_signals::stop_signals() {
  pending = 0;
  deferring = 0;
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  // Interrupted system calls that can be restarted resume instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, &old_int);
  ::sigaction(SIGTERM, &sa, &old_term);
}

stop_signals::~stop_signals() {
  deferring = 0;
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGTERM, &old_term, nullptr);
}

void stop_signals::defer(bool on) { deferring = on ? 1 : 0; }

int stop_signals::received() { return pending; }

const char* stop_signals::name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

}  // namespace app
