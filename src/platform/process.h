#pragma once
// Which process this is, and whether another one is still running. Used to
// tell the files an earlier, ended run left behind from those of a run that
// is still going. And the process's standard streams for programs that speak
// a byte protocol over them.

#include <cstdint>
#include <string>
#include <vector>

namespace quorrin {

// The operating system's number of this process.
long CurrentProcessId();

// When the process with that number started, in the system's own units
// (clock ticks since boot on Linux, a file time on Windows); 0 when it is
// not running or the system does not say. With the number, it tells a
// process from a later one that got the same number.
std::int64_t ProcessStartTime(long process_id);

// Whether a process with that number is running now. A number the system
// does not know, or zero and below, answers false. With a `start_time`
// (not 0), a process that has the number but started at another time (the
// number was used again) does not count.
bool ProcessIsRunning(long process_id, std::int64_t start_time = 0);

// Makes standard input and output pass bytes as they are: on Windows they
// would otherwise turn CR LF into LF when reading and LF into CR LF when
// writing. Elsewhere nothing changes.
void UseBinaryStandardStreams();

// Whether the process's standard error is a terminal (not a file or pipe).
bool StandardErrorIsTerminal();

// The program's arguments after its own name, as main received them. On
// Windows they are read again from the wide command line and given in
// UTF-8, so a file name keeps letters the ANSI code page lacks.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// While one lives, a Windows console shows the program's output as UTF-8:
// the terminal texts are UTF-8 already (TerminalText turns the ANSI texts of
// the core into it, and file names are UTF-8), so the console is told so
// instead of reading them in its OEM code page. Output redirected to a file
// or pipe is not a console and stays the same bytes. The console's own code
// page comes back when it ends. Elsewhere it does nothing.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  unsigned previous_code_page_ = 0;  // 0: left as it was
};

}  // namespace quorrin
