// Condition and action items in words, whether a condition item holds now,
// and the tracer's lines told in words.

#include "analysis/item_meaning.h"

#include <gtest/gtest.h>

#include "analysis/headless_session.h"
#include "engine/walk_events.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

const std::filesystem::path kMessages = std::filesystem::path(QUORRIN_TEST_DATA) / "walks" / "messages.scp";

// The kind is part of the case because the same text reads differently in the two fields: gf 12 1
// compares the flag as a condition and sets it as an action.
struct MeaningCase {
  FieldKind kind;
  const char* item;
  const char* meaning;
};

constexpr FieldKind kIf = FieldKind::kCondition;
constexpr FieldKind kDo = FieldKind::kAction;

TEST(ItemMeaningTest, EachItemReadsInWordsWithTheNumbersItWrites) {
  // The sign of a number picks the side, and the code decides who owns the boundary. For $$ 50 and
  // $$ -50 the value 50 belongs to the first only, while ma 10 and ma -10 would both hold at 10.
  // For sk it is the negative form that includes the number: above 2, but at most 5. A $ before a
  // digit marks hexadecimal, so $10 is 16. A missing condition value counts as 0, whereas a
  // missing action value is stored as empty text.
  const MeaningCase cases[] = {
      // Conditions: the boundaries as the walk draws them, in the item's numbers.
      {kIf, "gf 12 1", "Global Flag 12 equals 1"},
      {kIf, "gf12 1", "Global Flag 12 equals 1"},
      {kIf, " gv 5 $10", "Global Variable 5 equals 16"},
      {kIf, "lf 3", "Local flag 3 equals 0"},
      {kIf, "lc 1 2", "Counter 1 equals 2"},
      {kIf, "$$ 50", "money at least 50"},
      {kIf, "$$ -50", "money below 50"},
      {kIf, "re 50", "the NPC's reaction at least 50"},
      {kIf, "re -50", "the NPC's reaction below 50"},
      {kIf, "ma5", "magical aptitude at least 5"},
      {kIf, "ma -10", "magical aptitude at most 10"},
      {kIf, "ta -3", "technological aptitude at most 3"},
      {kIf, "ch 8", "CH at least 8"},
      {kIf, "sk 12 2", "Repair above 2"},
      {kIf, "sk 3 -5", "Throwing at most 5"},
      {kIf, "ps 40", "Persuasion at least 40"},
      {kIf, "ps -40", "Persuasion below 40"},
      {kIf, "ra 2", "the race is Dwarf"},
      {kIf, "ra -1", "the race is not Human"},
      {kIf, "ra 12", "the race is race number 12 (there is none)"},
      {kIf, "me 1", "the NPC has met the player before"},
      {kIf, "me 0", "the NPC has not met the player before"},
      {kIf, "me 2", "met before equals 2, which it never does"},
      {kIf, "ru 4", "Rumor 4 is known"},
      {kIf, "ru -4", "Rumor 4 is not known"},
      {kIf, "ru 0", "never holds (there is no rumor 0)"},
      {kIf, "qu 7 2", "Quest 7 equals 2"},
      {kIf, "qa 7 1", "Quest 7 above 1"},
      {kIf, "qb 7 3", "Quest 7 below 3"},
      // Items the walk neither requires nor checks.
      {kIf, "pa 3", "Party Member 3 is not checked"},
      {kIf, "rp 2", "Reputation 2 is not checked"},
      {kIf, "ch8", "'ch8' is not a condition code: not checked"},
      // Items the walk cannot read: it blocks the option with its error line.
      {kIf, "gf 12 x", "unreadable: 'x' is not a valid integer value"},
      {kIf, "$$ lots", "unreadable: 'lots' is not a valid integer value"},
      {kIf, "sk 16 1", "unreadable: there is no skill 16"},
      {kIf, " ", "unreadable: an empty item"},
      {kIf, "", "unreadable: an empty item"},
      // Actions: values are stored as written, only re and fl read numbers.
      {kDo, "gf 12 1", "set Global Flag 12 to 1"},
      {kDo, "gf12 1", "set Global Flag 12 to 1"},
      {kDo, "gv 5 3", "set Global Variable 5 to 3"},
      {kDo, "gf 12 x", "set Global Flag 12 to x"},
      {kDo, "lf 2", "set Local flag 2 to empty text"},
      {kDo, "lc 0 3", "set Counter 0 to 3"},
      {kDo, "qu 7 3", "set Quest 7 to 3"},
      {kDo, "ru 4", "Rumor 4 becomes known"},
      {kDo, "ru -4", "Rumor 4 becomes unknown"},
      {kDo, "re 5", "NPC reaction +5"},
      {kDo, "re-10", "NPC reaction -10"},
      {kDo, "fl 30", "present line 30 without options"},
      {kDo, "fl30", "'fl30' is not an action code: ignored"},
      {kDo, "pa 3", "'pa' is not an action code: ignored"},
      {kDo, "re x", "unreadable: 'x' is not a valid integer value"},
      {kDo, "fl next", "unreadable: 'next' is not a valid integer value"},
      {kDo, "", "nothing (an empty item)"},
  };
  // The kind goes into the failure message because some items stand in the table once as a
  // condition and once as an action.
  for (const MeaningCase& c : cases) {
    EXPECT_EQ(ItemMeaning(c.kind, c.item), c.meaning)
        << (c.kind == kIf ? "condition " : "action ") << '"' << c.item << '"';
  }
}

