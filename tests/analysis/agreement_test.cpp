// The analyses against the walk, over dialogues made up from seeds
// (support/dialogue_generator.h):
//
//   - what the exploration says it reached, and by which way, is reached
//     again by that way in a session of its own, from scratch; and the
//     dialogue graph, which takes every option as possible, reaches it too;
//   - the values solved for the shortest way to an NPC line take
//     `quorrin-cli play` to that line; and where they need nothing the
//     dialogue sets itself, the exploration reached the line as well;
//   - at every line presented on the explored ways, the walk lists exactly
//     the options whose requirements hold; the blocked options are the
//     others; a blocked option's reason names a restriction the walk itself
//     failed, and once the character or the world meets that restriction
//     the walk counts it as met.
//
// A failure names the seed and shows the dialogue, the setup and the
// choices, and what each side said. Each check also counts what it checked
// and insists on a good amount, so a generator that made only trivial
// dialogues would fail here rather than pass without testing anything.
//
// The two sides read the same rules tables (engine/dialogue_rules.h): a
// rule changed there changes both alike and is not seen here; the tests of
// the rules themselves (item_meaning_test.cpp, conditions_test.cpp) see it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/blocked_options.h"
#include "analysis/dialogue_graph.h"
#include "analysis/explore_report.h"
#include "analysis/explorer.h"
#include "analysis/headless_session.h"
#include "analysis/requirements.h"
#include "cli/cli_runner.h"
#include "engine/walk_events.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "gamescripts/vocabulary.h"
#include "platform/scripted_ui.h"
#include "support/dialogue_generator.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

using testing::GeneratedModule;
using Verdict = RestrictionOutcome::Verdict;

const std::filesystem::path kMessages = std::filesystem::path(QUORRIN_TEST_DATA) / "walks" / "messages.scp";
const LocalTime kNoon{2026, 12, 16, 12, 0, 0};
// The exploration and every walk here draw generic lines from this seed.
constexpr std::uint32_t kWalkSeed = 1;

// The seeds every run tries. QUORRIN_AGREEMENT_SEEDS=FIRST:COUNT tries
// others, as many as there is time for.
struct Seeds {
  std::uint32_t first = 1;
  std::uint32_t count = 150;

  std::uint32_t end() const { return first + count; }
  // The least a check must have checked over these seeds.
  int AtLeast(int per_seed) const { return per_seed * static_cast<int>(count); }
};

Seeds SeedsToTry() {
  Seeds seeds;
  const char* asked = std::getenv("QUORRIN_AGREEMENT_SEEDS");
  if (asked == nullptr) return seeds;
  const std::string text(asked);
  const auto colon = text.find(':');
  try {
    seeds.first = static_cast<std::uint32_t>(std::stoul(text.substr(0, colon)));
    if (colon != std::string::npos)
      seeds.count = static_cast<std::uint32_t>(std::stoul(text.substr(colon + 1)));
  } catch (const std::exception&) {
    ADD_FAILURE() << "QUORRIN_AGREEMENT_SEEDS is FIRST:COUNT, not '" << text << "'";
  }
  return seeds;
}

// A failing seed shows its dialogue with its first failure. Past these
// limits failures are counted, and their seeds listed, only.
constexpr int kFailuresShownPerSeed = 3;
constexpr int kFailuresShown = 30;

