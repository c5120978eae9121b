#pragma once
// The walk as the writer plays it in the desktop program: the test state
// before "Begin Dialog Test" and before each choice, and the choices by
// option line number. Back puts the state before the last choice back; after
// the dialogue is loaded again (its file was saved), the same walk is played
// from its start with the same setup, as far as it still goes.

#include <optional>
#include <string>
#include <vector>

#include "engine/dialogue_engine.h"
#include "engine/session.h"
#include "platform/models.h"

namespace quorrin {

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
  // A test was begun, an option chosen or a choice taken back.
  Notifier<> stepped;

 private:
  void Forget();
  std::optional<std::string> Replay(const TestStateSnapshot& setup, std::optional<LineNumber> begun_at,
                                    const std::vector<LineNumber>& choices, const std::vector<bool>& forced);
  template <typename Step>
  void Record(LineNumber number, bool forced, Step step);

  Session& session_;
  DialogueEngine& engine_;
  std::optional<TestStateSnapshot> setup_;
  std::optional<LineNumber> begun_at_;  // Test from Here
  std::vector<TestStateSnapshot> before_choice_;
  std::vector<LineNumber> choices_;
  std::vector<bool> forced_;  // per choice: chosen although blocked
  bool replaying_ = false;
  Subscriptions subscriptions_;
};

}  // namespace quorrin