// Items are split at commas and stripped of the blanks around them, so uneven spacing in a field
// does not change what is read.
TEST(ItemMeaningTest, AFieldIsReadItemByItemAsTheWalkReadsIt) {
  const std::vector<FieldItem> conditions = FieldItemMeanings(kIf, "gf12 1,  $$ -50 ,pa 3");
  ASSERT_EQ(conditions.size(), 3u);
  // The item comes back in a uniform spelling, with a blank between code and number, even though
  // the field has gf12 1. Compare reported items with this form, not with the text of the dialogue
  // file.
  EXPECT_EQ(conditions[0].item, "gf 12 1");
  EXPECT_EQ(conditions[1].item, "$$ -50");
  EXPECT_EQ(conditions[1].meaning, "money below 50");
  EXPECT_EQ(conditions[2].meaning, "Party Member 3 is not checked");

  const std::vector<FieldItem> actions = FieldItemMeanings(kDo, "gf12 1, re x,fl 30");
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].item, "gf 12 1");
  EXPECT_EQ(actions[1].item, "re x");
  // An unreadable item does not end the reading of the field: fl 30 after it still gets its
  // meaning.
  EXPECT_EQ(actions[1].meaning, "unreadable: 'x' is not a valid integer value");
  EXPECT_EQ(actions[2].meaning, "present line 30 without options");

  // Past the walk's 20 items nothing is read.
  std::string field;
  // The field holds 25 valid items, so only the limit of 20 can shorten the result.
  for (int k = 0; k < 25; ++k) field += (k > 0 ? "," : "") + std::string("gf 1 1");
  EXPECT_EQ(FieldItemMeanings(kIf, field).size(), 20u);
  EXPECT_EQ(FieldItemMeanings(kDo, field).size(), 20u);
}

