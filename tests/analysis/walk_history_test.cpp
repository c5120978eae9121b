// Back and the walk played again after the dialogue is saved.

#include "analysis/walk_history.h"

#include <gtest/gtest.h>

#include <map>

#include "analysis/blocked_options.h"
#include "analysis/headless_session.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

const std::filesystem::path kMessages = std::filesystem::path(QUORRIN_TEST_DATA) / "walks" / "messages.scp";

// No script: the walk starts at line 1. Option 101 sets a flag; line 2
// offers 103 only when it is up. Options 106 to 108 are blocked for the
// start character.
const char* const kMill =
    "{1}{Flour or bread?}{Flour or bread?}{}{}{}{}\n"
    "{101}{Flour.}{}{1}{}{2}{gf 5 1}\n"
    "{102}{Nothing.}{}{1}{}{0}{}\n"
    "{106}{Free bread?}{}{9}{}{3}{}\n"
    "{107}{A dwarf's loaf.}{}{1}{ra 2}{3}{}\n"
    "{108}{The guild sent me.}{}{1}{gf 12 1}{3}{}\n"
    "{2}{One sack.}{One sack.}{}{}{}{}\n"
    "{103}{And bread.}{}{1}{gf 5 1}{3}{gv 8 2}\n"
    "{104}{Thanks.}{}{1}{}{0}{}\n"
    "{3}{Fresh this morning.}{Fresh this morning.}{}{}{}{}\n"
    "{105}{Bye.}{}{1}{}{0}{}\n";

class WalkHistoryTest : public ::testing::Test {
 protected:
  WalkHistoryTest() {
    dialogue_ = folder_.Write("game/dlg/00012Mill.dlg", kMill);
    HeadlessSession::Setup setup;
    setup.session.program_folder = folder_.path() / "program";
    setup.session.messages_file = kMessages;
    setup.session.game_folder = std::string();
    setup.session.vocabulary_optional = true;
    setup.dialogue = dialogue_;
    // With no script to name an opening line, the start line has to be given here; the reload test
    // relies on its being kept.
    setup.start_line = 1;
    std::filesystem::create_directories(folder_.path() / "program");
    headless_ = std::make_unique<HeadlessSession>(ui_, clock_, std::move(setup));
    headless_->Start();
    headless_->LoadDialogue();
    // The history is built on a session that is already started and loaded. Tests then begin and
    // choose through history_ and not through headless_, so that the steps are recorded.
    history_ = std::make_unique<WalkHistory>(headless_->session());
  }

  DialogueEngine& engine() { return headless_->engine(); }
  // A failed ASSERT leaves only this helper, so the calling test goes on and may report further
  // failures that follow from the first.
  void Choose(LineNumber number) {
    const ListPosition position = headless_->PositionOfOption(number);
    ASSERT_GE(position, 0) << "option " << number << " is not listed";
    history_->Choose(position);
  }
  // A transcript file that does not exist reads as empty.
  std::string Transcript() {
    const auto file = engine().transcript_file();
    return std::filesystem::exists(file) ? ReadWholeFile(file) : std::string();
  }
  std::string Variable(const std::string& name) { return engine().vars().GetOrWarn(name); }

  testing::TempFolder folder_;
  std::filesystem::path dialogue_;
  FixedClock clock_{LocalTime{2026, 12, 16, 11, 0, 0}};
  ScriptedUi ui_;
  std::unique_ptr<HeadlessSession> headless_;
  // Members are destroyed in reverse order, so the history goes before the session it was built
  // on, and the session before the user interface, clock and folder.
  std::unique_ptr<WalkHistory> history_;
};

TEST_F(WalkHistoryTest, backStepsToTheStartAndForwardAgainGivesTheSameWalk) {
  history_->BeginTest();
  const std::string at_start = Transcript();
  const std::size_t tracer_at_start = engine().tracer().size();
  Choose(101);
  const std::string after_flour = Transcript();
  const std::string npc_after_flour = engine().npc_line().text();
  Choose(103);
  EXPECT_EQ(Variable("Global Variable 8"), "2");
  EXPECT_EQ(history_->choices(), (std::vector<LineNumber>{101, 103}));

  // Undoing 103 takes back only its own effect: Global Variable 8 returns to 0, while Global Flag
  // 5, set by 101, stays 1 until the second Back.
  history_->Back();
  EXPECT_EQ(Variable("Global Variable 8"), "0");
  EXPECT_EQ(Variable("Global Flag 5"), "1");
  EXPECT_EQ(engine().npc_line().text(), npc_after_flour);
  EXPECT_EQ(Transcript(), after_flour);
  history_->Back();
  EXPECT_EQ(Variable("Global Flag 5"), "0");
  EXPECT_EQ(Transcript(), at_start);
  EXPECT_EQ(engine().tracer().size(), tracer_at_start);
  // Beginning the test is not a step that Back can undo, so the history is used up once the first
  // choice is taken back.
  EXPECT_FALSE(history_->can_go_back());
  history_->Back();  // nothing left to undo
  EXPECT_EQ(Transcript(), at_start);

  Choose(101);
  Choose(103);
  const std::string forward = Transcript();
  EXPECT_EQ(Variable("Global Variable 8"), "2");
  EXPECT_NE(forward.find("Fresh this morning."), std::string::npos) << forward;
}

