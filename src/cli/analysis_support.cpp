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
  if (!std::filesystem::is_regular_file(path, error)) {
    context.err << "quorrin-cli: cannot read " << file << '\n';
    return std::nullopt;
  }
  if (!dlg.LoadFile(path.string())) return std::nullopt;
  try {
    return DialogueGraph(DialogueSourceFromTable(dlg, path, file));
  } catch (const QuorrinError& failure) {
    context.err << "quorrin-cli: " << TerminalText(failure.what()) << '\n';
    return std::nullopt;
  }
}

std::optional<DialogueGraph> ReadDialogueGraph(CliContext& context, const std::string& file) {
  DialogueLibrary dlg(context.env);
  StartDialogueLibrary(context, dlg);
  auto graph = LoadDialogueGraph(context, dlg, file);
  if (!graph) context.status = 2;
  return graph;
}

const DatArchive* SpeechArchiveCheck::Archive(std::string& why_not) {
  if (!tried_) {
    tried_ = true;
    const auto program_folder = context_.program_folder();
    const std::string game_folder =
        context_.game_folder_option.empty() ? GameFolderFromRegistry() : context_.game_folder_option;
    // The cache is named after the archive and kept in the program folder.
    env_ = std::make_unique<Env>(context_.ui, context_.clock, program_folder);
    dat_library_ = std::make_unique<DatLibrary>(*env_);
    std::error_code error;
    if (!std::filesystem::is_regular_file(program_folder / "morvane.inf", error)) {
      failure_ = "no speech archive directory (morvane.inf) in " + program_folder.string();
    } else {
      try {
        dat_library_->ReadDirectoryCache(archive_, game_folder + "\\modules", "morvane.dat");
      } catch (const QuorrinError& failure) {
        failure_ = std::string("the speech archive directory cannot be read: ") + failure.what();
      }
    }
  }
  why_not = failure_;
  return failure_.empty() ? &archive_ : nullptr;
}

std::vector<DialogueFinding> SpeechArchiveCheck::Check(const DialogueSource& source,
                                                       std::vector<std::string>& notes) {
  if (!HasVoicedLines(source)) return {};
  const auto folder = SpeechFolderOf(source);
  if (!folder) {
    notes.push_back(source.script
                        ? "Voiced lines are not checked: the script's number is 1000 or less, so the "
                          "dialogue never speaks."
                        : "Voiced lines are not checked: without a script the dialogue never speaks.");
    return {};
  }
  std::string why_not;
  const DatArchive* archive = Archive(why_not);
  if (archive == nullptr) {
    notes.push_back("Voiced lines are not checked: " + why_not + ".");
    return {};
  }
  if (!DatHasFolder(*archive, *folder)) {
    notes.push_back("The speech archive has no folder " + *folder + " at all: the dialogue plays no speech.");
  }
  return MissingSpeechFindings(source, *folder, *archive);
}

ReplaySetup ReplaySetupFor(CliContext& context) {
  ReplaySetup setup;
  setup.program_folder = context.program_folder();
  if (!context.game_folder_option.empty()) setup.game_folder = context.game_folder_option;
  return setup;
}

void PrintNotes(CliContext& context, const std::string& file, const std::vector<std::string>& notes) {
  for (const auto& note : notes)
    context.out << TerminalText(file) << ": note: " << TerminalText(note) << '\n';
}

}  // namespace quorrin
