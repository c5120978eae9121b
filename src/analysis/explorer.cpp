#include "analysis/explorer.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <random>
#include <unordered_set>

#include "analysis/dialogue_graph.h"
#include "analysis/explore_report.h"
#include "analysis/headless_session.h"
#include "analysis/walk_replay.h"
#include "analysis/way_text.h"
#include "character/character_file.h"
#include "engine/dialogue_rules.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/quiet_ui.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

std::string SetupText(const TestSetup& setup) {
  std::string text;
  const auto add = [&text](const std::string& part) {
    if (!text.empty()) text += ", ";
    text += part;
  };
  if (!setup.character_file.empty()) add(PathText(setup.character_file.filename()));
  for (const auto& [name, value] : setup.members) add(name + "=" + value);
  for (const auto& [name, value] : setup.sets) add(name + "=" + value);
  return text.empty() ? setup.label : text;
}

namespace {

bool IsVariableOperand(const ScriptStatement& statement, int k) {
  const auto kind = statement.operand_kinds[static_cast<std::size_t>(k)];
  return kind != OperandKind::kNumber;
}

// A row an action sets, with the value when the action names it.
void NoteSet(DialogueInputs& inputs, const std::string& name, std::optional<std::int64_t> value) {
  inputs.variables_set.insert(name);
  if (value) inputs.values_assigned[name].insert(*value);
}

void AddScriptInputs(const GameScript& script, const OpcodeVocabulary& vocabulary, DialogueInputs& inputs) {
  for (int line = 0; line < script.ValidLineCount(); ++line) {
    const ScriptLine& l = script.lines[static_cast<std::size_t>(line)];
    for (Requirement& r : ScriptConditionRequirements(l.condition, vocabulary, "script line " + IntToStr(line))) {
      inputs.requirements.push_back(std::move(r));
    }
    for (const ScriptStatement* s : {&l.action, &l.else_action}) {
      const auto stored = [s](int k) { return s->operand_values[static_cast<std::size_t>(k)]; };
      const ScriptActionRule* rule = FindScriptAction(s->opcode);
      if (rule == nullptr) continue;
      switch (rule->kind) {
        case ScriptActionKind::kSetFlag:
          NoteSet(inputs, RowName(rule->family, stored(0)), rule->flag_value);
          break;
        case ScriptActionKind::kCopyMember: inputs.members_read.insert(rule->reads); break;
        case ScriptActionKind::kCopyStat:
          if (stored(0) >= 0 && stored(0) < static_cast<std::int32_t>(kStatLabels.size())) {
            inputs.members_read.insert(StatMember(stored(0)));
          }
          break;
        case ScriptActionKind::kCopySkill:
          if (stored(0) >= 0 && stored(0) < static_cast<std::int32_t>(kSkillNames.size())) {
            inputs.members_read.insert(SkillMember(stored(0)));
          }
          break;
        default: break;
      }
      const int written = rule->writes;
      if (written >= 0 && IsVariableOperand(*s, written)) {
        const std::string name = ScriptOperandName(vocabulary, *s, written);
        if (rule->kind == ScriptActionKind::kAssign && !IsVariableOperand(*s, 1)) {
          NoteSet(inputs, name, stored(1));
        } else {
          NoteSet(inputs, name, std::nullopt);
          inputs.values_computed.insert(name);
        }
      }
      // Everything else a statement names may be read: arithmetic operands,
      // gotos and openings held in variables.
      for (int k = 0; k < 3; ++k) {
        if (k != written && IsVariableOperand(*s, k) && s->opcode != 0) {
          inputs.variables_read.insert(ScriptOperandName(vocabulary, *s, k));
        }
      }
    }
    const ScriptConditionRule* condition = FindScriptCondition(l.condition.opcode);
    if (condition != nullptr && condition->kind == ScriptConditionKind::kCompare) {
      for (int k = 0; k < 2; ++k) {
        if (IsVariableOperand(l.condition, k)) inputs.variables_read.insert(ScriptOperandName(vocabulary, l.condition, k));
      }
    }
  }
}

}  // namespace

