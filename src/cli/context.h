#pragma once
// What every subcommand of quorrin-cli shares: the streams, the terminal Ui,
// the clock, the folders and the exit status.
//
// The working folder is the folder the user runs the command in, so file
// names on the command line mean what the shell means. The program folder
// (logs, transcript, defaultvars.tmp, tool scripts, vocabulary) is
// --program-folder, by default $XDG_STATE_HOME/quorrin (~/.local/state/quorrin),
// never the folder the user runs the command in.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/terminal_ui.h"

namespace CLI {
class App;
}

namespace quorrin {

struct CliContext {
  CliContext(std::istream& in_stream, std::ostream& out_stream, std::ostream& err_stream);

  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  TerminalUi ui;
  SystemClock clock;
  Env env;  // working folder: the process's current folder
  // Whether `err` is the process's standard error and that is a terminal:
  // where progress lines for long runs go, and only there.
  const bool err_is_terminal;

  std::string program_folder_option;
  std::string game_folder_option;
  int status = 0;

  // The program folder, created when missing. Throws IoError.
  std::filesystem::path program_folder();
};

// Each file of commands adds its subcommands here.
void AddMesCommands(CLI::App& app, CliContext& context);
void AddMacroCommands(CLI::App& app, CliContext& context);
void AddCheckCommands(CLI::App& app, CliContext& context);
void AddPlayCommands(CLI::App& app, CliContext& context);
void AddScriptCommands(CLI::App& app, CliContext& context);
void AddAudioCommands(CLI::App& app, CliContext& context);
void AddDatCommands(CLI::App& app, CliContext& context);
void AddWalkCommands(CLI::App& app, CliContext& context);
void AddDialogueCommands(CLI::App& app, CliContext& context);
void AddExploreCommands(CLI::App& app, CliContext& context);

}  // namespace quorrin
