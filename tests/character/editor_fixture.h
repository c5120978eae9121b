#pragma once
// A started session in a program folder of its own with the character
// editor the program would build, a scripted Ui and the shipped tool scripts
// and messages.scp.

#include <gtest/gtest.h>

#include <memory>

#include "character/character_editor.h"
#include "engine/session.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin::testing {

class EditorFixture : public ::testing::Test {
 protected:
  EditorFixture() {
    std::filesystem::create_directories(program_);
    SessionSetup setup;
    setup.program_folder = program_;
    setup.game_folder = (folder_.path() / "game").string();
    setup.vocabulary_optional = true;
    session_ = std::make_unique<Session>(ui_, clock_, std::move(setup));
    editor_ = std::make_unique<CharacterEditor>(*session_);
    session_->Start();
    ui_.Clear();
  }

  TestCharacter& character() { return session_->engine().character(); }
  CharacterControls& controls() { return editor_->controls(); }

  TempFolder folder_;
  std::filesystem::path program_ = folder_.path() / "program";
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 3, 4, 10, 0, 0}};
  std::unique_ptr<Session> session_;
  std::unique_ptr<CharacterEditor> editor_;
};

}  // namespace quorrin::testing