std::string Join(const std::vector<LineNumber>& numbers) {
  std::string text;
  for (LineNumber n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text.empty() ? "(none)" : text;
}

template <typename Set>
std::string JoinSet(const Set& numbers) {
  return Join(std::vector<LineNumber>(numbers.begin(), numbers.end()));
}

// A generated dialogue in a game folder, with a program folder of its own.
struct Module {
  GeneratedModule generated;
  std::unique_ptr<testing::TempFolder> folder = std::make_unique<testing::TempFolder>();
  std::filesystem::path program;
  std::filesystem::path dialogue;
  std::filesystem::path script;
};

Module WriteModule(GeneratedModule generated) {
  Module module;
  module.generated = std::move(generated);
  module.program = module.folder->path() / "program";
  std::filesystem::create_directories(module.program);
  module.dialogue = module.folder->Write("game/dlg/00500Generated.dlg", module.generated.dialogue);
  module.script = module.folder->path() / "game" / "scr" / "00500Generated.scr";
  if (module.generated.has_script()) {
    std::filesystem::create_directories(module.script.parent_path());
    WriteGameScriptFile(module.script, CompileGameScriptSource(module.generated.script_source));
  }
  return module;
}

// The one place that knows how a session is set up: a session of its own on
// the module's dialogue, loaded, a dialogue without a script starting at
// its first NPC line as the exploration starts it.
std::unique_ptr<HeadlessSession> LoadedSession(const Module& module, Ui& ui, const Clock& clock) {
  HeadlessSession::Setup setup;
  setup.session.program_folder = module.program;
  setup.session.messages_file = kMessages;
  setup.session.game_folder = std::string();
  setup.session.vocabulary_optional = true;
  setup.dialogue = module.dialogue;
  if (!module.generated.has_script()) setup.start_line = module.generated.lines.front().number;
  auto headless = std::make_unique<HeadlessSession>(ui, clock, std::move(setup));
  headless->Start();
  headless->engine().set_write_transcript(false);
  headless->LoadDialogue();
  return headless;
}

struct Explored {
  Module module;
  ExplorationResult result;
};

Explored ExploreSeed(std::uint32_t seed) {
  Explored explored{WriteModule(testing::GenerateDialogue(seed)), {}};
  ExploreSettings settings;
  settings.program_folder = explored.module.program;
  settings.messages_file = kMessages;
  settings.seed = kWalkSeed;
  const FixedClock clock{kNoon};
  explored.result = Explore(settings, explored.module.dialogue, clock);
  return explored;
}

// The dialogue as the static analyses read it.
DialogueGraph GraphOf(const Explored& explored) {
  const ExplorationResult& result = explored.result;
  return DialogueGraph(DialogueSource{explored.module.dialogue.string(), result.records, result.script,
                                      explored.module.script.string()});
}

// Members and rows, set as a walk file sets them: values as text.
struct Values {
  std::vector<std::pair<std::string, std::string>> members;
  std::vector<std::pair<std::string, std::string>> sets;
};

Values ValuesOf(const TestSetup& setup) { return {setup.members, setup.sets}; }

Values ValuesOf(const Solution& solution) {
  Values values;
  for (const auto& [subject, value] : solution.values) {
    if (subject.is_member()) {
      values.members.emplace_back(MemberKey(subject.member), std::to_string(value));
    } else {
      values.sets.emplace_back(subject.row, std::to_string(value));
    }
  }
  return values;
}

std::string ValuesText(const Values& values) {
  std::string text;
  for (const auto* list : {&values.members, &values.sets}) {
    for (const auto& [name, value] : *list) text += (text.empty() ? "" : ", ") + name + "=" + value;
  }
  return text.empty() ? "(the start character and world)" : text;
}

// Walks from "Begin Dialog Test" in a session of their own: the lines each
// presents (flashed ones included) and the options it lists, with the
// choice after which each came first. Every walk begins from the state the
// load left.
class Walk {
 public:
  explicit Walk(const Module& module) : headless_(LoadedSession(module, ui_, clock_)) {
    loaded_ = engine().TakeSnapshot();
    engine().line_presented.Subscribe([this](LineNumber number) {
      if (!recording_) return;
      presented_at_.try_emplace(number, step_);
      last_line = number;
    });
  }

  HeadlessSession& headless() { return *headless_; }
  DialogueEngine& engine() { return headless_->engine(); }

  // Sets the values and begins; false with `trouble` when a value cannot be set.
  bool Begin(const Values& values) {
    engine().RestoreSnapshot(loaded_);
    ui_.Clear();
    presented_at_.clear();
    listed_at_.clear();
    step_ = 0;
    last_line = 0;
    positions.clear();
    trouble.clear();
    try {
      for (const auto& [name, value] : values.members) headless_->SetMember(name, value);
      for (const auto& [name, value] : values.sets) {
        if (!headless_->SetVariable(name, value)) {
          trouble = "the dialogue has no world variable row '" + name + "'";
          return false;
        }
      }
    } catch (const std::exception& error) {
      trouble = error.what();
      return false;
    }
    headless_->session().env().random().Seed(kWalkSeed);
    headless_->BeginTest();
    Collect();
    return true;
  }

  // Chooses the listed option numbered `number`; false when it is not listed.
  bool Choose(LineNumber number) {
    const ListPosition position = headless_->PositionOfOption(number);
    if (position < 0) return false;
    positions.push_back(position + 1);
    ++step_;
    headless_->ChooseOption(position);
    Collect();
    return true;
  }

  // Whether the line was presented, or the option listed, by the end of
  // choice `step` (0: before any choice).
  bool Presented(LineNumber number, std::size_t step = kAnyStep) const {
    return By(presented_at_, number, step);
  }
  bool Listed(LineNumber number, std::size_t step = kAnyStep) const { return By(listed_at_, number, step); }

  // What the walk showed, for a failure message.
  std::string Now() {
    std::string text = "presented lines " + Keys(presented_at_) + "; listed options " + Keys(listed_at_);
    text += engine().dialogue_running() ? "; the dialogue runs at line " + std::to_string(last_line)
                                      : "; the dialogue has ended";
    for (const auto& message : ui_.messages()) {
      if (message != "SKILL!" && !message.starts_with("Test ")) text += "\n  box: " + message;
    }
    return text;
  }

  // Looks at the running dialogue after "Begin Dialog Test" and after each
  // choice; the lines it presents itself are not recorded.
  std::function<void(Walk&)> at_each_step;
  LineNumber last_line = 0;    // the line presented last, whose options are listed
  std::vector<int> positions;  // the choices made, as `play --choose` counts them
  std::string trouble;

 private:
  static constexpr std::size_t kAnyStep = static_cast<std::size_t>(-1);

  static bool By(const std::map<LineNumber, std::size_t>& at, LineNumber number, std::size_t step) {
    const auto found = at.find(number);
    return found != at.end() && found->second <= step;
  }
  static std::string Keys(const std::map<LineNumber, std::size_t>& at) {
    std::vector<LineNumber> numbers;
    for (const auto& [number, step] : at) numbers.push_back(number);
    return Join(numbers);
  }

  void Collect() {
    if (!engine().dialogue_running()) return;
    for (int position = 0; position < engine().option_count(); ++position) {
      listed_at_.try_emplace(engine().listed_options()[static_cast<std::size_t>(position)].number, step_);
    }
    if (at_each_step) {
      recording_ = false;
      at_each_step(*this);
      recording_ = true;
    }
  }

  ScriptedUi ui_;
  FixedClock clock_{kNoon};
  std::unique_ptr<HeadlessSession> headless_;
  TestStateSnapshot loaded_;
  bool recording_ = true;
  std::size_t step_ = 0;
  std::map<LineNumber, std::size_t> presented_at_;
  std::map<LineNumber, std::size_t> listed_at_;
};

// Collects failures, showing the dialogue with the first failure of each seed.
class Failures {
 public:
  void Add(const Explored& explored, const std::string& what) {
    const std::uint32_t seed = explored.module.generated.seed;
    ++count_;
    const int of_seed = ++by_seed_[seed];
    if (of_seed > kFailuresShownPerSeed || shown_ >= kFailuresShown) return;
    ++shown_;
    std::string text = "seed " + std::to_string(seed) + ": " + what;
    if (of_seed == 1) text += "\n" + explored.module.generated.Listing();
    ADD_FAILURE() << text;
  }
  ~Failures() {
    if (count_ == shown_) return;
    std::string seeds;
    for (const auto& [seed, count] : by_seed_)
      seeds += " " + std::to_string(seed) + " (" + std::to_string(count) + ")";
    ADD_FAILURE() << count_ - shown_ << " more failures not shown; failures by seed:" << seeds;
  }

 private:
  int count_ = 0;
  int shown_ = 0;
  std::map<std::uint32_t, int> by_seed_;
};

std::string WayText(const ExplorationResult& result, int setup, const std::vector<LineNumber>& choices) {
  return "setup " + std::to_string(setup) + " (" +
         SetupText(result.setups.at(static_cast<std::size_t>(setup))) + "), choices " + Join(choices);
}

// ---------------------------------------------------------------------------
// What the exploration reached replays.

bool StartsWith(const std::vector<LineNumber>& way, const std::vector<LineNumber>& start) {
  return way.size() >= start.size() && std::equal(start.begin(), start.end(), way.begin());
}

TEST(AgreementTest, WhatTheExplorationReachedIsReachedAgainByItsWayFromScratch) {
  Failures failures;
  int records_checked = 0;
  int walks = 0;
  const Seeds seeds = SeedsToTry();
  for (std::uint32_t seed = seeds.first; seed < seeds.end(); ++seed) {
    const Explored explored = ExploreSeed(seed);
    const ExplorationResult& result = explored.result;
    const GeneratedModule& generated = explored.module.generated;
    if (!generated.has_script() && result.start_line != generated.lines.front().number) {
      failures.Add(explored, "the exploration starts at line " +
                                 std::to_string(result.start_line.value_or(0)) +
                                 ", not at the first NPC line");
    }
    // What the walk reached, the files allow: the graph, which takes every
    // option as possible, reaches it too.
    const DialogueGraph graph = GraphOf(explored);
    for (std::size_t i = 0; i < result.reached.size(); ++i) {
      if (result.reached[i] && !graph.Reached(static_cast<int>(i))) {
        const DialogueRecord& record = result.records[i];
        failures.Add(explored, std::string(record.is_npc_line() ? "NPC line " : "option ") +
                                   std::to_string(record.number) + ": the exploration reached it by " +
                                   WayText(result, result.reached[i]->setup, result.reached[i]->choices) +
                                   "; the dialogue graph says nothing leads there");
      }
    }
    // By setup, the ways and the records each is the first way to. A way
    // that another starts with is checked on the longer one, after as many
    // choices as it has: up to there the two walks are the same.
    std::map<int, std::map<std::vector<LineNumber>, std::vector<RecordIndex>>> by_setup;
    for (std::size_t i = 0; i < result.reached.size(); ++i) {
      const auto& witness = result.reached[i];
      if (!witness) continue;
      by_setup[witness->setup][witness->choices].push_back(static_cast<RecordIndex>(i));
      const testing::GeneratedLine* line = generated.Line(result.records[i].number);
      if (line != nullptr && line->unreachable) {
        failures.Add(explored, "line " + std::to_string(line->number) +
                                   " has nothing leading to it, yet the exploration reached it by " +
                                   WayText(result, witness->setup, witness->choices));
      }
    }
    for (const auto& [setup, witnessed] : by_setup) {
      // In sorted order the ways that start with a way come right after it.
      for (auto way = witnessed.begin(); way != witnessed.end(); ++way) {
        const auto next = std::next(way);
        const bool longest = next == witnessed.end() || !StartsWith(next->first, way->first);
        if (!longest) continue;
        // This way, and the ways it starts with, just before it.
        auto first = way;
        while (first != witnessed.begin() && StartsWith(way->first, std::prev(first)->first)) --first;

        Walk walk(explored.module);  // a session of its own for each
        ++walks;
        const std::vector<LineNumber>& choices = way->first;
        if (!walk.Begin(ValuesOf(result.setups.at(static_cast<std::size_t>(setup))))) {
          failures.Add(explored, "the exploration's " + WayText(result, setup, choices) +
                                     " cannot be set up: " + walk.trouble);
          continue;
        }
        std::size_t made = 0;
        while (made < choices.size() && walk.Choose(choices[made])) ++made;
        if (made < choices.size()) {
          failures.Add(explored, "the exploration's " + WayText(result, setup, choices) + ": option " +
                                     std::to_string(choices[made]) + " is not listed at choice " +
                                     std::to_string(made + 1) + " of the walk; " + walk.Now());
        }
        for (auto start = first; start != next; ++start) {
          const std::size_t steps = start->first.size();
          if (steps > made) continue;  // told above
          for (RecordIndex index : start->second) {
            const DialogueRecord& record = result.records[static_cast<std::size_t>(index)];
            ++records_checked;
            const bool seen = record.is_npc_line() ? walk.Presented(record.number, steps)
                                                   : walk.Listed(record.number, steps);
            if (!seen) {
              failures.Add(explored,
                           std::string(record.is_npc_line() ? "NPC line " : "option ") +
                               std::to_string(record.number) + ": the exploration reached it by " +
                               WayText(result, setup, start->first) +
                               "; from scratch that way did not, by its last choice (the walk went on to " +
                               "choices " + Join(choices) + ": " + walk.Now() + ")");
            }
          }
        }
      }
    }
  }
  std::cout << "[ checked  ] " << records_checked << " reached records on " << walks << " walks\n";
  // Some 20 records a seed; most are reached.
  EXPECT_GE(records_checked, seeds.AtLeast(10));
}

// ---------------------------------------------------------------------------
// The values solved for the way to a line take `quorrin-cli play` there.

// The options the way chooses, in order.
std::vector<LineNumber> ChoicesAlong(const DialogueGraph& graph, const DialogueGraph::Path& path) {
  using EdgeKind = DialogueGraph::EdgeKind;
  std::vector<LineNumber> choices;
  for (const auto& edge : path.edges) {
    const bool chooses = edge.kind == EdgeKind::kChoose || edge.kind == EdgeKind::kChooseFlash ||
                         edge.kind == EdgeKind::kReturn;
    if (chooses && edge.option >= 0) {
      choices.push_back(graph.source().records[static_cast<std::size_t>(edge.option)].number);
    }
  }
  return choices;
}

// The NPC lines `quorrin-cli play` printed, its transcript left out.
std::string PlayedLines(const std::string& out) { return out.substr(0, out.find("\nTranscript (")); }

bool Printed(const std::string& played, const testing::GeneratedLine& line) {
  return played.find(": " + line.text + "\n") != std::string::npos ||
         played.find(": " + line.female_text + "\n") != std::string::npos;
}

TEST(AgreementTest, TheValuesSolvedForTheWayToALineTakePlayThere) {
  Failures failures;
  int played = 0;             // lines play reached with the solved values
  int own_rows_followed = 0;  // of those, ways whose values include rows the dialogue sets itself
  int own_rows_lost = 0;      // ways the dialogue's own actions turned away (see below)
  int no_way = 0;
  int conflicting = 0;
  const OpcodeVocabulary vocabulary;  // the program folders have none, as the exploration's
  const Seeds seeds = SeedsToTry();
  for (std::uint32_t seed = seeds.first; seed < seeds.end(); ++seed) {
    const Explored explored = ExploreSeed(seed);
    const ExplorationResult& result = explored.result;
    const DialogueGraph graph = GraphOf(explored);
    const testing::TempFolder cli_folder;
    const std::filesystem::path cli_program = cli_folder.path() / "program";
    cli_folder.Write("program/messages.scp", testing::TempFolder::ReadFile(kMessages));
    // The list positions of the choices come from a walk with the solved
    // values; play then walks from scratch, in a session of its own.
    Walk walk(explored.module);

    for (const testing::GeneratedLine& line : explored.module.generated.lines) {
      // A generic line shows a drawn text or another line's: nothing of its own to find.
      if (line.generic) continue;
      const auto path = graph.ShortestPath(line.number);
      if (path && line.unreachable) {
        failures.Add(explored, "NPC line " + std::to_string(line.number) +
                                   " has nothing leading to it, yet the graph finds a way there with " +
                                   std::to_string(path->choices) + " choices");
      }
      if (!path || line.unreachable) {
        ++no_way;
        continue;
      }
      const WayNeeds needs = NeedsAlong(graph, *path, vocabulary);
      const Solution solution = Solve(needs.requirements);
      if (!needs.unreadable.empty() || !solution.holds) {
        ++conflicting;
        continue;
      }
      // The solver knows what the way asks, not what the dialogue does on
      // the way: a row the dialogue sets itself may be set otherwise by an
      // action (of a line, an option or the script) along the way before it
      // is read; path --solve says so of such rows. Those ways may be turned
      // away from the line, and are counted when they are; any other way
      // that is turned away is a failure. Every way the walk below follows,
      // play must follow to the line too.
      std::vector<std::string> own_rows;
      for (const auto& [subject, value] : solution.values) {
        if (!subject.is_member() && result.inputs.variables_set.contains(subject.row))
          own_rows.push_back(subject.row);
      }
      const Values values = ValuesOf(solution);
      const std::vector<LineNumber> choices = ChoicesAlong(graph, *path);
      const std::string way = "NPC line " + std::to_string(line.number) + ", solved " + ValuesText(values) +
                              ", choices " + Join(choices);

      if (!walk.Begin(values)) {
        failures.Add(explored, way + ": the solved values cannot be set: " + walk.trouble);
        continue;
      }
      std::string lost;
      for (std::size_t step = 0; step < choices.size() && lost.empty(); ++step) {
        if (!walk.Choose(choices[step])) {
          lost = "option " + std::to_string(choices[step]) + " is not listed at choice " +
                 std::to_string(step + 1);
        }
      }
      if (lost.empty() && !walk.Presented(line.number)) lost = "the way did not present the line";
      if (!lost.empty()) {
        if (own_rows.empty()) {
          failures.Add(explored, way + ": " + lost + " (" + walk.Now() + ")");
        } else {
          ++own_rows_lost;
        }
        continue;
      }

      std::vector<std::string> args = {"--program-folder",
                                       cli_program.string(),
                                       "--game-folder",
                                       (cli_folder.path() / "no-game").string(),
                                       "play",
                                       explored.module.dialogue.string(),
                                       "--seed",
                                       std::to_string(kWalkSeed)};
      if (!explored.module.generated.has_script()) {
        args.insert(args.end(), {"--start", std::to_string(explored.module.generated.lines.front().number)});
      }
      for (const auto& [name, value] : values.members)
        args.insert(args.end(), {"--member", name + "=" + value});
      for (const auto& [name, value] : values.sets) args.insert(args.end(), {"--set", name + "=" + value});
      if (!walk.positions.empty()) {
        std::string positions;
        for (int p : walk.positions) positions += (positions.empty() ? "" : ",") + std::to_string(p);
        args.insert(args.end(), {"--choose", positions});
      }
      const testing::CliRun run = testing::RunCliWith(args);
      const std::string printed = PlayedLines(run.out);
      if (run.status != 0 || !Printed(printed, line)) {
        std::string command;
        for (const auto& arg : args)
          command += arg.find(' ') == std::string::npos ? " " + arg : " \"" + arg + "\"";
        failures.Add(explored, way + ": play did not reach the line (status " + std::to_string(run.status) +
                                   ")\n  quorrin-cli" + command + "\n  printed:\n" + printed +
                                   "\n  errors:\n" + run.err);
        continue;
      }
      ++played;
      if (!own_rows.empty()) ++own_rows_followed;
      // What a character and world the dialogue does not set reach, the
      // exploration reaches too: it solves the same way for a setup of its
      // own. It gives a row the dialogue sets only the values the dialogue
      // itself gives it, so ways that need such rows are left out here.
      const int index = graph.FindLine(line.number);
      if (own_rows.empty() && !result.budget_spent && index >= 0 &&
          !result.reached[static_cast<std::size_t>(index)]) {
        failures.Add(explored, way + ": play reaches the line; the exploration says it never did");
      }
    }
  }
  std::cout << "[ checked  ] " << played << " lines played to (" << own_rows_followed
            << " of them with rows the dialogue sets), " << own_rows_lost
            << " ways turned away by the dialogue's own actions, " << no_way << " lines without a way, "
            << conflicting << " ways whose conditions cannot hold\n";
  EXPECT_GE(played, seeds.AtLeast(2));
  // The ways the dialogue may turn away are the exception, not the rule.
  EXPECT_LT(own_rows_lost, played / 4);
}

// ---------------------------------------------------------------------------
// The blocked options agree with the walk's own evaluation.

// How WhyBlocked names a restriction in a reason: the item, "gender 1",
// "minimum IQ 9"; an error's reason quotes it.
std::string LabelOf(const RestrictionOutcome& outcome) {
  switch (outcome.kind) {
    case RestrictionOutcome::Kind::kGender:
      return "gender " + outcome.text;
    case RestrictionOutcome::Kind::kMinimumIq:
      return "minimum IQ " + outcome.text;
    case RestrictionOutcome::Kind::kItem:
      break;
  }
  return outcome.text;
}

std::string LabelInReason(const std::string& why) {
  if (why.starts_with("'")) return why.substr(1, why.find("': ") - 1);
  return why.substr(0, why.find(": "));
}

const RestrictionOutcome* FindOutcome(const OptionEvaluation& evaluation, const std::string& label) {
  for (const RestrictionOutcome& outcome : evaluation.restrictions) {
    if (LabelOf(outcome) == label) return &outcome;
  }
  return nullptr;
}

std::string_view VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kMet:
      return "met";
    case Verdict::kFailed:
      return "failed";
    case Verdict::kNotCounted:
      return "not counted";
    case Verdict::kError:
      return "an error";
  }
  return "?";
}

