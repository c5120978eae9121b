/*
 * Turns a dialogue file into a graph for the analysis commands and hands them the command line's
 * folders. ReadDialogueGraph chains the steps: it starts a library, loads the file into it and
 * builds the graph, and a failure comes back as an empty optional.
 */
#include "cli/analysis_support.h"

#include "gamescripts/vocabulary.h"
#include "platform/data_files.h"
#include "platform/errors.h"

namespace quorrin {

void StartDialogueLibrary(CliContext& context, DialogueLibrary& dlg) {
  const auto program_folder = context.program_folder();
  dlg.LoadProgramTexts(FindDataFile(program_folder, "messages.scp").string());
  dlg.StartLog(program_folder);
}

std::optional<DialogueGraph> LoadDialogueGraph(CliContext& context, DialogueLibrary& dlg,
                                               const std::string& file) {
  const std::filesystem::path path = context.env.Resolve(file);
  std::error_code error;
  // The error_code overload does not throw; a missing path and a folder both end up as unreadable.
  if (!std::filesystem::is_regular_file(path, error)) {
    context.err << "quorrin-cli: cannot read " << file << '\n';
    return std::nullopt;
  }
  if (!dlg.LoadFile(path.string())) return std::nullopt;
  try {
    return DialogueGraph(DialogueSourceFromTable(dlg, DialogueFiles::Beside(path), file));
  } catch (const QuorrinError& failure) {
    context.err << "quorrin-cli: " << TerminalText(failure.what()) << '\n';
    return std::nullopt;
  }
}

std::optional<DialogueGraph> ReadDialogueGraph(CliContext& context, const std::string& file) {
  DialogueLibrary dlg(context.env);
  StartDialogueLibrary(context, dlg);
  auto graph = LoadDialogueGraph(context, dlg, file);
  // LoadDialogueGraph leaves the status alone, so callers with their own library set it
  // themselves.
  if (!graph) context.status = 2;
  return graph;
}

SpeechArchiveCheck SpeechCheckFor(CliContext& context) {
  // The folder is asked for through context when needed, so context must outlive the returned
  // check.
  return SpeechArchiveCheck(context.ui, context.clock, [&context] { return context.program_folder(); },
                            context.game_folder_option);
}

ReplaySetup ReplaySetupFor(CliContext& context) {
  ReplaySetup setup;
  setup.program_folder = context.program_folder();
  if (!context.game_folder_option.empty()) setup.game_folder = context.game_folder_option;
  return setup;
}

void PrintNotes(CliContext& context, const std::string& file, const std::vector<std::string>& notes) {
  for (const auto& note : notes)
    context.out << file << ": note: " << TerminalText(note) << '\n';
}

}  // namespace quorrin
