#include "support/other_process.h"

#ifdef _WIN32
#include <windows.h>
// tlhelp32.h needs windows.h first.
#include <tlhelp32.h>
#endif

#include "platform/process.h"

namespace quorrin::testing {

long AnotherRunningProcessId() {
#ifdef _WIN32
  // Windows numbers its processes freely; the first running one in the
  // system's list that is not this one will do (the system's own services
  // run as long as the session does).
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  long found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
       more = Process32NextW(snapshot, &entry)) {
    const long id = static_cast<long>(entry.th32ProcessID);
    if (id != 0 && id != CurrentProcessId() && ProcessIsRunning(id)) found = id;
  }
  CloseHandle(snapshot);
  return found;
#else
  return 1;  // init, or the container's first process
#endif
}

}  // namespace quorrin::testing