TEST_F(WalkHistoryTest, aSavedEditIsShownAtTheSamePointWithTheSameSetup) {
  // The value 7 is set before the test begins, so the replay has to start from it. Choosing 103
  // overwrites it with 2, and only Back at the end shows that it was there.
  headless_->SetVariable("Global Variable 8", "7");
  history_->BeginTest();
  Choose(101);
  Choose(103);

  std::string edited = kMill;
  while (edited.find("Fresh this morning.") != std::string::npos) {
    edited.replace(edited.find("Fresh this morning."), 19, "Baked at dawn.");
  }
  WriteFile(dialogue_, edited);
  const std::size_t boxes = ui_.messages().size();
  EXPECT_EQ(history_->ReloadAndReplay(), std::nullopt);
  // Without a script, the start line chosen before is kept without asking.
  EXPECT_EQ(ui_.messages().size(), boxes);
  EXPECT_EQ(engine().npc_line().text(), "Baked at dawn.");
  EXPECT_EQ(history_->choices(), (std::vector<LineNumber>{101, 103}));
  EXPECT_EQ(Variable("Global Variable 8"), "2");
  // The transcript holds the walk once, as played on the new text.
  const std::string transcript = Transcript();
  EXPECT_EQ(transcript.find("Fresh this morning."), std::string::npos) << transcript;
  // Equal first and last positions mean the text does not occur a second time, as it would if the
  // replay were added to the old transcript.
  EXPECT_EQ(transcript.find("Flour."), transcript.rfind("Flour.")) << transcript;
  // Back goes to before 103 of the new walk, where the setup's value stands.
  history_->Back();
  EXPECT_EQ(Variable("Global Variable 8"), "7");
}

TEST_F(WalkHistoryTest, theWalkStopsWhereTheChosenOptionIsNoLongerListed) {
  history_->BeginTest();
  Choose(101);
  Choose(103);
  std::string edited = kMill;
  // The "{3}" belongs to the search because "{gf 5 1}" alone would first match the action of
  // option 101. With it, the condition of 103 is found and now asks for 9, while 101 still sets
  // the flag to 1, so 103 is not listed on replay.
  edited.replace(edited.find("{gf 5 1}{3}"), 11, "{gf 5 9}{3}");
  WriteFile(dialogue_, edited);
  const auto stop = history_->ReloadAndReplay();
  ASSERT_TRUE(stop.has_value());
  // The same message is returned, shown in the status and added as the last tracer line. The
  // choices that could be replayed are kept, here 101 alone.
  EXPECT_EQ(*stop, "The walk stops at line 2: option 103 is no longer listed");
  EXPECT_EQ(headless_->session().status.text(), *stop);
  EXPECT_EQ(engine().tracer().lines().back(), *stop);
  EXPECT_EQ(engine().npc_line().text(), "One sack.");
  EXPECT_EQ(history_->choices(), (std::vector<LineNumber>{101}));

  // A dialogue file that is gone is not loaded; the walk stays.
  std::filesystem::remove(dialogue_);
  // No value comes back for a missing file either, so a caller cannot tell from the result alone
  // that the walk was played again; the status text tells it.
  EXPECT_EQ(history_->ReloadAndReplay(), std::nullopt);
  EXPECT_NE(headless_->session().status.text().find("is gone"), std::string::npos);
  EXPECT_EQ(engine().npc_line().text(), "One sack.");
  EXPECT_TRUE(history_->can_go_back());
}

TEST_F(WalkHistoryTest, loadingADialogueStartsANewHistory) {
  history_->BeginTest();
  Choose(101);
  ASSERT_TRUE(history_->can_go_back());
  // The load goes through the session and not through history_, and the history still has to
  // notice it and drop its steps.
  headless_->LoadDialogue();
  EXPECT_FALSE(history_->can_go_back());
  EXPECT_TRUE(history_->choices().empty());
}

