/*
 * Answers questions about processes and prepares the standard streams, the console and the
 * argument list, with one set of definitions for Windows and one for POSIX systems. In both sets
 * ProcessIsRunning first asks whether the number is in use, then compares start times through
 * ProcessStartTime if the caller gave one. Utf8Console alone keeps state, the code page that its
 * destructor puts back.
 */
#include "platform/process.h"

#include <algorithm>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// windows.h first: shellapi.h depends on it.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "platform/wide_text.h"
#else
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#endif

namespace quorrin {

#ifdef _WIN32

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

std::int64_t ProcessStartTime(long process_id) {
  if (process_id <= 0) return 0;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process_id));
  if (process == nullptr) return 0;
  FILETIME created{}, ended{}, kernel{}, user{};
  const bool known = GetProcessTimes(process, &created, &ended, &kernel, &user) != 0;
  CloseHandle(process);
  if (!known) return 0;
  // Joins the two 32-bit halves into one number: high 1 and low 5 give 4294967301. The widening
  // comes before the shift, since shifting a 32-bit value by 32 is undefined.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(created.dwHighDateTime) << 32) |
                                   created.dwLowDateTime);
}

bool ProcessIsRunning(long process_id, std::int64_t start_time) {
  if (process_id <= 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process_id));
  // Being refused access still proves that the process exists, so it counts as running.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  // A process handle is signalled once its process has ended, so a wait of zero milliseconds that
  // times out means it still runs.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  if (!running || start_time == 0) return running;
  const std::int64_t started = ProcessStartTime(process_id);
  // An unknown start time counts as a match: the process is only ruled out when both times are
  // known and differ.
  return started == 0 || started == start_time;
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

Utf8Console::Utf8Console() {
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 ||
                       GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
  if (!console) return;
  const UINT previous = GetConsoleOutputCP();
  // Remembered only after a successful switch, so the destructor restores nothing that was not
  // changed here.
  if (previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) previous_code_page_ = previous;
}

Utf8Console::~Utf8Console() {
  if (previous_code_page_ != 0) SetConsoleOutputCP(previous_code_page_);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // With argc 0 the range starts at argv itself and is empty instead of running backwards.
  if (wide == nullptr) return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  // The strings lie in the same block as the pointer array, so one LocalFree releases both, after
  // the copies are made.
  LocalFree(wide);
  return arguments;
}

#else

long CurrentProcessId() { return static_cast<long>(getpid()); }

std::int64_t ProcessStartTime(long process_id) {
  if (process_id <= 0) return 0;
#ifdef __linux__
  // The 22nd field of /proc/PID/stat; the second, the name, is in
  // parentheses and may hold blanks, so counting starts after its end.
  std::ifstream stat("/proc/" + std::to_string(process_id) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // Searches from the right because the name may itself hold a parenthesis: in "7 (a) b) S 1" the
  // fields go on at "S".
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  // The first field after the name is number 3, so twenty reads leave number 22 in `field`.
  for (int n = 3; n <= 22; ++n) {
    if (!(fields >> field)) return 0;
  }
  try {
    return static_cast<std::int64_t>(std::stoull(field));
  } catch (const std::exception&) {
    return 0;
  }
#else
  return 0;
#endif
}

bool ProcessIsRunning(long process_id, std::int64_t start_time) {
  if (process_id <= 0) return false;
  // Signal 0 only asks whether the process exists; EPERM means it does but
  // belongs to someone else.
  const bool running = kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
  if (!running || start_time == 0) return running;
  const std::int64_t started = ProcessStartTime(process_id);
  // As on Windows, a start time of 0 means unknown and does not rule the process out.
  return started == 0 || started == start_time;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void UseBinaryStandardStreams() {}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

#endif

}  // namespace quorrin
