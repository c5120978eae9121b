/*
 * Sets up the state the subcommands share and finds the program folder on demand. That folder is
 * worked out on each call, since parsing fills in its option only after the constructor has run.
 */
#include "cli/context.h"

#include <iostream>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace quorrin {

namespace {

std::filesystem::path CurrentFolder() {
  // The error_code overload does not throw when the current folder has been deleted; "." stands in
  // for it.
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  return error ? std::filesystem::path(".") : folder;
}

}  // namespace

// Members are initialised in the order the struct declares them, so ui and clock must stay
// declared before env.
CliContext::CliContext(std::istream& in_stream, std::ostream& out_stream, std::ostream& err_stream)
    : in(in_stream),
      out(out_stream),
      err(err_stream),
      ui(in_stream, err_stream),
      env(ui, clock, CurrentFolder()),
      err_is_terminal(&err_stream == &std::cerr && StandardErrorIsTerminal()) {}

std::filesystem::path CliContext::program_folder() {
  std::filesystem::path folder =
      program_folder_option.empty() ? DefaultProgramFolder() : env.Resolve(program_folder_option);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw IoError("Cannot create the program folder \"" + PathText(folder) + "\": " + error.message());
  return folder;
}

}  // namespace quorrin
