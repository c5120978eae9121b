/*
 * Explores a dialogue by playing it: each setup is begun in a Playground and its options are
 * chosen depth first, with snapshots to go back. Explore prepares the result and hands it to one
 * Explorer, which runs the given setups and then adds setups aimed at what is still unreached.
 * Known states are shared by all setups, so a state met again is not explored twice. Each step
 * records its records through Reach, its messages through Collect and its finished ways through
 * EndOfWay. Both the state budget and a stop request can end the work early, and the result then
 * says so.
 */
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

namespace {

// Holds the current way (setup, choices, reached items) beside the engine's state. The two must
// move together: whenever the engine is set back, the way is cut to match.
class Explorer {
 public:
  Explorer(const ExploreSettings& settings, Playground& playground, ExplorationResult& result,
           const std::function<void(int)>& progress)
      : settings_(settings), playground_(playground), result_(result), progress_(progress) {
    result_.reached.assign(playground_.records.size(), std::nullopt);
    covered_.assign(playground_.records.size(), false);
    // Lets the playground report records while it runs. The callback holds this object, so the
    // playground must not be run on after the Explorer is gone.
    playground_.on_reached = [this](RecordIndex index) { Reach(index); };
  }

  void Run() {
    for (std::size_t s = 0; s < result_.setups.size(); ++s) RunSetup(static_cast<int>(s));
    // Setups aimed at what is still unreached: values that meet every
    // condition along the shortest way there, for what pairs of values
    // alone do not open (a night-time opening, a quest state and money
    // together).
    for (int round = 0; round < kTargetedRounds && !result_.stopped; ++round) {
      const std::size_t first = result_.setups.size();
      AddTargetedSetups();
      // Without a new setup another round would repeat the same search, so the rounds end.
      if (result_.setups.size() == first) break;
      const int reached_before = ReachedCount();
      for (std::size_t s = first; s < result_.setups.size(); ++s) RunSetup(static_cast<int>(s));
      // A round that reached nothing new is taken as a sign that further aiming will not help
      // either.
      if (ReachedCount() == reached_before) break;
    }
  }

 private:
  static constexpr int kTargetedRounds = 3;

  // One state on the current way and the progress through its options. Besides the snapshot it
  // keeps the length of path_items_ and the last line, which have to be put back along with the
  // engine.
  struct Frame {
    TestStateSnapshot state;
    std::size_t items = 0;
    LineNumber line = 0;
    int count = 0;
    int next = 0;
  };

  // Whether the exploration must end here: its budget spent, or asked to stop.
  bool MustEnd() {
    // With a budget of 1000, the 1000th state is still counted and the check before the next
    // choice ends the exploration.
    if (result_.states >= settings_.budget) {
      result_.budget_spent = true;
      return true;
    }
    // Once set, `stopped` stays set, so one request ends all remaining setups without asking
    // again.
    if (result_.stopped || (settings_.stop_requested && settings_.stop_requested())) {
      result_.stopped = true;
      return true;
    }
    return false;
  }

  void RunSetup(int s) {
    if (MustEnd()) {
      // Run still calls this for each remaining setup, which is how the untried ones are counted.
      ++result_.untried_setups;
      return;
    }
    setup_ = s;
    // The way is cleared before Begin, because Begin may already report records through the
    // callback and their witnesses must not carry choices of the setup before.
    choices_.clear();
    CutPath(0);
    const bool begun = playground_.Begin(result_.setups[static_cast<std::size_t>(s)]);
    // Messages are collected even when beginning failed, so the cause of the failure gets into the
    // result.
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
      // Duplicates of a line number are skipped: a path to that number leads to the record
      // FindLine gives, not to this one.
      if (result_.reached[i] || graph.FindLine(result_.records[i].number) != static_cast<int>(i)) continue;
      const auto path = graph.ShortestPath(result_.records[i].number);
      if (!path) continue;
      const WayNeeds needs = NeedsAlong(graph, *path, playground_.vocabulary());
      const Solution solution = Solve(needs.requirements);
      // A setup is worth building only if all conditions on the path are known and can hold
      // together.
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
      // Checked before the label is given, so repeated setups use up no number. With 4 setups
      // present, the next new one becomes "setup 5".
      if (!known.insert(SetupText(setup)).second) continue;
      setup.label = "setup " + IntToStr(static_cast<std::int64_t>(result_.setups.size() + 1));
      result_.setups.push_back(std::move(setup));
    }
  }