DialogueInputs InputsOf(const std::vector<DialogueRecord>& records, const GameScript* script,
                        const OpcodeVocabulary& vocabulary) {
  DialogueInputs inputs;
  for (const DialogueRecord& record : records) {
    if (record.is_option()) {
      for (Requirement& r : RequirementsOf(record).requirements) inputs.requirements.push_back(std::move(r));
    }
    for (const ActionItem& item : ActionItems(record.actions)) {
      const ActionStep step = ReadActionItem(item);
      if (step.code == nullptr || step.row.empty()) continue;
      const auto value = TryStrToInt(step.value);
      NoteSet(inputs, step.row, value ? std::optional<std::int64_t>(*value) : std::nullopt);
    }
  }
  if (script != nullptr) AddScriptInputs(*script, vocabulary, inputs);
  std::set<Subject> varied;
  for (const Requirement& r : inputs.requirements) {
    if (r.test.never || r.test.always) continue;
    const Subject& subject = r.subject();
    if (!subject.is_member()) {
      inputs.variables_read.insert(subject.row);
      if (inputs.variables_set.contains(subject.row)) continue;
    } else {
      inputs.members_read.insert(subject.member);
    }
    varied.insert(subject);
  }
  inputs.varied.assign(varied.begin(), varied.end());
  return inputs;
}

std::vector<TestSetup> DeriveSetups(const DialogueInputs& inputs) {
  std::vector<TestSetup> setups(1);
  setups[0].label = "the start character";
  struct Dimension {
    Subject subject;
    std::vector<std::int64_t> values;
  };
  std::vector<Dimension> dimensions;
  for (const Subject& subject : inputs.varied) {
    auto values = ValuesToTry(subject, inputs.requirements);
    if (!values.empty()) dimensions.push_back({subject, std::move(values)});
  }
  if (dimensions.empty()) return setups;

  // The pairs still to meet: (dimension i, value a, dimension j, value b), i < j.
  using Pair = std::array<std::size_t, 4>;
  std::set<Pair> uncovered;
  for (std::size_t i = 0; i < dimensions.size(); ++i) {
    for (std::size_t j = i + 1; j < dimensions.size(); ++j) {
      for (std::size_t a = 0; a < dimensions[i].values.size(); ++a) {
        for (std::size_t b = 0; b < dimensions[j].values.size(); ++b) uncovered.insert({i, a, j, b});
      }
    }
  }
  std::vector<std::vector<std::size_t>> rows;
  if (dimensions.size() == 1) {
    for (std::size_t a = 0; a < dimensions[0].values.size(); ++a) rows.push_back({a});
  }
  constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
  while (!uncovered.empty()) {
    const Pair seed = *uncovered.begin();
    std::vector<std::size_t> row(dimensions.size(), kUnset);
    row[seed[0]] = seed[1];
    row[seed[2]] = seed[3];
    for (std::size_t d = 0; d < dimensions.size(); ++d) {
      if (row[d] != kUnset) continue;
      // Without a pair to gain, the start value keeps the setup close to
      // the character a writer starts with.
      const auto& values = dimensions[d].values;
      const auto start = std::find(values.begin(), values.end(), RangeOf(dimensions[d].subject).start);
      std::size_t best = start == values.end() ? 0 : static_cast<std::size_t>(start - values.begin());
      std::size_t best_gain = 0;
      for (std::size_t v = 0; v < dimensions[d].values.size(); ++v) {
        std::size_t gain = 0;
        for (std::size_t e = 0; e < dimensions.size(); ++e) {
          if (e == d || row[e] == kUnset) continue;
          const Pair pair = e < d ? Pair{e, row[e], d, v} : Pair{d, v, e, row[e]};
          if (uncovered.contains(pair)) ++gain;
        }
        if (gain > best_gain) {
          best = v;
          best_gain = gain;
        }
      }
      row[d] = best;
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
      for (std::size_t j = i + 1; j < row.size(); ++j) uncovered.erase({i, row[i], j, row[j]});
    }
    rows.push_back(std::move(row));
  }
  for (const auto& row : rows) {
    TestSetup setup;
    setup.label = "setup " + IntToStr(static_cast<std::int64_t>(setups.size() + 1));
    for (std::size_t d = 0; d < dimensions.size(); ++d) {
      const Dimension& dimension = dimensions[d];
      const std::string value = IntToStr(dimension.values[row[d]]);
      if (dimension.subject.is_member()) {
        setup.members.emplace_back(MemberKey(dimension.subject.member), value);
      } else {
        setup.sets.emplace_back(dimension.subject.row, value);
      }
    }
    setups.push_back(std::move(setup));
  }
  return setups;
}

