#pragma once
// A session driven without a window, as a writer drives the desktop program:
// start-up, the load of a known dialogue (the start line answered when the
// dialogue has no script), the character, members and world variable rows,
// "Begin Dialog Test", then choices. quorrin-cli play, the
// replay of recorded walks and the tests all walk through it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "platform/clock.h"
#include "platform/ui.h"

namespace quorrin {

class HeadlessSession {
 public:
  struct Setup {
    SessionSetup session;
    std::filesystem::path dialogue;
    std::optional<std::int32_t> start_line;  // for a dialogue without a script
    // Told the start line when the dialogue has no NPC line so numbered; the
    // test then starts at the first NPC line.
    std::function<void(std::int32_t line)> missing_start_line;
  };

  // `ui` takes every message box and any question not answered here.
  HeadlessSession(Ui& ui, const Clock& clock, Setup setup);
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  Session& session() { return session_; }
  DialogueEngine& engine() { return session_.engine(); }
  const std::filesystem::path& dialogue() const { return dialogue_; }
  std::filesystem::path transcript_file() { return engine().transcript_file(); }

  // Start-up in the program folder. A character editor that should take
  // part is constructed on session() before this.
  void Start() { session_.Start(); }
  // Loads the dialogue as "Load DLG + SCR" does once the file is chosen,
  // the start line (for a dialogue without a script) answered. Loading
  // forgets that the NPC has met the player, so the character is set up
  // after it.
  void LoadDialogue();
  // A member of the test character by its name (SetCharacterMember).
  void SetMember(std::string_view name, std::string_view value);
  // A world variable row; false when the dialogue has no row of that name.
  bool SetVariable(const std::string& name, std::string_view value);
  // "Begin Dialog Test" and a choice by list position. A step that fails is
  // shown as the desktop program's error box would show it; false then.
  bool BeginTest();
  bool ChooseOption(ListPosition position);
  // The list position of the listed option with line number `number`, or -1.
  ListPosition PositionOfOption(LineNumber number);
  // The close step: settings saved, extracted copies deleted, sound off. A
  // failure is shown, never thrown.
  void Shutdown();

 private:
  bool Guarded(const std::function<void()>& step);

  std::filesystem::path dialogue_;
  Ui& ui_;
  Session::LoadOptions load_options_;
  Session session_;
};

}  // namespace quorrin
