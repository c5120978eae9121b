// Snapshots of the test state: a walk taken back to a snapshot after a detour
// and continued ends exactly as the walk played straight through.

#include <gtest/gtest.h>

#include "analysis/headless_session.h"
#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

const std::filesystem::path kMessages = std::filesystem::path(QUORRIN_TEST_DATA) / "walks" / "messages.scp";

// A generic greeting (drawn at random), a generic option, conditions on a
// variable the dialogue sets itself, a flashed line, a reaction change, and
// an option back into the script, which opens the dialogue elsewhere.
const char* const kYard =
    "{1}{G:}{G:}{}{}{}{gv 3 1}\n"
    "{101}{E:}{}{1}{}{2}{re 5}\n"
    "{102}{Tell me more.}{}{1}{gv 3 1}{3}{gf 7 1}\n"
    "{103}{Back to the script.}{}{1}{}{-1}{}\n"
    "{2}{Fine.}{Fine.}{}{}{}{fl 10}\n"
    "{104}{Again.}{}{1}{}{1}{}\n"
    "{105}{Bye.}{}{1}{}{0}{}\n"
    "{3}{More, then.}{More, then.}{}{}{}{gv 3 2}\n"
    "{106}{Again.}{}{1}{}{1}{}\n"
    "{10}{(A dog barks.)}{(A dog barks.)}{}{}{}{}\n"
    "{20}{From the script.}{From the script.}{}{}{}{}\n"
    "{107}{Again.}{}{1}{}{1}{}\n";

const std::vector<LineNumber> kWalk = {102, 106, 101, 104, 103, 107, 101, 105};

// What a walk leaves behind, everything a snapshot covers.
struct Final {
  std::string transcript;
  std::vector<std::string> variables;
  std::vector<std::string> descriptions;
  std::vector<std::string> tracer;
  std::vector<std::string> script_execution;
  std::string npc_line;
  std::vector<std::string> options;
  TestCharacter character;
  bool running = false;
  LineNumber current_line = 0;
  int next_draw = 0;  // the random generator's next number

  // The defaulted comparison takes in each field, so a field added here is compared without
  // further code, as long as its type has == and FinalOf fills it.
  bool operator==(const Final&) const = default;
};

class SnapshotTest : public ::testing::Test {
 protected:
  SnapshotTest() {
    folder_.Write("game/dlg/00031Yard.dlg", kYard);
    std::filesystem::create_directories(folder_.path() / "game" / "scr");
    WriteGameScriptFile(folder_.path() / "game" / "scr" / "00031Yard.scr",
                        CompileGameScriptSource("line then 4 n1\nline then 4 n20\n"));
  }

  std::unique_ptr<HeadlessSession> Begin(const std::string& program) {
    HeadlessSession::Setup setup;
    setup.session.program_folder = folder_.path() / program;
    setup.session.messages_file = kMessages;
    setup.session.game_folder = std::string();
    setup.session.vocabulary_optional = true;
    setup.dialogue = folder_.path() / "game" / "dlg" / "00031Yard.dlg";
    std::filesystem::create_directories(folder_.path() / program);
    auto headless = std::make_unique<HeadlessSession>(ui_, clock_, std::move(setup));
    headless->Start();
    // The seed is fixed before the dialogue is loaded and the test begins, so that sessions which
    // make the same choices draw the same random texts and can be compared.
    headless->session().env().random().Seed(7);
    headless->LoadDialogue();
    headless->SetMember("charname", "Ida");
    // This is EXPECT because a fatal ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(headless->BeginTest());
    return headless;
  }

