#pragma once
// A session driven without a window, as a writer drives the desktop program:
// start-up, "Load DLG + SCR" of a known dialogue (the start line answered
// when the dialogue has no script), the character, members and world
// variable rows, "Begin Dialog Test", then choices. quorrin-cli play, the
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

// Answers the file dialog with the dialogue and the start line selection with
// the given line; everything else goes to the Ui underneath (the terminal, or
// a Ui that keeps the error boxes).
class DialogueChoosingUi : public Ui {
 public:
  // Told the start line when the dialogue lists no NPC line so numbered;
  // the selection is then cancelled.
  using MissingStartLine = std::function<void(std::int32_t line)>;

  DialogueChoosingUi(Ui& inner, std::string dialogue, std::optional<std::int32_t> start_line,
                     MissingStartLine missing_start_line)
      : inner_(inner),
        dialogue_(std::move(dialogue)),
        start_line_(start_line),
        missing_start_line_(std::move(missing_start_line)) {}

  void ShowMessage(MessageKind kind, const std::string& text) override { inner_.ShowMessage(kind, text); }
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt) override {
    return inner_.InputBox(caption, prompt);
  }
  ListChoice ChooseFromList(const std::string& caption, const std::vector<std::string>& items) override {
    return inner_.ChooseFromList(caption, items);
  }
  std::optional<std::string> ChooseFile(const FileRequest&) override { return dialogue_; }
  // Without a start line the inner Ui is asked.
  std::optional<int> ChooseStartLine(const std::vector<StartLineRow>& rows) override;
  void ProcessEvents() override { inner_.ProcessEvents(); }
  void OpenInEditor(const std::string& file, const std::string& working_folder) override {
    inner_.OpenInEditor(file, working_folder);
  }

 private:
  Ui& inner_;
  std::string dialogue_;
  std::optional<std::int32_t> start_line_;
  MissingStartLine missing_start_line_;
};

class HeadlessSession {
 public:
  struct Setup {
    SessionSetup session;
    std::filesystem::path dialogue;
    std::optional<std::int32_t> start_line;  // for a dialogue without a script
    DialogueChoosingUi::MissingStartLine missing_start_line;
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
  // "Load DLG + SCR" of the dialogue. Loading forgets that the NPC has met
  // the player, so the character is set up after it.
  void LoadDialogue() { session_.ChooseAndLoadDialogue(); }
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
  DialogueChoosingUi choosing_ui_;
  Session session_;
};

}  // namespace quorrin
