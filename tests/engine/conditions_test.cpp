/*
 * Checks which player options the dialogue engine lets through, and which boxes, notes and trace
 * lines the evaluation leaves behind. A test loads a short dialogue script written inline,
 * prepares the character and the world variable rows, then asks the engine about an option by its
 * place in the loaded dialogue, counted from 0. Rows have to exist before a condition reads them,
 * because a lookup that finds no row blocks the option as an error. The later tests run the same
 * evaluation with skill tests as notes, through a presented line with a snapshot, and with the
 * extended trace on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_fixture.h"

namespace quorrin {
namespace {

using testing::EngineFixture;

class ConditionsTest : public ::testing::Test {
 protected:
  // Loads a dialogue of one NPC line and one option, and evaluates the option.
  bool Eval(const std::string& condition, const std::string& gender = "", const std::string& iq = "1") {
    // The NPC line takes index 0, so the option under test is index 1. Its fields are number,
    // text, gender, minimum intelligence, condition and two left empty.
    f_.Load("{1}{Hi}{Hi}{}{}{}{}{2}{Option}{" + gender + "}{" + iq + "}{" + condition + "}{}{}");
    // Without this, a condition on a row outside the defaults would fail for the missing row and
    // not for its value.
    engine_.vars().AddRowsNamedIn(condition);
    return engine_.OptionPasses(1);
  }

  EngineFixture f_;
  // Refers into f_, so f_ must stay declared before it.
  DialogueEngine& engine_ = f_.engine_;
};

// One row of the table below: setup changes the default character or the variable rows, and passes
// is the answer expected afterwards.
struct ConditionCase {
  const char* condition;
  std::function<void(TestCharacter&, WorldVariables&)> setup;
  bool passes;
};

TEST_F(ConditionsTest, eachCodeHasItsOwnBoundaries) {
  auto none = [](TestCharacter&, WorldVariables&) {};
  auto character = [](std::function<void(TestCharacter&)> set) {
    return [set](TestCharacter& c, WorldVariables&) { set(c); };
  };
  // SetIfPresent needs the row to be there already, so the loop adds the rows a condition names
  // before it calls setup.
  auto row = [](const char* name, const char* value) {
    return [name, value](TestCharacter&, WorldVariables& v) { v.SetIfPresent(name, value); };
  };
  // Adds its row itself, with the unsigned code, so the "ru -4" cases work on the same Rumor 4 row
  // as the "ru 4" ones.
  auto rumor4 = [](const char* value) {
    return [value](TestCharacter&, WorldVariables& v) {
      v.AddRowsNamedIn("ru 4");
      v.SetIfPresent("Rumor 4", value);
    };
  };
  // Cases come in groups around a limit. The default reaction meets "re 50" but not "re 51", and
  // "re -50" asks for less than 50, so 49 passes. "ra" counts from one while the race field counts
  // from zero: "ra 4" matches race 3. "ps" reads skill 11, where 5 meets "ps 5" and 4 meets "ps
  // -5". Codes such as "zz" do not block an option.
  const ConditionCase cases[] = {
      {"re 50", none, true},
      {"re -50", none, false},
      {"re -50", character([](auto& c) { c.reaction = 49; }), true},
      {"re 51", none, false},
      {"$$ 400", none, true},
      {"$$400", character([](auto& c) { c.money = 399; }), false},
      {"$$ -400", none, false},
      {"$$ -400", character([](auto& c) { c.money = 399; }), true},
      {"ma -10", character([](auto& c) { c.magical_aptitude = 10; }),
       true},  // ma, ta, ch: the minus includes the value
      {"ma -10", character([](auto& c) { c.magical_aptitude = 11; }), false},
      {"ma 10", character([](auto& c) { c.magical_aptitude = 10; }), true},
      {"ma8", character([](auto& c) { c.magical_aptitude = 7; }), false},
      {"ta -5", character([](auto& c) { c.tech_aptitude = -5; }), true},
      {"ta 1", none, false},
      {"ch 8", none, true},
      {"ch 9", none, false},
      {"ch -8", none, true},
      {"ch -7", none, false},
      {"ch9", none, true},  // ch is not spaced out: the item is ignored
      {"ps 5", character([](auto& c) { c.skills[11] = 5; }), true},
      {"ps 5", character([](auto& c) { c.skills[11] = 4; }), false},
      {"ps -5", character([](auto& c) { c.skills[11] = 5; }), false},
      {"ps -5", character([](auto& c) { c.skills[11] = 4; }), true},
      {"sk 3 5", character([](auto& c) { c.skills[3] = 5; }), false},  // strictly greater
      {"sk 3 5", character([](auto& c) { c.skills[3] = 6; }), true},
      {"sk 3 -5", character([](auto& c) { c.skills[3] = 5; }), true},
      {"sk 3 -5", character([](auto& c) { c.skills[3] = 6; }), false},
      {"ra 1", none, true},
      {"ra -1", none, false},
      {"ra -1", character([](auto& c) { c.race = 3; }), true},
      {"ra 4", character([](auto& c) { c.race = 3; }), true},
      {"me 1", character([](auto& c) { c.met_before = true; }), true},
      {"me 0", none, true},
      {"me 1", none, false},
      {"ru 4", rumor4("1"), true},
      {"ru -4", rumor4("1"), false},
      {"ru -4", rumor4("0"), true},
      {"ru 4", rumor4("0"), false},
      {"ru 0", none, false},
      {"qu 7 2", row("Quest 7", "2"), true},
      {"qa 7 1", row("Quest 7", "2"), true},
      {"qb 7 3", row("Quest 7", "2"), true},
      {"qa 7 2", row("Quest 7", "2"), false},
      {"qb 7 2", row("Quest 7", "2"), false},
      {"gf 12 1", row("Global Flag 12", "1"), true},
      {"gf12 0", row("Global Flag 12", "1"), false},
      {"gv 5 -3", row("Global Variable 5", "-3"), true},
      {"lf 3", none, true},
      {"lf 3 1", none, false},
      {"lc 1 2", row("Counter 1", "2"), true},
      {"gf 12 1, ch 9", row("Global Flag 12", "1"), false},
      {"gf 12 1, pa 3, rp 1, zz 4", row("Global Flag 12", "1"), true},
  };
  for (const auto& c : cases) {
    // A fresh character for each case keeps a value set by one from deciding the next.
    engine_.character() = TestCharacter{};
    f_.Load("{1}{Hi}{Hi}{}{}{}{}{2}{Option}{}{1}{" + std::string(c.condition) + "}{}{}");
    engine_.vars().SetDefaultRows();
    engine_.vars().AddRowsNamedIn(c.condition);
    c.setup(engine_.character(), engine_.vars());
    EXPECT_EQ(engine_.OptionPasses(1), c.passes) << c.condition;
  }
}

// A negative minimum works as a maximum: "-3" lets intelligence 3 through and stops 4.
TEST_F(ConditionsTest, genderAndMinimumIntelligence) {
  struct Case {
    const char* gender;
    const char* iq;
    std::int32_t character_gender;
    std::int32_t intelligence;
    bool passes;
  };
  const Case cases[] = {
      {"", "1", 0, 1, true},   {"", "2", 0, 1, false}, {"", "-3", 0, 3, true},  {"", "-3", 0, 4, false},
      {"", "0", 0, 0, true},   {"1", "1", 1, 8, true}, {"1", "1", 0, 8, false}, {"0", "1", 0, 8, true},
      {"", "5,2", 0, 1, true},  // a minimum with a comma is ignored
  };
  for (const auto& c : cases) {
    engine_.character().gender = c.character_gender;
    engine_.character().stat_intelligence = c.intelligence;
    EXPECT_EQ(Eval("", c.gender, c.iq), c.passes) << c.gender << " / " << c.iq << " / IN " << c.intelligence;
  }
}

// A false result alone could also mean a condition that is simply not met; the ERROR line tells
// the two apart. In the "me 0" items both outer conditions hold for a new character, so only the
// blank item can block.
TEST_F(ConditionsTest, anErrorBlocksTheOptionAndIsAlwaysTraced) {
  // An item of blanks only is empty, whether it holds one blank or more.
  for (const char* field :
       {"gf 1 1, ,gf 2 1", "me 0,  ,me 0", "me 0,   ,me 0", "gf 99 1", "re x", "sk 16 1", "qu 7"}) {
    // The trace is compared as a whole, so lines from the previous field must go first.
    engine_.tracer().Clear();
    f_.ui_.Clear();
    f_.Load(std::string("{1}{Hi}{Hi}{}{}{}{}{2}{Option}{}{1}{") + field + "}{}{}");
    engine_.vars().SetDefaultRows();
    // With its row present, "qu 7" can fail only because the state to compare with is missing.
    if (std::string(field) == "qu 7") engine_.vars().AddRowsNamedIn(field);
    EXPECT_FALSE(engine_.OptionPasses(1)) << field;
    EXPECT_EQ(engine_.tracer().lines(), std::vector<std::string>{"ERROR Evaluating 2: Option"}) << field;
  }
  // A gender that is not a number is an error too. The trace still holds the loop's last line,
  // hence the look at the last entry only.
  EXPECT_FALSE(Eval("", "x"));
  EXPECT_EQ(engine_.tracer().lines().back(), "ERROR Evaluating 2: Option");
}

TEST_F(ConditionsTest, missingRowsAndSkillsShowTheirBoxes) {
  // Loaded directly because Eval would add the row for Global Flag 99 and the second box would
  // never appear.
  f_.Load("{1}{Hi}{Hi}{}{}{}{}{2}{Option}{}{1}{sk 1 -5, gf 99 1}{}{}");
  EXPECT_FALSE(engine_.OptionPasses(1));
  EXPECT_EQ(f_.ui_.messages(), (std::vector<std::string>{"SKILL!", "Get Value: Global Flag 99 NOT FOUND!"}));
}

TEST_F(ConditionsTest, skillTestsAsNotesShowNoBoxAndNoteEachTestWithItsOutcome) {
  engine_.set_skill_tests_as_notes(true);
  struct Case {
    const char* condition;
    std::int32_t repair;
    bool passes;
    const char* note;
  };
  const Case cases[] = {
      {"sk 12 2", 3, true, "Repair above 2: passes"},
      {"sk 12 2", 2, false, "Repair above 2: fails"},  // strictly above
      {"sk 12 -2", 2, true, "Repair at most 2: passes"},
      {"sk 12 -2", 3, false, "Repair at most 2: fails"},
      {"sk12 2, sk 0 -1", 3, true, "Repair above 2: passes; Bow at most 1: passes"},
      {"ch 8", 3, true, ""},  // no skill test, no note
      // An error after a test blocks the option; the test made keeps its note.
      {"sk 12 2, sk 16 1", 3, false, "Repair above 2: passes"},
  };
  // Eval loads the dialogue anew for each case, and the note is read back by the same index 1.
  // Several tests in one condition are joined by "; " in the order written.
  for (const Case& c : cases) {
    f_.ui_.Clear();
    engine_.character() = TestCharacter{};
    engine_.character().skills[12] = c.repair;
    EXPECT_EQ(Eval(c.condition), c.passes) << c.condition << " / Repair " << c.repair;
    EXPECT_EQ(engine_.SkillNoteOf(1), c.note) << c.condition << " / Repair " << c.repair;
    EXPECT_TRUE(f_.ui_.messages().empty()) << c.condition;
  }
}

TEST_F(ConditionsTest, withSkillTestsAsBoxesEachTestShowsItsBoxAndLeavesNoNote) {
  engine_.character().skills[12] = 3;
  // Repair 3 is above 2 and at most 5, so both tests pass and each brings its own box.
  EXPECT_TRUE(Eval("sk 12 2, sk 12 -5"));
  EXPECT_EQ(f_.ui_.messages(), (std::vector<std::string>{"SKILL!", "SKILL!"}));
  EXPECT_EQ(engine_.SkillNoteOf(1), "");
}

TEST_F(ConditionsTest, aPresentedLineKeepsTheNotesOfItsOptionsUntilTheNextLineAndAStepBackBringsThemBack) {
  engine_.set_skill_tests_as_notes(true);
  engine_.character().skills[12] = 3;
  f_.Load(
      "{1}{The cart is broken.}{The cart is broken.}{}{}{}{}\n"
      "{101}{Mend it.}{}{1}{sk 12 2}{2}{}\n"
      "{102}{Rebuild.}{}{1}{sk 12 5}{2}{}\n"
      "{103}{Leave it.}{}{1}{}{0}{}\n"
      "{2}{It rolls again.}{It rolls again.}{}{}{}{}\n"
      "{104}{Good.}{}{1}{}{0}{}\n");
  engine_.BeginTestAt(1);
  ASSERT_EQ(engine_.option_count(), 2);
  EXPECT_EQ(engine_.listed_options()[0].skill_note, "Repair above 2: passes");
  // The list holds only options that passed, so its entry 1 is {103}; SkillNoteOf counts through
  // the whole dialogue, where index 2 is the blocked {102}.
  EXPECT_EQ(engine_.listed_options()[1].skill_note, "");
  EXPECT_EQ(engine_.SkillNoteOf(2), "Repair above 5: fails");  // blocked, noted all the same
  EXPECT_EQ(engine_.options().lines(),
            (std::vector<std::string>{"Mend it.", "Leave it."}));  // the texts stay

  const TestStateSnapshot at_line_1 = engine_.TakeSnapshot();
  engine_.ChooseOption(0);
  EXPECT_EQ(engine_.npc_line().text(), "It rolls again.");
  EXPECT_EQ(engine_.listed_options()[0].skill_note, "");
  EXPECT_EQ(engine_.SkillNoteOf(2), "");
  engine_.RestoreSnapshot(at_line_1);
  EXPECT_EQ(engine_.listed_options()[0].skill_note, "Repair above 2: passes");
  EXPECT_EQ(engine_.SkillNoteOf(2), "Repair above 5: fails");
  // The streamed text is evaluated only if the check fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(f_.ui_.messages().empty()) << f_.ui_.messages().front();
}

TEST_F(ConditionsTest, theExtendedTraceShowsEveryItemAndTheResult) {
  engine_.set_extended_trace(true);
  engine_.vars().AddRowsNamedIn("gf 12");
  engine_.vars().SetIfPresent("Global Flag 12", "1");
  f_.Load("{1}{Hi}{Hi}{}{}{}{}{2}{A}{}{1}{gf12 1,  ch 9}{}{}{3}{B}{}{1}{}{}{}");
  EXPECT_FALSE(engine_.OptionPasses(1));
  // An option with an empty condition passes and adds nothing to the trace. For the first option
  // the count is 2 of 3: the minimum IQ and "gf 12 1" hold, "ch 9" does not.
  EXPECT_TRUE(engine_.OptionPasses(2));
  EXPECT_EQ(engine_.tracer().lines(),
            (std::vector<std::string>{
                "Param 1/2: \"gf 12 1\"", "Param 2/2: \"ch 9\"",
                "(Line 1) Condition: gf12 1,  ch 9 == FALSE [2/3]",  // the minimum IQ counts too
            }));
}

}  // namespace
}  // namespace quorrin