struct BlockedCounts {
  int presentations = 0;  // presentations whose blocked options were compared with the walk's
  int listings = 0;       // options whose listing was compared with their requirements
  int named = 0;          // reasons whose restriction the walk failed
  int met_again = 0;      // restrictions met once their subject was given a solved value
  int reset_by_line = 0;  // the line's own actions changed the subject again as it was presented
  int errors = 0;
};

// At the line presented last: the walk lists exactly the options whose
// requirements hold in the state it is in; the blocked options are exactly
// the line's options the walk evaluated and did not pass; each names a
// restriction the walk failed, which, given a value Solve finds for it
// alone, the walk then counts as met when the line is presented again.
void CheckBlocked(Walk& walk, const Explored& explored, const std::string& way, BlockedCounts& counts,
                  Failures& failures) {
  DialogueEngine& engine = walk.engine();
  const DialogueLibrary& dlg = walk.headless().session().dialogue_library();
  const LineNumber shown = walk.last_line;
  const std::string at = way + ", at line " + std::to_string(shown) + ": ";
  const RecordIndex line_index = dlg.IndexOfLine(shown);
  const std::vector<BlockedOption> blocked = BlockedOptions(engine, dlg);

  std::set<LineNumber> not_passed;
  for (RecordIndex j = line_index + 1; j < dlg.record_count() && dlg.record(j).is_option(); ++j) {
    const OptionEvaluation* evaluation = engine.EvaluationOf(j);
    if (evaluation == nullptr) continue;  // the line was shown without its options
    const DialogueRecord& option = dlg.record(j);
    if (!evaluation->passed) not_passed.insert(option.number);

    // Nothing changes between the evaluation and now: the line's actions
    // ran before it, choosing comes after.
    const OptionRequirements of = RequirementsOf(option);
    std::string failing = of.unreadable.value_or("");
    for (const Requirement& r : of.requirements) {
      const std::optional<std::int64_t> value = ValueNow(r.subject(), engine.character(), engine.vars());
      if (failing.empty() && (!value || !Holds(r, *value))) {
        failing = "'" + r.item + "' (" + RequirementWords(r) + ") fails: " +
                  (value ? ReadingWords(r.subject(), *value) : SubjectWords(r.subject()) + " has no value");
      }
    }
    const bool listed = engine.ListedPositionOf(option.number) >= 0;
    ++counts.listings;
    if (listed != failing.empty()) {
      failures.Add(explored,
                   at + "option " + std::to_string(option.number) + ": by its requirements " +
                       (failing.empty() ? std::string("it is listed") : "it is not listed, " + failing) +
                       "; the walk " +
                       (listed ? std::string("lists it") : "does not list it: " + WhyBlocked(*evaluation)));
    }
  }
  std::set<LineNumber> reported;
  for (const BlockedOption& option : blocked) reported.insert(option.number);
  ++counts.presentations;
  if (reported != not_passed) {
    failures.Add(explored, at + "the walk did not pass options " + JoinSet(not_passed) +
                               " of the line; the blocked options are " + JoinSet(reported));
  }

  for (const BlockedOption& option : blocked) {
    const std::string about =
        at + "option " + std::to_string(option.number) + " blocked (\"" + option.why + "\"): ";
    const OptionEvaluation* evaluation = engine.EvaluationOf(option.index);
    const std::string label = LabelInReason(option.why);
    const RestrictionOutcome* outcome = evaluation == nullptr ? nullptr : FindOutcome(*evaluation, label);
    if (outcome == nullptr) {
      failures.Add(explored, about + "the walk's evaluation has no restriction '" + label + "'");
      continue;
    }
    if (outcome->verdict != Verdict::kFailed && outcome->verdict != Verdict::kError) {
      failures.Add(explored,
                   about + "the walk found '" + label + "' " + std::string(VerdictWord(outcome->verdict)));
      continue;
    }
    ++counts.named;
    if (outcome->verdict == Verdict::kError) {
      ++counts.errors;
      continue;
    }

    // The restriction alone, as the requirements read it, solved.
    const OptionRequirements requirements = RequirementsOf(dlg.record(option.index));
    const Requirement* requirement = nullptr;
    for (const Requirement& r : requirements.requirements) {
      if (r.item == label) {
        requirement = &r;
        break;
      }
    }
    if (requirement == nullptr) {
      failures.Add(explored, about + "the option's requirements have no '" + label + "'");
      continue;
    }
    const Solution solution = Solve({*requirement});
    if (!solution.holds || solution.values.size() != 1) {
      failures.Add(explored, about + "the walk failed '" + label + "'; Solve finds no value for it alone");
      continue;
    }
    const auto& [subject, value] = solution.values.front();
    const std::string given = SubjectWords(subject) + " = " + std::to_string(value);

    const TestStateSnapshot before = engine.TakeSnapshot();
    const LineNumber last_line = walk.last_line;
    const auto restore = [&] {
      engine.RestoreSnapshot(before);
      walk.last_line = last_line;
    };
    if (subject.is_member()) {
      walk.headless().SetMember(MemberKey(subject.member), std::to_string(value));
    } else if (!walk.headless().SetVariable(subject.row, std::to_string(value))) {
      failures.Add(explored, about + "Solve meets '" + label + "' with " + given +
                                 ", but the dialogue has no such row: the walk can never meet it");
      restore();
      continue;
    }
    try {
      engine.PresentLine(shown, false);
    } catch (const std::exception& error) {
      failures.Add(explored, about + "presenting the line again with " + given + " fails: " + error.what());
      restore();
      continue;
    }
    const std::optional<std::int64_t> now = ValueNow(subject, engine.character(), engine.vars());
    const OptionEvaluation* again = engine.EvaluationOf(option.index);
    const RestrictionOutcome* retested = again == nullptr ? nullptr : FindOutcome(*again, label);
    if (now != value) {
      // The line sets the row itself (or changes the reaction) as it is presented.
      ++counts.reset_by_line;
    } else if (retested == nullptr || retested->verdict != Verdict::kMet) {
      std::string read =
          retested != nullptr && retested->value ? std::to_string(*retested->value) : "nothing";
      failures.Add(explored, about + "Solve meets '" + label + "' with " + given +
                                 "; presented again with it, the walk found it " +
                                 (retested == nullptr ? std::string("not evaluated")
                                                      : std::string(VerdictWord(retested->verdict))) +
                                 ", reading " + read);
    } else {
      ++counts.met_again;
    }
    restore();
  }
}

