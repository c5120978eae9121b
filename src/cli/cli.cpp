/*
 * Builds a fresh CLI11 application on each call, lets each command group register its subcommands
 * on it, and turns the outcome of the parse into an exit status. The chosen subcommand's callback
 * runs inside app.parse, so its work is done when parse returns, and its result is what it left in
 * context.status.
 */
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/context.h"
#include "platform/errors.h"
#include "platform/terminal_ui.h"

namespace quorrin {

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  // Lives as long as the whole parse: options below write straight into its fields and the
  // callbacks hold references to it.
  CliContext context(in, out, err);
  CLI::App app{"quorrin-cli: test, check and take apart Morvane NPC dialogues without a window",
               "quorrin-cli"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("quorrin-cli ") + QUORRIN_VERSION,
                       "Print the version and end");
  // On Windows CLI11 would take any argument that starts with a slash for an
  // option ("/tmp/x.dlg" too); options are written with dashes everywhere.
  app.allow_windows_style_options(false);
  app.add_option("--program-folder", context.program_folder_option,
                 "Folder for logs, transcript, defaultvars.tmp, tool scripts and vocabulary "
                 "(default: $XDG_STATE_HOME/quorrin)");
  app.add_option("--game-folder", context.game_folder_option,
                 "The game's installation folder (default: from the registry file)");

  AddMesCommands(app, context);
  AddMacroCommands(app, context);
  AddCheckCommands(app, context);
  AddPlayCommands(app, context);
  AddScriptCommands(app, context);
  AddAudioCommands(app, context);
  AddDatCommands(app, context);
  AddWalkCommands(app, context);
  AddDialogueCommands(app, context);
  AddExploreCommands(app, context);

  // CLI11 wants the arguments in reverse order, without the program name.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    int code = app.exit(error, out, err);
    // Requests for help or the version also arrive as a ParseError, with code 0; CLI11's various
    // non-zero codes all become 2.
    return code == 0 ? 0 : 2;
  } catch (const ProgramEnds& end) {
    // A status the command set before throwing is kept; one still at 0 becomes 1, so an exception
    // never looks like success.
    return context.status != 0 ? context.status : 1;
  } catch (const std::exception& error) {
    err << "quorrin-cli: " << TerminalText(error.what()) << '\n';
    return context.status != 0 ? context.status : 1;
  }
  return context.status;
}

}  // namespace quorrin
