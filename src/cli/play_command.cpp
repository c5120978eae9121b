// quorrin-cli play FILE.dlg [--start N] [--choose 2,1,3] [--trace] [--script-trace] [--seed N]
//                  [--character FILE.chr] [--member NAME=VALUE]... [--set NAME=VALUE]... [--record WALK]
//
// Walks a dialogue in the terminal as the desktop program does: the session
// starts up in the program folder, loads the dialogue with its script from the
// sibling scr folder (asking for a start line when there is none), begins the
// test and follows the choices. With --character the test character is read
// from a character file once the dialogue is loaded, as "Load Char" reads it.
// NPC lines and options go to stdout, message boxes to stderr; the transcript
// is printed at the end. --record writes the walk to a file that
// quorrin-cli replay plays again (analysis/walk_file.h).

#include <CLI/CLI.hpp>
#include <random>
#include <sstream>

#include "analysis/headless_session.h"
#include "analysis/walk_file.h"
#include "analysis/walk_replay.h"
#include "audio/sdl_speech_player.h"
#include "character/character_editor.h"
#include "cli/context.h"
#include "engine/session.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shutdown_signals.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

struct PlayOptions {
  std::string file;
  std::optional<int> start;
  std::vector<int> choices;
  bool trace = false;
  bool script_trace = false;
  bool extended = false;
  std::optional<std::uint32_t> seed;
  std::string character;
  std::vector<std::string> members;
  std::vector<std::string> sets;
  std::string record;
};

class Walk {
 public:
  Walk(CliContext& context, const PlayOptions& options) : context_(context), options_(options) {}

  void Run() {
    // Ctrl-C, kill or a closed terminal end the walk in order: the close
    // step below still runs (speech copies deleted), then main ends the
    // process as the signal would have.
    ShutdownSignals stop_signals;
    const std::filesystem::path dialogue = context_.env.Resolve(options_.file);
    TerminalUi ui(context_.in, context_.err);
    HeadlessSession::Setup setup;
    setup.session.program_folder = context_.program_folder();
    if (!context_.game_folder_option.empty()) setup.session.game_folder = context_.game_folder_option;
    setup.session.player = std::make_unique<SdlSpeechPlayer>();
    setup.session.vocabulary_optional = true;
    setup.dialogue = dialogue;
    if (options_.start) setup.start_line = *options_.start;
    setup.missing_start_line = [&ui](std::int32_t line) {
      ui.ShowMessage(MessageKind::kWarning,
                     "Line " + IntToStr(line) + " is not an NPC line of this dialogue.");
    };
    HeadlessSession headless(ui, context_.clock, std::move(setup));
    Session& session = headless.session();
    CharacterEditor editor(session);
    headless.Start();
    DialogueEngine& engine = session.engine();
    // A recorded walk needs the seed its generic lines were drawn with.
    std::optional<std::uint32_t> seed = options_.seed;
    if (!seed && !options_.record.empty()) seed = std::random_device{}();
    if (seed) session.env().random().Seed(*seed);
    if (options_.extended) engine.set_extended_trace(true);
    if (options_.trace) Follow(engine.tracer(), "| ");
    if (options_.script_trace) Follow(engine.script_execution(), "script: ");
    // Every NPC line as it is presented, flashed ones included.
    engine.npc_line().changed.Subscribe([this, &engine] {
      const std::string& text = engine.npc_line().text();
      if (text.empty()) return;
      context_.out << TerminalText(engine.load_state().npc_name.empty() ? "NPC" : engine.load_state().npc_name) << ": "
                   << TerminalText(text) << '\n';
    });

    headless.LoadDialogue();
    // Loading a dialogue only clears metbefore, which character files do not
    // hold, so the loaded character is the one the walk meets.
    if ((!options_.character.empty() && !LoadCharacter(editor)) || !SetUp(headless)) {
      headless.Shutdown();
      return;
    }
    if (!headless.BeginTest()) context_.status = 1;
    std::size_t next_choice = 0;
    while (engine.dialogue_running() && engine.option_count() > 0 && ShutdownSignals::Received() == 0) {
      ShowOptions(engine);
      int choice = 0;
      if (!options_.choices.empty()) {
        if (next_choice >= options_.choices.size()) break;
        choice = options_.choices[next_choice++];
        context_.out << "> " << choice << '\n';
      } else if (!Ask(engine.option_count(), choice)) {
        break;
      }
      if (choice >= 1 && choice <= engine.option_count()) {
        chosen_.push_back(engine.listed_options()[static_cast<std::size_t>(choice - 1)].number);
      }
      if (!headless.ChooseOption(choice - 1)) context_.status = 1;
    }
    if (!engine.dialogue_running()) context_.out << "(the dialogue has ended)\n";
    const auto transcript = headless.transcript_file();
    std::error_code error;
    if (std::filesystem::exists(transcript, error)) {
      context_.out << "\nTranscript (" << transcript.string() << "):\n"
                   << TerminalText(ReadWholeFile(transcript));
    }
    if (!options_.record.empty()) Record(dialogue, seed, engine, transcript);
    headless.Shutdown();
  }

 private:
  void Follow(TextLinesModel& lines, std::string prefix) {
    lines.changed.Subscribe([this, &lines, prefix](TextLinesModel::Change change) {
      if (change == TextLinesModel::Change::kAppended)
        context_.out << prefix << TerminalText(lines.lines().back()) << '\n';
    });
  }