TEST(AgreementTest, BlockedOptionsNameWhatTheWalkFailedAndPassOnceItIsMet) {
  Failures failures;
  BlockedCounts counts;
  const Seeds seeds = SeedsToTry();
  for (std::uint32_t seed = seeds.first; seed < seeds.end(); ++seed) {
    const Explored explored = ExploreSeed(seed);
    const ExplorationResult& result = explored.result;
    // The ways that ended, which together reach all the exploration reached.
    Walk walk(explored.module);
    std::string way_text;
    walk.at_each_step = [&](Walk& at) { CheckBlocked(at, explored, way_text, counts, failures); };
    for (const Witness& way : result.ways) {
      way_text = WayText(result, way.setup, way.choices);
      if (!walk.Begin(ValuesOf(result.setups.at(static_cast<std::size_t>(way.setup))))) {
        failures.Add(explored, way_text + ": cannot be set up: " + walk.trouble);
        continue;
      }
      for (LineNumber choice : way.choices) {
        if (!walk.Choose(choice)) break;  // the first check replays the ways and tells
      }
    }
  }
  std::cout << "[ checked  ] " << counts.presentations << " presentations, " << counts.listings
            << " options listed or not as their requirements say, " << counts.named
            << " blocked options whose reason the walk failed (" << counts.errors << " errors), "
            << counts.met_again << " met once given a solved value, " << counts.reset_by_line
            << " set again by the line's own actions\n";
  EXPECT_GE(counts.presentations, seeds.AtLeast(5));
  EXPECT_GE(counts.listings, seeds.AtLeast(10));
  EXPECT_GE(counts.met_again, seeds.AtLeast(2));
}

