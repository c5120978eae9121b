// quorrin-cli macro vars FILE.scp
//
// Reads a macro script without running it, as the program reads
// messages.scp, and lists every variable it defines: name, type word and
// value, one per line, separated by tabs. The reading's messages go to
// stderr; any message makes the exit status 1, so a writer checking an
// edited messages.scp sees at once whether it reads cleanly.
//
// quorrin-cli macro run FILE.scp [--scr FILE.scr]
//
// Reads a script and runs it on the tool-script state, as the program runs
// its tool scripts. print, printf and DebugPrint lines go to stdout, input
// reads stdin, message boxes and the interpreter's diagnostic lines go to
// stderr, and dialogs are asked on the terminal. --scr loads a game script
// for ImportScriptData. Exit status 1 when the file is missing, after a
// "Script Error: " and after an error that stops the run.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>

#include "cli/context.h"
#include "gamescripts/game_script_library.h"
#include "macro/executor.h"
#include "macro/macro_host.h"
#include "macro/macro_state.h"
#include "macro/reader.h"
#include "text/words.h"

namespace quorrin {

namespace {

std::string TypeWord(std::int32_t type_code) {
  switch (type_code) {
    case kTypeInt:
      return "int";
    case kTypeChar:
      return "char";
    case kTypeFloat:
      return "float";
    default:
      return "?";
  }
}

// One line per variable: line breaks and tabs inside values are shown escaped.
std::string OneLine(const std::string& text) {
  return ReplaceAll("\t", "\\t", ReplaceAll("\n", "\\n", ReplaceAll("\r", "\\r", text)));
}

// Prints each line appended to the model; rewrites of the whole model
// (ReplaceShortcuts) are not printed again.
void PrintAppendedLines(TextLinesModel& model, std::ostream& out) {
  model.changed.Subscribe([&model, &out](TextLinesModel::Change change) {
    if (change == TextLinesModel::Change::kAppended) {
      out << TerminalText(model.lines().back()) << '\n' << std::flush;
    }
  });
}

void RunScript(CliContext& context, const std::string& file, const std::string& scr_file) {
  MacroHost host(context.env);
  TextLinesModel script_view;
  TextLinesModel message_log;
  PrintAppendedLines(script_view, context.out);
  PrintAppendedLines(message_log, context.out);
  host.AttachScriptView(&script_view);
  host.AttachMessageLog(&message_log);
  host.set_input(context.in, MacroHost::InputText::kUtf8);
  host.tool_state().set_diagnostics(&context.err);

  auto scripts = std::make_unique<GameScriptLibrary>(context.env);
  if (!scr_file.empty()) {
    scripts->Load(scr_file);
    host.set_script_data([&lib = *scripts] {
      const GameScript& script = lib.script();
      GameScriptData data;
      data.line_count = script.line_count;
      data.id = script.id;
      data.description_bytes = script.description();
      data.flags = lib.FlagsText();
      data.local_flags = script.local_flags;
      data.max_line_alloc = script.max_line_alloc;
      return data;
    });
  }

  std::error_code error;
  bool exists = std::filesystem::is_regular_file(context.env.Resolve(file), error);
  ReadMacroFile(file, host.tool_state(), context.env);
  if (!exists) {
    context.status = 1;
    return;
  }
  RunMacroCommands(host.tool_state(), host);
}

}  // namespace

void AddMacroCommands(CLI::App& app, CliContext& context) {
  auto* macro = app.add_subcommand("macro", "Read and run macro scripts (.scp)");
  macro->require_subcommand(1);

  auto* vars = macro->add_subcommand("vars", "List the variables a script defines, without running it");
  auto file = std::make_shared<std::string>();
  vars->add_option("FILE", *file, "The script")->required();
  vars->callback([&context, file] {
    MacroState state(context.ui);
    state.set_diagnostics(&context.err);
    int before = context.ui.messages_shown();
    ReadMacroFile(*file, state, context.env);
    for (int slot = 0; slot < state.variable_count(); ++slot) {
      const MacroVariable& v = state.variable_at(slot);
      context.out << TerminalText(v.name) << '\t' << TypeWord(v.type_code) << '\t'
                  << TerminalText(OneLine(v.value.ToText())) << '\n';
    }
    if (context.ui.messages_shown() != before) context.status = 1;
  });

  auto* run = macro->add_subcommand("run", "Read a script and run it; print lines go to standard output");
  auto run_file = std::make_shared<std::string>();
  auto scr_file = std::make_shared<std::string>();
  run->add_option("FILE", *run_file, "The script")->required();
  run->add_option("--scr", *scr_file, "A game script whose data ImportScriptData hands to the script");
  run->callback([&context, run_file, scr_file] { RunScript(context, *run_file, *scr_file); });
}

}  // namespace quorrin
