#include "platform/process.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#else
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace quorrin {

#ifdef _WIN32

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool ProcessIsRunning(long process_id) {
  if (process_id <= 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process_id));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

#else

long CurrentProcessId() { return static_cast<long>(getpid()); }

bool ProcessIsRunning(long process_id) {
  if (process_id <= 0) return false;
  // Signal 0 only asks whether the process exists; EPERM means it does but
  // belongs to someone else.
  return kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
}

void UseBinaryStandardStreams() {}

#endif

}  // namespace quorrin
