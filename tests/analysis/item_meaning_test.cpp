// Condition and action items in words, whether a condition item holds now,
// and the tracer's lines told in words.

#include "analysis/item_meaning.h"

#include <gtest/gtest.h>

#include "analysis/headless_session.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin {
namespace {

const std::filesystem::path kMessages = std::filesystem::path(QUORRIN_TEST_DATA) / "walks" / "messages.scp";

struct MeaningCase {
  FieldKind kind;
  const char* item;
  const char* meaning;
};

constexpr FieldKind kIf = FieldKind::kCondition;
constexpr FieldKind kDo = FieldKind::kAction;

TEST(ItemMeaningTest, EachItemReadsInWordsWithTheNumbersItWrites) {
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
  for (const MeaningCase& c : cases) {
    EXPECT_EQ(ItemMeaning(c.kind, c.item), c.meaning)
        << (c.kind == kIf ? "condition " : "action ") << '"' << c.item << '"';
  }
}

TEST(ItemMeaningTest, AFieldIsReadItemByItemAsTheWalkReadsIt) {
  const std::vector<FieldItem> conditions = FieldItemMeanings(kIf, "gf12 1,  $$ -50 ,pa 3");
  ASSERT_EQ(conditions.size(), 3u);
  EXPECT_EQ(conditions[0].item, "gf 12 1");
  EXPECT_EQ(conditions[1].item, "$$ -50");
  EXPECT_EQ(conditions[1].meaning, "money below 50");
  EXPECT_EQ(conditions[2].meaning, "Party Member 3 is not checked");

  const std::vector<FieldItem> actions = FieldItemMeanings(kDo, "gf12 1, re x,fl 30");
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].item, "gf 12 1");
  EXPECT_EQ(actions[1].item, "re x");
  EXPECT_EQ(actions[1].meaning, "unreadable: 'x' is not a valid integer value");
  EXPECT_EQ(actions[2].meaning, "present line 30 without options");

  // Past the walk's 20 items nothing is read.
  std::string field;
  for (int k = 0; k < 25; ++k) field += (k > 0 ? "," : "") + std::string("gf 1 1");
  EXPECT_EQ(FieldItemMeanings(kIf, field).size(), 20u);
  EXPECT_EQ(FieldItemMeanings(kDo, field).size(), 20u);
}

// A line with one option per condition item: what ConditionItemNow says of
// each item is what the walk decides, in two test states on either side of
// the boundaries.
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
    "{122}{v}{}{1}{lc 1 2}{0}{}\n";

TEST(ItemMeaningTest, WhetherAConditionItemHoldsNowIsWhatTheWalkDecides) {
  testing::TempFolder folder;
  folder.Write("game/dlg/00031Guard.dlg", kGuard);
  std::filesystem::create_directories(folder.path() / "program");
  ScriptedUi ui;
  FixedClock clock{LocalTime{2026, 12, 16, 11, 0, 0}};
  HeadlessSession::Setup setup;
  setup.session.program_folder = folder.path() / "program";
  setup.session.messages_file = kMessages;
  setup.session.game_folder = std::string();
  setup.session.vocabulary_optional = true;
  setup.dialogue = folder.path() / "game" / "dlg" / "00031Guard.dlg";
  setup.start_line = 1;
  HeadlessSession headless(ui, clock, std::move(setup));
  headless.Start();
  headless.LoadDialogue();
  DialogueEngine& engine = headless.engine();

  const auto check = [&](const char* state) {
    ASSERT_TRUE(headless.BeginTest());
    int held = 0;
    for (LineNumber number = 101; number <= 122; ++number) {
      const std::string item = headless.session().dialogue_library().record(number - 100).conditions();
      const ConditionItemState now = ConditionItemNow(item, engine.character(), engine.vars());
      ASSERT_TRUE(now.holds) << state << ": " << item << ": " << now.read;
      const bool listed = headless.PositionOfOption(number) >= 0;
      EXPECT_EQ(*now.holds, listed) << state << ": " << item << " (" << now.read << ")";
      held += listed ? 1 : 0;
    }
    // Both sides of the boundaries occur.
    EXPECT_GT(held, 0) << state;
    EXPECT_LT(held, 22) << state;
  };
  check("the start character");

  headless.SetMember("money", "399");
  headless.SetMember("reaction", "51");
  headless.SetMember("ma", "1");
  headless.SetMember("ta", "1");
  headless.SetMember("stat_charisma", "7");
  headless.SetMember("skills[12]", "3");
  headless.SetMember("skills[11]", "1");
  headless.SetMember("charrace", "1");
  headless.SetMember("metbefore", "1");
  for (const auto& [name, value] : {std::pair{"Rumor 4", "1"},
                                    {"Quest 7", "2"},
                                    {"Global Flag 12", "1"},
                                    {"Global Variable 5", "3"},
                                    {"Local flag 3", "1"},
                                    {"Counter 1", "2"}}) {
    ASSERT_TRUE(headless.SetVariable(name, value)) << name;
  }
  check("the changed character");
}