namespace {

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
    engine().program_folder = scratch_.path();
    engine().sound_enabled = false;
    engine().write_transcript = false;
    // What the walk shows only to inform (a skill test, a generic
    // parameter) is no error to report.
    engine().events.Subscribe([this](const WalkEvent& event) {
      const auto* box = std::get_if<BoxShown>(&event);
      if (box != nullptr && IsInformation(box->box)) information_.push_back(box->text);
    });
    headless_.LoadDialogue();
    // No speech: a speech archive the program folder's cache names is not
    // opened either.
    engine().loaded.has_speech = false;
    DialogueLibrary& dlg = headless_.session().dialogue_library();
    if (dlg.record_count() == 0) {
      const std::vector<std::string> said = TakeMessages();
      std::string why = said.empty() ? "it holds no line" : said.front();
      throw IoError("The dialogue " + PathText(dialogue) + " cannot be played: " + why);
    }
    for (int i = 0; i < dlg.record_count(); ++i) records.push_back(dlg.record(i));
    if (!engine().loaded.no_script) script = headless_.session().game_script_library().script();
    // Nobody answers the start line question: the test starts at the first NPC line.
    if (engine().loaded.no_script && !headless_.session().start_lines.empty()) start_line = engine().loaded.start_line;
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
  bool AtChoice() { return engine().dialogue_running && engine().option_count > 0; }
  // The table indexes of the options listed now.
  std::vector<RecordIndex> ListedIndexes() {
    std::vector<RecordIndex> indexes;
    const DialogueLibrary& dlg = headless_.session().dialogue_library();
    for (int position = 0; position < engine().option_count; ++position) {
      const RecordIndex index =
          OptionIndex(dlg, last_line, engine().listed_options[static_cast<std::size_t>(position)].number);
      if (index >= 0) indexes.push_back(index);
    }
    return indexes;
  }
  // The state as far as anything still to come can tell: the line, its
  // options and the values conditions and the script read.
  std::string StateKey() {
    std::string key = IntToStr(last_line);
    for (int position = 0; position < engine().option_count; ++position) {
      key += ',' + IntToStr(engine().listed_options[static_cast<std::size_t>(position)].number);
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

class Explorer {
 public:
  Explorer(const ExploreSettings& settings, Playground& playground, ExplorationResult& result,
           const std::function<void(int)>& progress)
      : settings_(settings), playground_(playground), result_(result), progress_(progress) {
    result_.reached.assign(playground_.records.size(), std::nullopt);
    covered_.assign(playground_.records.size(), false);
    playground_.on_reached = [this](RecordIndex index) { Reach(index); };
  }

  void Run() {
    for (std::size_t s = 0; s < result_.setups.size(); ++s) RunSetup(static_cast<int>(s));
    // Setups aimed at what is still unreached: values that meet every
    // condition along the shortest way there, for what pairs of values
    // alone do not open (a night-time opening, a quest state and money
    // together).
    for (int round = 0; round < kTargetedRounds; ++round) {
      const std::size_t first = result_.setups.size();
      AddTargetedSetups();
      if (result_.setups.size() == first) break;
      const int reached_before = ReachedCount();
      for (std::size_t s = first; s < result_.setups.size(); ++s) RunSetup(static_cast<int>(s));
      if (ReachedCount() == reached_before) break;
    }
  }

 private:
  static constexpr int kTargetedRounds = 3;

  struct Frame {
    TestStateSnapshot state;
    std::size_t items = 0;
    LineNumber line = 0;
    int count = 0;
    int next = 0;
  };

  void RunSetup(int s) {
    if (result_.states >= settings_.budget) {
      result_.budget_spent = true;
      ++result_.untried_setups;
      return;
    }
    setup_ = s;
    choices_.clear();
    CutPath(0);
    const bool begun = playground_.Begin(result_.setups[static_cast<std::size_t>(s)]);
    Collect();
    if (begun) AfterBegin();
  }

  int ReachedCount() const {
    return static_cast<int>(std::count_if(result_.reached.begin(), result_.reached.end(),
                                          [](const auto& witness) { return witness.has_value(); }));
  }

  void AddTargetedSetups() {
    const DialogueGraph graph(DialogueSource{PathText(result_.dialogue), result_.records, result_.script,
                                             PathText(DialogueFiles::Beside(result_.dialogue).script)});
    std::set<std::string> known;
    for (const TestSetup& setup : result_.setups) known.insert(SetupText(setup));
    for (std::size_t i = 0; i < result_.records.size(); ++i) {
      if (result_.reached[i] || graph.FindLine(result_.records[i].number) != static_cast<int>(i)) continue;
      const auto path = graph.ShortestPath(result_.records[i].number);
      if (!path) continue;
      const WayNeeds needs = NeedsAlong(graph, *path, playground_.vocabulary());
      const Solution solution = Solve(needs.requirements);
      if (!needs.unreadable.empty() || !solution.holds) continue;
      TestSetup setup;
      std::string later;  // rows the dialogue sets, at a value it sets them to
      bool possible = true;
      for (const auto& [subject, value] : solution.values) {
        // What a walk starts with anyway is left as it is.
        if (value == RangeOf(subject).start) continue;
        if (subject.is_member()) {
          setup.members.emplace_back(MemberKey(subject.member), IntToStr(value));
          continue;
        }
        const auto assigned = result_.inputs.values_assigned.find(subject.row);
        if (!result_.inputs.variables_set.contains(subject.row)) {
          setup.sets.emplace_back(subject.row, IntToStr(value));
        } else if (result_.inputs.values_computed.contains(subject.row) ||
                   (assigned != result_.inputs.values_assigned.end() && assigned->second.contains(value))) {
          // A conversation held before this one may have left it so.
          setup.sets.emplace_back(subject.row, IntToStr(value));
          later += (later.empty() ? "" : ", ") + SettingWords(subject, value, nullptr);
        } else {
          possible = false;
        }
      }
      if (!possible) continue;
      if (!later.empty()) setup.why = "a later visit: the dialogue or its script leaves " + later;
      if (!known.insert(SetupText(setup)).second) continue;
      setup.label = "setup " + IntToStr(static_cast<std::int64_t>(result_.setups.size() + 1));
      result_.setups.push_back(std::move(setup));
    }
  }

  void Reach(RecordIndex index) {
    if (!covered_[static_cast<std::size_t>(index)]) uncovered_on_path_.push_back(path_items_.size());
    path_items_.push_back(index);
    auto& reached = result_.reached[static_cast<std::size_t>(index)];
    if (!reached) reached = Witness{setup_, choices_};
  }

  void Collect() {
    for (auto& text : playground_.TakeMessages()) {
      if (!error_texts_.insert(text).second) continue;
      result_.errors.push_back({std::move(text), playground_.last_line, Witness{setup_, choices_}});
    }
  }

  // After "Begin Dialog Test": a new state is explored from here, anything
  // else ends the way at once.
  void AfterBegin() {
    if (playground_.engine().dialogue_running) {
      for (RecordIndex index : playground_.ListedIndexes()) Reach(index);
    }
    if (!playground_.AtChoice() || !visited_.insert(playground_.StateKey()).second) {
      EndOfWay();
      return;
    }
    CountState();
    Explore();
  }

  void CountState() {
    ++result_.states;
    if (progress_ && result_.states % 1000 == 0) progress_(result_.states);
  }

  // Depth first from the state the engine is in, back to it with snapshots.
  void Explore() {
    std::vector<Frame> stack;
    const auto push = [&] {
      stack.push_back({playground_.engine().TakeSnapshot(), path_items_.size(), playground_.last_line,
                       playground_.engine().option_count, 0});
    };
    push();
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next >= frame.count) {
        stack.pop_back();
        continue;
      }
      if (result_.states >= settings_.budget) {
        result_.budget_spent = true;
        for (const Frame& f : stack) result_.untried += f.count - f.next;
        return;
      }
      const int position = frame.next++;
      if (position > 0) {
        playground_.engine().RestoreSnapshot(frame.state);
        CutPath(frame.items);
        playground_.last_line = frame.line;
      }
      choices_.resize(stack.size() - 1);
      choices_.push_back(playground_.engine().listed_options[static_cast<std::size_t>(position)].number);
      playground_.Choose(position);
      Collect();
      if (playground_.engine().dialogue_running) {
        for (RecordIndex index : playground_.ListedIndexes()) Reach(index);
      }
      if (playground_.AtChoice() && choices_.size() >= kLongestExploredWay) {
        result_.cut_ways = true;
      } else if (playground_.AtChoice() && visited_.insert(playground_.StateKey()).second) {
        CountState();
        push();
        continue;
      }
      EndOfWay();
    }
  }

  // Back to the first `items` of the way's items.
  void CutPath(std::size_t items) {
    path_items_.resize(items);
    while (!uncovered_on_path_.empty() && uncovered_on_path_.back() >= items) uncovered_on_path_.pop_back();
  }

  // A way worth keeping for the set of walks reaches something no kept way reaches.
  void EndOfWay() {
    ++result_.ways_ended;
    result_.way_choices_total += choices_.size();
    bool adds = false;
    for (std::size_t position : uncovered_on_path_) {
      adds = adds || !covered_[static_cast<std::size_t>(path_items_[position])];
    }
    if (!adds) return;
    std::vector<RecordIndex> items = path_items_;
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    for (RecordIndex index : items) covered_[static_cast<std::size_t>(index)] = true;
    uncovered_on_path_.clear();
    result_.ways.push_back({setup_, choices_});
    result_.way_items.push_back(std::move(items));
  }

  const ExploreSettings& settings_;
  Playground& playground_;
  ExplorationResult& result_;
  const std::function<void(int)>& progress_;
  int setup_ = 0;
  std::vector<LineNumber> choices_;
  std::vector<RecordIndex> path_items_;
  std::vector<std::size_t> uncovered_on_path_;  // positions in path_items_ not covered when reached
  std::vector<bool> covered_;
  std::unordered_set<std::string> visited_;
  std::set<std::string> error_texts_;
};

}  // namespace