TEST_F(WalkHistoryTest, blockedOptionsSayWhatFailedAndCanBeChosenAnyway) {
  history_->BeginTest();
  std::vector<std::pair<LineNumber, std::string>> blocked;
  for (const BlockedOption& b : BlockedOptions(engine(), headless_->session().dialogue_library())) {
    blocked.emplace_back(b.number, b.why);
  }
  // Each reason gives the failed item as written and then the actual state. Options 101 and 102
  // have no failing condition and are absent.
  EXPECT_EQ(blocked, (std::vector<std::pair<LineNumber, std::string>>{
                         {106, "minimum IQ 9: IN is 8"},
                         {107, "ra 2: the race is Human"},
                         {108, "gf 12 1: Global Flag 12 is 0"},
                     }));

  // Entry 2 is option 108. The call takes the entry's index, which is neither the option number
  // nor the position in this list.
  history_->ChooseDespiteConditions(BlockedOptions(engine(), headless_->session().dialogue_library())[2].index);
  EXPECT_EQ(engine().npc_line().text(), "Fresh this morning.");
  // The notice is the last tracer line but one, as the choice itself adds another line after it.
  EXPECT_EQ(engine().tracer().lines().at(engine().tracer().size() - 2),
            "Option 108 is chosen although its conditions fail.");
  // A reload chooses it anyway again; Back undoes it like any choice.
  WriteFile(dialogue_, std::string(kMill));
  // The file is written with the same text, so 108 is still blocked. The replay gets through only
  // because the history remembers that this choice was made despite its conditions.
  EXPECT_EQ(history_->ReloadAndReplay(), std::nullopt);
  EXPECT_EQ(engine().npc_line().text(), "Fresh this morning.");
  history_->Back();
  EXPECT_EQ(engine().npc_line().text(), "Flour or bread?");
  EXPECT_EQ(BlockedOptions(engine(), headless_->session().dialogue_library()).size(), 3u);
}

TEST_F(WalkHistoryTest, eachStepNotesWhatItChangedAndAReloadIsOneStep) {
  // The count is checked as it goes: beginning a test, a choice, Back, a reload and a load each
  // add one. The lambda refers to steps, which is declared before the subscriptions and so
  // outlives them.
  int steps = 0;
  Subscriptions counting;
  counting.Add(history_->stepped, [&steps] { ++steps; });
  using Changed = std::map<std::string, std::string>;

  // A value typed between steps is not what the next step changed.
  ASSERT_TRUE(headless_->SetVariable("Global Flag 12", "1"));
  history_->BeginTest();
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(history_->last_step().empty());
  Choose(101);
  // The map holds the value from before the step, not the new one: the flag went from 0 to 1, so
  // "0" is noted.
  EXPECT_EQ(history_->last_step().variables, (Changed{{"Global Flag 5", "0"}}));
  EXPECT_FALSE(history_->last_step().reaction_before);
  // This 7 is a list position passed straight to the history, unlike the helper's option numbers.
  // A choice that does nothing must leave both the count and the last step as they were.
  history_->Choose(7);  // no option listed there: no step
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(history_->last_step().variables, (Changed{{"Global Flag 5", "0"}}));
  Choose(103);
  EXPECT_EQ(history_->last_step().variables, (Changed{{"Global Variable 8", "0"}}));
  history_->Back();
  // Back is noted like any other step: the variable went from 2 to 0, so the value before it is 2.
  EXPECT_EQ(history_->last_step().variables, (Changed{{"Global Variable 8", "2"}}));
  EXPECT_EQ(steps, 4);
  Choose(104);  // changes nothing, and clears what the last step changed
  EXPECT_TRUE(history_->last_step().empty());
  EXPECT_EQ(steps, 5);

  // Values survive into the next test: the flag is up already.
  history_->BeginTest();
  Choose(101);
  // Global Flag 5 is still 1 from the first test, so setting it to 1 again is no change.
  EXPECT_TRUE(history_->last_step().empty());
  Choose(103);
  EXPECT_EQ(steps, 8);
  // The reload plays Begin and two choices again: one step, which changed
  // what the edit changed.
  std::string edited = kMill;
  edited.replace(edited.find("{gv 8 2}"), 8, "{gv 8 5}");
  WriteFile(dialogue_, edited);
  EXPECT_EQ(history_->ReloadAndReplay(), std::nullopt);
  EXPECT_EQ(steps, 9);
  // The step compares the state before the reload with the state after the replay, 2 against 5.
  // The value that the variable passes through while the walk is played again is not reported.
  EXPECT_EQ(history_->last_step().variables, (Changed{{"Global Variable 8", "2"}}));
  EXPECT_EQ(Variable("Global Variable 8"), "5");

  headless_->LoadDialogue();  // another load forgets it
  EXPECT_TRUE(history_->last_step().empty());
  EXPECT_EQ(steps, 10);
}

}  // namespace
}  // namespace quorrin
