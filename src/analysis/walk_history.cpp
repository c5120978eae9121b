/*
 * Keeps the snapshots and option line numbers that let a test be stepped back, or played again on
 * reloaded text. Beginning, choosing, going back and reloading run inside Step, which compares the
 * world variables, reaction and money before and after and publishes the difference. setup_ is the
 * state from before the test began, while before_choice_, choices_ and forced_ grow and shrink
 * together, one entry per recorded choice. Replay goes through the same begin and choose methods
 * as the writer, so a replayed walk records itself afresh.
 */
#include "analysis/walk_history.h"

#include <algorithm>
#include <map>
#include <set>

#include "analysis/blocked_options.h"
#include "text/numbers.h"

namespace quorrin {

WalkHistory::WalkHistory(Session& session) : session_(session), engine_(session.engine()) {
  // Another dialogue (or the same one chosen again) starts a new walk; a
  // reload keeps the walk and plays it again.
  subscriptions_.Add(session.dialogue_loaded, [this] {
    // ReloadAndReplayStep sets the flag just around its own load. Forgetting here would announce
    // through changed that Back is gone while the walk is about to be replayed.
    if (replaying_) return;
    Forget();
    // During a step FinishStep replaces last_step_ and notifies at the end, so this covers a load
    // between steps. An already empty last_step_ causes no notification.
    if (step_depth_ == 0 && !last_step_.empty()) {
      last_step_ = {};
      stepped.Notify();
    }
  });
}

template <typename Body>
void WalkHistory::Step(Body body) {
  if (step_depth_ > 0) {
    body();
    return;
  }
  const std::vector<WorldVariable> rows = engine_.vars().rows();
  const std::int32_t reaction = engine_.character().reaction;
  const std::int32_t money = engine_.character().money;
  step_depth_ = 1;
  try {
    body();
  } catch (...) {
    // A failed step still reports what it changed so far. FinishStep also resets the depth; if
    // that were skipped, later steps would count as nested and go unreported.
    FinishStep(rows, reaction, money);
    throw;
  }
  FinishStep(rows, reaction, money);
}

void WalkHistory::FinishStep(const std::vector<WorldVariable>& rows_before, std::int32_t reaction_before,
                             std::int32_t money_before) {
  // Reset before stepped is notified, so a listener that starts a step of its own gets it measured
  // separately.
  step_depth_ = 0;
  // Rows are found by name, the first of a name as lookups find it.
  std::map<std::string, std::string, std::less<>> before;
  // emplace leaves an existing key alone, so the first row of a name gives the old value.
  for (const WorldVariable& row : rows_before) before.emplace(row.name, row.value);
  StepChanges changes;
  std::set<std::string, std::less<>> seen;
  for (const WorldVariable& row : engine_.vars().rows()) {
    if (!seen.insert(row.name).second) continue;
    const auto found = before.find(row.name);
    // A row that was not there counts as "0": added and still "0" it is left out, added and now
    // "1" it is listed with "0" as its old value. Rows that vanished are not reported.
    const std::string was = found == before.end() ? "0" : found->second;
    if (row.value != was) changes.variables.emplace(row.name, was);
  }
  const TestCharacter& character = engine_.character();
  if (character.reaction != reaction_before) changes.reaction_before = reaction_before;
  if (character.money != money_before) changes.money_before = money_before;
  last_step_ = std::move(changes);
  stepped.Notify();
}

void WalkHistory::Forget() {
  // Read before the lists are cleared, and announced after, so listeners see the emptied walk.
  const bool could_go_back = can_go_back();
  setup_.reset();
  begun_at_.reset();
  before_choice_.clear();
  choices_.clear();
  forced_.clear();
  if (could_go_back) changed.Notify();
}

void WalkHistory::BeginTest() {
  Step([this] {
    Forget();
    // Taken after Forget, which would clear it, and before the engine begins, so a replay can
    // start from the untouched setup.
    setup_ = engine_.TakeSnapshot();
    engine_.BeginTest();
  });
}

void WalkHistory::BeginTestAt(LineNumber number) {
  Step([this, number] {
    Forget();
    setup_ = engine_.TakeSnapshot();
    begun_at_ = number;
    engine_.BeginTestAt(number);
  });
}

template <typename Choice>
void WalkHistory::Record(LineNumber number, bool forced, Choice choice) {
  // All three lists grow before the choice runs: the snapshot must show the state before it, and a
  // choice that throws halfway can still be undone with Back.
  before_choice_.push_back(engine_.TakeSnapshot());
  choices_.push_back(number);
  forced_.push_back(forced);
  try {
    choice();
  } catch (...) {
    changed.Notify();
    throw;
  }
  // Back becomes possible with the first choice; later ones do not alter that.
  if (before_choice_.size() == 1) changed.Notify();
}

void WalkHistory::Choose(ListPosition position) {
  if (!engine_.dialogue_running() || position < 0 || position >= engine_.option_count()) {
    engine_.ChooseOption(position);  // no option there: not a step
    return;
  }
  const LineNumber number = engine_.listed_options()[static_cast<std::size_t>(position)].number;
  Step([&] { Record(number, false, [&] { engine_.ChooseOption(position); }); });
}

void WalkHistory::ChooseDespiteConditions(RecordIndex index) {
  if (!engine_.dialogue_running() || engine_.option_count() >= DialogueEngine::kMaxOptions || index < 0 ||
      index >= session_.dialogue_library().record_count()) {
    return;
  }
  const DialogueRecord& option = session_.dialogue_library().record(index);
  Step([&] { Record(option.number, true, [&] { engine_.ChooseDespiteConditions(index); }); });
}

void WalkHistory::Back() {
  if (before_choice_.empty()) return;
  Step([this] {
    // Moved out first, because pop_back destroys the stored snapshot.
    const TestStateSnapshot before = std::move(before_choice_.back());
    before_choice_.pop_back();
    choices_.pop_back();
    forced_.pop_back();
    engine_.RestoreSnapshot(before);
    if (before_choice_.empty()) changed.Notify();
  });
}

std::optional<std::string> WalkHistory::ReloadAndReplay() {
  std::optional<std::string> stop;
  // One step around the whole reload, so last_step compares the state before loading with the
  // state after the last replayed choice.
  Step([&] { stop = ReloadAndReplayStep(); });
  return stop;
}

std::optional<std::string> WalkHistory::ReloadAndReplayStep() {
  // Copies, because beginning the test again calls Forget, which empties the members while Replay
  // is still reading the lists.
  const std::optional<TestStateSnapshot> setup = setup_;
  const std::vector<LineNumber> choices = choices_;
  const std::vector<bool> forced = forced_;
  const std::optional<LineNumber> begun_at = begun_at_;
  replaying_ = true;
  bool loaded = false;
  try {
    loaded = session_.ReloadDialogue();
  } catch (...) {
    replaying_ = false;
    Forget();
    throw;
  }
  replaying_ = false;
  // Nothing was loaded, so the walk stays as it is and can still be stepped back.
  if (!loaded) return std::nullopt;
  if (!setup) {
    Forget();
    return std::nullopt;
  }
  return Replay(*setup, begun_at, choices, forced);
}

std::optional<std::string> WalkHistory::Replay(const TestStateSnapshot& setup,
                                               std::optional<LineNumber> begun_at,
                                               const std::vector<LineNumber>& choices,
                                               const std::vector<bool>& forced) {
  // The rows the new text adds are kept, at the top where a load puts
  // them; every row the setup had gets its value back.
  std::vector<WorldVariable> rows;
  std::set<std::string> in_setup;
  for (const WorldVariable& row : setup.variables) in_setup.insert(row.name);
  for (const WorldVariable& row : engine_.vars().rows()) {
    // With A=1 in the setup and A=0, B=0 after the load, the result is B=0, then A=1. A setup row
    // the new text no longer has is kept too.
    if (!in_setup.contains(row.name)) rows.push_back(row);
  }
  rows.insert(rows.end(), setup.variables.begin(), setup.variables.end());
  // The tracer, the transcript and the script window go back to where the
  // walk began, and the walk fills them again.
  engine_.RestoreSnapshot(setup);
  // Must follow RestoreSnapshot, which puts back the setup's own rows, without the new ones.
  engine_.vars().RestoreRows(std::move(rows), {});
  engine_.DescribeVariables();
  if (begun_at) {
    BeginTestAt(*begun_at);
  } else {
    BeginTest();
  }

  for (std::size_t k = 0; k < choices.size(); ++k) {
    const LineNumber choice = choices[k];
    // An option whose conditions pass by now falls through to the ordinary lookup and is recorded
    // again as not forced.
    if (forced[k] && engine_.dialogue_running()) {
      // Chosen although blocked: again so while it still is.
      const auto blocked = BlockedOptions(engine_, session_.dialogue_library());
      const auto it = std::find_if(blocked.begin(), blocked.end(),
                                   [choice](const BlockedOption& b) { return b.number == choice; });
      if (it != blocked.end()) {
        ChooseDespiteConditions(it->index);
        continue;
      }
    }
    std::string stop;
    if (!engine_.dialogue_running()) {
      stop = "The walk stops at line " + IntToStr(engine_.current_line()) + ": the dialogue ends before option " +
             IntToStr(choice);
    } else {
      const ListPosition position = engine_.ListedPositionOf(choice);
      if (position < 0) {
        stop = "The walk stops at line " + IntToStr(engine_.current_line()) + ": option " + IntToStr(choice) +
               " is no longer listed";
      } else {
        Choose(position);
        continue;
      }
    }
    // Choices up to here stay recorded and can be undone; the remaining ones are dropped, so the
    // next reload replays the shortened walk.
    engine_.tracer().Append(stop);
    session_.status.Set(stop);
    changed.Notify();
    return stop;
  }
  session_.status.Set("Loaded again: the walk is back after " + IntToStr(static_cast<std::int64_t>(choices.size())) +
                      (choices.size() == 1 ? " choice." : " choices."));
  changed.Notify();
  return std::nullopt;
}

}  // namespace quorrin