ExplorationResult Explore(const ExploreSettings& settings, const std::filesystem::path& dialogue, const Clock& clock,
                          const std::function<void(int)>& progress) {
  Playground playground(settings, dialogue, clock);
  ExplorationResult result;
  result.dialogue = dialogue;
  result.records = playground.records;
  result.script = playground.script;
  result.start_line = playground.start_line;
  result.setups = playground.setups;
  result.inputs = playground.inputs;
  Explorer(settings, playground, result, progress).Run();
  return result;
}

RandomPlays PlayAtRandom(const ExploreSettings& settings, const std::filesystem::path& dialogue, const Clock& clock,
                         int plays, std::uint32_t seed) {
  constexpr int kMaxChoices = 200;
  Playground playground(settings, dialogue, clock);
  RandomPlays result;
  result.records = playground.records;
  result.hits.assign(playground.records.size(), 0);
  playground.on_reached = [&result](RecordIndex index) { ++result.hits[static_cast<std::size_t>(index)]; };
  Random random(seed);
  std::set<std::string> error_texts;
  std::vector<LineNumber> choices;
  int setup = 0;
  const auto collect = [&] {
    for (auto& text : playground.TakeMessages()) {
      if (error_texts.insert(text).second) {
        result.errors.push_back({std::move(text), playground.last_line, Witness{setup, choices}});
      }
    }
  };
  for (int play = 0; play < plays; ++play) {
    setup = random.Below(static_cast<int>(playground.setups.size()));
    choices.clear();
    const bool begun = playground.Begin(playground.setups[static_cast<std::size_t>(setup)]);
    collect();
    ++result.plays;
    if (!begun) continue;
    for (int step = 0; step < kMaxChoices; ++step) {
      if (playground.engine().dialogue_running) {
        for (RecordIndex index : playground.ListedIndexes()) ++result.hits[static_cast<std::size_t>(index)];
      }
      if (!playground.AtChoice()) break;
      const int position = random.Below(playground.engine().option_count);
      choices.push_back(playground.engine().listed_options[static_cast<std::size_t>(position)].number);
      playground.Choose(position);
      collect();
    }
  }
  return result;
}