  static void Play(HeadlessSession& headless, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const ListPosition position = headless.PositionOfOption(kWalk[k]);
      ASSERT_GE(position, 0) << "choice " << k << " (option " << kWalk[k] << ")";
      ASSERT_TRUE(headless.ChooseOption(position));
    }
  }

  // Another way than the walk's from here: up to two choices of options the
  // walk does not take next.
  static void Detour(HeadlessSession& headless, std::size_t next) {
    DialogueEngine& engine = headless.engine();
    for (int step = 0; step < 2 && engine.dialogue_running() && engine.option_count() > 0; ++step) {
      ListPosition position = 0;
      if (step == 0 && next < kWalk.size() && engine.listed_options()[0].number == kWalk[next]) {
        position = engine.option_count() > 1 ? 1 : -1;
      }
      if (position < 0) return;
      headless.ChooseOption(position);
    }
  }

  static Final FinalOf(HeadlessSession& headless) {
    DialogueEngine& engine = headless.engine();
    Final final;
    final.transcript = ReadWholeFile(headless.transcript_file());
    for (const auto& row : engine.vars().rows()) final.variables.push_back(row.name + "=" + row.value);
    final.descriptions = engine.vars().descriptions().lines();
    final.tracer = engine.tracer().lines();
    final.script_execution = engine.script_execution().lines();
    final.npc_line = engine.npc_line().text();
    final.options = engine.options().lines();
    final.character = engine.character();
    final.running = engine.dialogue_running();
    final.current_line = engine.current_line();
    // Drawing advances the generator, so FinalOf changes the state it reports on. It has to come
    // last, or be followed by a restore.
    final.next_draw = headless.session().env().random().Below(1000000);
    return final;
  }

  testing::TempFolder folder_;
  FixedClock clock_{LocalTime{2026, 12, 16, 11, 0, 0}};
  ScriptedUi ui_;
};

TEST_F(SnapshotTest, aWalkRestoredAfterADetourEndsAsTheWalkPlayedStraightThrough) {
  auto straight = Begin("straight");
  Play(*straight, 0, kWalk.size());
  const Final expected = FinalOf(*straight);
  // These checks make sure the straight walk really left something behind; otherwise two empty
  // results could compare equal and prove nothing.
  ASSERT_FALSE(expected.running) << "the walk ends with Bye";
  ASSERT_NE(expected.transcript.find("Ida: Tell me more."), std::string::npos);
  ASSERT_NE(expected.tracer.size(), 0u);
  ASSERT_NE(expected.script_execution.size(), 0u);

  // Snapshot after every prefix of the walk, including none and all of it.
  for (std::size_t prefix = 0; prefix <= kWalk.size(); ++prefix) {
    SCOPED_TRACE("snapshot after " + std::to_string(prefix) + " choices");
    auto headless = Begin("prefix" + std::to_string(prefix));
    Play(*headless, 0, prefix);
    const TestStateSnapshot snapshot = headless->engine().TakeSnapshot();
    Detour(*headless, prefix);
    headless->engine().RestoreSnapshot(snapshot);
    Play(*headless, prefix, kWalk.size());
    EXPECT_TRUE(FinalOf(*headless) == expected);
  }
}

TEST_F(SnapshotTest, restoringTwiceFromOneSnapshotGivesTheSameStateEachTime) {
  auto headless = Begin("twice");
  Play(*headless, 0, 3);
  const TestStateSnapshot snapshot = headless->engine().TakeSnapshot();
  const std::string transcript_then = ReadWholeFile(headless->transcript_file());
  const auto variables_then = headless->engine().vars().rows().size();

  // Playing to the end adds to the transcript file on disk, so the restore has to take back the
  // file as well as the state in memory.
  Play(*headless, 3, kWalk.size());
  headless->engine().RestoreSnapshot(snapshot);
  EXPECT_EQ(ReadWholeFile(headless->transcript_file()), transcript_then);
  EXPECT_EQ(headless->engine().vars().rows().size(), variables_then);
  // The number drawn here moves the generator on, so the second comparison also shows that
  // restoring brings the generator back.
  const Final first = FinalOf(*headless);

  Detour(*headless, 3);
  headless->engine().RestoreSnapshot(snapshot);
  EXPECT_TRUE(FinalOf(*headless) == first);
}

}  // namespace
}  // namespace quorrin
