#include "platform/process.h"

#ifdef _WIN32
#include <windows.h>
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

#else

long CurrentProcessId() { return static_cast<long>(getpid()); }

bool ProcessIsRunning(long process_id) {
  if (process_id <= 0) return false;
  // Signal 0 only asks whether the process exists; EPERM means it does but
  // belongs to someone else.
  return kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
}

#endif

}  // namespace quorrin
