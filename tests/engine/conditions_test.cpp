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
    f_.Load("{1}{Hi}{Hi}{}{}{}{}{2}{Option}{" + gender + "}{" + iq + "}{" + condition + "}{}{}");
    engine_.vars().AddRowsNamedIn(condition);
    return engine_.OptionPasses(1);
  }

  EngineFixture f_;
  DialogueEngine& engine_ = f_.engine_;
};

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
  auto row = [](const char* name, const char* value) {
    return [name, value](TestCharacter&, WorldVariables& v) { v.SetIfPresent(name, value); };
  };
  auto rumor4 = [](const char* value) {
    return [value](TestCharacter&, WorldVariables& v) {
      v.AddRowsNamedIn("ru 4");
      v.SetIfPresent("Rumor 4", value);
    };
  };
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
    engine_.character() = TestCharacter{};
    f_.Load("{1}{Hi}{Hi}{}{}{}{}{2}{Option}{}{1}{" + std::string(c.condition) + "}{}{}");
    engine_.vars().SetDefaultRows();
    engine_.vars().AddRowsNamedIn(c.condition);
    c.setup(engine_.character(), engine_.vars());
    EXPECT_EQ(engine_.OptionPasses(1), c.passes) << c.condition;
  }
}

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

TEST_F(ConditionsTest, anErrorBlocksTheOptionAndIsAlwaysTraced) {
  // An item of blanks only is empty, whether it holds one blank or more.
  for (const char* field :
       {"gf 1 1, ,gf 2 1", "me 0,  ,me 0", "me 0,   ,me 0", "gf 99 1", "re x", "sk 16 1", "qu 7"}) {
    engine_.tracer().Clear();
    f_.ui_.Clear();
    f_.Load(std::string("{1}{Hi}{Hi}{}{}{}{}{2}{Option}{}{1}{") + field + "}{}{}");
    engine_.vars().SetDefaultRows();
    if (std::string(field) == "qu 7") engine_.vars().AddRowsNamedIn(field);
    EXPECT_FALSE(engine_.OptionPasses(1)) << field;
    EXPECT_EQ(engine_.tracer().lines(), std::vector<std::string>{"ERROR Evaluating 2: Option"}) << field;
  }
  EXPECT_FALSE(Eval("", "x"));
  EXPECT_EQ(engine_.tracer().lines().back(), "ERROR Evaluating 2: Option");
}

TEST_F(ConditionsTest, missingRowsAndSkillsShowTheirBoxes) {
  f_.Load("{1}{Hi}{Hi}{}{}{}{}{2}{Option}{}{1}{sk 1 -5, gf 99 1}{}{}");
  EXPECT_FALSE(engine_.OptionPasses(1));
  EXPECT_EQ(f_.ui_.messages(), (std::vector<std::string>{"SKILL!", "Get Value: Global Flag 99 NOT FOUND!"}));
}

TEST_F(ConditionsTest, theExtendedTraceShowsEveryItemAndTheResult) {
  engine_.extended_trace = true;
  engine_.vars().AddRowsNamedIn("gf 12");
  engine_.vars().SetIfPresent("Global Flag 12", "1");
  f_.Load("{1}{Hi}{Hi}{}{}{}{}{2}{A}{}{1}{gf12 1,  ch 9}{}{}{3}{B}{}{1}{}{}{}");
  EXPECT_FALSE(engine_.OptionPasses(1));
  EXPECT_TRUE(engine_.OptionPasses(2));
  EXPECT_EQ(engine_.tracer().lines(),
            (std::vector<std::string>{
                "Param 1/2: \"gf 12 1\"", "Param 2/2: \"ch 9\"",
                "(Line 1) Condition: gf12 1,  ch 9 == FALSE [2/3]",  // the minimum IQ counts too
            }));
}

}  // namespace
}  // namespace quorrin