// A test state without a session.
class ItemStateTest : public ::testing::Test {
 protected:
  ItemStateTest() { vars.SetDefaultRows(); }

  ScriptedUi ui;
  FixedClock clock{LocalTime{2026, 12, 16, 11, 0, 0}};
  Env env{ui, clock, "."};
  WorldVariables vars{env};
  TestCharacter character;
};

TEST_F(ItemStateTest, AConditionItemSaysWhatItReadAndWhyItCannotBeRead) {
  vars.AddRowsNamedIn("gf 12 1, ru 4");
  vars.SetIfPresent("Rumor 4", "1");

  ConditionItemState state = ConditionItemNow("gf 12 1", character, vars);
  EXPECT_EQ(state.holds, false);
  EXPECT_EQ(state.read, "Global Flag 12 is 0");
  state = ConditionItemNow("ru -4", character, vars);  // reads the row without the sign
  EXPECT_EQ(state.holds, false);
  EXPECT_EQ(state.read, "Rumor 4 is 1");
  state = ConditionItemNow("ra 2", character, vars);
  EXPECT_EQ(state.read, "the race is Human");
  state = ConditionItemNow("$$ 50", character, vars);
  EXPECT_EQ(state.holds, true);
  EXPECT_EQ(state.read, "money is 400");
  state = ConditionItemNow("ru 0", character, vars);
  EXPECT_EQ(state.holds, false);
  EXPECT_EQ(state.read, "holds for no value");

  state = ConditionItemNow("gf 99 1", character, vars);
  EXPECT_FALSE(state.holds);
  EXPECT_EQ(state.read, "there is no row Global Flag 99");
  vars.SetIfPresent("Global Flag 12", "up");
  state = ConditionItemNow("gf 12 1", character, vars);
  EXPECT_FALSE(state.holds);
  EXPECT_EQ(state.read, "Global Flag 12 holds no whole number");
  state = ConditionItemNow("pa 3", character, vars);
  EXPECT_FALSE(state.holds);
  EXPECT_EQ(state.read, "");
  state = ConditionItemNow("sk 20 1", character, vars);
  EXPECT_FALSE(state.holds);
  EXPECT_EQ(state.read, "unreadable: there is no skill 20");
  // Unlike the walk, a missing row and a skill item show no box.
  EXPECT_EQ(ui.messages(), std::vector<std::string>{});
}

TEST_F(ItemStateTest, ConditionAndActionTraceLinesAreFollowedByTheirItemsInWords) {
  vars.AddRowsNamedIn("gf 12 1");
  character.money = 40;

  EXPECT_EQ(TraceLineNotes("(Line 7) Condition: gf 12 1, $$ 50,pa 3 == FALSE [0/2]", character, vars),
            (std::vector<std::string>{"    gf 12 1: Global Flag 12 equals 1: FALSE (Global Flag 12 is 0)",
                                      "    $$ 50: money at least 50: FALSE (money is 40)",
                                      "    pa 3: Party Member 3 is not checked"}));
  vars.SetIfPresent("Global Flag 12", "1");
  EXPECT_EQ(TraceLineNotes("(Line 7) Condition: gf12 1, $$ -50 == TRUE [2/2]", character, vars),
            (std::vector<std::string>{"    gf 12 1: Global Flag 12 equals 1: TRUE",
                                      "    $$ -50: money below 50: TRUE"}));
  EXPECT_EQ(TraceLineNotes("(Line 12) Action: gf 12 1, re -5, fl 30", character, vars),
            (std::vector<std::string>{"    gf 12 1: set Global Flag 12 to 1", "    re -5: NPC reaction -5",
                                      "    fl 30: present line 30 without options"}));
  EXPECT_EQ(TraceLineNotes("(Line 3) Action: re x", character, vars),
            (std::vector<std::string>{"    re x: unreadable: 'x' is not a valid integer value"}));

  // Other lines have no notes, lines that only look alike included.
  for (const char* line :
       {"Param 1/2: \"gf 12 1\"", "ERROR Evaluating 101: Yes.", "Script runs on line 0",
        "(Line 7) Condition: gf 12 1", "(Line x) Action: gf 12 1", "Note (Line 7) Action: gf 1 1"}) {
    EXPECT_EQ(TraceLineNotes(line, character, vars), std::vector<std::string>{}) << line;
  }
}

TEST(ItemMeaningTest, ParamLinesAreKnownByTheirShape) {
  EXPECT_TRUE(IsParamTraceLine("Param 1/2: \"gf 12 1\""));
  EXPECT_TRUE(IsParamTraceLine("Param 12/20: \"\""));
  EXPECT_FALSE(IsParamTraceLine("Param 1/2 gf 12 1"));
  EXPECT_FALSE(IsParamTraceLine("Param x/2: \"gf 12 1\""));
  EXPECT_FALSE(IsParamTraceLine("(Line 7) Condition: gf 12 1 == TRUE [1/1]"));
  EXPECT_FALSE(IsParamTraceLine("Parameters 1/2: \"a\""));
}

}  // namespace
}  // namespace quorrin
