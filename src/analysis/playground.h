#pragma once
// The exploration's playground: a dialogue loaded once in a session without
// a window and played again and again from its load, for each setup and
// each way, going back with snapshots of the test state. Only the
// exploration and the random plays use it.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/headless_session.h"
#include "analysis/pairwise_setups.h"
#include "analysis/walk_replay.h"
#include "character/character_file.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/quiet_ui.h"
#include "text/numbers.h"

namespace quorrin {

struct ExploreSettings {
  std::filesystem::path program_folder;  // start-up: settings, logs, the vocabulary
  std::filesystem::path messages_file;   // empty: the program folder's copy or the installed one
  int budget = 50000;      // states explored at most
  std::uint32_t seed = 1;  // the random generator at the start of each walk
  std::vector<std::filesystem::path> characters;  // saved characters tried besides the derived setups
  // Asked before each state: true ends the exploration where it is, as a
  // spent budget does (a user who pressed Ctrl-C gets what was reached).
  std::function<bool()> stop_requested;
};

// A way the exploration went: the setup and the options chosen by line number.
struct Witness {
  int setup = 0;
  std::vector<LineNumber> choices;
};

struct ExploreError {
  std::string text;
  LineNumber line = 0;  // the NPC line presented last before it (0: none yet)
  Witness witness;
};

// A folder of its own for the transcript the walks write, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = base / ("quorrin-explore-" + IntToStr(static_cast<std::int64_t>(entropy())));
      std::error_code error;
      if (std::filesystem::create_directory(path_, error)) return;
    }
    throw IoError("Cannot create a scratch folder in " + PathText(base));
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A loaded dialogue ready to be played again and again from its load.
class Playground {
 public:
  Playground(const ExploreSettings& settings, const std::filesystem::path& dialogue, const Clock& clock)
      : headless_(ui_, clock, MakeSetup(settings, dialogue)) {
    headless_.Start();
    engine().set_program_folder(scratch_.path());
    engine().set_sound_enabled(false);
    engine().set_write_transcript(false);
    // What the walk shows only to inform (a skill test, a generic
    // parameter) is no error to report.
    engine().events.Subscribe([this](const WalkEvent& event) {
      const auto* box = std::get_if<BoxShown>(&event);
      if (box != nullptr && IsInformation(box->box)) information_.push_back(box->text);
    });
    headless_.LoadDialogue();
    // No speech: a speech archive the program folder's cache names is not
    // opened either.
    engine().load_state().has_speech = false;
    DialogueLibrary& dlg = headless_.session().dialogue_library();
    if (dlg.record_count() == 0) {
      const std::vector<std::string> said = TakeMessages();
      std::string why = said.empty() ? "it holds no line" : said.front();
      throw IoError("The dialogue " + PathText(dialogue) + " cannot be played: " + why);
    }
    for (int i = 0; i < dlg.record_count(); ++i) records.push_back(dlg.record(i));
    if (!engine().load_state().no_script) script = headless_.session().game_script_library().script();
    // Nobody answers the start line question: the test starts at the first NPC line.
    if (engine().load_state().no_script && !headless_.session().start_lines.empty()) start_line = engine().load_state().start_line;
    inputs = InputsOf(records, script ? &*script : nullptr, headless_.session().game_script_library().vocabulary());
    setups = DeriveSetups(inputs);
    for (const auto& file : settings.characters) {
      TestSetup setup;
      setup.label = PathText(file.filename());
      setup.character_file = file;
      setups.push_back(std::move(setup));
    }
    for (const auto& name : inputs.variables_read) read_variables_.insert(name);
    seed_ = settings.seed;
    TakeMessages();
    loaded_ = engine().TakeSnapshot();
    engine().line_presented.Subscribe([this](LineNumber number) {
      last_line = number;
      const int index = headless_.session().dialogue_library().IndexOfLine(number);
      if (index != DialogueLibrary::kNotFound && on_reached) on_reached(index);
    });
  }
  ~Playground() { headless_.Shutdown(); }
  Playground(const Playground&) = delete;
  Playground& operator=(const Playground&) = delete;