  void Reach(RecordIndex index) {
    // The position is taken before the item is appended, so it is the index the item is about to
    // get.
    if (!covered_[static_cast<std::size_t>(index)]) uncovered_on_path_.push_back(path_items_.size());
    path_items_.push_back(index);
    auto& reached = result_.reached[static_cast<std::size_t>(index)];
    // The first witness stays; later ways to the same record do not replace it.
    if (!reached) reached = Witness{setup_, choices_};
  }

  void Collect() {
    for (auto& text : playground_.TakeMessages()) {
      // The same text is reported once for the whole exploration, with the setup and choices that
      // first produced it.
      if (!error_texts_.insert(text).second) continue;
      result_.errors.push_back({std::move(text), playground_.last_line, Witness{setup_, choices_}});
    }
  }

  // After "Begin Dialog Test": a new state is explored from here, anything
  // else ends the way at once.
  void AfterBegin() {
    if (playground_.engine().dialogue_running()) {
      for (RecordIndex index : playground_.ListedIndexes()) Reach(index);
    }
    // The key is taken and stored only at a choice. A state already seen, under this setup or an
    // earlier one, ends the way here.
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
                       playground_.engine().option_count(), 0});
    };
    push();
    while (!stack.empty()) {
      Frame& frame = stack.back();
      // All options of this state are tried; the frame below restores its own snapshot before its
      // next choice.
      if (frame.next >= frame.count) {
        stack.pop_back();
        continue;
      }
      if (MustEnd()) {
        // Adds up what each open state still had to offer: 4 options with 2 taken and 3 with none
        // taken give 5. The check stands before next is raised, so the option about to be tried is
        // included.
        for (const Frame& f : stack) result_.untried += f.count - f.next;
        return;
      }
      const int position = frame.next++;
      // For the first option the engine still stands in the state just pushed; after that, earlier
      // choices have moved it on.
      if (position > 0) {
        playground_.engine().RestoreSnapshot(frame.state);
        CutPath(frame.items);
        playground_.last_line = frame.line;
      }
      // A stack of 3 frames means 2 choices led here, so anything longer is left over from another
      // branch.
      choices_.resize(stack.size() - 1);
      // The number is read before Choose, which replaces the listed options.
      choices_.push_back(playground_.engine().listed_options()[static_cast<std::size_t>(position)].number);
      playground_.Choose(position);
      Collect();
      if (playground_.engine().dialogue_running()) {
        for (RecordIndex index : playground_.ListedIndexes()) Reach(index);
      }
      // Tested before the state is marked as visited, so a shorter way that comes to the same
      // state can still explore it.
      if (playground_.AtChoice() && choices_.size() >= kLongestExploredWay) {
        result_.cut_ways = true;
      } else if (playground_.AtChoice() && visited_.insert(playground_.StateKey()).second) {
        CountState();
        push();
        // push may move the frames in memory, so `frame` must not be used after it; the loop
        // fetches it anew.
        continue;
      }
      EndOfWay();
    }
  }

  // Back to the first `items` of the way's items.
  void CutPath(std::size_t items) {
    // Positions in uncovered_on_path_ rise, so dropping them from the back is enough to remove
    // those beyond the cut.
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
    // The way has been counted above but is not kept, since the kept ways already reach all of its
    // records.
    if (!adds) return;
    // Sorts a copy, because frames and uncovered_on_path_ refer to positions in path_items_. Items
    // 5, 2, 5 are kept as 2, 5.
    std::vector<RecordIndex> items = path_items_;
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    for (RecordIndex index : items) covered_[static_cast<std::size_t>(index)] = true;
    // Every item of the current way is covered now, including the part shared with the ways that
    // branch off next.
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

// The result takes its copies before the run, because the Explorer reads setups and inputs from it
// and appends further setups there.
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

}  // namespace quorrin
