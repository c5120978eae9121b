#include <iostream>

#include "cli/cli.h"
#include "platform/process.h"
#include "platform/shutdown_signals.h"

int main(int argc, char** argv) {
  const quorrin::Utf8Console console;
  const std::vector<std::string> args = quorrin::CommandLineArguments(argc, argv);
  const int status = quorrin::RunCli(args, std::cin, std::cout, std::cerr);
  // A walk stopped by a signal has closed in order; the process now ends
  // with the status that signal gives.
  std::cout.flush();
  quorrin::ShutdownSignals::EndIfReceived();
  return status;
}