// ---------------------------------------------------------------------------
// What the checks above found, each in a dialogue of its own.

// A dialogue written out here, without a script, starting at line 1.
GeneratedModule HandWritten(std::string dialogue) {
  GeneratedModule module;
  module.dialogue = std::move(dialogue);
  testing::GeneratedLine first;
  first.number = 1;
  module.lines.push_back(first);
  return module;
}

// Line 1 flashes line 2 (fl 2) as it is presented, then lists its own
// options: 102 passes, 101 does not. The blocked options are line 1's.
TEST(AgreementTest, TheBlockedOptionsOfALineThatFlashesAnotherAreItsOwn) {
  const Module module =
      WriteModule(HandWritten("{1}{Line 1 speaks.}{Line 1 speaks to her.}{}{}{}{fl 2}\n"
                              "{101}{Answer 101.}{}{1}{$$ 1000}{0}{}\n"
                              "{102}{Answer 102.}{}{1}{}{0}{}\n"
                              "{2}{Line 2 speaks.}{Line 2 speaks to her.}{}{}{}{}\n"
                              "{201}{Answer 201.}{}{1}{$$ 2000}{0}{}\n"));
  Walk walk(module);
  ASSERT_TRUE(walk.Begin({})) << walk.trouble;
  ASSERT_TRUE(walk.Presented(2));
  ASSERT_EQ(walk.last_line, 1);
  ASSERT_TRUE(walk.Listed(102));
  ASSERT_FALSE(walk.Listed(101));
  const std::vector<BlockedOption> blocked =
      BlockedOptions(walk.engine(), walk.headless().session().dialogue_library());
  ASSERT_EQ(blocked.size(), 1u) << "the walk presented line 1 last and did not list option 101";
  EXPECT_EQ(blocked[0].number, 101);
  EXPECT_TRUE(blocked[0].why.starts_with("$$ 1000: ")) << blocked[0].why;
}