  DialogueEngine& engine() { return headless_.engine(); }
  const OpcodeVocabulary& vocabulary() { return headless_.session().game_script_library().vocabulary(); }

  // Back to the state after the load, the setup applied, the test begun.
  // False (with the reason among the messages) when the setup cannot be applied.
  bool Begin(const TestSetup& setup) {
    engine().RestoreSnapshot(loaded_);
    last_line = 0;
    TakeMessages();
    try {
      if (!setup.character_file.empty()) {
        ReadCharacterFile(setup.character_file, engine().character(), headless_.session().env());
      }
      for (const auto& [name, value] : setup.members) headless_.SetMember(name, value);
      for (const auto& [name, value] : setup.sets) {
        if (!headless_.SetVariable(name, value)) {
          throw InvalidOperation("the dialogue has no world variable row '" + name + "'");
        }
      }
    } catch (const QuorrinError& error) {
      refusals_.push_back("The setup " + setup.label + " cannot be applied: " + error.what());
      return false;
    }
    headless_.session().env().random().Seed(seed_);
    headless_.BeginTest();
    return true;
  }
  void Choose(ListPosition position) { headless_.ChooseOption(position); }

  // Whether a line is presented with options to choose from.
  bool AtChoice() { return engine().dialogue_running() && engine().option_count() > 0; }
  // The table indexes of the options listed now.
  std::vector<RecordIndex> ListedIndexes() {
    std::vector<RecordIndex> indexes;
    const DialogueLibrary& dlg = headless_.session().dialogue_library();
    for (int position = 0; position < engine().option_count(); ++position) {
      const RecordIndex index =
          OptionIndex(dlg, last_line, engine().listed_options()[static_cast<std::size_t>(position)].number);
      if (index >= 0) indexes.push_back(index);
    }
    return indexes;
  }
  // The state as far as anything still to come can tell: the line, its
  // options and the values conditions and the script read.
  std::string StateKey() {
    std::string key = IntToStr(last_line);
    for (int position = 0; position < engine().option_count(); ++position) {
      key += ',' + IntToStr(engine().listed_options()[static_cast<std::size_t>(position)].number);
    }
    key += '|';
    for (const Member member : inputs.members_read) key += IntToStr(MemberValue(engine().character(), member)) + ',';
    key += '|';
    for (const auto& row : engine().vars().rows()) {
      if (read_variables_.contains(row.name)) key += row.name + '=' + row.value + ',';
    }
    return key;
  }
  // The errors shown since the last call, each on one line; what only
  // informs is left out.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> reports = std::exchange(refusals_, {});
    for (QuietUi::Message& message : ui_.TakeMessages()) {
      if (!information_.empty() && information_.front() == message.text) {
        information_.pop_front();
        continue;
      }
      reports.push_back(OneLine(message.text));
    }
    information_.clear();
    return reports;
  }

  std::vector<DialogueRecord> records;
  std::optional<GameScript> script;
  std::optional<LineNumber> start_line;
  DialogueInputs inputs;
  std::vector<TestSetup> setups;
  LineNumber last_line = 0;
  std::function<void(RecordIndex)> on_reached;

 private:
  static HeadlessSession::Setup MakeSetup(const ExploreSettings& settings, const std::filesystem::path& dialogue) {
    HeadlessSession::Setup setup;
    setup.session.program_folder = settings.program_folder;
    setup.session.messages_file = settings.messages_file;
    // No speech: the walks are the same without it, and faster.
    setup.session.game_folder = std::string();
    setup.session.vocabulary_optional = true;
    setup.dialogue = dialogue;
    return setup;
  }

  ScratchFolder scratch_;
  QuietUi ui_;
  std::deque<std::string> information_;  // boxes announced as information, not yet taken
  std::vector<std::string> refusals_;    // setups that could not be applied
  HeadlessSession headless_;
  std::unordered_set<std::string> read_variables_;
  std::uint32_t seed_ = 1;
  TestStateSnapshot loaded_;
};

}  // namespace quorrin
