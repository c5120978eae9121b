// quorrin-cli script show FILE.scr [--semes FOLDER]
// quorrin-cli script compile SOURCE OUT.scr
//
// A game script as the program shows it: its header, then every line as the
// script execution window lists it, with the words of the game's vocabulary.
// `compile` writes a .scr from the readable source form (gamescripts/game_script_source.h).

#include <CLI/CLI.hpp>
#include <memory>

#include "cli/context.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_library.h"
#include "gamescripts/game_script_source.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// "3 (MAGICAL_TRAP NONMAGICAL_TRAP)" from the flags text "flags MAGICAL_TRAP NONMAGICAL_TRAP ".
std::string FlagsLine(const GameScriptLibrary& lib) {
  std::string line = IntToStr(lib.script().flags);
  std::string words = lib.FlagsText();
  const std::string_view prefix = "flags ";
  if (words.size() > prefix.size()) {
    words = words.substr(prefix.size());
    if (words.back() == ' ') words.pop_back();
    line += " (" + words + ")";
  }
  return line;
}

// "5 (set: 0 2)": the word and the numbers of its set bits.
std::string LocalFlagsLine(std::uint32_t flags) {
  std::string line = IntToStr(flags);
  std::string set;
  for (int bit = 0; bit < 32; ++bit) {
    if ((flags >> bit) & 1u) set += " " + IntToStr(bit);
  }
  if (!set.empty()) line += " (set:" + set + ")";
  return line;
}

void PrintScript(std::ostream& out, const GameScriptLibrary& lib) {
  const GameScript& script = lib.script();
  out << "Script number: " << script.id << '\n';
  out << "Description: " << TerminalText(script.description()) << '\n';
  out << "Flags: " << FlagsLine(lib) << '\n';
  out << "Counters:";
  for (auto counter : script.counters) out << ' ' << static_cast<int>(counter);
  out << '\n';
  out << "Local flags: " << LocalFlagsLine(script.local_flags) << '\n';
  out << "Lines: " << script.line_count << "\n\n";
  for (const auto& text : ScriptListing(lib.vocabulary(), script, MissingTemplate::kOpcodeNumber)) {
    out << TerminalText(text) << '\n';
  }
}

}  // namespace

void AddScriptCommands(CLI::App& app, CliContext& context) {
  auto* script = app.add_subcommand("script", "Read the game's compiled scripts (.scr)");
  script->require_subcommand(1);

  auto* show = script->add_subcommand("show", "Print a game script's header and its lines as text");
  auto file = std::make_shared<std::string>();
  auto semes = std::make_shared<std::string>();
  show->add_option("FILE", *file, "The game script (.scr)")->required();
  show->add_option("--semes", *semes,
                   "The folder whose semes folder (or data/semes) holds action.mes, condition.mes, "
                   "focus.mes and value.mes, such as the game folder (default: the program folder)");
  show->callback([&context, file, semes] {
    auto lib = std::make_unique<GameScriptLibrary>(context.env);
    lib->Load(*file);
    std::string folder = semes->empty() ? PathText(context.program_folder()) : *semes;
    try {
      lib->LoadVocabulary(folder);
    } catch (const QuorrinError& error) {
      // The script itself is still worth showing; statements without words
      // show their opcode numbers, and the exit status tells of the failure.
      context.err << "quorrin-cli: the vocabulary is incomplete: " << TerminalText(error.what()) << '\n';
      context.status = 1;
    }
    PrintScript(context.out, *lib);
  });

  auto* compile = script->add_subcommand("compile", "Write a .scr file from a script's readable source");
  auto source = std::make_shared<std::string>();
  auto target = std::make_shared<std::string>();
  compile->add_option("SOURCE", *source, "The script source (see the README)")->required();
  compile->add_option("OUT", *target, "The .scr file to write")->required();
  compile->callback([&context, source, target] {
    GameScript record = CompileGameScriptSource(ReadWholeFile(context.env.Resolve(*source)));
    WriteGameScriptFile(context.env.Resolve(*target), record);
    context.out << "Wrote " << *target << ": " << record.line_count << " lines\n";
  });
}

}  // namespace quorrin
