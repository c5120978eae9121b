/*
 * Turns stop signals into a noted number that the program can act on in its own time. The
 * constructor installs OnStopSignal, which stores the number in g_received and, on POSIX systems,
 * writes a byte to a pipe to wake an event loop. EndIfReceived later ends the process with that
 * number. The state is global because a signal handler gets no object, and g_received outlives the
 * object until Reset().
 */
#include "platform/shutdown_signals.h"

#include <csignal>
#include <cstdlib>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quorrin {

namespace {

volatile std::sig_atomic_t g_received = 0;

#ifndef _WIN32

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];
int g_wake_read = -1;
int g_wake_write = -1;
pthread_t g_main_thread;

// Restores the default action and raises the signal again. It has to be unblocked first, because a
// signal is blocked while its own handler runs. The _exit is reached only if raise returns;
// SIGINT, number 2, then gives 130.
void EndNow(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void OnStopSignal(int signal_number) {
  // The handler may interrupt code that is about to read errno, so its own calls must not change
  // it.
  const int saved_errno = errno;
  if (!pthread_equal(pthread_self(), g_main_thread)) {
    // Audio and worker threads do not read the terminal: hand the signal to
    // the main thread, whose blocking read it has to interrupt.
    pthread_kill(g_main_thread, signal_number);
    errno = saved_errno;
    return;
  }
  if (g_received != 0) EndNow(signal_number);
  // Stored before the byte is written, so whoever the pipe wakes already finds the number.
  g_received = signal_number;
  if (g_wake_write >= 0) {
    const char byte = 1;
    [[maybe_unused]] auto written = write(g_wake_write, &byte, 1);
  }
  errno = saved_errno;
}

#else

void OnStopSignal(int signal_number) {
  if (g_received != 0) std::_Exit(128 + signal_number);
  g_received = signal_number;
  // The Windows runtime resets a signal to its default action before calling the handler, so it is
  // registered again for the next one.
  std::signal(signal_number, OnStopSignal);
}

#endif

}  // namespace

#ifndef _WIN32

ShutdownSignals::ShutdownSignals() {
  // The constructing thread is taken as the main one, so the object must be created there.
  g_main_thread = pthread_self();
  int descriptors[2];
  if (pipe(descriptors) == 0) {
    for (int descriptor : descriptors) {
      // Non-blocking, so that a full pipe cannot stall the handler and Drain() returns once the
      // pipe is empty.
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
      fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }
    g_wake_read = descriptors[0];
    g_wake_write = descriptors[1];
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of the terminal must come back when the user stops.
  action.sa_flags = 0;
  // Installed last, when the thread and pipe the handler uses are set.
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &action, &g_previous[i]);
}

ShutdownSignals::~ShutdownSignals() {
  // The old handlers come back before the pipe closes, so a late signal does not write to a closed
  // descriptor.
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &g_previous[i], nullptr);
  if (g_wake_write >= 0) close(g_wake_write);
  if (g_wake_read >= 0) close(g_wake_read);
  g_wake_read = g_wake_write = -1;
}

int ShutdownSignals::wake_descriptor() const { return g_wake_read; }

void ShutdownSignals::Drain() const {
  char bytes[16];
  while (g_wake_read >= 0 && read(g_wake_read, bytes, sizeof bytes) > 0) {
  }
}

void ShutdownSignals::EndIfReceived() {
  if (g_received != 0) EndNow(g_received);
}

#else

ShutdownSignals::ShutdownSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGBREAK, OnStopSignal);
}

ShutdownSignals::~ShutdownSignals() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGBREAK, SIG_DFL);
}

int ShutdownSignals::wake_descriptor() const { return -1; }
void ShutdownSignals::Drain() const {}

void ShutdownSignals::EndIfReceived() {
  if (g_received != 0) std::_Exit(128 + g_received);
}

#endif

int ShutdownSignals::Received() { return g_received; }

void ShutdownSignals::Reset() { g_received = 0; }

}  // namespace quorrin