// A line with one option per condition item, each listed or not as its
// condition holds.
const char* const kGuard =
    "{1}{Papers.}{Papers.}{}{}{}{}\n"
    "{101}{a}{}{1}{$$ 400}{0}{}\n"
    "{102}{b}{}{1}{$$ -400}{0}{}\n"
    "{103}{c}{}{1}{re 51}{0}{}\n"
    "{104}{d}{}{1}{re -51}{0}{}\n"
    "{105}{e}{}{1}{ma -0}{0}{}\n"
    "{106}{f}{}{1}{ta 1}{0}{}\n"
    "{107}{g}{}{1}{ch -7}{0}{}\n"
    "{108}{h}{}{1}{sk 12 2}{0}{}\n"
    "{109}{i}{}{1}{sk 12 -2}{0}{}\n"
    "{110}{j}{}{1}{ps 1}{0}{}\n"
    "{111}{k}{}{1}{ra 2}{0}{}\n"
    "{112}{l}{}{1}{ra -2}{0}{}\n"
    "{113}{m}{}{1}{me 1}{0}{}\n"
    "{114}{n}{}{1}{ru 4}{0}{}\n"
    "{115}{o}{}{1}{ru -4}{0}{}\n"
    "{116}{p}{}{1}{qu 7 2}{0}{}\n"
    "{117}{q}{}{1}{qa 7 1}{0}{}\n"
    "{118}{r}{}{1}{qb 7 2}{0}{}\n"
    "{119}{s}{}{1}{gf12 1}{0}{}\n"
    "{120}{t}{}{1}{gv 5 3}{0}{}\n"
    "{121}{u}{}{1}{lf 3}{0}{}\n"
    "{122}{v}{}{1}{lc 1 2}{0}{}\n"
    "{123}{w}{}{1}{gf 12 1, $$ 50,pa 3}{0}{re -5, gf 12 1}\n"
    "{124}{x}{}{1}{lf 40 1}{0}{}\n"
    "{125}{y}{}{1}{ru 0}{0}{}\n"
    "{126}{z}{}{-9}{}{0}{}\n";

// Runs a real walk over kGuard, so that the words can be held against what the engine decided. The
// constructor stops before BeginTest: each test first changes the character or the variables as it
// needs, then begins the test itself.
class TracerWordsTest : public ::testing::Test {
 protected:
  TracerWordsTest() {
    folder_.Write("game/dlg/00031Guard.dlg", kGuard);
    std::filesystem::create_directories(folder_.path() / "program");
    HeadlessSession::Setup setup;
    setup.session.program_folder = folder_.path() / "program";
    setup.session.messages_file = kMessages;
    setup.session.game_folder = std::string();
    setup.session.vocabulary_optional = true;
    setup.dialogue = folder_.path() / "game" / "dlg" / "00031Guard.dlg";
    setup.start_line = 1;
    headless_ = std::make_unique<HeadlessSession>(ui_, clock_, std::move(setup));
    headless_->Start();
    headless_->LoadDialogue();
    // Switched on before any test begins, so that every walk in these tests is traced in the
    // extended form.
    engine().set_extended_trace(true);
  }

  DialogueEngine& engine() { return headless_->engine(); }
  // The notes under the condition line of option `number`.
  std::vector<std::string> NotesOf(LineNumber number) {
    // Searches from the start of the trace and returns the first match. After a second BeginTest
    // this is right only if the lines of the earlier test are gone from the trace; otherwise the
    // old notes would be compared with the new list.
    const WalkTrace& trace = engine().tracer();
    for (std::size_t i = 0; i < trace.size(); ++i) {
      const TraceLineInfo& info = trace.info(i);
      // The role has to be checked before the event is touched: std::get throws when the variant
      // holds something other than an OptionEvaluation.
      if (info.role != TraceLineInfo::Role::kCondition) continue;
      if (std::get<OptionEvaluation>(*info.event).number == number) return TraceLineNotes(info);
    }
    // Empty when the option has no condition line in the trace, which callers can tell from a
    // traced option by the number of notes.
    return {};
  }

  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 11, 0, 0}};
  // Declared last and therefore destroyed first, while the folder, UI and clock it was given still
  // exist.
  std::unique_ptr<HeadlessSession> headless_;
};

