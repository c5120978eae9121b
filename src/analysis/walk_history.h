#pragma once
// The walk as the writer plays it in the desktop program: the test state
// before "Begin Dialog Test" and before each choice, and the choices by
// option line number. Back puts the state before the last choice back; after
// the dialogue is loaded again (its file was saved), the same walk is played
// from its start with the same setup, as far as it still goes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/dialogue_engine.h"
#include "engine/session.h"
#include "platform/models.h"

namespace quorrin {

// What one step of the walk changed in the test state, for a window that
// points at it.
struct StepChanges {
  // The world variable rows whose value the step changed, by name, with the
  // value before it; a row the step added counts as changed when its value
  // is no longer the "0" rows are added with.
  std::map<std::string, std::string> variables;
  // The NPC's reaction and the money before the step, when it changed them.
  std::optional<std::int32_t> reaction_before;
  std::optional<std::int32_t> money_before;

  bool empty() const { return variables.empty() && !reaction_before && !money_before; }
  bool operator==(const StepChanges&) const = default;
};

class WalkHistory {
 public:
  explicit WalkHistory(Session& session);
  WalkHistory(const WalkHistory&) = delete;
  WalkHistory& operator=(const WalkHistory&) = delete;

  // "Begin Dialog Test", remembering the setup it begins with.
  void BeginTest();
  // "Test from Here": the test begun at NPC line `number`
  // (DialogueEngine::BeginTestAt); a reload begins there again.
  void BeginTestAt(LineNumber number);
  // Chooses the option listed at `position`, as a double click does.
  void Choose(ListPosition position);
  // Chooses an option of the presented line whose conditions fail, anyway
  // (DialogueEngine::ChooseDespiteConditions).
  void ChooseDespiteConditions(RecordIndex index);
  // Undoes the last choice: the character, the world variables, the
  // transcript, the tracer and the presented line are as before it.
  bool can_go_back() const { return !before_choice_.empty(); }
  void Back();

  // Loads the dialogue again (Session::ReloadDialogue) and plays the walk
  // again from its start: the setup it began with, then each choice by its
  // option's line number. Answers what stopped the walk early, or nothing
  // when it came to the same point (or no walk was under way). The stop is
  // also said in the tracer and the status bar.
  std::optional<std::string> ReloadAndReplay();

  const std::vector<LineNumber>& choices() const { return choices_; }
  // Back became possible or impossible.
  Notifier<> changed;
  // Whether a test was begun on the dialogue loaded now.
  bool begun() const { return setup_.has_value(); }

  // What the last step changed: Begin (at a line), a choice, Back, or a
  // reload with the walk played again (one step, whatever it replays). A
  // step that changed nothing leaves it empty; so does loading another
  // dialogue. Values typed between steps are not a step.
  const StepChanges& last_step() const { return last_step_; }
  // A step ended (also one that failed), or loading another dialogue
  // emptied last_step.
  Notifier<> stepped;

 private:
  // Runs a step, noting what it changed; a step inside another counts as
  // part of it.
  template <typename Body>
  void Step(Body body);
  void FinishStep(const std::vector<WorldVariable>& rows_before, std::int32_t reaction_before,
                  std::int32_t money_before);
  std::optional<std::string> ReloadAndReplayStep();
  void Forget();
  std::optional<std::string> Replay(const TestStateSnapshot& setup, std::optional<LineNumber> begun_at,
                                    const std::vector<LineNumber>& choices, const std::vector<bool>& forced);
  template <typename Choice>
  void Record(LineNumber number, bool forced, Choice choice);

  Session& session_;
  DialogueEngine& engine_;
  std::optional<TestStateSnapshot> setup_;
  std::optional<LineNumber> begun_at_;  // Test from Here
  std::vector<TestStateSnapshot> before_choice_;
  std::vector<LineNumber> choices_;
  std::vector<bool> forced_;  // per choice: chosen although blocked
  bool replaying_ = false;
  int step_depth_ = 0;
  StepChanges last_step_;
  Subscriptions subscriptions_;
};

}  // namespace quorrin