  void ShowOptions(DialogueEngine& engine) {
    const auto& options = engine.options().lines();
    for (std::size_t i = 0; i < options.size(); ++i) {
      context_.out << "  " << (i + 1) << ". " << TerminalText(options[i]) << '\n';
    }
  }

  bool Ask(int count, int& choice) {
    while (true) {
      context_.err << "> " << std::flush;
      std::string line;
      if (ShutdownSignals::Received() != 0 || !std::getline(context_.in, line)) return false;
      auto number = TryStrToInt(line);
      if (number && *number >= 1 && *number <= count) {
        choice = *number;
        return true;
      }
      context_.err << "Choose an option from 1 to " << count << ".\n";
    }
  }

  // A character that cannot be read stops the walk: its stats would be
  // partly the file's and partly the start values.
  bool LoadCharacter(CharacterEditor& editor) {
    const std::filesystem::path file = context_.env.Resolve(options_.character);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
      context_.ui.ShowMessage(MessageKind::kError,
                              "Cannot find the character file \"" + file.string() + "\".");
      context_.status = 1;
      return false;
    }
    try {
      editor.LoadCharacterFile(file);
      return true;
    } catch (const QuorrinError& failure) {
      context_.ui.ShowMessage(MessageKind::kError,
                              "Cannot read the character file \"" + file.string() + "\": " + failure.what());
      context_.status = 1;
      return false;
    }
  }

  // --member and --set, after the dialogue is loaded (which forgets that
  // the NPC has met the player) and after the character file.
  bool SetUp(HeadlessSession& headless) {
    try {
      for (const auto& text : options_.members) {
        members_.push_back(SplitAssignment(text));
        headless.SetMember(members_.back().first, members_.back().second);
      }
      for (const auto& text : options_.sets) {
        sets_.push_back(SplitAssignment(text));
        const auto& [name, value] = sets_.back();
        if (!headless.SetVariable(name, value)) {
          throw InvalidOperation("The dialogue has no world variable row '" + name + "'.");
        }
      }
      return true;
    } catch (const QuorrinError& failure) {
      context_.ui.ShowMessage(MessageKind::kError, failure.what());
      context_.status = 1;
      return false;
    }
  }

  void Record(const std::filesystem::path& dialogue, std::optional<std::uint32_t> seed,
              DialogueEngine& engine, const std::filesystem::path& transcript) {
    const std::filesystem::path file = context_.env.Resolve(options_.record);
    WalkRecord walk;
    walk.dialogue = WalkRelativePath(dialogue, file);
    if (!options_.character.empty()) {
      walk.character_file = WalkRelativePath(context_.env.Resolve(options_.character), file);
    }
    walk.members = members_;
    walk.sets = sets_;
    walk.seed = seed;
    if (engine.load_state().no_script) walk.start = engine.load_state().start_line;
    walk.choices = chosen_;
    walk.transcript = ReadTranscriptLines(transcript);
    walk.variables = VariableLines(engine.vars());
    Guarded([&] {
      std::error_code error;
      std::filesystem::create_directories(file.parent_path(), error);
      WriteWalkFile(file, walk);
      context_.out << "Recorded the walk in " << PathText(file) << " (" << chosen_.size()
                   << (chosen_.size() == 1 ? " choice).\n" : " choices).\n");
    });
  }

  // A failing step is shown as the desktop program's error box would show it.
  void Guarded(const std::function<void()>& step) {
    try {
      step();
    } catch (const QuorrinError& error) {
      context_.ui.ShowMessage(MessageKind::kError, error.what());
      context_.status = 1;
    }
  }

  CliContext& context_;
  const PlayOptions& options_;
  std::vector<std::int32_t> chosen_;  // the options chosen, by line number
  std::vector<std::pair<std::string, std::string>> members_;
  std::vector<std::pair<std::string, std::string>> sets_;
};

}  // namespace

void AddPlayCommands(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<PlayOptions>();
  auto* play = app.add_subcommand("play", "Walk a dialogue in the terminal, as the desktop program plays it");
  play->add_option("FILE", options->file, "The dialogue (.dlg); its script is looked for in ../scr")
      ->required();
  play->add_option("--start", options->start, "The start line when the dialogue has no script");
  play->add_option("--choose", options->choices, "The choices, by list position from 1 (2,1,3)")
      ->delimiter(',');
  play->add_flag("--trace", options->trace, "Print the command tracer's lines as they come");
  play->add_flag("--script-trace", options->script_trace, "Print the script execution window's lines");
  play->add_flag("--extended", options->extended, "The extended trace (conditions and nodes in detail)");
  play->add_option("--seed", options->seed, "The random generator's seed (generic lines)");
  play->add_option("--character", options->character,
                   "A character file (.chr) to play with, as \"Load Char\" reads it");
  play->add_option("--member", options->members,
                   "A member of the test character, after the character file (stat_intelligence=9, "
                   "metbefore=1, skills[11]=40)")
      ->allow_extra_args(false);
  play->add_option("--set", options->sets,
                   "A world variable row, after the dialogue is loaded (\"" +
                       RowName(VariableFamily::kGlobalFlag, 12) + "=1\")")
      ->allow_extra_args(false);
  play->add_option("--record", options->record, "Write the walk to this file for quorrin-cli replay");
  play->callback([&context, options] { Walk(context, *options).Run(); });
}

}  // namespace quorrin