// "ru -2" asks that rumor 2 is not known. Nothing in this dialogue names
// the rumor without a minus, so the load makes no row for it; the walk
// then finds no row and never lists option 101. Whatever the requirements
// say of the way to line 2, the walk must do: values that meet them take
// it there, or they say it cannot be taken.
TEST(AgreementTest, ARumorNamedOnlyAsUnknownIsSolvedAsTheWalkTestsIt) {
  const Module module =
      WriteModule(HandWritten("{1}{Line 1 speaks.}{Line 1 speaks to her.}{}{}{}{}\n"
                              "{101}{Answer 101.}{}{1}{ru -2}{2}{}\n"
                              "{2}{Line 2 speaks.}{Line 2 speaks to her.}{}{}{}{}\n"));
  Walk walk(module);
  const DialogueLibrary& dlg = walk.headless().session().dialogue_library();
  std::vector<DialogueRecord> records;
  for (RecordIndex i = 0; i < dlg.record_count(); ++i) records.push_back(dlg.record(i));
  const DialogueGraph graph(
      DialogueSource{module.dialogue.string(), records, std::nullopt, module.script.string()});
  const auto path = graph.ShortestPath(2);
  ASSERT_TRUE(path);
  const Solution solution = Solve(NeedsAlong(graph, *path, OpcodeVocabulary{}).requirements);
  const Values values = ValuesOf(solution);
  const bool reached = walk.Begin(values) && walk.Choose(101) && walk.Presented(2);
  EXPECT_EQ(solution.holds, reached) << "the requirements: "
                                     << (solution.holds ? "hold with " + ValuesText(values) : "cannot hold")
                                     << "; the walk: " << (walk.trouble.empty() ? walk.Now() : walk.trouble);
}