// What the notes say of each item is what the walk decided: TRUE for the
// options it listed and FALSE for the others, in two test states on either
// side of the boundaries.
TEST_F(TracerWordsTest, EachItemsNoteSaysWhatTheWalkDecided) {
  // A failed ASSERT inside the lambda leaves only the lambda, so the second state is still checked
  // when the first one fails.
  const auto check = [&](const char* state) {
    ASSERT_TRUE(headless_->BeginTest());
    int held = 0;
    // Options 101 to 122 carry one item each, so a single note stands for the whole option and can
    // be compared with whether it was listed.
    for (LineNumber number = 101; number <= 122; ++number) {
      const std::vector<std::string> notes = NotesOf(number);
      ASSERT_EQ(notes.size(), 1u) << state << ": option " << number;
      const bool listed = headless_->PositionOfOption(number) >= 0;
      // A note that holds ends with TRUE, while a failed one goes on with the value read, as in
      // "FALSE (money is 40)". The test of the ending therefore tells the two apart.
      EXPECT_TRUE(notes[0].ends_with(": TRUE") == listed) << state << ": " << notes[0];
      held += listed ? 1 : 0;
    }
    // Both sides of the boundaries occur.
    EXPECT_GT(held, 0) << state;
    // There are 22 options from 101 to 122, so fewer than 22 means that at least one was blocked.
    EXPECT_LT(held, 22) << state;
  };
  check("the start character");

  // The values sit right at the boundaries. Money 399 is just short of $$ 400 and satisfies $$
  // -400; reaction 51 satisfies re 51 and fails re -51.
  headless_->SetMember("money", "399");
  headless_->SetMember("reaction", "51");
  headless_->SetMember("ma", "1");
  headless_->SetMember("ta", "1");
  headless_->SetMember("stat_charisma", "7");
  // One above the 2 in options 108 and 109: sk 12 2 wants more than 2 and holds, sk 12 -2 wants at
  // most 2 and fails.
  headless_->SetMember("skills[12]", "3");
  headless_->SetMember("skills[11]", "1");
  // The stored race counts from 0 and the item from 1, so 1 is the Dwarf that ra 2 asks for and ra
  // -2 excludes.
  headless_->SetMember("charrace", "1");
  headless_->SetMember("metbefore", "1");
  // Quest 7 at 2 satisfies qu 7 2 and qa 7 1 (above 1) but fails qb 7 2 (below 2). Local flag 3 at
  // 1 turns lf 3 false, since that item asks for 0.
  for (const auto& [name, value] : {std::pair{"Rumor 4", "1"},
                                    {"Quest 7", "2"},
                                    {"Global Flag 12", "1"},
                                    {"Global Variable 5", "3"},
                                    {"Local flag 3", "1"},
                                    {"Counter 1", "2"}}) {
    // SetVariable returns false for a row that does not exist; unchecked, a misspelled name would
    // leave the state as it was and weaken the comparison.
    ASSERT_TRUE(headless_->SetVariable(name, value)) << name;
  }
  check("the changed character");
}

