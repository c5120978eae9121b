// quorrin-cli macro vars FILE.scp
//
// Reads a macro script without running it, as the program reads
// messages.scp, and lists every variable it defines: name, type word and
// value, one per line, separated by tabs. The reading's messages go to
// stderr; any message makes the exit status 1, so a writer checking an
// edited messages.scp sees at once whether it reads cleanly.

#include <CLI/CLI.hpp>

#include "cli/context.h"
#include "macro/perl_rec.h"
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

}  // namespace

void AddMacroCommands(CLI::App& app, CliContext& context) {
  auto* macro = app.add_subcommand("macro", "Read macro scripts (.scp)");
  macro->require_subcommand(1);

  auto* vars = macro->add_subcommand("vars", "List the variables a script defines, without running it");
  auto file = std::make_shared<std::string>();
  vars->add_option("FILE", *file, "The script")->required();
  vars->callback([&context, file] {
    perl_rec state(context.ui);
    state.set_diagnostics(&context.err);
    int before = context.ui.messages_shown();
    RunScriptFile(*file, state, context.env);
    for (int slot = 0; slot < state.variableCount(); ++slot) {
      const variable& v = state.variableAt(slot);
      context.out << TerminalText(v.name) << '\t' << TypeWord(v.typeCode) << '\t'
                  << TerminalText(OneLine(v.value.ToText())) << '\n';
    }
    if (context.ui.messages_shown() != before) context.status = 1;
  });
}

}  // namespace quorrin
