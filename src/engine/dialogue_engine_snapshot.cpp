// Snapshots of the test state: what a walk changes, taken and put back.

#include <filesystem>

#include "engine/dialogue_engine.h"
#include "platform/errors.h"

namespace quorrin {

// Copies the state a walk changes. The tracer, the script execution list and the transcript are
// recorded as lengths, which RestoreSnapshot cuts them back to.
TestStateSnapshot DialogueEngine::TakeSnapshot() const {
  TestStateSnapshot snapshot;
  snapshot.character = character_;
  snapshot.variables = vars_.rows();
  snapshot.variable_descriptions = vars_.descriptions().lines();
  snapshot.dialogue_running = dialogue_running_;
  snapshot.current_line = current_line_;
  snapshot.option_count = option_count_;
  // Slots from option_count_ on may still hold options of an earlier line, so they are left out.
  snapshot.listed_options.assign(listed_options_.begin(), listed_options_.begin() + option_count_);
  snapshot.evaluations = evaluations_;
  snapshot.npc_line = npc_line_.text();
  snapshot.options = options_.lines();
  snapshot.presented_line_number = presented_line_number_;
  snapshot.presented_line_text = presented_line_text_;
  // With the generator's state put back, a repeated walk draws the same generic lines and script
  // random numbers.
  snapshot.random = env_.random();
  snapshot.tracer_lines = tracer_.size();
  snapshot.script_execution_lines = script_execution_.size();
  if (write_transcript_) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(transcript_file(), error);
    // A transcript that does not exist yet counts as 0 bytes, so restoring empties one created
    // since.
    snapshot.transcript_bytes = error ? 0 : bytes;
  }
  return snapshot;
}

void DialogueEngine::RestoreSnapshot(const TestStateSnapshot& snapshot) {
  character_ = snapshot.character;
  vars_.RestoreRows(snapshot.variables, snapshot.variable_descriptions);
  dialogue_running_ = snapshot.dialogue_running;
  current_line_ = snapshot.current_line;
  option_count_ = snapshot.option_count;
  // Slots past the saved ones are reset, so no option of a later line remains in them.
  for (std::size_t slot = 0; slot < listed_options_.size(); ++slot) {
    listed_options_[slot] =
        slot < snapshot.listed_options.size() ? snapshot.listed_options[slot] : ListedOption{};
  }
  evaluations_ = snapshot.evaluations;
  presented_line_number_ = snapshot.presented_line_number;
  presented_line_text_ = snapshot.presented_line_text;
  // Set after the option slots and their count, so that whoever hears of the new texts finds the
  // matching options, as in ListOption.
  npc_line_.Set(snapshot.npc_line);
  options_.SetLines(snapshot.options);
  env_.random() = snapshot.random;
  tracer_.Truncate(snapshot.tracer_lines);
  script_execution_.Truncate(snapshot.script_execution_lines);
  RequestCharacterShown();
  if (!write_transcript_) return;
  // The transcript only grows during a walk: cutting it back to its length
  // then removes exactly what was written since.
  std::error_code error;
  const auto bytes = std::filesystem::file_size(transcript_file(), error);
  // A transcript of 500 bytes then and 740 now is cut to 500; a shorter one is left alone. A
  // failed cut throws when the rest of the state is already back.
  if (!error && bytes > snapshot.transcript_bytes) {
    std::filesystem::resize_file(transcript_file(), snapshot.transcript_bytes, error);
    if (error) throw IoError("Cannot cut the transcript back: " + error.message());
  }
}

}  // namespace quorrin
