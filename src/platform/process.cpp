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
  if (previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) previous_code_page_ = previous;
}

Utf8Console::~Utf8Console() {
  if (previous_code_page_ != 0) SetConsoleOutputCP(previous_code_page_);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

#else

long CurrentProcessId() { return static_cast<long>(getpid()); }

bool ProcessIsRunning(long process_id) {
  if (process_id <= 0) return false;
  // Signal 0 only asks whether the process exists; EPERM means it does but
  // belongs to someone else.
  return kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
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
