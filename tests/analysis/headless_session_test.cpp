// Driving a session without a window: the questions it answers itself, the
// set-up steps, and choices by option line number.

#include "analysis/headless_session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/walk_replay.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

const std::filesystem::path kMessages = std::filesystem::path(QUORRIN_TEST_DATA) / "walks" / "messages.scp";

// No script beside it: the walk starts at a chosen line.
const char* const kGate =
    "{1}{Halt.}{Halt.}{}{}{}{}\n"
    "{101}{Let me pass.}{}{1}{gf 3 1}{2}{}\n"
    "{102}{I have a pass.}{}{1}{}{2}{gv 4 9}\n"
    "{2}{Go on, @PCNAME@.}{Go on, @PCNAME@.}{}{}{}{}\n";

// Sessions made in one test share the folder, the clock, ui_ and missing_, so whatever an earlier
// session left in those is still there when a later one runs.
class HeadlessSessionTest : public ::testing::Test {
 protected:
  HeadlessSessionTest() { folder_.Write("game/dlg/00077Gate.dlg", kGate); }

  // Without a start line the session has to ask the UI for one. The callback writes to missing_
  // through this, so a session must not outlive the fixture.
  std::unique_ptr<HeadlessSession> Make(std::optional<std::int32_t> start) {
    HeadlessSession::Setup setup;
    setup.session.program_folder = folder_.path() / "program";
    setup.session.messages_file = kMessages;
    setup.session.game_folder = std::string();
    setup.session.vocabulary_optional = true;
    setup.dialogue = folder_.path() / "game" / "dlg" / "00077Gate.dlg";
    setup.start_line = start;
    setup.missing_start_line = [this](std::int32_t line) { missing_.push_back(line); };
    std::filesystem::create_directories(folder_.path() / "program");
    return std::make_unique<HeadlessSession>(ui_, clock_, std::move(setup));
  }

  testing::TempFolder folder_;
  FixedClock clock_{LocalTime{2026, 12, 16, 11, 0, 0}};
  ScriptedUi ui_;
  std::vector<std::int32_t> missing_;
};

TEST_F(HeadlessSessionTest, loadsTheDialogueAtItsStartLineAndChoosesByOptionNumber) {
  auto headless = Make(1);
  headless->Start();
  headless->LoadDialogue();
  EXPECT_EQ(headless->session().dialogue_library().record_count(), 4);

  headless->SetMember("charname", "Ida");
  EXPECT_TRUE(headless->SetVariable("Global Variable 4", "2"));
  // A name without a row is refused, and the refusal must not create the row as a side effect.
  EXPECT_FALSE(headless->SetVariable("Global Variable 99", "2"));
  EXPECT_FALSE(headless->engine().vars().Has("Global Variable 99"));

  ASSERT_TRUE(headless->BeginTest());
  // Option 101 needs Global Flag 3: only 102 is listed.
  EXPECT_EQ(headless->PositionOfOption(101), -1);
  // Positions count the listed options from 0, not the options in the file: 102 comes second in
  // the file but takes position 0 because 101 is not listed.
  const int position = headless->PositionOfOption(102);
  ASSERT_EQ(position, 0);
  ASSERT_TRUE(headless->ChooseOption(position));
  EXPECT_EQ(headless->engine().current_line(), 2);
  // The action gv 4 9 of option 102 replaces the 2 stored before the test began.
  EXPECT_EQ(headless->engine().vars().GetOrWarn("Global Variable 4"), "9");
  const auto transcript = ReadTranscriptLines(headless->transcript_file());
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript.back(), "Gate: Go on, Ida.");
  headless->Shutdown();

  // The file dialog and the start line selection were answered, never shown.
  for (const auto& event : ui_.events()) {
    EXPECT_NE(event.type, ScriptedUi::EventType::kFile);
    EXPECT_NE(event.type, ScriptedUi::EventType::kStartLine);
  }
  EXPECT_TRUE(missing_.empty());
}

TEST_F(HeadlessSessionTest, aStartLineThatIsNoNpcLineIsReportedAndWithoutOneTheUiIsAsked) {
  auto headless = Make(101);
  headless->Start();
  headless->LoadDialogue();
  EXPECT_EQ(missing_, std::vector<std::int32_t>{101});

  // Drops the events of the session above, so that the count at the end covers the second session
  // alone.
  ui_.Clear();
  ui_.QueueStartLine(1);  // the second NPC line, line 2
  auto asking = Make(std::nullopt);
  asking->Start();
  asking->LoadDialogue();
  ASSERT_TRUE(asking->BeginTest());
  EXPECT_EQ(asking->engine().current_line(), 2);
  // Exactly one question: a start line that was asked for twice would fail here as well.
  EXPECT_EQ(std::count_if(ui_.events().begin(), ui_.events().end(),
                          [](const auto& event) { return event.type == ScriptedUi::EventType::kStartLine; }),
            1);
}

}  // namespace
}  // namespace quorrin
