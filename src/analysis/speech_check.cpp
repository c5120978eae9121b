/*
 * Compares the voiced NPC lines of a dialogue with the directory of the speech archive. Check runs
 * the steps in order of cost: are there voiced lines, does the script give a speech folder, can
 * the archive directory be read, and only then which samples are missing. SpeechArchiveCheck keeps
 * the directory between calls, so many dialogues can be checked against one reading of it.
 */
#include "analysis/speech_check.h"

#include <algorithm>
#include <utility>

#include "gamescripts/vocabulary.h"
#include "platform/errors.h"
#include "text/numbers.h"

namespace quorrin {

std::optional<std::string> SpeechFolderOf(const DialogueSource& source) {
  if (!source.script) return std::nullopt;
  return SpeechFolderOfScript(source.script->id);
}

// Uses the same test for a voiced line as MissingSpeechFindings; the two must stay alike, since
// Check returns early on this answer.
bool HasVoicedLines(const DialogueSource& source) {
  return std::any_of(source.records.begin(), source.records.end(), [](const DialogueRecord& r) {
    return r.is_npc_line() && SpeaksSample(r.text, r.speech_sample());
  });
}

// Findings come in record order, and each carries the record's index as well as its source line.
std::vector<DialogueFinding> MissingSpeechFindings(const DialogueSource& source, const std::string& folder,
                                                   const DatArchive& speech_archive) {
  std::vector<DialogueFinding> findings;
  for (std::size_t i = 0; i < source.records.size(); ++i) {
    const DialogueRecord& r = source.records[i];
    if (!r.is_npc_line() || !SpeaksSample(r.text, r.speech_sample())) continue;
    const std::string sample = SpeechSamplePath(folder, r.speech_sample(), false);
    if (DatHasEntry(speech_archive, sample)) continue;
    findings.push_back({source.path, r.source_line,
                        "NPC line " + IntToStr(r.number) + " is voiced (speech " + r.speech_sample() +
                            "), but the speech archive has no " + sample + ".",
                        static_cast<int>(i), 5});
  }
  return findings;
}

SpeechArchiveCheck::SpeechArchiveCheck(Ui& ui, const Clock& clock,
                                       std::function<std::filesystem::path()> program_folder,
                                       std::string game_folder)
    : ui_(ui),
      clock_(clock),
      program_folder_(std::move(program_folder)),
      game_folder_(std::move(game_folder)) {}

SpeechArchiveCheck::~SpeechArchiveCheck() = default;

const DatArchive* SpeechArchiveCheck::Archive(std::string& why_not) {
  if (!tried_) {
    tried_ = true;
    const auto program_folder = program_folder_();
    const std::string game_folder = game_folder_.empty() ? GameFolderFromRegistry() : game_folder_;
    // The cache is named after the archive and kept in the program folder.
    env_ = std::make_unique<Env>(ui_, clock_, program_folder);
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
  // A missing cache file or a failed reading leaves its reason in failure_, and later calls hand
  // out that reason again without another attempt. A directory that was only partly read is not
  // handed out, because the result is then nullptr.
  why_not = failure_;
  return failure_.empty() ? &archive_ : nullptr;
}

std::vector<DialogueFinding> SpeechArchiveCheck::Check(const DialogueSource& source,
                                                       std::vector<std::string>& notes) {
  // Comes first so that a dialogue without voiced lines neither opens the archive nor leaves a
  // note.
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
    // An empty result here means unchecked, not complete; the note is what tells the caller the
    // difference.
    notes.push_back("Voiced lines are not checked: " + why_not + ".");
    return {};
  }
  if (!DatHasFolder(*archive, *folder)) {
    // Does not return: the findings for the single lines still follow the note.
    notes.push_back("The speech archive has no folder " + *folder + " at all: the dialogue plays no speech.");
  }
  return MissingSpeechFindings(source, *folder, *archive);
}

}  // namespace quorrin