// ---------------------------------------------------------------------------
// The generator gives the checks above something to check.

// The seven fields of each record.
std::vector<std::vector<std::string>> RecordsOf(const std::string& dialogue) {
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(dialogue);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    for (std::size_t open = line.find('{'); open != std::string::npos; open = line.find('{', open + 1)) {
      fields.push_back(line.substr(open + 1, line.find('}', open) - open - 1));
    }
    records.push_back(std::move(fields));
  }
  return records;
}

TEST(DialogueGeneratorTest, ASeedGivesOneDialogueAndTheSeedsGiveEveryKindOfThing) {
  EXPECT_EQ(testing::GenerateDialogue(7).Listing(), testing::GenerateDialogue(7).Listing());

  const Seeds seeds = SeedsToTry();
  std::set<std::string> dialogues;
  std::map<std::string, int> seen;
  const auto see = [&seen](bool happens, const char* what) { seen[what] += happens ? 1 : 0; };
  for (std::uint32_t seed = seeds.first; seed < seeds.end(); ++seed) {
    const GeneratedModule generated = testing::GenerateDialogue(seed);
    dialogues.insert(generated.dialogue);
    const auto records = RecordsOf(generated.dialogue);
    EXPECT_EQ(static_cast<int>(records.size()), generated.records) << generated.Listing();
    EXPECT_GE(generated.records, 10) << generated.Listing();
    EXPECT_LE(generated.records, 40) << generated.Listing();

    std::set<std::string> texts;
    std::set<std::string> numbers;
    for (const testing::GeneratedLine& line : generated.lines) {
      if (line.generic) continue;
      EXPECT_TRUE(texts.insert(line.text).second && texts.insert(line.female_text).second)
          << "line " << line.number << " says what another says\n"
          << generated.Listing();
    }
    see(generated.has_script(), "a script");
    for (const testing::GeneratedLine& line : generated.lines) {
      see(line.unreachable, "a line nothing leads to");
      see(line.text == "G:", "a generic greeting");
      see(line.text.find(", 9 ") != std::string::npos, "a hand-off");
      see(line.text.find(", 9 fl ") != std::string::npos, "a hand-off without options");
      see(line.options.size() >= 4, "a line with four or more options");
    }
    for (const auto& fields : records) {
      ASSERT_EQ(fields.size(), 7u) << generated.Listing();
      EXPECT_TRUE(numbers.insert(fields[0]).second) << "two records numbered " << fields[0];
      const std::string& actions = fields[6];
      see(actions.starts_with("fl ") || actions.find(", fl ") != std::string::npos, "a flash");
      if (fields[3].empty()) {
        see(!actions.empty(), "a line with actions");
        continue;
      }
      see(!actions.empty(), "an option with actions");
      see(fields[1] == "E:", "a generic option");
      see(fields[2] == "0" || fields[2] == "1", "a gender restriction");
      see(fields[3] != "1" && !fields[3].starts_with("-"), "a minimum IQ");
      see(fields[3].starts_with("-"), "a maximum IQ");
      see(fields[5] == "0", "an option that ends the dialogue");
      see(fields[5].starts_with("-"), "an option back into the script");
      see(std::stoi(fields[5]) > 0 && std::stoi(fields[5]) <= std::stoi(fields[0]) / 100, "a link back");
      for (const char* code :
           {"$$", "ch", "sk", "ps", "ra", "me", "gf", "gv", "lf", "lc", "qu", "qa", "qb", "ru"}) {
        see(fields[4].starts_with(code) || fields[4].find(std::string(", ") + code) != std::string::npos,
            code);
      }
      for (const char* minus : {"$$ -", "ch -", "ps -", "ra -", "ru -"}) {
        see(fields[4].find(minus) != std::string::npos, minus);
      }
    }
  }
  EXPECT_EQ(dialogues.size(), seeds.count);
  for (const auto& [what, count] : seen) EXPECT_GT(count, 0) << "no seed gives " << what;
}

}  // namespace
}  // namespace quorrin
