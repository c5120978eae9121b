#pragma once
// Ending in order when the program is asked to stop: Ctrl-C (SIGINT), kill
// (SIGTERM), a closed terminal or a logout (SIGHUP).
//
// While a ShutdownSignals object lives, those signals only note that they
// came: the program notices (Received(), the wake descriptor), runs its close
// step (settings written, extracted copies deleted, logs complete) and then
// calls EndIfReceived(), which ends the process as the signal would have, so
// that a shell or a service manager sees the usual status. A blocking read of
// the terminal on the main thread is interrupted (it fails as at the end of
// the input), whichever thread the system delivered the signal to. A second
// signal while the close step is still running ends the process at once.
//
// One object at a time; the destructor restores the handlers it replaced.
// On Windows Ctrl-C and Ctrl-Break are noted the same way; there is no wake
// descriptor.

namespace quorrin {

class ShutdownSignals {
 public:
  ShutdownSignals();
  ~ShutdownSignals();
  ShutdownSignals(const ShutdownSignals&) = delete;
  ShutdownSignals& operator=(const ShutdownSignals&) = delete;

  // The number of the first stop signal received so far; 0 for none.
  static int Received();
  // A descriptor that becomes readable once a signal came (for an event
  // loop's notifier); -1 where there is none. Drain() empties it.
  int wake_descriptor() const;
  void Drain() const;

  // When a stop signal was received (with or without a live object), ends
  // the process as that signal does by default; returns otherwise.
  static void EndIfReceived();
  // Forgets a received signal (tests that raise one on purpose).
  static void Reset();
};

}  // namespace quorrin