TEST_F(TracerWordsTest, ConditionAndActionLinesAreFollowedByTheirItemsInWords) {
  headless_->SetMember("money", "40");
  ASSERT_TRUE(headless_->BeginTest());
  // The first item already fails, yet all three are explained. An item that is not checked gets
  // neither TRUE nor FALSE.
  EXPECT_EQ(NotesOf(123), (std::vector<std::string>{"    gf 12 1: Global Flag 12 equals 1: FALSE (Global Flag 12 is 0)",
                                                    "    $$ 50: money at least 50: FALSE (money is 40)",
                                                    "    pa 3: Party Member 3 is not checked"}));
  EXPECT_EQ(NotesOf(102), (std::vector<std::string>{"    $$ -400: money below 400: TRUE"}));

  // Chosen despite its conditions, the option's actions are traced with their items.
  engine().ChooseDespiteConditions(headless_->session().dialogue_library().IndexOfLine(123));
  // Read after the choice, because the action line enters the trace only when the option is taken.
  // The loop keeps the last action line it meets.
  const WalkTrace& trace = engine().tracer();
  std::vector<std::string> action_notes;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (trace.info(i).role == TraceLineInfo::Role::kActions) action_notes = TraceLineNotes(trace.info(i));
  }
  // As an action re -5 is a change by -5, not the comparison "below 5" it would be in a condition
  // field.
  EXPECT_EQ(action_notes, (std::vector<std::string>{"    re -5: NPC reaction -5", "    gf 12 1: set Global Flag 12 to 1"}));

  // Lines that only look alike carry no notes: the notes come with the walk's own lines.
  WalkTrace lookalikes;
  // Appended as bare text, these lines have no walk event behind them. TraceLineNotes must go by
  // that and not parse the wording.
  for (const char* line : {"(Line 7) Condition: gf 12 1 == FALSE [0/1]", "(Line 12) Action: gf 12 1"}) {
    lookalikes.Append(line);
  }
  for (std::size_t i = 0; i < lookalikes.size(); ++i) EXPECT_TRUE(TraceLineNotes(lookalikes.info(i)).empty());
}

// Why an option is blocked, from the walk's own evaluation: the first
// restriction that failed and what it read, or what stopped the walk.
TEST_F(TracerWordsTest, BlockedOptionsSayWhatTheWalkRead) {
  // IN 10 meets the minimum of 1 on the other options, so their conditions alone decide, and it is
  // too high for the -9 of option 126.
  headless_->SetMember("stat_intelligence", "10");
  ASSERT_TRUE(headless_->BeginTest());
  // Evaluations are looked up by record index, hence the step through IndexOfLine. The text for a
  // null result keeps an option that was not evaluated apart from a listed one, for which
  // WhyBlocked returns an empty string.
  const auto why = [&](LineNumber number) {
    const OptionEvaluation* evaluation =
        engine().EvaluationOf(headless_->session().dialogue_library().IndexOfLine(number));
    return evaluation == nullptr ? std::string("(not evaluated)") : WhyBlocked(*evaluation);
  };
  EXPECT_EQ(why(119), "gf 12 1: Global Flag 12 is 0");
  EXPECT_EQ(why(115), "");  // listed: rumor 4 is not known
  EXPECT_EQ(why(111), "ra 2: the race is Human");
  EXPECT_EQ(why(124), "lf 40 1: there is no row Local flag 40");  // 0 to 31 only
  EXPECT_EQ(why(125), "ru 0: holds for no value");
  EXPECT_EQ(why(126), "minimum IQ -9: IN is 10");
  // The text is accepted when it is stored; that it is no number shows only when the walk reads it
  // for gf 12 1.
  ASSERT_TRUE(headless_->SetVariable("Global Flag 12", "up"));
  // The reasons come from the last evaluation, so the walk has to run again before the new value
  // can appear in them.
  ASSERT_TRUE(headless_->BeginTest());
  EXPECT_EQ(why(119), "'gf 12 1': 'up' is not a valid integer value");
}

TEST_F(TracerWordsTest, ParamLinesAreKnownByWhatTheyAreNotByTheirShape) {
  ASSERT_TRUE(headless_->BeginTest());
  const WalkTrace& trace = engine().tracer();
  int params = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const bool param = trace.info(i).role == TraceLineInfo::Role::kParam;
    // Compared in both directions: a Param line without the role fails, and so does the role on a
    // line with other text.
    EXPECT_EQ(param, trace.lines()[i].starts_with("Param ")) << trace.lines()[i];
    params += param ? 1 : 0;
  }
  // Options 101 to 122 give 22, option 123 gives 3, and 124 and 125 give one each. Option 126 has
  // only a minimum IQ and adds none.
  EXPECT_EQ(params, 27);  // one per item of options 101 to 125
}

}  // namespace
}  // namespace quorrin