std::vector<std::size_t> CoveringWays(const ExplorationResult& result) {
  std::vector<bool> wanted(result.records.size(), false);
  std::size_t left = 0;
  for (std::size_t i = 0; i < result.reached.size(); ++i) {
    if (result.reached[i]) {
      wanted[i] = true;
      ++left;
    }
  }
  std::vector<std::size_t> chosen;
  std::vector<bool> taken(result.ways.size(), false);
  while (left > 0) {
    std::size_t best = result.ways.size();
    std::size_t best_gain = 0;
    for (std::size_t w = 0; w < result.ways.size(); ++w) {
      if (taken[w]) continue;
      std::size_t gain = 0;
      for (RecordIndex index : result.way_items[w]) gain += wanted[static_cast<std::size_t>(index)] ? 1 : 0;
      if (gain > best_gain) {
        best = w;
        best_gain = gain;
      }
    }
    if (best == result.ways.size()) break;
    taken[best] = true;
    chosen.push_back(best);
    for (RecordIndex index : result.way_items[best]) {
      if (wanted[static_cast<std::size_t>(index)]) {
        wanted[static_cast<std::size_t>(index)] = false;
        --left;
      }
    }
  }
  return chosen;
}

WalkRecord WalkOfWay(const ExplorationResult& result, const Witness& way, const std::filesystem::path& walk_file,
                     std::uint32_t seed) {
  const TestSetup& setup = result.setups.at(static_cast<std::size_t>(way.setup));
  WalkRecord walk;
  walk.dialogue = WalkRelativePath(result.dialogue, walk_file);
  if (!setup.character_file.empty()) walk.character_file = WalkRelativePath(setup.character_file, walk_file);
  walk.members = setup.members;
  walk.sets = setup.sets;
  walk.seed = seed;
  walk.start = result.start_line;
  walk.choices = way.choices;
  return walk;
}

}  // namespace quorrin
